#pragma once

#include "run/problem.h"

namespace corvela {

// The breakpoint that follows `current` once the rule count has passed it, by the
// "breakpoint" criterion, start, step and limit ("rules+" adds the step, "rules*"
// multiplies by it; both catch up when several rules came at once). The result is always
// above `current`, so a step of 1 or less cannot make every later node write a file.
// Returns `current` unchanged when the criterion is "none" or the count has not passed it.
int next_breakpoint(const Problem& problem, int current);

// Writes the statistics block of a learning run to the log stream.
void write_statistics(const Problem& problem);

}  // namespace corvela
