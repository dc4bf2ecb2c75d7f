#pragma once

#include "run/problem.h"

namespace corvela {

// The drivers of the process types. Each takes the Problem and returns 0 or more for
// success and a negative status for failure, after writing its own messages.
[[nodiscard]] int learn_rules(Problem& problem);          // "learn", "learn+test"
[[nodiscard]] int run_scope(Problem& problem);            // "learn+test scope" and the scope folds
[[nodiscard]] int run_test_or_produce(Problem& problem);  // "test", "produce"
[[nodiscard]] int cross_validate(Problem& problem);       // "x-validation"
[[nodiscard]] int sequential_validate(Problem& problem);  // "s-validation"

}  // namespace corvela
