// Stand-ins for the searching static schemes until they are built: each says that its scheme
// is not available and fails, so the load is given up and the run ends with a failure.

#include "data/discretize_search.h"
#include "run/log.h"

namespace corvela {

int discretize_top_down(Problem& problem, DataSet&, int) {
  log_failure(problem, "Discretization scheme top-down is not available in this build");
  return -1;
}

int discretize_bottom_up(Problem& problem, DataSet&, int) {
  log_failure(problem, "Discretization scheme bottom-up is not available in this build");
  return -1;
}

int discretize_chi_merge(Problem& problem, DataSet&, int) {
  log_failure(problem, "Discretization scheme chi-merge is not available in this build");
  return -1;
}

int discretize_top_down_bottom_up(Problem& problem, DataSet&, int) {
  log_failure(problem,
              "Discretization scheme top-down-bottom-up is not available in this build");
  return -1;
}

}  // namespace corvela
