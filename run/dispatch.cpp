// Chooses the driver of a run from its process type, and closes the two streams at the
// end. Kept out of main so that the tests can drive a whole run in-process.

#include "run/dispatch.h"

#include "run/drivers.h"

namespace corvela {

int run_driver(Problem& problem) {
  switch (problem.processType) {
    case PROCESS_LEARN:
    case PROCESS_LEARN_TEST:
      return problem.scope ? run_scope(problem) : learn_rules(problem);
    case PROCESS_PRODUCE:
    case PROCESS_TEST:
      return run_test_or_produce(problem);
    case PROCESS_X_VALIDATION:
      return cross_validate(problem);
    case PROCESS_S_VALIDATION:
      return sequential_validate(problem);
    default:
      return 0;
  }
}

void close_streams(Problem& problem) {
  std::FILE* output = problem.outputStream;
  std::FILE* log = problem.logStream;
  if (output != nullptr) std::fclose(output);
  if (log != nullptr && log != output) std::fclose(log);
  problem.outputStream = nullptr;
  problem.logStream = nullptr;
}

}  // namespace corvela
