#pragma once

#include "run/problem.h"

namespace corvela {

// Runs the one driver that the process type (and the scope flag) names and returns its
// status. A process type outside 1..6 runs nothing and returns 0.
int run_driver(Problem& problem);

// Flushes and closes the output stream, then the log stream; a stream shared by both is
// closed once. Returns 0 when everything written to them arrived, or -1 after
// "Cannot write output file %s" (on the log) or "Cannot write log file %s" (on standard
// error), each with the system's reason on the next line.
[[nodiscard]] int close_streams(Problem& problem);

}  // namespace corvela
