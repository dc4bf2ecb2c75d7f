// Stand-in for the test and produce driver until it is built: it says so and fails the run.

#include "run/drivers.h"
#include "run/log.h"

namespace corvela {

int run_test_or_produce(Problem& problem) {
  log_failure(problem, "Testing and production are not available in this build");
  return -1;
}

}  // namespace corvela
