#pragma once

#include "run/problem.h"

namespace corvela {

// The breakpoint that follows `current` once the rule count has passed it, by the
// "breakpoint" criterion, start, step and limit ("rules+" adds the step, "rules*"
// multiplies by it; both catch up when several rules came at once). Below the limit the
// result is always above `current` and not below the rule count, so a step of 1 or less
// cannot make every later node write a file, nor one count be written twice.
// Returns `current` unchanged when the criterion is "none" or the count has not passed it.
int next_breakpoint(const Problem& problem, int current);

// The breakpoint before the first one: the "breakpoint" start truncated to an integer, minus
// one. Starts beyond the int range count as its ends, so that the subtraction cannot overflow.
int first_breakpoint(const Problem& problem);

// Writes the statistics block of a learning run to the log stream.
void write_statistics(const Problem& problem);

}  // namespace corvela
