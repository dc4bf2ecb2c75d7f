// Cross-validation and sequential validation. Both cut the training file into temporary
// files, point tset-file and pset-file at them and run a complete learn+test run (or a
// scope run) per fold or slice in this process, reading back the PCC and the utility of
// each test pass. Every run starts from a fresh run state, so a fold behaves exactly as a
// stand-alone learn+test run on the same two files.

#include "rules/validation.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rules/file_ops.h"
#include "run/drivers.h"
#include "run/file_ptr.h"
#include "run/line_reader.h"
#include "run/log.h"
#include "run/random.h"

namespace corvela {

namespace {

// Lines of more words than this end the partition's reading.
constexpr int MAX_PARTITION_WORDS = 60;
// Numbers tried for the temporary names before giving up.
constexpr int MAX_NAME_TRIES = 1000;

// Reports a failure through log_failure, with the file name and the reason on a line of
// their own.
void report_file_failure(const Problem& problem, const std::string& text, const char* fileName,
                         int error) {
  log_failure(problem, text.c_str());
  log_flush_at(problem, 0, "%s: %s\n", fileName, std::strerror(error));
}

void fold_file_name(Name& name, const TempNames& names, int fold) {
  std::snprintf(name.data(), name.size(), "%d.%d.tmp", names.number, fold);
}

void temp_file_name(Name& name, const TempNames& names, const char* kind) {
  std::snprintf(name.data(), name.size(), "%d.%s.tmp", names.number, kind);
}

// Counts the leading data lines: 1 to 60 words each, up to the first blank line, the first
// longer line or the end. Returns the count, or -1 when the file cannot be opened or read.
int count_partition_lines(const char* fileName, int& error) {
  const FilePtr in = open_file(fileName, "r");
  if (!in) {
    error = errno;
    return -1;
  }
  Name words[MAX_PARTITION_WORDS];
  int n = 0;
  while (read_words(in.get(), words, MAX_PARTITION_WORDS) > 0) ++n;
  const bool failed = std::ferror(in.get()) != 0;
  error = errno;
  return failed ? -1 : n;
}

// The square root of a variance computed as mean of squares minus squared mean. Rounding
// can leave that a hair below 0 when every value is the same; the deviation is then 0,
// not "nan".
double deviation(float sumSquares, float mean, int total) {
  const float variance = sumSquares / static_cast<float>(total) - mean * mean;
  return variance > 0.0f ? std::sqrt(static_cast<double>(variance)) : 0.0;
}

// Runs one fold or slice: learn+test, or scope classification with the scope flag.
int run_fold(Problem& problem) {
  problem.processType = PROCESS_LEARN_TEST;
  return problem.scope ? run_scope(problem) : learn_rules(problem);
}

void delete_fold_files(const TempNames& names, int k) {
  for (int i = 0; i < k; ++i) {
    Name name;
    fold_file_name(name, names, i);
    // Clearing up: a fold file that is already gone, or cannot go, changes no result.
    (void)delete_file(name.data());
  }
}

}  // namespace

int run_tag() {
  const long pid = static_cast<long>(getpid());
  return (pid < 0 || pid > 99999) ? 99 : static_cast<int>(pid);
}

int reserve_temp_names(const Problem& problem, int tag, TempNames& names) {
  names.lockFd = -1;
  int lastError = 0;
  for (int tried = 0; tried < MAX_NAME_TRIES; ++tried) {
    names.number = tag + tried;
    Name name;
    temp_file_name(name, names, "tset");
    const int fd = open(name.data(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      names.lockFd = fd;
      return 0;
    }
    lastError = errno;
    close(fd);
  }
  Name name;
  temp_file_name(name, names, "tset");
  report_file_failure(problem, "Cannot find free names for the temporary files of validation",
                      name.data(), lastError);
  return -1;
}

void release_temp_names(TempNames& names) {
  if (names.lockFd >= 0) {
    flock(names.lockFd, LOCK_UN);
    close(names.lockFd);
  }
  names.lockFd = -1;
}

int partition_data_set(const Problem& problem, const char* fileName, int k, int tag,
                       const TempNames& names) {
  seed_random(static_cast<std::uint32_t>(tag));
  int error = 0;
  const int n = count_partition_lines(fileName, error);
  if (n < 0) {
    report_file_failure(problem, std::string("Cannot open ") + fileName + " for partitioning",
                        fileName, error);
    return -1;
  }
  const int quota = static_cast<int>(static_cast<double>(n) / static_cast<double>(k) + 0.999);

  std::vector<FilePtr> folds(static_cast<std::size_t>(k));
  std::vector<int> filled(static_cast<std::size_t>(k), 0);
  Name words[MAX_PARTITION_WORDS];
  for (int attempt = 0; attempt < 10; ++attempt) {
    // A file that cannot be read or written will not change on a second attempt, so any
    // such failure ends the partition. badFold names the fold file that failed, if any.
    bool failed = false;
    int badFold = -1;
    for (int i = 0; i < k; ++i) {
      Name foldName;
      fold_file_name(foldName, names, i);
      folds[static_cast<std::size_t>(i)] = open_file(foldName.data(), "w");
      filled[static_cast<std::size_t>(i)] = 0;
      if (!folds[static_cast<std::size_t>(i)] && !failed) {
        failed = true;
        badFold = i;
        error = errno;
      }
    }
    FilePtr in = failed ? FilePtr() : open_file(fileName, "r");
    if (!failed && !in) {
      failed = true;
      error = errno;
    }
    if (!failed) {
      int count = 0;
      while ((count = read_words(in.get(), words, MAX_PARTITION_WORDS)) > 0) {
        int f = 0;
        do {
          f = next_random() % k;
        } while (filled[static_cast<std::size_t>(f)] >= quota);
        std::FILE* out = folds[static_cast<std::size_t>(f)].get();
        for (int w = 0; w < count; ++w) {
          std::fputs(words[w].data(), out);
          std::fputc(w + 1 < count ? ' ' : '\n', out);
        }
        ++filled[static_cast<std::size_t>(f)];
      }
      if (std::ferror(in.get())) {
        failed = true;
        error = errno;
      }
      in.reset();
    }
    for (int i = 0; i < k; ++i) {
      FilePtr& out = folds[static_cast<std::size_t>(i)];
      if (!out) continue;
      if (close_written(out) < 0 && !failed) {
        failed = true;
        badFold = i;
        error = errno;
      }
    }
    if (failed) {
      if (badFold < 0) {
        report_file_failure(problem, std::string("Cannot open ") + fileName + " for partitioning",
                            fileName, error);
      } else {
        Name foldName;
        fold_file_name(foldName, names, badFold);
        report_file_failure(problem, std::string("Cannot write ") + foldName.data(),
                            foldName.data(), error);
      }
      return -1;
    }
    bool everyFold = true;
    for (int i = 0; i < k; ++i) everyFold = everyFold && filled[static_cast<std::size_t>(i)] > 0;
    if (everyFold) return k;
  }
  return -1;
}

int cross_validate(Problem& problem) { return cross_validate_tagged(problem, run_tag()); }

int cross_validate_tagged(Problem& problem, int tag) {
  const int k = problem.xValFolds;
  const Name source = problem.tsetFile;
  TempNames names{};
  if (reserve_temp_names(problem, tag, names) < 0) return -1;

  if (partition_data_set(problem, source.data(), k, tag, names) < 0) {
    log_failure(problem, "Unsuccessful in partitioning data set");
    delete_fold_files(names, k);
    release_temp_names(names);
    return -1;
  }
  std::fprintf(problem.logStream, "Performing %d-fold cross-validation\n\n", k);
  temp_file_name(problem.tsetFile, names, "tset");

  float pccSum = 0.0f;
  float pccSquares = 0.0f;
  float utilSum = 0.0f;
  float utilSquares = 0.0f;
  int total = 0;
  int status = 0;
  for (int i = 0; i < k && status >= 0; ++i) {
    fold_file_name(problem.psetFile, names, i);
    // The training file of fold i: every other fold, in fold order.
    bool first = true;
    for (int j = 0; j < k && status >= 0; ++j) {
      if (j == i) continue;
      Name foldName;
      fold_file_name(foldName, names, j);
      if (copy_file(foldName.data(), problem.tsetFile.data(), !first) < 0) {
        report_file_failure(problem, std::string("Cannot write ") + problem.tsetFile.data(),
                            problem.tsetFile.data(), errno);
        status = -1;
      }
      first = false;
    }
    if (status < 0) break;
    // A fold that fails ends the validation with its status: an average over the folds
    // that worked would be reported as the whole.
    status = run_fold(problem);
    if (status < 0) break;
    const int n = problem.testedCount;
    const float weight = static_cast<float>(n);
    if (problem.pcc > 0.0f) {
      pccSum += weight * problem.pcc;
      pccSquares += weight * problem.pcc * problem.pcc;
    }
    total += n;
    utilSum += weight * problem.util;
    utilSquares += weight * problem.util * problem.util;
  }
  delete_fold_files(names, k);
  release_temp_names(names);
  if (status < 0) return status;

  std::FILE* log = problem.logStream;
  std::fprintf(log, "-------------------------------------------------------------\n");
  if (total > 0) {
    const float pccMean = pccSum / static_cast<float>(total);
    const float utilMean = utilSum / static_cast<float>(total);
    std::fprintf(log, "%d-fold X-Val PCC %.4f STD %.4f UTIL %f STD %f\n", k,
                 static_cast<double>(pccMean), deviation(pccSquares, pccMean, total),
                 static_cast<double>(utilMean), deviation(utilSquares, utilMean, total));
  } else {
    std::fprintf(log, "%d-fold X-Val: no instance was tested\n", k);
  }
  log_flush_at(problem, 0, "-------------------------------------------------------------\n");
  return 0;
}

namespace {

// Writes the running or final result of a sequential validation.
void write_sequential_result(const Problem& problem, float sum, float squares, int total) {
  std::FILE* log = problem.logStream;
  std::fprintf(log, "---------------------------------------------------\n");
  if (total > 0) {
    const float mean = sum / static_cast<float>(total);
    std::fprintf(log, "Sequential validation, PCC %f STD %f\n", static_cast<double>(mean),
                 deviation(squares, mean, total));
  } else {
    std::fprintf(log, "Sequential validation, no instance was tested\n");
  }
  log_flush_at(problem, 0, "---------------------------------------------------\n");
}

// Writes the training part (keys up to lo) and the test part (keys above lo up to hi) of
// one slice. Returns the number of test lines, or -1 after a message.
int write_slice(const Problem& problem, const char* ordered, float lo, float hi) {
  FilePtr in = open_file(ordered, "r");
  if (!in) {
    report_file_failure(problem,
                        std::string("Cannot open ") + ordered + " for sequential validation",
                        ordered, errno);
    return -1;
  }
  FilePtr train = open_file(problem.tsetFile.data(), "w");
  FilePtr test = open_file(problem.psetFile.data(), "w");
  if (!train || !test) {
    const int error = errno;
    const char* name = !train ? problem.tsetFile.data() : problem.psetFile.data();
    report_file_failure(problem, std::string("Cannot write ") + name, name, error);
    return -1;
  }
  Name words[MAX_ATTRIBUTES];
  int count = 0;
  int lineNumber = 0;
  int tested = 0;
  while ((count = read_words(in.get(), words, problem.numAttributes)) >= 0) {
    ++lineNumber;
    float key = 0.0f;
    if (problem.sValAttr < 0) {
      key = static_cast<float>(lineNumber);
    } else if (problem.sValAttr < count) {
      // A word that is no number (or a line without it) keys as 0, where the numeric
      // sort put it.
      if (std::sscanf(words[problem.sValAttr].data(), "%f", &key) != 1) key = 0.0f;
    }
    std::FILE* out = nullptr;
    if (key <= lo) {
      out = train.get();
    } else if (key <= hi) {
      out = test.get();
      ++tested;
    } else {
      break;
    }
    for (int w = 0; w < count; ++w) std::fprintf(out, "%s ", words[w].data());
    std::fputc('\n', out);
  }
  const bool readFailed = std::ferror(in.get()) != 0;
  const int readError = errno;
  in.reset();
  const bool trainWritten = close_written(train) == 0;
  const int trainError = errno;
  const bool testWritten = close_written(test) == 0;
  const int testError = errno;
  if (readFailed) {
    report_file_failure(problem,
                        std::string("Cannot open ") + ordered + " for sequential validation",
                        ordered, readError);
    return -1;
  }
  if (!trainWritten || !testWritten) {
    const char* name = !trainWritten ? problem.tsetFile.data() : problem.psetFile.data();
    report_file_failure(problem, std::string("Cannot write ") + name, name,
                        !trainWritten ? trainError : testError);
    return -1;
  }
  return tested;
}

}  // namespace

int sequential_validate(Problem& problem) {
  const Name source = problem.tsetFile;
  TempNames names{};
  if (reserve_temp_names(problem, run_tag(), names) < 0) return -1;
  temp_file_name(problem.tsetFile, names, "tset");
  temp_file_name(problem.psetFile, names, "pset");
  Name sorted;
  temp_file_name(sorted, names, "sorted");

  log_flush_at(problem, 0, "Performing sequential validation (start=%f, step=%f)\n",
               static_cast<double>(problem.sValStart), static_cast<double>(problem.sValStep));
  float lo = problem.sValStart;
  float hi = problem.sValStart + problem.sValStep;
  float sum = 0.0f;
  float squares = 0.0f;
  int total = 0;

  const char* ordered = source.data();
  if (problem.sValAttr >= 0) {
    // A numeric sort on the attribute's own column: the field after the first sValAttr.
    if (sort_lines_by_field(source.data(), sorted.data(), problem.sValAttr) < 0) {
      const int error = errno;
      report_file_failure(
          problem, std::string("Cannot sort ") + source.data() + " for sequential validation",
          source.data(), error);
      release_temp_names(names);
      return -1;
    }
    ordered = sorted.data();
  }

  int status = 0;
  for (;;) {
    const int tested = write_slice(problem, ordered, lo, hi);
    if (tested < 0) {
      status = -1;
      break;
    }
    if (tested == 0) break;
    status = run_fold(problem);
    if (status < 0) break;
    const int n = problem.testedCount;
    if (problem.pcc > 0.0f) {
      sum += static_cast<float>(n) * problem.pcc;
      squares += static_cast<float>(n) * problem.pcc * problem.pcc;
    }
    total += n;
    if (log_on(problem, 1)) write_sequential_result(problem, sum, squares, total);
    // hi was computed as lo + step, so the next lo equals this hi: a step too small to move
    // lo has already left this slice empty, and the loop cannot repeat a slice forever.
    lo += problem.sValStep;
    hi += problem.sValStep;
  }
  release_temp_names(names);
  if (status < 0) return status;
  write_sequential_result(problem, sum, squares, total);
  return 0;
}

}  // namespace corvela
