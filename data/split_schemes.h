#pragma once

#include "data/intervals.h"
#include "run/problem.h"

namespace corvela {

// The count factor of a cut with L rows left and R rows right, on g = sqrt(L x R):
// 1, g, ln g (0 when g is 0), g x g, sqrt g, and 1 for "util".
float count_of(int kind, int leftRows, int rightRows);

// The score of cutting `interval` after the rows whose class counts are `left`, with the
// interval's value factor already computed. 0 when no class has minDiscSupport rows on both
// sides; an empty side contributes no entropy.
float score_split(const Problem& problem, int evaluation, int countKind, float valueFactor,
                  const IntervalNode& interval, const int* left);

// Cuts `interval` after sorted position `cut`: the interval keeps first..cut with the counts
// `left` (MAX_CLASSES entries), and a new interval with the rest is linked after it.
void split_interval(const Problem& problem, IntervalNode& interval, int cut, const int* left);

// Splits the best interval at the best cut until there are `target` intervals or no cut
// scores above 0; returns the new count of intervals. `blocks` are the candidate cuts.
int split_loop(const Problem& problem, const SortedColumn& column, const IntervalNode* blocks,
               IntervalNode* intervals, int count, int target, int evaluation, int valueKind,
               int countKind);

}  // namespace corvela
