// Stand-in for the description loader until it is built: opens nothing and fails.

#include "run/description.h"

#include "run/log.h"

namespace corvela {

int load_description(const char* fileName, Problem& problem) {
  copy_name(problem.descriptionFile, fileName);
  apply_defaults(problem);
  log_failure(problem, "Cannot open Problem Description file");
  return -1;
}

}  // namespace corvela
