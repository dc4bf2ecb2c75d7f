// Stand-in for the learning driver until it is built: it says so and fails the run.

#include "run/drivers.h"
#include "run/log.h"

namespace corvela {

int learn_rules(Problem& problem) {
  log_failure(problem, "Learning is not available in this build");
  return -1;
}

}  // namespace corvela
