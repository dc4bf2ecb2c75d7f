// The one home of the static discretization framework: the per-attribute dispatch, the statistics
// and class distribution reports every scheme prints, and the five schemes that need no search
// ("sigma", "uniform", "uniform-count", "percentage", "percentage-class"). Schemes run while the
// training set is in its raw layout: numbers in float columns, the class already coded, every row
// standing for one line.

#include "data/discretize.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/discretize_search.h"
#include "data/row_sort.h"
#include "data/scheme_args.h"
#include "data/value_coder.h"
#include "run/log.h"

namespace corvela {

namespace {

// The most values a scheme may give: any attribute, or the class attribute.
constexpr int ATTRIBUTE_LIMIT = MAX_VALUES;
constexpr int CLASS_LIMIT = MAX_CLASSES;

bool is_null(const Name& word) { return std::strcmp(word.data(), "null") == 0; }

// Adds the percentage argument `pos` to the running sum of "percentage": each round writes
// one separator, so the loop ends whatever the percentages; a percentage of 0 puts a
// separator where the one before is (at the minimum when it comes first). A negative one
// would point before the first row and stops the program.
float add_percentage(const Problem& problem, int a, int pos, float sum) {
  const float percentage = float_argument(problem, a, pos);
  if (!(percentage >= 0.0f)) refuse_argument(problem, a, pos, "a percentage of 0 or more");
  return sum + percentage;
}

// Adds the percentage argument `pos` to the running sum of "percentage-class". A percentage
// that does not make the sum grow (zero, negative, or too small to count) would let the loop
// repeat the same round for ever on a plateau of equal values, so it stops the program.
float add_class_percentage(const Problem& problem, int a, int pos, float sum) {
  const float next = sum + float_argument(problem, a, pos);
  if (!(next > sum)) refuse_argument(problem, a, pos, "a percentage above 0");
  return next;
}

// A class scheme may give at most MAX_CLASSES values: every class table has that many columns.
void check_class_count(const Problem& problem, int numValues, int limit) {
  if (limit == CLASS_LIMIT && numValues > CLASS_LIMIT) {
    std::fprintf(problem.logStream, "Corvela: Configured to use a maximum of %d classes\n",
                 MAX_CLASSES);
    fatal_exit(problem);
  }
}

// The value of attribute a in the row at sorted position pos. An empty training set has no
// row to take a separator from; its statistics are all 0, and so are its separators.
float sorted_value(const DataSet& set, const std::vector<int>& index, int pos, int a) {
  if (index.empty()) return 0.0f;
  return get_value(set, index[static_cast<std::size_t>(pos)], a);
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
  int k = whole_argument(problem, a, 0);
  if (k > 7) k = 7;
  if (k < 0) refuse_argument(problem, a, 0, "a number of 0 or more");
  const float w = float_argument(problem, a, 1);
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
  const int n = whole_argument(problem, a, 0);
  if (n > ATTRIBUTE_LIMIT || n < 2) refuse_value_count(problem);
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
  const int n = whole_argument(problem, a, 0);
  if (n > ATTRIBUTE_LIMIT || n < 2) refuse_value_count(problem);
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
    if (i + 1 > MAX_VALUES) refuse_value_count(problem);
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
  const int target = whole_argument(problem, a, 0);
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
      log_flush(problem);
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
  log_flush_at(problem, 2, "\nDiscretizing %s\n", attr.name.data());
  const char* scheme = attr.scheme.data();
  int status;
  if (std::strcmp(scheme, "sigma") == 0) {
    status = scheme_sigma(problem, set, a, ATTRIBUTE_LIMIT);
  } else if (std::strcmp(scheme, "top-down") == 0) {
    status = discretize_top_down(problem, set, a);
  } else if (std::strcmp(scheme, "bottom-up") == 0) {
    status = discretize_bottom_up(problem, set, a);
  } else if (std::strcmp(scheme, "chi-merge") == 0) {
    status = discretize_chi_merge(problem, set, a);
  } else if (std::strcmp(scheme, "top-down-bottom-up") == 0) {
    status = discretize_top_down_bottom_up(problem, set, a);
  } else if (std::strcmp(scheme, "uniform") == 0) {
    status = scheme_uniform(problem, set, a, ATTRIBUTE_LIMIT);
  } else if (std::strcmp(scheme, "uniform-count") == 0) {
    status = scheme_uniform_count(problem, set, a, ATTRIBUTE_LIMIT);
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
    if (scheme_sigma(problem, set, a, CLASS_LIMIT) < 0) return -1;
  } else if (std::strcmp(scheme, "uniform") == 0) {
    if (scheme_uniform(problem, set, a, CLASS_LIMIT) < 0) return -1;
  } else if (std::strcmp(scheme, "uniform-count") == 0) {
    if (scheme_uniform_count(problem, set, a, CLASS_LIMIT) < 0) return -1;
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
  log_flush_at(problem, 0, "Min=%g, Max=%g, Avg=%g, STD=%g\n", static_cast<double>(attr.minValue),
               static_cast<double>(attr.maxValue), static_cast<double>(attr.mean),
               static_cast<double>(attr.stdDev));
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

  log_flush_at(problem, 0, numeric ? "Separators:\n" : "Values:\n");
  for (int j = 0; j < rows; ++j) {
    std::fprintf(problem.logStream, " (");
    int total = 0;
    for (int c = 0; c < columns; ++c) {
      std::fprintf(problem.logStream, " %d", table[j][c]);
      total += table[j][c];
    }
    log_flush_at(problem, 0, " | %d)", total);
    if (!numeric) {
      std::fprintf(problem.logStream, " %s\n", attr.valueNames[static_cast<std::size_t>(j)].data());
    } else if (j < attr.numValues - 1) {
      std::fprintf(problem.logStream, " %g\n",
                   static_cast<double>(attr.separators[static_cast<std::size_t>(j)]));
    } else {
      std::fprintf(problem.logStream, "\n");
    }
    log_flush(problem);
  }
}

}  // namespace corvela
