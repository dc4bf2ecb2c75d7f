#pragma once

#include "run/problem.h"

namespace corvela {

// Reads the problem description `fileName` into the Problem: applies the defaults, echoes
// every line to the log stream, applies each entry to its section's settings, then checks
// and derives the fields that depend on the whole description. Returns 0, or -1 after the
// failure has been reported. A few failures end the program at once (exit status -1).
[[nodiscard]] int load_description(const char* fileName, Problem& problem);

}  // namespace corvela
