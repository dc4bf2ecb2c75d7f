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

// The arguments of a scheme that splits top-down: the evaluation function of the splits
// (argument 0), the value and count factors (arguments 1 and 2) and the number of values N
// (argument 3).
struct TopDownArgs {
  int evaluation;
  int valueKind;
  int countKind;
  int numValues;
};

// Reads the top-down arguments of attribute a. Returns 0, or -1 after `unknownEvaluation`
// (through log_failure) or the message of an unknown factor word; ends the program for an
// N that is not a number.
[[nodiscard]] int read_top_down_args(const Problem& problem, int a, const char* unknownEvaluation,
                                     TopDownArgs& args);

// What a top-down split starts from, once the scheme's heading is written: the sorted
// column, its pure blocks (the candidate cuts, with their count) and one interval over all.
struct TopDownStart {
  SortedColumn column;
  IntervalNode* blocks;
  int blockCount;
  IntervalNode* intervals;
};

// Writes the attribute's statistics, ends the program for N outside 2..16, and sorts and
// blocks the column. Ends the program on memory failure.
TopDownStart start_top_down(const Problem& problem, const DataSet& set, int a, int numValues);

}  // namespace corvela
