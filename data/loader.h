#pragma once

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

// Loads the training set `fileName` into `set`, whose arrays are absent: three scans of the
// file (count and check the lines; hold the raw numbers and discretize; code every line),
// then identical rows are merged into one row with their count. On success every attribute
// is a code column, `capacity` is numInstances + 1, `balance` is all zero and the Problem's
// numDistinct is numInstances. Returns 0, or -1 after the failure has been reported (the
// set's arrays are then given back). An unknown nominal value ends the program.
[[nodiscard]] int load_training_set(Problem& problem, const char* fileName, DataSet& set);

}  // namespace corvela
