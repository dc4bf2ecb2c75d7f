// The interval machinery shared by the searching static schemes: blocks of equal values,
// scoring and splitting intervals top-down, and merging neighbours bottom-up or by their
// chi-square statistic. Every function works on the attribute's values and class codes in
// sorted order (SortedColumn), so position p of an interval is read without a row lookup.

#include "data/intervals.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <utility>

#include "data/discretize.h"
#include "data/row_sort.h"
#include "run/log.h"

namespace corvela {
namespace {

// Folds the successor into `node` and gives the successor back.
void merge_next(IntervalNode& node) {
  IntervalNode* next = node.next;
  for (int c = 0; c < MAX_CLASSES; ++c) node.classCounts[c] += next->classCounts[c];
  node.last = next->last;
  node.next = next->next;
  delete next;
}

// The mean and sigma value factors from 32-bit sums over n positions.
float value_from_sums(int kind, float sum, float squares, int n) {
  if (n <= 0) return 0.0f;
  float mean = sum / static_cast<float>(n);
  if (kind == VALUE_MEAN) return mean;
  float spread = squares / static_cast<float>(n) - mean * mean;
  return spread > 0.0f ? std::sqrt(spread) : 0.0f;
}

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

// The nodes of a list by position.
std::vector<IntervalNode*> list_nodes(IntervalNode* list) {
  std::size_t n = 0;
  for (IntervalNode* node = list; node != nullptr; node = node->next) ++n;
  std::vector<IntervalNode*> nodes(n);
  n = 0;
  for (IntervalNode* node = list; node != nullptr; node = node->next) nodes[n++] = node;
  return nodes;
}

}  // namespace

IntervalNode* new_interval(const Problem& problem, int first, int last) {
  IntervalNode* node = new (std::nothrow) IntervalNode{};
  if (node == nullptr) {
    log_failure(problem, "Not enough memory (static discretization;2)");
    fatal_exit(problem);
  }
  node->first = first;
  node->last = last;
  node->next = nullptr;
  return node;
}

void free_intervals(IntervalNode* list) {
  while (list != nullptr) {
    IntervalNode* next = list->next;
    delete list;
    list = next;
  }
}

SortedColumn sort_column(const Problem& problem, const DataSet& set, int a,
                         const char* memoryMessage) {
  SortedColumn column;
  const int n = set.numInstances > 0 ? set.numInstances : 0;
  std::vector<int> index;
  try {
    index.resize(static_cast<std::size_t>(n));
    column.values.resize(static_cast<std::size_t>(n));
    column.classes.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    log_failure(problem, memoryMessage);
    fatal_exit(problem);
  }
  for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i;
  if (n > 0) sort_by_attribute(problem, set, index.data(), n, a);
  for (int p = 0; p < n; ++p) {
    int row = index[static_cast<std::size_t>(p)];
    column.values[static_cast<std::size_t>(p)] = get_value(set, row, a);
    column.classes[static_cast<std::size_t>(p)] =
        static_cast<int>(get_value(set, row, problem.classAttr));
  }
  return column;
}

IntervalNode* build_blocks(const Problem& problem, const SortedColumn& column, int& count) {
  count = 0;
  const int n = static_cast<int>(column.values.size());
  if (n == 0) return nullptr;
  const float* values = column.values.data();

  // Runs of equal values, built from the largest value down so that each new block goes
  // in front of the list.
  IntervalNode* head = new_interval(problem, n - 1, n - 1);
  float blockValue = values[n - 1];
  count = 1;
  for (int p = n - 1; p >= 0; --p) {
    if (values[p] != blockValue) {
      head->first = p + 1;
      IntervalNode* block = new_interval(problem, p, p);
      block->next = head;
      head = block;
      blockValue = values[p];
      ++count;
    }
    head->classCounts[column.classes[static_cast<std::size_t>(p)]] += 1;
  }
  head->first = 0;

  // Cutting between neighbours that hold one class between them never helps, so they merge.
  for (IntervalNode* block = head; block->next != nullptr;) {
    int classes = 0;
    for (int c = 0; c < MAX_CLASSES; ++c) {
      if (block->classCounts[c] + block->next->classCounts[c] > 0) ++classes;
    }
    if (classes <= 1) {
      merge_next(*block);
      --count;
    } else {
      block = block->next;
    }
  }
  return head;
}

IntervalNode* whole_interval(const Problem& problem, const SortedColumn& column) {
  const int n = static_cast<int>(column.values.size());
  if (n == 0) return nullptr;
  IntervalNode* node = new_interval(problem, 0, n - 1);
  for (int p = 0; p < n; ++p) node->classCounts[column.classes[static_cast<std::size_t>(p)]] += 1;
  return node;
}

float class_entropy(const int* x, int n) {
  long long total = 0;
  for (int c = 0; c < n; ++c) total += x[c];
  if (total <= 0) return 0.0f;
  // The share and the running sum are floats; each term is formed with the double logarithm
  // and the sum rounded to float after every class.
  float h = 0.0f;
  for (int c = 0; c < n; ++c) {
    if (x[c] > 0) {
      const float share = static_cast<float>(x[c]) / static_cast<float>(total);
      h = static_cast<float>(static_cast<double>(h) - static_cast<double>(share) *
                                                          std::log(static_cast<double>(share)));
    }
  }
  return h;
}

float value_of(int kind, const float* values, int first, int last) {
  if (kind == VALUE_NONE) return 1.0f;
  if (first > last) return 0.0f;
  if (kind == VALUE_RANGE) return values[last] - values[first];
  float sum = 0.0f;
  float squares = 0.0f;
  for (int p = first; p <= last; ++p) {
    sum += values[p];
    squares += values[p] * values[p];
  }
  return value_from_sums(kind, sum, squares, last - first + 1);
}

float count_of(int kind, int leftRows, int rightRows) {
  // g is held as a float; the factors built on it are rounded to float in turn.
  const float g = static_cast<float>(
      std::sqrt(static_cast<double>(leftRows) * static_cast<double>(rightRows)));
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
    if (problem.logLevel >= 9) {
      std::fprintf(problem.logStream, "--\n");
      print_intervals(problem, column, intervals);
      std::fflush(problem.logStream);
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
      log_at(problem, 6, "No eligible splits\n");
      std::fflush(problem.logStream);
      break;
    }
    log_at(problem, 6, "Splitting at %g; score=%g\n", values[bestCut], best);
    std::fflush(problem.logStream);
    split_interval(problem, *bestInterval, bestCut, bestLeft);
    ++count;
  }
  return count;
}

