// The merging static schemes: "bottom-up" merges the cheapest pair of neighbouring blocks
// until the requested number of values is left, "chi-merge" merges the neighbours whose class
// distributions differ least by their chi-square statistic, and "top-down-bottom-up" splits
// top-down to twice the requested number of values before it merges back bottom-up.

#include <cstdio>

#include "data/discretize.h"
#include "data/discretize_search.h"
#include "data/intervals.h"
#include "run/log.h"

namespace corvela {

// Reads the class, value and count factors and N, merges the blocks of attribute a down to N
// intervals and sets its numValues and separators. Returns -1 for an unknown factor word;
// ends the program for N outside 2..16 and on memory failure.
int discretize_bottom_up(Problem& problem, DataSet& set, int a) {
  const Attribute& attribute = problem.attributes[a];
  log_at(problem, 6, "Class Factor=%s  ", attribute.schemeArgs[0].data());
  std::fflush(problem.logStream);
  const int classKind = parse_class_factor(attribute.schemeArgs[0].data());
  if (classKind < 0) {
    std::fprintf(problem.logStream, "\n");
    log_failure(problem, "Unknown class factor");
    return -1;
  }
  log_at(problem, 6, "Value Factor=%s  ", attribute.schemeArgs[1].data());
  std::fflush(problem.logStream);
  const int valueKind = parse_value_factor(attribute.schemeArgs[1].data());
  if (valueKind < 0) {
    log_failure(problem, "Unknown value factor");
    return -1;
  }
  log_at(problem, 6, "Count Factor=%s\n", attribute.schemeArgs[2].data());
  std::fflush(problem.logStream);
  const int countKind = parse_count_factor(attribute.schemeArgs[2].data());
  if (countKind < 0) {
    std::fprintf(problem.logStream, "Unknown count factor (%s)\n", attribute.schemeArgs[2].data());
    std::fflush(problem.logStream);
    return -1;
  }
  const int numValues = whole_argument(problem, a, 3);
  if (numValues > MAX_VALUES || numValues < 2) refuse_value_count(problem);
  if (problem.logLevel >= 2) {
    std::fprintf(problem.logStream, "Static, Bottom Up Clustering (%d values)\n", numValues);
    print_statistics(problem, a);
  }

  SortedColumn column = sort_column(problem, set, a, "Not enough memory (static discretization)");
  int count = 0;
  IntervalNode* blocks = build_blocks(problem, column, count);
  log_at(problem, 5, "Found %d pure intervals.\n", count);
  std::fflush(problem.logStream);
  merge_loop(problem, column, classKind, valueKind, countKind, numValues, count, blocks);
  set_separators(problem, column, a, blocks);
  if (problem.logLevel >= 2) print_distribution(problem, set, a);
  return 0;
}

// Reads the lowest and highest number of values and the significance level, merges the
// blocks of attribute a by their chi-square statistic and sets numValues and separators.
// Ends the program for a class with fewer than 2 or more than 14 values, for bad numbers of
// values and on memory failure, and for an argument that is not a number.
int discretize_chi_merge(Problem& problem, DataSet& set, int a) {
  const int lowest = whole_argument(problem, a, 0);
  const int highest = whole_argument(problem, a, 1);
  const double alpha = double_argument(problem, a, 2);
  const double threshold = chi_critical(alpha, problem.numClasses - 1, problem);
  std::fprintf(problem.logStream, "Static, Chi-Merge (%d to %d values)\n", lowest, highest);
  print_statistics(problem, a);
  if (lowest > highest || lowest < 2 || highest > MAX_VALUES) refuse_value_count(problem);

  SortedColumn column = sort_column(problem, set, a, "Not enough memory (static discretization)");
  int count = 0;
  IntervalNode* blocks = build_blocks(problem, column, count);
  log_at(problem, 5, "Found %d pure intervals.\n", count);
  std::fflush(problem.logStream);
  chi_merge_loop(problem, lowest, highest, threshold, count, blocks);
  set_separators(problem, column, a, blocks);
  if (problem.logLevel >= 2) print_distribution(problem, set, a);
  return 0;
}

// Splits top-down to 2N intervals and merges them bottom-up to N. Argument 0 ("none" or
// "info-gain") is both the evaluation function of the splits and the class factor of the
// merges; the value and count factors serve both phases, each with its own meaning. Returns
// -1 for an unknown word; ends the program for N outside 2..16 and on memory failure.
int discretize_top_down_bottom_up(Problem& problem, DataSet& set, int a) {
  const Attribute& attribute = problem.attributes[a];
  const int evaluation = parse_evaluation(attribute.schemeArgs[0].data());
  if (evaluation < 0) {
    log_failure(problem, "Unknown class factor");
    return -1;
  }
  int valueKind = 0;
  int countKind = 0;
  if (read_value_and_count_factors(problem, a, valueKind, countKind) < 0) return -1;
  const int numValues = whole_argument(problem, a, 3);
  std::fprintf(problem.logStream, "Static, Top-Down then Bottom-Up (%d values)\n", numValues);
  print_statistics(problem, a);
  if (numValues > MAX_VALUES || numValues < 2) refuse_value_count(problem);

  SortedColumn column =
      sort_column(problem, set, a, "Not enough memory (static discretization - top down)");
  int blockCount = 0;
  IntervalNode* blocks = build_blocks(problem, column, blockCount);
  IntervalNode* intervals = whole_interval(problem, column);
  int count = split_loop(problem, column, blocks, intervals, 1, 2 * numValues, evaluation,
                         valueKind, countKind);
  const int classKind = evaluation == EVALUATION_INFO_GAIN ? CLASS_INFO_GAIN : CLASS_NONE;
  merge_loop(problem, column, classKind, valueKind, countKind, numValues, count, intervals);
  set_separators(problem, column, a, intervals);
  if (problem.logLevel >= 2) print_distribution(problem, set, a);
  free_intervals(blocks);
  return 0;
}

}  // namespace corvela
