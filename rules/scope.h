#pragma once

#include "data/dataset.h"
#include "rules/classify.h"
#include "run/problem.h"

namespace corvela {

// Marks that the rows' balance holds while one instance is classified by scopes.
constexpr std::int16_t SCOPE_FREE = 0;
constexpr std::int16_t SCOPE_COUNTED = 1;
constexpr std::int16_t SCOPE_TENTATIVE = 99;

// The test pass of a scope run over psetFile: result lines "%s:%s" with the votes and no
// mismatch percentage. Returns 0, or -1 when psetFile cannot be opened or read.
[[nodiscard]] int scope_test(Problem& problem, DataSet& set);

// Scores one instance by the scopes of the training rows: each row that shares a value with
// the instance seeds a scope (the rows agreeing with the instance wherever the seed does);
// a scope whose majority class is the seed's and which passes the learning thresholds for
// utility and significance adds the weights of the tentative rows to that class. Uses the
// rows' balance as marks (reset here); nothing else of the set changes. Returns the number
// of rows. Writes the CLASSIFICATION trace.
int scope_classify_instance(const Problem& problem, const InstanceVector& instance, DataSet& set,
                            ScoreVector& scores);

}  // namespace corvela