void set_separators(Problem& problem, const SortedColumn& column, int a, IntervalNode* intervals) {
  Attribute& attribute = problem.attributes[a];
  const float* values = column.values.data();
  int count = 0;
  for (IntervalNode* node = intervals; node != nullptr; node = node->next) {
    if (node->next != nullptr && count < MAX_VALUES - 1) {
      float sum = values[node->last] + values[node->next->first];
      attribute.separators[count] = static_cast<float>(sum * 0.5);
    }
    ++count;
  }
  // An empty training set still leaves the attribute one value that every number falls into.
  attribute.numValues = count > 0 ? count : 1;
  free_intervals(intervals);
}

void print_intervals(const Problem& problem, const SortedColumn& column,
                     const IntervalNode* intervals) {
  int ordinal = 1;
  for (const IntervalNode* node = intervals; node != nullptr; node = node->next) {
    std::fprintf(problem.logStream, "%d. %f-%f (", ordinal,
                 static_cast<double>(column.values[static_cast<std::size_t>(node->first)]),
                 static_cast<double>(column.values[static_cast<std::size_t>(node->last)]));
    for (int c = 0; c < problem.numClasses; ++c) {
      std::fprintf(problem.logStream, " %d", node->classCounts[c]);
    }
    std::fprintf(problem.logStream, ")\n");
    ++ordinal;
  }
}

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
  return class_spread(merged, numClasses) - shareA * class_spread(a.classCounts.data(), numClasses) -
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

  // The intervals by list position, linked both ways. The score of each pair of neighbours
  // is kept under its left interval and only the pairs next to a merge are scored again; an
  // ordered set of (score, position) hands out the smallest score, the lowest pair on ties,
  // exactly as a scan of every pair with a strictly-greater test on the negated score would.
  std::vector<IntervalNode*> nodes = list_nodes(intervals);
  const int k = static_cast<int>(nodes.size());
  if (k <= target) return k;
  std::vector<int> prev(static_cast<std::size_t>(k));
  std::vector<int> next(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    prev[static_cast<std::size_t>(i)] = i - 1;
    next[static_cast<std::size_t>(i)] = i + 1 < k ? i + 1 : -1;
  }

  // The mean and sigma factors need the sequential 32-bit sums over the merged pair's rows:
  // each interval keeps its own sums, and a pair's sums continue the left one's over the right
  // interval's rows, which gives the very sums a pass from the pair's first row would give.
  const bool useSums = valueKind == VALUE_MEAN || valueKind == VALUE_SIGMA;
  std::vector<float> sum(useSums ? static_cast<std::size_t>(k) : 0);
  std::vector<float> squares(useSums ? static_cast<std::size_t>(k) : 0);
  std::vector<float> pairSum(useSums ? static_cast<std::size_t>(k) : 0);
  std::vector<float> pairSquares(useSums ? static_cast<std::size_t>(k) : 0);
  if (useSums) {
    for (int i = 0; i < k; ++i) {
      float s = 0.0f;
      float q = 0.0f;
      for (int p = nodes[static_cast<std::size_t>(i)]->first;
           p <= nodes[static_cast<std::size_t>(i)]->last; ++p) {
        s += values[p];
        q += values[p] * values[p];
      }
      sum[static_cast<std::size_t>(i)] = s;
      squares[static_cast<std::size_t>(i)] = q;
    }
  }

  auto score_pair = [&](int i) {
    const std::size_t li = static_cast<std::size_t>(i);
    const IntervalNode& a = *nodes[li];
    const IntervalNode& b = *nodes[static_cast<std::size_t>(next[li])];
    IntervalNode scratch{};
    for (int c = 0; c < MAX_CLASSES; ++c) {
      scratch.classCounts[c] = a.classCounts[c] + b.classCounts[c];
    }
    scratch.first = a.first;
    scratch.last = b.last;
    float countFactor = merge_count_of(problem, scratch, countKind);
    float valueFactor;
    if (useSums) {
      float s = sum[li];
      float q = squares[li];
      for (int p = b.first; p <= b.last; ++p) {
        s += values[p];
        q += values[p] * values[p];
      }
      pairSum[li] = s;
      pairSquares[li] = q;
      valueFactor = value_from_sums(valueKind, s, q, scratch.last - scratch.first + 1);
    } else {
      valueFactor = value_of(valueKind, values, scratch.first, scratch.last);
    }
    return countFactor * valueFactor * class_factor(problem, a, b, classKind);
  };

  std::vector<float> key(static_cast<std::size_t>(k));
  std::set<std::pair<float, int>> order;
  for (int i = 0; i + 1 < k; ++i) {
    key[static_cast<std::size_t>(i)] = order_key(score_pair(i));
    order.emplace(key[static_cast<std::size_t>(i)], i);
  }

  for (int step = k - target; step > 0; --step) {
    // The smallest product must beat the starting best of -10^9 on its negation; when none
    // does, the first pair is merged.
    const float startBest = -1.0e9f;
    int chosen = 0;
    if (!order.empty() && -order.begin()->first > startBest) chosen = order.begin()->second;
    const std::size_t ci = static_cast<std::size_t>(chosen);
    const int right = next[ci];
    const IntervalNode& a = *nodes[ci];
    const IntervalNode& b = *nodes[static_cast<std::size_t>(right)];
    log_at(problem, 6, "Merging (%g %g) and (%g %g)\n", static_cast<double>(values[a.first]),
           static_cast<double>(values[a.last]), static_cast<double>(values[b.first]),
           static_cast<double>(values[b.last]));

    const int before = prev[ci];
    const int after = next[static_cast<std::size_t>(right)];
    if (before >= 0) order.erase({key[static_cast<std::size_t>(before)], before});
    order.erase({key[ci], chosen});
    if (after >= 0) order.erase({key[static_cast<std::size_t>(right)], right});

    if (useSums) {
      sum[ci] = pairSum[ci];
      squares[ci] = pairSquares[ci];
    }
    merge_next(*nodes[ci]);
    nodes[static_cast<std::size_t>(right)] = nullptr;
    next[ci] = after;
    if (after >= 0) prev[static_cast<std::size_t>(after)] = chosen;

    if (before >= 0) {
      key[static_cast<std::size_t>(before)] = order_key(score_pair(before));
      order.emplace(key[static_cast<std::size_t>(before)], before);
    }
    if (after >= 0) {
      key[ci] = order_key(score_pair(chosen));
      order.emplace(key[ci], chosen);
    }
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
  std::vector<IntervalNode*> nodes = list_nodes(intervals);
  const int k = static_cast<int>(nodes.size());
  std::vector<int> prev(static_cast<std::size_t>(k));
  std::vector<int> next(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    prev[static_cast<std::size_t>(i)] = i - 1;
    next[static_cast<std::size_t>(i)] = i + 1 < k ? i + 1 : -1;
  }
  // Each pair's statistic is kept under its left interval and recomputed only next to a
  // merge; the ordered set gives the smallest, the lowest pair on ties.
  std::vector<float> statistic(static_cast<std::size_t>(k));
  std::set<std::pair<float, int>> order;
  auto score_pair = [&](int i) {
    const std::size_t li = static_cast<std::size_t>(i);
    statistic[li] = chi_square(problem, *nodes[li], *nodes[static_cast<std::size_t>(next[li])]);
    order.emplace(statistic[li], i);
  };
  for (int i = 0; i + 1 < k; ++i) score_pair(i);

  const int numClasses = problem.numClasses;
  while (count > 1) {
    if (count < highest && count <= lowest) break;
    // A statistic replaces the best only when strictly smaller; the best starts at 10^9 with
    // the first pair.
    float best = 1.0e9f;
    int chosen = 0;
    if (!order.empty() && order.begin()->first < best) {
      best = order.begin()->first;
      chosen = order.begin()->second;
    }
    int chosenOrdinal = 0;
    if (problem.logLevel >= 9) {
      int ordinal = 0;
      for (int i = 0; next[static_cast<std::size_t>(i)] >= 0;
           i = next[static_cast<std::size_t>(i)]) {
        const IntervalNode& a = *nodes[static_cast<std::size_t>(i)];
        const IntervalNode& b = *nodes[static_cast<std::size_t>(next[static_cast<std::size_t>(i)])];
        std::fprintf(problem.logStream, " %d-%d: ", ordinal, ordinal + 1);
        std::fprintf(problem.logStream, " score = %g  ",
                     static_cast<double>(statistic[static_cast<std::size_t>(i)]));
        std::fprintf(problem.logStream, " (");
        for (int c = 0; c < numClasses; ++c) {
          std::fprintf(problem.logStream, " %d", a.classCounts[c] + b.classCounts[c]);
        }
        std::fprintf(problem.logStream, " ) ");
        std::fflush(problem.logStream);
        if (i == chosen) chosenOrdinal = ordinal;
        ++ordinal;
      }
    }
    // Between the lowest and the highest number of values a pair is merged only while its
    // classes do not differ significantly: the round stops when the smallest statistic, that
    // of the pair about to be merged, is at least the threshold.
    // A round that stops here leaves its line of statistics without a line end: the
    // distribution report that follows starts on the same line, as designed.
    if (count < highest && !(static_cast<double>(best) < threshold)) break;
    log_at(problem, 9, "Merging %d and %d\n", chosenOrdinal, chosenOrdinal + 1);

    const std::size_t ci = static_cast<std::size_t>(chosen);
    const int right = next[ci];
    const int before = prev[ci];
    const int after = next[static_cast<std::size_t>(right)];
    if (before >= 0) order.erase({statistic[static_cast<std::size_t>(before)], before});
    order.erase({statistic[ci], chosen});
    if (after >= 0) order.erase({statistic[static_cast<std::size_t>(right)], right});
    merge_next(*nodes[ci]);
    nodes[static_cast<std::size_t>(right)] = nullptr;
    next[ci] = after;
    if (after >= 0) prev[static_cast<std::size_t>(after)] = chosen;
    if (before >= 0) score_pair(before);
    if (after >= 0) score_pair(chosen);
    --count;
  }
  return count;
}

}  // namespace corvela
