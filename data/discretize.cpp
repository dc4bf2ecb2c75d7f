// Static discretization: the per-attribute dispatch, the statistics and class distribution
// reports every scheme prints, the merge sort of rows by one attribute that the schemes
// share, and the five schemes that need no search ("sigma", "uniform", "uniform-count",
// "percentage", "percentage-class"). Schemes run while the training set is in its raw layout:
// numbers in float columns, the class already coded, every row standing for one line.

#include "data/discretize.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "data/discretize_search.h"
#include "data/stable_radix.h"
#include "run/log.h"

namespace corvela {

namespace {

// The most values a scheme may give: any attribute, or the class attribute.
constexpr int kAttributeLimit = MAX_VALUES;
constexpr int kClassLimit = MAX_CLASSES;

bool is_null(const Name& word) { return std::strcmp(word.data(), "null") == 0; }

[[noreturn]] void stop_on_argument(const Problem& problem, int a, int pos, const char* needs) {
  const Attribute& attr = problem.attributes[a];
  std::fprintf(problem.logStream, "Corvela: Scheme %s of %s needs %s as argument %d, not %s\n",
               attr.scheme.data(), attr.name.data(), needs, pos + 1, attr.schemeArgs[pos].data());
  fatal_exit(problem);
}

// A whole-number argument read with "%d"; a missing ("null") or non-numeric word stops.
int int_argument(const Problem& problem, int a, int pos) {
  int value;
  if (std::sscanf(problem.attributes[a].schemeArgs[pos].data(), "%d", &value) != 1) {
    stop_on_argument(problem, a, pos, "a whole number");
  }
  return value;
}

enum class FloatFormat { F, G };

// A fractional argument read with "%f" or "%g"; a missing or non-numeric word stops.
float float_argument(const Problem& problem, int a, int pos, FloatFormat format) {
  const char* word = problem.attributes[a].schemeArgs[pos].data();
  float value;
  const int read =
      format == FloatFormat::F ? std::sscanf(word, "%f", &value) : std::sscanf(word, "%g", &value);
  if (read != 1) {
    stop_on_argument(problem, a, pos, "a number");
  }
  return value;
}

// Adds the percentage argument `pos` to the running sum of "percentage": each round writes
// one separator, so the loop ends whatever the percentages; a percentage of 0 puts a
// separator where the one before is (at the minimum when it comes first). A negative one
// would point before the first row and stops the program.
float add_percentage(const Problem& problem, int a, int pos, float sum) {
  const float percentage = float_argument(problem, a, pos, FloatFormat::G);
  if (!(percentage >= 0.0f)) stop_on_argument(problem, a, pos, "a percentage of 0 or more");
  return sum + percentage;
}

// Adds the percentage argument `pos` to the running sum of "percentage-class". A percentage
// that does not make the sum grow (zero, negative, or too small to count) would let the loop
// repeat the same round for ever on a plateau of equal values, so it stops the program.
float add_class_percentage(const Problem& problem, int a, int pos, float sum) {
  const float next = sum + float_argument(problem, a, pos, FloatFormat::G);
  if (!(next > sum)) stop_on_argument(problem, a, pos, "a percentage above 0");
  return next;
}

[[noreturn]] void stop_on_value_count(const Problem& problem) {
  std::fprintf(problem.logStream, "Corvela configured to use variables with 2 to %d values\n",
               MAX_VALUES);
  fatal_exit(problem);
}

// A class scheme may give at most MAX_CLASSES values: every class table has that many columns.
void check_class_count(const Problem& problem, int numValues, int limit) {
  if (limit == kClassLimit && numValues > kClassLimit) {
    std::fprintf(problem.logStream, "Corvela: Configured to use a maximum of %d classes\n",
                 MAX_CLASSES);
    fatal_exit(problem);
  }
}

// The row indices 0 .. numInstances-1 sorted by attribute a.
std::vector<int> sorted_rows(const Problem& problem, const DataSet& set, int a) {
  std::vector<int> index;
  try {
    index.resize(static_cast<std::size_t>(set.numInstances));
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory (static discretization)");
    fatal_exit(problem);
  }
  for (int i = 0; i < set.numInstances; ++i) index[static_cast<std::size_t>(i)] = i;
  sort_by_attribute(problem, set, index.data(), set.numInstances, a);
  return index;
}

// A row with an unsigned key that orders as its float value does, -0 and 0 alike.
struct ValueKey {
  std::uint32_t key;
  int row;
};

std::uint32_t value_key(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// The value of attribute a in the row at sorted position pos. An empty training set has no
// row to take a separator from; its statistics are all 0, and so are its separators.
float sorted_value(const DataSet& set, const std::vector<int>& index, int pos, int a) {
  if (index.empty()) return 0.0f;
  return get_value(set, index[static_cast<std::size_t>(pos)], a);
}

struct BareKey {
  std::uint32_t key;
};

float key_value(std::uint32_t key) {
  return std::bit_cast<float>((key & 0x80000000u) ? (key & 0x7FFFFFFFu) : ~key);
}

// The values of attribute a in the order of the rows that sort_by_attribute sorts. Schemes
// that read only values at sorted positions use this: with neither NaN nor -0 among the
// values, the value at each position is the same whatever order equal values take, so the
// values alone are radix sorted. Otherwise the rows are sorted as documented.
std::vector<float> sorted_values(const Problem& problem, const DataSet& set, int a) {
  const std::size_t n = static_cast<std::size_t>(set.numInstances);
  std::vector<float> values;
  try {
    values.resize(n);
    std::vector<BareKey> keys(n);
    bool plain = true;
    for (std::size_t i = 0; i < n; ++i) {
      const float v = get_value(set, static_cast<int>(i), a);
      plain = plain && !std::isnan(v) && !(v == 0.0f && std::signbit(v));
      keys[i].key = plain ? value_key(v) : 0;
    }
    if (plain) {
      std::vector<BareKey> scratch;
      stable_radix_sort(keys, scratch);
      for (std::size_t i = 0; i < n; ++i) values[i] = key_value(keys[i].key);
      return values;
    }
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory (static discretization)");
    fatal_exit(problem);
  }
  const std::vector<int> index = sorted_rows(problem, set, a);
  for (std::size_t i = 0; i < n; ++i) values[i] = get_value(set, index[i], a);
  return values;
}

float value_at(const std::vector<float>& values, int pos) {
  return values.empty() ? 0.0f : values[static_cast<std::size_t>(pos)];
}

int class_code(const Problem& problem, const DataSet& set, int row) {
  const int classAttr = problem.classAttr;
  const float value = get_value(set, row, classAttr);
  // While the class attribute itself is being discretized it still holds numbers; its own
  // intervals then stand for the classes.
  if (set.isReal[classAttr]) return interval_code(problem.attributes[classAttr], value);
  return static_cast<int>(value);
}

int scheme_sigma(Problem& problem, const DataSet& set, int a, int limit) {
  Attribute& attr = problem.attributes[a];
  int k = int_argument(problem, a, 0);
  if (k > 7) k = 7;
  if (k < 0) stop_on_argument(problem, a, 0, "a number of 0 or more");
  const float w = float_argument(problem, a, 1, FloatFormat::F);
  if (!(w > 0.0f)) {
    std::fprintf(problem.logStream, "Interval size in STDs must be positive number\n");
    fatal_exit(problem);
  }
  attr.numValues = 2 * k + 1;
  check_class_count(problem, attr.numValues, limit);
  std::fprintf(problem.logStream, "Static, Normal (STD-based)\n");
  std::fprintf(problem.logStream, "Discretizing into %d intervals, each %g STDs wide\n",
               attr.numValues, static_cast<double>(w));
  print_statistics(problem, a);
  for (int j = 0; j < 2 * k; ++j) {
    // Computed in double, as the 0.5 makes it, and stored as a float.
    attr.separators[static_cast<std::size_t>(j)] = static_cast<float>(
        ((j - k) + 0.5) * static_cast<double>(attr.stdDev) * static_cast<double>(w) +
        static_cast<double>(attr.mean));
  }
  print_distribution(problem, set, a);
  return 0;
}

int scheme_uniform(Problem& problem, const DataSet& set, int a, int limit) {
  Attribute& attr = problem.attributes[a];
  const int n = int_argument(problem, a, 0);
  if (n > kAttributeLimit || n < 2) stop_on_value_count(problem);
  check_class_count(problem, n, limit);
  attr.numValues = n;
  const float width = (attr.maxValue - attr.minValue) / static_cast<float>(n);
  std::fprintf(problem.logStream, "Static, Uniform\n");
  print_statistics(problem, a);
  for (int j = 0; j < n - 1; ++j) {
    attr.separators[static_cast<std::size_t>(j)] =
        static_cast<float>(j + 1) * width + attr.minValue;
  }
  print_distribution(problem, set, a);
  return 0;
}

int scheme_uniform_count(Problem& problem, const DataSet& set, int a, int limit) {
  Attribute& attr = problem.attributes[a];
  const int n = int_argument(problem, a, 0);
  if (n > kAttributeLimit || n < 2) stop_on_value_count(problem);
  check_class_count(problem, n, limit);
  attr.numValues = n;
  const std::vector<float> values = sorted_values(problem, set, a);
  const int step = set.numInstances / n;
  std::fprintf(problem.logStream, "Static, Uniform-Count\n");
  print_statistics(problem, a);
  for (int j = 0; j < n - 1; ++j) {
    attr.separators[static_cast<std::size_t>(j)] = value_at(values, (j + 1) * step);
  }
  print_distribution(problem, set, a);
  return 0;
}

int scheme_percentage(Problem& problem, const DataSet& set, int a) {
  Attribute& attr = problem.attributes[a];
  std::fprintf(problem.logStream, "Static, Percentage\n");
  print_statistics(problem, a);
  const std::vector<float> values = sorted_values(problem, set, a);
  float sum = 0.0f;
  int i = 0;
  bool closed = false;
  for (; i < MAX_VALUES; ++i) {
    if (sum >= 100.0f) {
      closed = true;
      break;
    }
    if (is_null(attr.schemeArgs[static_cast<std::size_t>(i)])) break;
    sum = add_percentage(problem, a, i, sum);
    if (sum < 100.0f) {
      const int pos =
          static_cast<int>(static_cast<double>(static_cast<float>(set.numInstances) * sum) * 0.01);
      attr.separators[static_cast<std::size_t>(i)] = value_at(values, pos);
    }
  }
  if (!closed && sum < 100.0f) {
    std::fprintf(problem.logStream, "Percentages sum to %g, adjusting\n", static_cast<double>(sum));
    // Sixteen percentages that stay below 100 would ask for a seventeenth interval.
    if (i + 1 > MAX_VALUES) stop_on_value_count(problem);
    attr.numValues = i + 1;
  } else {
    attr.numValues = i;
  }
  print_distribution(problem, set, a);
  return 0;
}

int scheme_percentage_class(Problem& problem, const DataSet& set, int a) {
  Attribute& attr = problem.attributes[a];
  std::fprintf(problem.logStream, "Static, Percentage-Class\n");
  print_statistics(problem, a);
  const std::vector<int> index = sorted_rows(problem, set, a);
  const int target = int_argument(problem, a, 0);
  int classRows = 0;
  for (int row = 0; row < set.numInstances; ++row) {
    if (class_code(problem, set, row) == target) ++classRows;
  }
  const float total = static_cast<float>(classRows);

  int p = 0;
  int m = 0;
  float sum = 0.0f;
  int i = 0;
  bool closed = false;
  while (i < MAX_VALUES) {
    if (sum >= 100.0f) {
      closed = true;
      break;
    }
    // Argument 0 is the class code, so the sixteen slots hold at most fifteen percentages.
    if (i + 1 >= MAX_VALUES || is_null(attr.schemeArgs[static_cast<std::size_t>(i + 1)])) break;
    sum = add_class_percentage(problem, a, i + 1, sum);
    const double bound = static_cast<double>(total * sum) * 0.01;
    while (p < set.numInstances && m <= bound) {
      if (class_code(problem, set, index[static_cast<std::size_t>(p)]) == target) ++m;
      ++p;
    }
    attr.separators[static_cast<std::size_t>(i)] = sorted_value(set, index, p - 1, a);
    // A separator equal to the one before is written over in the next round, which reads
    // the same percentage again and adds it once more.
    if (i == 0 || attr.separators[static_cast<std::size_t>(i)] >
                      attr.separators[static_cast<std::size_t>(i - 1)]) {
      ++i;
    }
  }
  if (!closed && sum < 100.0f) {
    std::fprintf(problem.logStream, "Percentages sum to %g, adjusting\n", static_cast<double>(sum));
    attr.numValues = i + 1;
  } else {
    attr.numValues = i;
  }
  print_distribution(problem, set, a);
  return 0;
}

void name_values(Attribute& attr) {
  for (int j = 0; j < attr.numValues; ++j) {
    std::snprintf(attr.valueNames[static_cast<std::size_t>(j)].data(), NAME_SIZE, "%d", j + 1);
  }
}

// A row index with the two values its sort compares, read once so that the sort walks one
// contiguous array instead of the rows.
struct SortItem {
  float value;
  float cls;
  int row;
};

// A row with its value and class packed into one key, value in the high half: comparing
// keys is comparing values, and equal values by class, as the exchange sort does.
struct PairKey {
  std::uint64_t key;
  int row;
};

// The exchange sort of a leaf range, on packed keys.
void exchange_sort_keys(PairKey* items, int n) {
  for (int i = 0; i < n - 1; ++i) {
    for (int p = i + 1; p < n; ++p) {
      if (items[p].key < items[i].key) {
        const PairKey t = items[i];
        items[i] = items[p];
        items[p] = t;
      }
    }
  }
}

void merge_by_attribute(SortItem* items, int n, SortItem* scratch) {
  if (n < 20) {
    for (int i = 0; i < n - 1; ++i) {
      for (int p = i + 1; p < n; ++p) {
        if (items[p].value < items[i].value ||
            (items[p].value == items[i].value && items[p].cls < items[i].cls)) {
          const SortItem t = items[i];
          items[i] = items[p];
          items[p] = t;
        }
      }
    }
    return;
  }
  const int h = n / 2;
  merge_by_attribute(items, h, scratch);
  merge_by_attribute(items + h, n - h, scratch);
  int f = 0;
  int s = h;
  for (int k = 0; k < n; ++k) {
    // Equal values take the second half's head first; the class is not consulted here.
    if (f < h && (s >= n || items[s].value > items[f].value)) {
      scratch[k] = items[f++];
    } else {
      scratch[k] = items[s++];
    }
  }
  for (int k = 0; k < n; ++k) items[k] = scratch[k];
}

}  // namespace

int discretize_attributes(Problem& problem, DataSet& set) {
  for (int a = 0; a < problem.numAttributes; ++a) {
    if (a == problem.classAttr) continue;
    Attribute& attr = problem.attributes[a];
    if (attr.type == 'R' && attr.discType == 'S') {
      compute_statistics(problem, set, a);
      if (discretize_attribute(problem, set, a) < 0) return -1;
    } else if (attr.type == 'R') {
      std::fprintf(problem.logStream, "\nDiscretizing %s manually (%d values)\n", attr.name.data(),
                   attr.numValues);
      compute_statistics(problem, set, a);
      print_statistics(problem, a);
      print_distribution(problem, set, a);
      std::fflush(problem.logStream);
    } else if (attr.type == 'N') {
      std::fprintf(problem.logStream, "\nNominal %s (%d values)\n", attr.name.data(),
                   attr.numValues);
      print_distribution(problem, set, a);
    } else {
      std::fprintf(problem.logStream, "\nFiller %s\n", attr.name.data());
    }
  }
  return 0;
}

int discretize_attribute(Problem& problem, DataSet& set, int a) {
  Attribute& attr = problem.attributes[a];
  if (problem.logLevel >= 2) {
    std::fprintf(problem.logStream, "\nDiscretizing %s\n", attr.name.data());
    std::fflush(problem.logStream);
  }
  const char* scheme = attr.scheme.data();
  int status;
  if (std::strcmp(scheme, "sigma") == 0) {
    status = scheme_sigma(problem, set, a, kAttributeLimit);
  } else if (std::strcmp(scheme, "top-down") == 0) {
    status = discretize_top_down(problem, set, a);
  } else if (std::strcmp(scheme, "bottom-up") == 0) {
    status = discretize_bottom_up(problem, set, a);
  } else if (std::strcmp(scheme, "chi-merge") == 0) {
    status = discretize_chi_merge(problem, set, a);
  } else if (std::strcmp(scheme, "top-down-bottom-up") == 0) {
    status = discretize_top_down_bottom_up(problem, set, a);
  } else if (std::strcmp(scheme, "uniform") == 0) {
    status = scheme_uniform(problem, set, a, kAttributeLimit);
  } else if (std::strcmp(scheme, "uniform-count") == 0) {
    status = scheme_uniform_count(problem, set, a, kAttributeLimit);
  } else if (std::strcmp(scheme, "percentage") == 0) {
    status = scheme_percentage(problem, set, a);
  } else if (std::strcmp(scheme, "percentage-class") == 0) {
    status = scheme_percentage_class(problem, set, a);
  } else {
    log_failure(problem, "Unknown static discretization scheme");
    return -1;
  }
  if (status < 0) return -1;
  name_values(attr);
  return 0;
}

int discretize_class(Problem& problem, DataSet& set) {
  const int a = problem.classAttr;
  Attribute& attr = problem.attributes[a];
  std::fprintf(problem.logStream, "\nDiscretizing Class Attribute (%s)\n", attr.name.data());
  const char* scheme = attr.scheme.data();
  if (std::strcmp(scheme, "sigma") == 0) {
    if (scheme_sigma(problem, set, a, kClassLimit) < 0) return -1;
  } else if (std::strcmp(scheme, "uniform") == 0) {
    if (scheme_uniform(problem, set, a, kClassLimit) < 0) return -1;
  } else if (std::strcmp(scheme, "uniform-count") == 0) {
    if (scheme_uniform_count(problem, set, a, kClassLimit) < 0) return -1;
  } else {
    log_failure(problem, "Unknown static discretization scheme for class");
    return -1;
  }
  name_values(attr);
  return 0;
}

void compute_statistics(Problem& problem, const DataSet& set, int a) {
  Attribute& attr = problem.attributes[a];
  if (set.numInstances <= 0) {
    // No rows: nothing to divide by, and no row 0 to start the extremes from.
    attr.minValue = attr.maxValue = attr.mean = attr.stdDev = 0.0f;
    return;
  }
  float minValue = get_value(set, 0, a);
  float maxValue = minValue;
  float sum = 0.0f;
  float sumSquares = 0.0f;
  int weight = 0;
  for (int row = 0; row < set.numInstances; ++row) {
    const float v = get_value(set, row, a);
    const int count = set.counts[static_cast<std::size_t>(row)];
    const float w = static_cast<float>(count);
    if (v < minValue) minValue = v;
    if (v > maxValue) maxValue = v;
    sum += v * w;
    sumSquares += v * v * w;
    weight += count;
  }
  const float total = static_cast<float>(weight);
  attr.minValue = minValue;
  attr.maxValue = maxValue;
  attr.mean = sum / total;
  // Rounding can leave the difference a little below zero for a constant column.
  const float variance = sumSquares / total - attr.mean * attr.mean;
  attr.stdDev = variance > 0.0f ? std::sqrt(variance) : 0.0f;
}

void print_statistics(const Problem& problem, int a) {
  const Attribute& attr = problem.attributes[a];
  std::fprintf(problem.logStream, "Min=%g, Max=%g, Avg=%g, STD=%g\n",
               static_cast<double>(attr.minValue), static_cast<double>(attr.maxValue),
               static_cast<double>(attr.mean), static_cast<double>(attr.stdDev));
  std::fflush(problem.logStream);
}

void print_distribution(const Problem& problem, const DataSet& set, int a) {
  const Attribute& attr = problem.attributes[a];
  const bool numeric = attr.type == 'R';
  // While the class attribute is discretized its own new values are the columns.
  const int classAttr = problem.classAttr;
  int columns =
      set.isReal[classAttr] ? problem.attributes[classAttr].numValues : problem.numClasses;
  if (columns > MAX_CLASSES) columns = MAX_CLASSES;
  const int rows = attr.numValues < MAX_VALUES ? attr.numValues : MAX_VALUES;

  int table[MAX_VALUES][MAX_CLASSES] = {};
  for (int row = 0; row < set.numInstances; ++row) {
    const int c = class_code(problem, set, row);
    const float value = get_value(set, row, a);
    const int v = (numeric && set.isReal[a]) ? interval_code(attr, value) : static_cast<int>(value);
    if (v >= 0 && v < MAX_VALUES && c >= 0 && c < MAX_CLASSES) ++table[v][c];
  }

  std::fprintf(problem.logStream, numeric ? "Separators:\n" : "Values:\n");
  std::fflush(problem.logStream);
  for (int j = 0; j < rows; ++j) {
    std::fprintf(problem.logStream, " (");
    int total = 0;
    for (int c = 0; c < columns; ++c) {
      std::fprintf(problem.logStream, " %d", table[j][c]);
      total += table[j][c];
    }
    std::fprintf(problem.logStream, " | %d)", total);
    std::fflush(problem.logStream);
    if (!numeric) {
      std::fprintf(problem.logStream, " %s\n", attr.valueNames[static_cast<std::size_t>(j)].data());
    } else if (j < attr.numValues - 1) {
      std::fprintf(problem.logStream, " %g\n",
                   static_cast<double>(attr.separators[static_cast<std::size_t>(j)]));
    } else {
      std::fprintf(problem.logStream, "\n");
    }
    std::fflush(problem.logStream);
  }
}

void sort_by_attribute(const Problem& problem, const DataSet& set, int* index, int n, int a) {
  if (n < 2) return;
  try {
    std::vector<SortItem> items(static_cast<std::size_t>(n));
    bool unordered = false;
    for (int i = 0; i < n; ++i) {
      const float value = get_value(set, index[i], a);
      const float cls = get_value(set, index[i], problem.classAttr);
      unordered = unordered || std::isnan(value) || std::isnan(cls);
      items[static_cast<std::size_t>(i)] = {value, cls, index[i]};
    }
    if (n < 20 || unordered) {
      // NaN compares false both ways, so only the merge sort itself says where it goes.
      std::vector<SortItem> scratch(static_cast<std::size_t>(n));
      merge_by_attribute(items.data(), n, scratch.data());
      for (int i = 0; i < n; ++i) index[i] = items[static_cast<std::size_t>(i)].row;
      return;
    }
    // The merge sort sorts its leaf ranges by exchange, and each merge puts the second
    // half's equal values before the first half's. So its result is every leaf sorted by
    // exchange, the leaves laid out last to first, then sorted by value keeping that order
    // among equal values: a stable radix sort gives the same order far faster.
    std::vector<PairKey> pairs(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const SortItem& item = items[static_cast<std::size_t>(i)];
      pairs[static_cast<std::size_t>(i)] = {
          (std::uint64_t{value_key(item.value)} << 32) | value_key(item.cls), item.row};
    }
    std::vector<SortItem>().swap(items);
    std::vector<std::array<int, 2>> leaves(count_leaves(n));
    std::size_t numLeaves = 0;
    collect_leaves(0, n, leaves, numLeaves);
    std::vector<ValueKey> keyed(static_cast<std::size_t>(n));
    std::size_t k = 0;
    for (std::size_t l = numLeaves; l-- > 0;) {
      PairKey* leaf = pairs.data() + leaves[l][0];
      exchange_sort_keys(leaf, leaves[l][1]);
      for (int i = 0; i < leaves[l][1]; ++i) {
        keyed[k++] = {static_cast<std::uint32_t>(leaf[i].key >> 32), leaf[i].row};
      }
    }
    std::vector<PairKey>().swap(pairs);
    std::vector<ValueKey> scratch;
    stable_radix_sort(keyed, scratch);
    for (int i = 0; i < n; ++i) index[i] = keyed[static_cast<std::size_t>(i)].row;
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory (static discretization;2)");
    fatal_exit(problem);
  }
}

}  // namespace corvela
