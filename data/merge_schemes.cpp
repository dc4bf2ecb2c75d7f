// The one home of merging neighbouring intervals: the class, value and count factors of a
// merged pair, the chi-square statistic and threshold, the two merge loops with the
// neighbour-pair bookkeeping they share, and the merging static schemes: "bottom-up" merges
// the cheapest pair of neighbouring blocks until the requested number of values is left,
// "chi-merge" merges the neighbours whose class distributions differ least by their
// chi-square statistic, and "top-down-bottom-up" splits top-down to twice the requested
// number of values before it merges back bottom-up.

#include "data/merge_schemes.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "data/discretize.h"
#include "data/discretize_search.h"
#include "data/intervals.h"
#include "data/split_schemes.h"
#include "run/log.h"

namespace corvela {

namespace {

// Standard deviation of the numClasses numbers x[c], from 32-bit sums; 0 when rounding
// leaves nothing positive under the root.
float class_spread(const int* x, int n) {
  if (n <= 0) return 0.0f;
  float sum = 0.0f;
  float squares = 0.0f;
  for (int c = 0; c < n; ++c) {
    const float value = static_cast<float>(x[c]);
    sum += value;
    squares += value * value;
  }
  const float mean = sum / static_cast<float>(n);
  const float spread = squares / static_cast<float>(n) - mean * mean;
  return spread > 0.0f ? std::sqrt(spread) : 0.0f;
}

// Orders pairs of neighbours by score and then by list position; a NaN score sorts last and
// is never chosen, as a NaN never wins a strict comparison.
float order_key(float score) {
  return std::isnan(score) ? std::numeric_limits<float>::infinity() : score;
}

// The neighbour-pair bookkeeping of bottom-up and chi-merge: the intervals by list position,
// linked both ways, the score of each pair of neighbours kept under its left interval, and
// an ordered set of (score, position) that hands out the smallest score, the lowest pair on
// ties, exactly as a scan of every pair with a strict comparison would. Only the pairs next
// to a merge are scored again.
struct NeighbourPairs {
  std::vector<IntervalNode*> nodes;  // a merged-away interval leaves nullptr
  std::vector<int> prev;             // position of the left neighbour, -1 for none
  std::vector<int> next;             // position of the right neighbour, -1 for none
  std::vector<float> score;          // of the pair whose left interval is at the position
  std::set<std::pair<float, int>> order;
};

// The bookkeeping of a list, with no pair scored yet.
NeighbourPairs neighbour_pairs(IntervalNode* list) {
  NeighbourPairs pairs;
  std::size_t n = 0;
  for (IntervalNode* node = list; node != nullptr; node = node->next) ++n;
  pairs.nodes.resize(n);
  n = 0;
  for (IntervalNode* node = list; node != nullptr; node = node->next) pairs.nodes[n++] = node;
  const int k = static_cast<int>(n);
  pairs.prev.resize(n);
  pairs.next.resize(n);
  pairs.score.resize(n);
  for (int i = 0; i < k; ++i) {
    pairs.prev[static_cast<std::size_t>(i)] = i - 1;
    pairs.next[static_cast<std::size_t>(i)] = i + 1 < k ? i + 1 : -1;
  }
  return pairs;
}

// Scores the pair whose left interval is at position i with score_of(i) and files it.
template <class ScoreOf>
void score_pair(NeighbourPairs& pairs, int i, const ScoreOf& score_of) {
  const std::size_t li = static_cast<std::size_t>(i);
  pairs.score[li] = score_of(i);
  pairs.order.emplace(pairs.score[li], i);
}

// The left and the right interval of the pair at position i.
const IntervalNode& left_of(const NeighbourPairs& pairs, int i) {
  return *pairs.nodes[static_cast<std::size_t>(i)];
}
const IntervalNode& right_of(const NeighbourPairs& pairs, int i) {
  return *pairs.nodes[static_cast<std::size_t>(pairs.next[static_cast<std::size_t>(i)])];
}

// Merges the pair at position `chosen` into its left interval: the pairs that held either
// interval leave the order, and the pairs the merged interval now forms are scored again.
template <class ScoreOf>
void merge_pair(NeighbourPairs& pairs, int chosen, const ScoreOf& score_of) {
  const std::size_t ci = static_cast<std::size_t>(chosen);
  const int right = pairs.next[ci];
  const int before = pairs.prev[ci];
  const int after = pairs.next[static_cast<std::size_t>(right)];
  if (before >= 0) pairs.order.erase({pairs.score[static_cast<std::size_t>(before)], before});
  pairs.order.erase({pairs.score[ci], chosen});
  if (after >= 0) pairs.order.erase({pairs.score[static_cast<std::size_t>(right)], right});
  merge_next(*pairs.nodes[ci]);
  pairs.nodes[static_cast<std::size_t>(right)] = nullptr;
  pairs.next[ci] = after;
  if (after >= 0) pairs.prev[static_cast<std::size_t>(after)] = chosen;
  if (before >= 0) score_pair(pairs, before, score_of);
  if (after >= 0) score_pair(pairs, chosen, score_of);
}

// The mean and sigma factors need the sequential 32-bit sums over the merged pair's rows:
// each interval keeps its own sums, and a pair's sums continue the left one's over the right
// interval's rows, which gives the very sums a pass from the pair's first row would give.
struct IntervalSums {
  std::vector<float> sum;
  std::vector<float> squares;
  std::vector<float> pairSum;  // of the pair last scored under the position
  std::vector<float> pairSquares;
};

IntervalSums interval_sums(const std::vector<IntervalNode*>& nodes, const float* values) {
  const std::size_t k = nodes.size();
  IntervalSums sums{std::vector<float>(k), std::vector<float>(k), std::vector<float>(k),
                    std::vector<float>(k)};
  for (std::size_t i = 0; i < k; ++i) {
    float s = 0.0f;
    float q = 0.0f;
    for (int p = nodes[i]->first; p <= nodes[i]->last; ++p) {
      s += values[p];
      q += values[p] * values[p];
    }
    sums.sum[i] = s;
    sums.squares[i] = q;
  }
  return sums;
}

// The value factor of the pair at li whose right interval is b, from the left interval's
// sums continued over b's rows; the pair's sums are kept for the merge.
float pair_value_factor(IntervalSums& sums, std::size_t li, const IntervalNode& b,
                        const float* values, int valueKind, int rows) {
  float s = sums.sum[li];
  float q = sums.squares[li];
  for (int p = b.first; p <= b.last; ++p) {
    s += values[p];
    q += values[p] * values[p];
  }
  sums.pairSum[li] = s;
  sums.pairSquares[li] = q;
  return value_from_sums(valueKind, s, q, rows);
}

// Writes the statistic and the merged class counts of every pair of neighbours on one line,
// without a line end, and returns the ordinal of the pair at position `chosen`.
int print_pair_statistics(const Problem& problem, const NeighbourPairs& pairs, int chosen) {
  int chosenOrdinal = 0;
  int ordinal = 0;
  for (int i = 0; pairs.next[static_cast<std::size_t>(i)] >= 0;
       i = pairs.next[static_cast<std::size_t>(i)]) {
    const IntervalNode& a = left_of(pairs, i);
    const IntervalNode& b = right_of(pairs, i);
    std::fprintf(problem.logStream, " %d-%d: ", ordinal, ordinal + 1);
    std::fprintf(problem.logStream, " score = %g  ",
                 static_cast<double>(pairs.score[static_cast<std::size_t>(i)]));
    std::fprintf(problem.logStream, " (");
    for (int c = 0; c < problem.numClasses; ++c) {
      std::fprintf(problem.logStream, " %d", a.classCounts[c] + b.classCounts[c]);
    }
    log_flush_at(problem, 0, " ) ");
    if (i == chosen) chosenOrdinal = ordinal;
    ++ordinal;
  }
  return chosenOrdinal;
}

}  // namespace

float class_factor(const Problem& problem, const IntervalNode& a, const IntervalNode& b, int kind) {
  if (kind == CLASS_NONE) return 1.0f;
  if (kind == CLASS_CHI_SQUARE) return -chi_square(problem, a, b);
  const int numClasses = problem.numClasses;
  int merged[MAX_CLASSES] = {};
  int rowsA = 0;
  int rowsB = 0;
  for (int c = 0; c < numClasses; ++c) {
    merged[c] = a.classCounts[c] + b.classCounts[c];
    rowsA += a.classCounts[c];
    rowsB += b.classCounts[c];
  }
  const int rows = rowsA + rowsB;
  if (rows <= 0) return 0.0f;
  const float shareA = static_cast<float>(rowsA) / static_cast<float>(rows);
  const float shareB = static_cast<float>(rowsB) / static_cast<float>(rows);
  if (kind == CLASS_INFO_GAIN) {
    return class_entropy(merged, numClasses) -
           shareA * class_entropy(a.classCounts.data(), numClasses) -
           shareB * class_entropy(b.classCounts.data(), numClasses);
  }
  return class_spread(merged, numClasses) -
         shareA * class_spread(a.classCounts.data(), numClasses) -
         shareB * class_spread(b.classCounts.data(), numClasses);
}

float merge_count_of(const Problem& problem, const IntervalNode& merged, int kind) {
  int total = 0;
  for (int c = 0; c < problem.numClasses; ++c) total += merged.classCounts[c];
  switch (kind) {
    case COUNT_COUNT:
      return static_cast<float>(total);
    case COUNT_LOG:
      return total > 0 ? static_cast<float>(std::log(static_cast<double>(total))) : 0.0f;
    case COUNT_SQUARE:
      return static_cast<float>(static_cast<double>(total) * total);
    case COUNT_SQRT:
      return static_cast<float>(std::sqrt(static_cast<double>(total)));
    case COUNT_UTIL: {
      float sum = 0.0f;
      for (int c = 0; c < problem.numClasses; ++c) {
        sum += static_cast<float>(merged.classCounts[c]) * problem.classUtility[c][c];
      }
      return sum;
    }
    default:
      return 1.0f;
  }
}

int merge_loop(const Problem& problem, const SortedColumn& column, int classKind, int valueKind,
               int countKind, int target, int count, IntervalNode* intervals) {
  if (target < 1) target = 1;
  if (count <= target) return count;
  const float* values = column.values.data();
  NeighbourPairs pairs = neighbour_pairs(intervals);
  const int k = static_cast<int>(pairs.nodes.size());
  if (k <= target) return k;
  const bool useSums = valueKind == VALUE_MEAN || valueKind == VALUE_SIGMA;
  IntervalSums sums;
  if (useSums) sums = interval_sums(pairs.nodes, values);

  // The pair is scored on a scratch interval that holds its merge; the pair stays as it is.
  const auto score_of = [&](int i) {
    const IntervalNode& a = left_of(pairs, i);
    const IntervalNode& b = right_of(pairs, i);
    IntervalNode scratch{};
    for (int c = 0; c < MAX_CLASSES; ++c) {
      scratch.classCounts[c] = a.classCounts[c] + b.classCounts[c];
    }
    scratch.first = a.first;
    scratch.last = b.last;
    float countFactor = merge_count_of(problem, scratch, countKind);
    float valueFactor;
    if (useSums) {
      valueFactor = pair_value_factor(sums, static_cast<std::size_t>(i), b, values, valueKind,
                                      scratch.last - scratch.first + 1);
    } else {
      valueFactor = value_of(valueKind, values, scratch.first, scratch.last);
    }
    return order_key(countFactor * valueFactor * class_factor(problem, a, b, classKind));
  };
  for (int i = 0; i + 1 < k; ++i) score_pair(pairs, i, score_of);

  for (int step = k - target; step > 0; --step) {
    // The smallest product must beat the starting best of -10^9 on its negation; when none
    // does, the first pair is merged.
    const float startBest = -1.0e9f;
    int chosen = 0;
    if (!pairs.order.empty() && -pairs.order.begin()->first > startBest) {
      chosen = pairs.order.begin()->second;
    }
    const IntervalNode& a = left_of(pairs, chosen);
    const IntervalNode& b = right_of(pairs, chosen);
    log_at(problem, 6, "Merging (%g %g) and (%g %g)\n", static_cast<double>(values[a.first]),
           static_cast<double>(values[a.last]), static_cast<double>(values[b.first]),
           static_cast<double>(values[b.last]));
    if (useSums) {
      const std::size_t ci = static_cast<std::size_t>(chosen);
      sums.sum[ci] = sums.pairSum[ci];
      sums.squares[ci] = sums.pairSquares[ci];
    }
    merge_pair(pairs, chosen, score_of);
  }
  return target;
}

float chi_square(const Problem& problem, const IntervalNode& a, const IntervalNode& b) {
  const int numClasses = problem.numClasses;
  int rowsA = 0;
  int rowsB = 0;
  for (int c = 0; c < numClasses; ++c) {
    rowsA += a.classCounts[c];
    rowsB += b.classCounts[c];
  }
  const float rows = static_cast<float>(rowsA) + static_cast<float>(rowsB);
  if (rows <= 0.0f) return 0.0f;
  // Expected counts, differences and the running sum are all floats, each step rounded, so
  // that pairs with equal statistics tie exactly.
  float statistic = 0.0f;
  for (int c = 0; c < numClasses; ++c) {
    const float merged =
        static_cast<float>(a.classCounts[c]) + static_cast<float>(b.classCounts[c]);
    float expectedA = merged * static_cast<float>(rowsA) / rows;
    float expectedB = merged * static_cast<float>(rowsB) / rows;
    if (expectedA < 0.5f) expectedA = 0.5f;
    if (expectedB < 0.5f) expectedB = 0.5f;
    const float diffB = static_cast<float>(b.classCounts[c]) - expectedB;
    const float diffA = static_cast<float>(a.classCounts[c]) - expectedA;
    statistic += diffB * diffB / expectedB + diffA * diffA / expectedA;
  }
  return statistic;
}

double chi_critical(double alpha, int k, const Problem& problem) {
  if (k > 13) {
    log_failure(problem,
                "Chi-square gamma constants not determined for MAX_VALUES>14 (static "
                "discretization)");
    fatal_exit(problem);
  }
  if (k < 1) {
    log_failure(problem,
                "Chi-square called with less than 1 degree of freedom (static discretization)");
    fatal_exit(problem);
  }
  const double target = 1.0 - alpha;
  if (!(target > 0.0)) return 0.0001;
  const double gamma = CHI_GAMMA[static_cast<std::size_t>(k)];
  const double power = k / 2.0 - 1.0;
  double x = 0.0001;
  double h = 0.0001;
  double sum = 0.0;
  // The rounded constants and the coarse right-hand steps keep the integral away from 1,
  // far short of it for few degrees of freedom (about 0.81 for one, 0.90 for two), so a
  // target above that is never reached. The integration then ends where the sum stops
  // changing, at the x whose step adds nothing in double: the nearest the curve comes to
  // its target. The tail of the density shrinks to nothing, so this point always comes.
  for (;;) {
    if (h < 0.4) h = h * (h + 2.0);
    x = x + h;
    const double next = sum + std::pow(x, power) * std::exp(-x / 2.0) * h;
    if (next == sum) return x;
    sum = next;
    if (sum * gamma >= target) return x;
  }
}

int chi_merge_loop(const Problem& problem, int lowest, int highest, double threshold, int count,
                   IntervalNode* intervals) {
  if (count <= 1) return count;
  NeighbourPairs pairs = neighbour_pairs(intervals);
  const int k = static_cast<int>(pairs.nodes.size());
  const auto score_of = [&](int i) {
    return chi_square(problem, left_of(pairs, i), right_of(pairs, i));
  };
  for (int i = 0; i + 1 < k; ++i) score_pair(pairs, i, score_of);

  while (count > 1) {
    if (count < highest && count <= lowest) break;
    // A statistic replaces the best only when strictly smaller; the best starts at 10^9 with
    // the first pair.
    float best = 1.0e9f;
    int chosen = 0;
    if (!pairs.order.empty() && pairs.order.begin()->first < best) {
      best = pairs.order.begin()->first;
      chosen = pairs.order.begin()->second;
    }
    int chosenOrdinal = 0;
    if (log_on(problem, 9)) chosenOrdinal = print_pair_statistics(problem, pairs, chosen);
    // Between the lowest and the highest number of values a pair is merged only while its
    // classes do not differ significantly: the round stops when the smallest statistic, that
    // of the pair about to be merged, is at least the threshold.
    // A round that stops here leaves its line of statistics without a line end: the
    // distribution report that follows starts on the same line, as designed.
    if (count < highest && !(static_cast<double>(best) < threshold)) break;
    log_at(problem, 9, "Merging %d and %d\n", chosenOrdinal, chosenOrdinal + 1);
    merge_pair(pairs, chosen, score_of);
    --count;
  }
  return count;
}

// Reads the class, value and count factors and N, merges the blocks of attribute a down to N
// intervals and sets its numValues and separators. Returns -1 for an unknown factor word;
// ends the program for N outside 2..16 and on memory failure.
int discretize_bottom_up(Problem& problem, DataSet& set, int a) {
  const Attribute& attribute = problem.attributes[a];
  log_flush_at(problem, 6, "Class Factor=%s  ", attribute.schemeArgs[0].data());
  const int classKind = parse_class_factor(attribute.schemeArgs[0].data());
  if (classKind < 0) {
    std::fprintf(problem.logStream, "\n");
    log_failure(problem, "Unknown class factor");
    return -1;
  }
  log_flush_at(problem, 6, "Value Factor=%s  ", attribute.schemeArgs[1].data());
  const int valueKind = parse_value_factor(attribute.schemeArgs[1].data());
  if (valueKind < 0) {
    log_failure(problem, "Unknown value factor");
    return -1;
  }
  log_flush_at(problem, 6, "Count Factor=%s\n", attribute.schemeArgs[2].data());
  const int countKind = parse_count_factor(attribute.schemeArgs[2].data());
  if (countKind < 0) {
    log_flush_at(problem, 0, "Unknown count factor (%s)\n", attribute.schemeArgs[2].data());
    return -1;
  }
  const int numValues = whole_argument(problem, a, 3);
  if (numValues > MAX_VALUES || numValues < 2) refuse_value_count(problem);
  if (log_on(problem, 2)) {
    std::fprintf(problem.logStream, "Static, Bottom Up Clustering (%d values)\n", numValues);
    print_statistics(problem, a);
  }

  SortedColumn column = sort_column(problem, set, a, "Not enough memory (static discretization)");
  int count = 0;
  IntervalNode* blocks = build_blocks(problem, column, count);
  log_flush_at(problem, 5, "Found %d pure intervals.\n", count);
  merge_loop(problem, column, classKind, valueKind, countKind, numValues, count, blocks);
  set_separators(problem, column, a, blocks);
  if (log_on(problem, 2)) print_distribution(problem, set, a);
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
  log_flush_at(problem, 5, "Found %d pure intervals.\n", count);
  chi_merge_loop(problem, lowest, highest, threshold, count, blocks);
  set_separators(problem, column, a, blocks);
  if (log_on(problem, 2)) print_distribution(problem, set, a);
  return 0;
}

// Splits top-down to 2N intervals and merges them bottom-up to N. Argument 0 ("none" or
// "info-gain") is both the evaluation function of the splits and the class factor of the
// merges; the value and count factors serve both phases, each with its own meaning. Returns
// -1 for an unknown word; ends the program for N outside 2..16 and on memory failure.
int discretize_top_down_bottom_up(Problem& problem, DataSet& set, int a) {
  TopDownArgs args;
  if (read_top_down_args(problem, a, "Unknown class factor", args) < 0) return -1;
  std::fprintf(problem.logStream, "Static, Top-Down then Bottom-Up (%d values)\n", args.numValues);
  TopDownStart start = start_top_down(problem, set, a, args.numValues);
  const int count = split_loop(problem, start.column, start.blocks, start.intervals, 1,
                               2 * args.numValues, args.evaluation, args.valueKind, args.countKind);
  const int classKind = args.evaluation == EVALUATION_INFO_GAIN ? CLASS_INFO_GAIN : CLASS_NONE;
  merge_loop(problem, start.column, classKind, args.valueKind, args.countKind, args.numValues,
             count, start.intervals);
  set_separators(problem, start.column, a, start.intervals);
  if (log_on(problem, 2)) print_distribution(problem, set, a);
  free_intervals(start.blocks);
  return 0;
}

}  // namespace corvela
