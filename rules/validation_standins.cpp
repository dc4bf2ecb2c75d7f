// Stand-ins for the drivers that are not built yet. Each says so on the log stream and
// fails the run, so that no run ever reports a success it did not have.

#include "run/drivers.h"
#include "run/log.h"

namespace corvela {

int classify_by_scope(Problem& problem) {
  log_failure(problem, "Scope classification is not available in this build");
  return -1;
}

int cross_validate(Problem& problem) {
  log_failure(problem, "Cross-validation is not available in this build");
  return -1;
}

int sequential_validate(Problem& problem) {
  log_failure(problem, "Sequential validation is not available in this build");
  return -1;
}

}  // namespace corvela
