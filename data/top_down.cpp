// The "top-down" static scheme: one interval over every training row is split in two, again
// and again, at the cut that scores highest, until the attribute has the requested number of
// values or no cut scores above zero. Cuts lie only between blocks of equal values.

#include <cstdio>

#include "data/discretize.h"
#include "data/discretize_search.h"
#include "data/intervals.h"
#include "run/log.h"

namespace corvela {

// Reads the evaluation function, the value and count factors and the number of values N
// from the attribute's arguments, splits top-down and sets numValues and separators.
// Returns -1 for an unknown argument word (before anything is printed for the scheme); ends
// the program for an N that is not a number, for N outside 2..16 (after the heading and
// statistics) and on memory failure.
int discretize_top_down(Problem& problem, DataSet& set, int a) {
  const Attribute& attribute = problem.attributes[a];
  const int evaluation = parse_evaluation(attribute.schemeArgs[0].data());
  if (evaluation < 0) {
    log_failure(problem, "Unknown Top-Down evaluation function");
    return -1;
  }
  int valueKind = 0;
  int countKind = 0;
  if (read_value_and_count_factors(problem, a, valueKind, countKind) < 0) return -1;
  const int numValues = whole_argument(problem, a, 3);
  std::fprintf(problem.logStream, "Static, Top-Down (%d values)\n", numValues);
  print_statistics(problem, a);
  if (numValues > MAX_VALUES || numValues < 2) refuse_value_count(problem);

  SortedColumn column =
      sort_column(problem, set, a, "Not enough memory (static discretization - top down)");
  int blockCount = 0;
  IntervalNode* blocks = build_blocks(problem, column, blockCount);
  IntervalNode* intervals = whole_interval(problem, column);
  split_loop(problem, column, blocks, intervals, 1, numValues, evaluation, valueKind, countKind);
  set_separators(problem, column, a, intervals);
  print_distribution(problem, set, a);
  free_intervals(blocks);
  return 0;
}

}  // namespace corvela
