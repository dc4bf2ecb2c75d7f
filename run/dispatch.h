#pragma once

#include "run/problem.h"

namespace corvela {

// Runs the one driver that the process type (and the scope flag) names and returns its
// status. A process type outside 1..6 runs nothing and returns 0.
int run_driver(Problem& problem);

// Closes the output stream, then the log stream; a stream shared by both is closed once.
void close_streams(Problem& problem);

}  // namespace corvela
