// The one home of loading the training set. The file is read three times rather than held as text:
// the first scan counts and checks the lines, the second holds the numbers as floats while the
// static schemes choose their intervals, and the third stores only codes, one byte per attribute
// and row. Identical rows are then merged by the row sort and a linear pass.

#include "data/loader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "data/discretize.h"
#include "data/row_sort.h"
#include "data/statistics.h"
#include "data/value_coder.h"
#include "run/file_ptr.h"
#include "run/line_reader.h"
#include "run/log.h"

namespace corvela {

namespace {

// A larger stdio buffer than the default makes each scan cost little more than the read.
constexpr std::size_t READ_BUFFER_SIZE = 1 << 20;

// The buffer is declared first so that it outlives the stream: the file is closed before
// the buffer it reads into is given back.
struct Reader {
  std::vector<char> buffer;
  FilePtr file;
};

[[nodiscard]] int open_data_set(const Problem& problem, const char* fileName, Reader& reader) {
  reader.file = open_file(fileName, "r");
  if (!reader.file) {
    const int openError = errno;
    log_failure(problem, "Cannot open data set");
    log_flush_at(problem, 0, "Data set: %s: %s\n", fileName, std::strerror(openError));
    return -1;
  }
  try {
    reader.buffer.resize(READ_BUFFER_SIZE);
    std::setvbuf(reader.file.get(), reader.buffer.data(), _IOFBF, reader.buffer.size());
  } catch (const std::bad_alloc&) {
    // The default buffer does the same work, only more slowly.
  }
  return 0;
}

void report_with_file(const Problem& problem, const char* text, const char* fileName) {
  log_failure(problem, text);
  log_flush_at(problem, 0, "Data set: %s\n", fileName);
}

// The end of the lines of a scan: 0 at the end of the file, -1 after reporting a read that
// failed. A directory opens like a file and fails at its first read; taking that for the end
// would load an empty training set and let the run go on as if all were well.
[[nodiscard]] int end_of_lines(const Problem& problem, const char* fileName, Reader& reader) {
  if (!std::ferror(reader.file.get())) return 0;
  const int readError = errno;
  log_failure(problem, "Cannot open data set");
  log_flush_at(problem, 0, "Data set: %s: %s\n", fileName, std::strerror(readError));
  return -1;
}

// The file must not change between the scans; a scan that finds other lines than the first
// one counted fails rather than write past the rows it has.
void report_changed(const Problem& problem, const char* fileName) {
  report_with_file(problem, "Data set changed while it was being loaded", fileName);
}

// The first scan: the number of non-blank lines, each checked to hold one field per
// attribute. Returns -1 after reporting a bad line.
[[nodiscard]] int count_instances(const Problem& problem, const char* fileName, int& n) {
  // The file is read three times, which only a regular file allows: a pipe gives its lines
  // once, and opening a FIFO that no one writes would wait for ever. Such a file is refused
  // before it is opened. A folder goes on to the read, which names the reason.
  struct stat status;
  if (stat(fileName, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    log_failure(problem, "Cannot open data set");
    log_flush_at(problem, 0,
                 "Data set: %s: not a regular file (a training set is read three times)\n",
                 fileName);
    return -1;
  }
  Reader reader;
  if (open_data_set(problem, fileName, reader) < 0) return -1;
  Name fields[MAX_ATTRIBUTES];
  const int numAttributes = problem.numAttributes;
  int line = 0;
  n = 0;
  for (;;) {
    const int count = read_words(reader.file.get(), fields, numAttributes);
    if (count == -1) {
      if (end_of_lines(problem, fileName, reader) < 0) return -1;
      break;
    }
    if (count == 0) continue;
    ++line;
    char text[80];
    if (count == -3) {
      std::snprintf(text, sizeof text, "Line of more than %d characters in data set (line=%d)",
                    MAX_LINE_LENGTH, line);
      report_with_file(problem, text, fileName);
      return -1;
    }
    if (count == -2) {
      std::snprintf(text, sizeof text, "Too many fields in data set (line=%d)", line);
      report_with_file(problem, text, fileName);
      return -1;
    }
    if (count < numAttributes) {
      std::snprintf(text, sizeof text, "Too few fields in data set (line=%d)", line);
      report_with_file(problem, text, fileName);
      return -1;
    }
    ++n;
  }
  return 0;
}

// Stores the k-th non-blank line into row k for every line of the file (second and third
// scans). Returns -1 after reporting a failure.
[[nodiscard]] int read_rows(const Problem& problem, const char* fileName, DataSet& set,
                            bool final) {
  Reader reader;
  if (open_data_set(problem, fileName, reader) < 0) return -1;
  Name fields[MAX_ATTRIBUTES];
  const int numAttributes = problem.numAttributes;
  int row = 0;
  for (;;) {
    const int count = read_words(reader.file.get(), fields, numAttributes);
    if (count == -1) {
      if (end_of_lines(problem, fileName, reader) < 0) return -1;
      break;
    }
    if (count == 0) continue;
    if (count != numAttributes || row >= set.numInstances) {
      report_changed(problem, fileName);
      return -1;
    }
    if (parse_line(problem, set, fields, row, final) < 0) {
      log_flush_at(problem, 0, "Data set: %s\n", fileName);
      return -1;
    }
    if (final) set.counts[static_cast<std::size_t>(row)] = 1;
    ++row;
  }
  if (row != set.numInstances) {
    report_changed(problem, fileName);
    return -1;
  }
  return 0;
}

// Raw layout: numbers in float columns, everything else in code columns, each in declaration
// order, and one more code column for the class codes of a numeric class.
[[nodiscard]] int lay_out_raw(const Problem& problem, DataSet& set, int n) {
  set.capacity = n;
  set.numInstances = n;
  try {
    set.counts.assign(static_cast<std::size_t>(n), 1);
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory for counts (3)");
    return -1;
  }
  set.codeWidth = 0;
  set.realWidth = 0;
  for (int a = 0; a < problem.numAttributes; ++a) {
    const bool real = problem.attributes[a].type == 'R';
    set.isReal[a] = real ? 1 : 0;
    set.column[a] = real ? set.realWidth++ : set.codeWidth++;
  }
  const Attribute& cls = problem.attributes[problem.classAttr];
  if (cls.type == 'R' && (cls.discType == 'M' || cls.discType == 'S')) ++set.codeWidth;
  const std::size_t rows = static_cast<std::size_t>(n);
  if (set.codeWidth > 0) {
    try {
      set.codes.assign(rows * static_cast<std::size_t>(set.codeWidth), 0);
    } catch (const std::bad_alloc&) {
      log_failure(problem, "Not enough memory for data set (1)");
      return -1;
    }
  }
  if (set.realWidth > 0) {
    try {
      set.reals.assign(rows * static_cast<std::size_t>(set.realWidth), 0.0f);
    } catch (const std::bad_alloc&) {
      log_failure(problem, "Not enough memory for data set (2)");
      return -1;
    }
  }
  return 0;
}

// Codes a numeric class: discretizes it when its scheme is static, then moves its interval
// codes into the extra code column. The class comes first because several schemes count
// classes.
[[nodiscard]] int code_numeric_class(Problem& problem, DataSet& set) {
  const int c = problem.classAttr;
  Attribute& cls = problem.attributes[c];
  compute_statistics(problem, set, c);
  if (cls.discType == 'S') {
    if (discretize_class(problem, set) < 0) {
      log_flush_at(problem, 0, "Class discretization failed");
      return -1;
    }
    problem.numClasses = cls.numValues;
  } else {
    log_flush_at(problem, 0, "\nDiscretizing Class Variable %s manually (%d values)\n",
                 cls.name.data(), cls.numValues);
    print_statistics(problem, c);
  }
  const int target = set.codeWidth - 1;
  for (int row = 0; row < set.numInstances; ++row) {
    const int code = interval_code(cls, get_value(set, row, c));
    set.codes[static_cast<std::size_t>(row) * static_cast<std::size_t>(set.codeWidth) +
              static_cast<std::size_t>(target)] = static_cast<std::int8_t>(code);
  }
  set.column[c] = target;
  set.isReal[c] = 0;
  return 0;
}

// Third scan and duplicate merging: every attribute a code column, identical rows merged
// into the first of them in sorted order, and the distinct rows moved up in file order.
[[nodiscard]] int code_and_merge(Problem& problem, const char* fileName, DataSet& set, int n) {
  const bool memAlloc = log_item_on(problem, LOG_MEM_ALLOC);
  const int numAttributes = problem.numAttributes;
  log_progress(problem, 5, "Third scan: removing duplicates");
  set.codeWidth = numAttributes;
  set.realWidth = 0;
  for (int a = 0; a < numAttributes; ++a) {
    set.isReal[a] = 0;
    set.column[a] = a;
  }
  if (memAlloc) {
    log_flush_at(problem, 0, "Allocating memory (%d)...", set.capacity);
  }
  const std::size_t rows = static_cast<std::size_t>(n);
  try {
    set.codes.assign(rows * static_cast<std::size_t>(numAttributes), 0);
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory for data set (1)");
    return -1;
  }
  try {
    set.counts.assign(rows, 1);
  } catch (const std::bad_alloc&) {
    log_flush_at(problem, 0, "Not enough memory for data set (3)\n");
    return -1;
  }
  if (memAlloc) std::fprintf(problem.logStream, "Done\n");
  if (read_rows(problem, fileName, set, true) < 0) return -1;

  if (memAlloc) std::fprintf(problem.logStream, "Allocating memory for sorting...");
  std::vector<int> index;
  try {
    index.resize(rows);
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Not enough memory for data set (4)");
    return -1;
  }
  if (memAlloc) std::fprintf(problem.logStream, "Done\n");
  for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i;
  sort_rows(problem, set, index.data(), n);

  // The first row of each run of equal rows in sorted order stands for the run.
  if (n > 0) {
    int representative = index[0];
    for (int k = 1; k < n; ++k) {
      const int e = index[static_cast<std::size_t>(k)];
      if (compare_rows(set, representative, e) != 0) {
        representative = e;
      } else {
        ++set.counts[static_cast<std::size_t>(representative)];
        set.counts[static_cast<std::size_t>(e)] = -1;
      }
    }
  }
  std::vector<int>().swap(index);

  int t = 0;
  for (int v = 0; v < n; ++v) {
    if (set.counts[static_cast<std::size_t>(v)] > 0) swap_rows(set, v, t++);
  }
  log_flush_at(problem, 2, "Found %d distinct instances (out of %d)\n", t, n);
  set.numInstances = t;
  set.capacity = t + 1;
  problem.numDistinct = t;

  if (memAlloc) std::fprintf(problem.logStream, "Re-allocating memory...");
  const std::size_t capacity = static_cast<std::size_t>(set.capacity);
  try {
    set.codes.resize(capacity * static_cast<std::size_t>(numAttributes));
    set.codes.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Error reallocing for data set(1)");
    return -1;
  }
  try {
    set.counts.resize(capacity);
    set.counts.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Error reallocing for data set(3)");
    return -1;
  }
  // The spare row holds nothing: no merged duplicate is left behind in it.
  set.counts[static_cast<std::size_t>(t)] = 0;
  for (int a = 0; a < numAttributes; ++a) set_value(set, t, a, 0.0f);
  try {
    set.balance.assign(capacity, 0);
  } catch (const std::bad_alloc&) {
    log_failure(problem, "Error allocing data set(4)");
    return -1;
  }
  if (memAlloc) std::fprintf(problem.logStream, "Done\n");
  return 0;
}

[[nodiscard]] int load(Problem& problem, const char* fileName, DataSet& set) {
  log_progress(problem, 0, "Loading training set\n");
  log_flush_at(problem, 5, "First scan: determine sizes");
  int n = 0;
  if (count_instances(problem, fileName, n) < 0) return -1;
  log_at(problem, 5, "-->%d\n", n);

  set.numAttributes = problem.numAttributes;
  std::fprintf(problem.logStream, "Second scan: static discretization\n");
  if (lay_out_raw(problem, set, n) < 0) return -1;
  if (read_rows(problem, fileName, set, false) < 0) return -1;

  if (log_item_on(problem, LOG_CORRELATION)) {
    std::fprintf(problem.logStream, "Testing correlations\n");
    std::fprintf(problem.logStream, "Testing correlations before discretization\n");
    print_correlations(problem, set);
  }
  const Attribute& cls = problem.attributes[problem.classAttr];
  if (cls.type == 'R' && (cls.discType == 'M' || cls.discType == 'S')) {
    if (code_numeric_class(problem, set) < 0) return -1;
  }
  if (discretize_attributes(problem, set) < 0) {
    log_failure(problem, "Discretization failed");
    return -1;
  }
  free_data_set(set);

  if (code_and_merge(problem, fileName, set, n) < 0) return -1;

  log_progress(problem, 5, "Done loading training set");
  if (log_on(problem, 9)) print_training_set(problem.logStream, set);
  if (log_item_on(problem, LOG_DISCRETE_CORRELATION)) {
    std::fprintf(problem.logStream, "Testing correlations after discretization\n");
    print_correlations(problem, set);
  }
  log_flush(problem);
  return 0;
}

}  // namespace

int load_training_set(Problem& problem, const char* fileName, DataSet& set) {
  if (load(problem, fileName, set) < 0) {
    free_data_set(set);
    return -1;
  }
  return 0;
}

}  // namespace corvela
