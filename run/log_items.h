#pragma once

#include "run/problem.h"

namespace corvela {

// Switches one trace on by its name, as written on a "log" line: "NONE" clears all 11
// flags, a name of the LogItem table sets its flag. Names are case-sensitive. Returns 0,
// or -1 for any other word, which changes nothing.
[[nodiscard]] int set_log_item(Problem& problem, const char* name);

}  // namespace corvela
