// The one home of top-down splitting: the score of a cut, the loop that splits the best
// interval at its best cut, and the "top-down" static scheme, which splits one interval over
// every training row again and again until the attribute has the requested number of values
// or no cut scores above zero. Cuts lie only between blocks of equal values.

#include "data/split_schemes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/discretize.h"
#include "data/discretize_search.h"
#include "data/intervals.h"
#include "run/log.h"

namespace corvela {

float count_of(int kind, int leftRows, int rightRows) {
  // g is held as a float; the factors built on it are rounded to float in turn.
  const float g =
      static_cast<float>(std::sqrt(static_cast<double>(leftRows) * static_cast<double>(rightRows)));
  switch (kind) {
    case COUNT_COUNT:
      return g;
    case COUNT_LOG:
      return g > 0.0f ? static_cast<float>(std::log(static_cast<double>(g))) : 0.0f;
    case COUNT_SQUARE:
      return g * g;
    case COUNT_SQRT:
      return std::sqrt(g);
    default:
      return 1.0f;
  }
}

float score_split(const Problem& problem, int evaluation, int countKind, float valueFactor,
                  const IntervalNode& interval, const int* left) {
  const int numClasses = problem.numClasses;
  int right[MAX_CLASSES] = {};
  int leftRows = 0;
  int rightRows = 0;
  bool eligible = false;
  for (int c = 0; c < numClasses; ++c) {
    right[c] = interval.classCounts[c] - left[c];
    leftRows += left[c];
    rightRows += right[c];
    if (left[c] >= problem.minDiscSupport[c] && right[c] >= problem.minDiscSupport[c]) {
      eligible = true;
    }
  }
  if (!eligible) return 0.0f;
  float countFactor = count_of(countKind, leftRows, rightRows);
  if (evaluation == EVALUATION_NONE) return countFactor * valueFactor;

  const int total = leftRows + rightRows;
  float gain = 0.0f;
  if (total > 0) {
    const float weighted = static_cast<float>(leftRows) * class_entropy(left, numClasses) +
                           static_cast<float>(rightRows) * class_entropy(right, numClasses);
    gain = class_entropy(interval.classCounts.data(), numClasses) -
           weighted / static_cast<float>(total);
  }
  return gain * countFactor * valueFactor;
}

void split_interval(const Problem& problem, IntervalNode& interval, int cut, const int* left) {
  IntervalNode* rest = new_interval(problem, cut + 1, interval.last);
  for (int c = 0; c < MAX_CLASSES; ++c) {
    rest->classCounts[c] = interval.classCounts[c] - left[c];
    interval.classCounts[c] = left[c];
  }
  rest->next = interval.next;
  interval.next = rest;
  interval.last = cut;
}

int split_loop(const Problem& problem, const SortedColumn& column, const IntervalNode* blocks,
               IntervalNode* intervals, int count, int target, int evaluation, int valueKind,
               int countKind) {
  const float* values = column.values.data();
  while (count < target) {
    if (log_on(problem, 9)) {
      std::fprintf(problem.logStream, "--\n");
      print_intervals(problem, column, intervals);
      log_flush(problem);
    }
    float best = 0.0f;
    IntervalNode* bestInterval = nullptr;
    int bestCut = 0;
    int bestLeft[MAX_CLASSES] = {};
    const IntervalNode* block = blocks;
    for (IntervalNode* interval = intervals; interval != nullptr; interval = interval->next) {
      int left[MAX_CLASSES] = {};
      // The value factor depends on the interval alone: one pass over its rows per step.
      bool haveValue = false;
      float valueFactor = 1.0f;
      while (block != nullptr && block->last < interval->last) {
        for (int c = 0; c < MAX_CLASSES; ++c) left[c] += block->classCounts[c];
        if (!haveValue) {
          valueFactor = value_of(valueKind, values, interval->first, interval->last);
          haveValue = true;
        }
        float score = score_split(problem, evaluation, countKind, valueFactor, *interval, left);
        // Ties go to the cut met first: the lowest interval, then the lowest cut.
        if (score > best) {
          best = score;
          bestInterval = interval;
          bestCut = block->last;
          std::memcpy(bestLeft, left, sizeof left);
        }
        block = block->next;
      }
      if (block != nullptr) block = block->next;  // the interval's last block: no cut after it
    }
    if (bestInterval == nullptr) {
      log_flush_at(problem, 6, "No eligible splits\n");
      break;
    }
    log_at(problem, 6, "Splitting at %g; score=%g\n", values[bestCut], best);
    log_flush(problem);
    split_interval(problem, *bestInterval, bestCut, bestLeft);
    ++count;
  }
  return count;
}

// Reads the evaluation function, the value and count factors and the number of values N
// from the attribute's arguments, splits top-down and sets numValues and separators.
// Returns -1 for an unknown argument word (before anything is printed for the scheme); ends
// the program for an N that is not a number, for N outside 2..16 (after the heading and
// statistics) and on memory failure.
int read_top_down_args(const Problem& problem, int a, const char* unknownEvaluation,
                       TopDownArgs& args) {
  const Attribute& attribute = problem.attributes[a];
  args.evaluation = parse_evaluation(attribute.schemeArgs[0].data());
  if (args.evaluation < 0) {
    log_failure(problem, unknownEvaluation);
    return -1;
  }
  args.valueKind = 0;
  args.countKind = 0;
  if (read_value_and_count_factors(problem, a, args.valueKind, args.countKind) < 0) return -1;
  args.numValues = whole_argument(problem, a, 3);
  return 0;
}

TopDownStart start_top_down(const Problem& problem, const DataSet& set, int a, int numValues) {
  print_statistics(problem, a);
  if (numValues > MAX_VALUES || numValues < 2) refuse_value_count(problem);
  TopDownStart start{
      sort_column(problem, set, a, "Not enough memory (static discretization - top down)"), nullptr,
      0, nullptr};
  start.blocks = build_blocks(problem, start.column, start.blockCount);
  start.intervals = whole_interval(problem, start.column);
  return start;
}

int discretize_top_down(Problem& problem, DataSet& set, int a) {
  TopDownArgs args;
  if (read_top_down_args(problem, a, "Unknown Top-Down evaluation function", args) < 0) return -1;
  std::fprintf(problem.logStream, "Static, Top-Down (%d values)\n", args.numValues);
  TopDownStart start = start_top_down(problem, set, a, args.numValues);
  split_loop(problem, start.column, start.blocks, start.intervals, 1, args.numValues,
             args.evaluation, args.valueKind, args.countKind);
  set_separators(problem, start.column, a, start.intervals);
  print_distribution(problem, set, a);
  free_intervals(start.blocks);
  return 0;
}

}  // namespace corvela
