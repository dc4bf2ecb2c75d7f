#pragma once

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

// The entry points of the searching static schemes, as the discretization dispatcher calls
// them: top-down splitting is defined in data/split_schemes.cpp, the three merging schemes
// in data/merge_schemes.cpp. Each returns 0, or -1 for an unrecognized argument word; bad
// numbers of values and memory failures end the program.
[[nodiscard]] int discretize_top_down(Problem& problem, DataSet& set, int a);
[[nodiscard]] int discretize_bottom_up(Problem& problem, DataSet& set, int a);
[[nodiscard]] int discretize_chi_merge(Problem& problem, DataSet& set, int a);
[[nodiscard]] int discretize_top_down_bottom_up(Problem& problem, DataSet& set, int a);

}  // namespace corvela
