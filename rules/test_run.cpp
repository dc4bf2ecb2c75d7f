// The test and produce runs: a stored rule set applied to the lines of a data file. A test
// compares each prediction with the line's own class and reports the classification
// table, the share of correct predictions (PCC) and the mean utility; a production run
// writes only the predicted classes. The test pass also serves learn+test runs.

#include "rules/test_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/value_coder.h"
#include "rules/rule_firing.h"
#include "rules/rules_file.h"
#include "run/drivers.h"
#include "run/file_ptr.h"
#include "run/line_reader.h"
#include "run/log.h"

namespace corvela {

namespace {

const char* class_name(const Problem& problem, int c) {
  return problem.attributes[static_cast<std::size_t>(problem.classAttr)]
      .valueNames[static_cast<std::size_t>(c)]
      .data();
}

// Reads the next data line: its word count, or -1 at the end of the file or at a line of
// more words than attributes, which ends the reading. Blank lines are skipped. A line that
// ends the reading early is reported, so that no one takes the results for the whole file.
int next_data_line(const Problem& problem, std::FILE* stream, Name* words, int& lineNumber) {
  for (;;) {
    int count = read_words(stream, words, problem.numAttributes);
    if (count == -1) return -1;
    ++lineNumber;
    if (count < 0) {
      if (count == -2) {
        std::fprintf(problem.logStream, "Corvela: More fields than attributes in %s, line %d\n",
                     problem.psetFile.data(), lineNumber);
      } else {
        std::fprintf(problem.logStream, "Corvela: Line of more than %d characters in %s, line %d\n",
                     MAX_LINE_LENGTH, problem.psetFile.data(), lineNumber);
      }
      log_flush_at(problem, 0,
                   "Reading ends there: that line and the lines after it were not classified\n");
      return -1;
    }
    if (count > 0) return count;
  }
}

// True, after the report, when the output stream has failed: the results are being lost,
// so the pass ends here.
bool output_failed(const Problem& problem, std::FILE* out) {
  // A write that failed already left its reason in errno; the flush may fail afresh.
  const int earlier = errno;
  errno = 0;
  int error = 0;
  if (std::fflush(out) != 0) {
    error = errno != 0 ? errno : EIO;
  } else if (std::ferror(out) != 0) {
    error = earlier != 0 ? earlier : EIO;
  } else {
    errno = earlier;  // the reason of a failed read of the data file, if any
    return false;
  }
  report_output_failure(problem, error);
  // Reported once: a later write that fails again is reported again.
  std::clearerr(out);
  return true;
}

// A data file that opened but could not be read (a folder, a failing disk) is no more
// usable than one that cannot be opened: report it the same way, with the reason on a line of
// its own and answer true. Answers false when the reading simply reached the end.
bool report_read_error(const Problem& problem, std::FILE* stream, const char* purpose) {
  if (!std::ferror(stream)) return false;
  const int readError = errno;
  std::string text = std::string("Cannot open ") + problem.psetFile.data() + purpose;
  log_failure(problem, text.c_str());
  log_flush_at(problem, 0, "%s: %s\n", problem.psetFile.data(), std::strerror(readError));
  return true;
}

// Appends " %g" of a value to a line buffer. Whole numbers of at most six digits, which
// most votes are, print under "%g" exactly as their integer digits, so they skip the
// general conversion.
char* append_g(char* p, float value) {
  const double v = static_cast<double>(value);
  *p++ = ' ';
  if (v > -1e6 && v < 1e6 && v == std::floor(v) && !(v == 0.0 && std::signbit(v))) {
    long n = static_cast<long>(v);
    if (n < 0) {
      *p++ = '-';
      n = -n;
    }
    char digits[8];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0) *p++ = digits[--count];
    return p;
  }
  return p + std::snprintf(p, 32, "%g", v);
}

char* append_text(char* p, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(p, text, length);
  return p + length;
}

// The rule-set classifier of a test pass: exact matches first, then partial ones by bisection.
int classify_by_rules(Problem& problem, void* model, const InstanceVector& instance,
                      ScoreVector& scores, float& percentage) {
  return classify_indexed(problem, instance, *static_cast<RuleIndex*>(model), scores, percentage);
}

}  // namespace

void encode_test_line(const Problem& problem, const Name* words, int count,
                      InstanceVector& instance) {
  code_test_line(problem, words, count, instance.data());
}

void print_classification_table(const Problem& problem, const ClassificationTable& table) {
  std::FILE* log = problem.logStream;
  const int numClasses = problem.numClasses;
  std::fprintf(log, "Classification Table:\n");
  std::fprintf(log, "Predicted/Actual\n");
  int columnSums[MAX_CLASSES] = {};
  int grandTotal = 0;
  for (int r = 0; r <= numClasses; ++r) {
    if (r < numClasses) {
      std::fprintf(log, "%s :\t", class_name(problem, r));
    } else {
      std::fprintf(log, "NC :\t");
    }
    int rowSum = 0;
    for (int c = 0; c < numClasses; ++c) {
      const int cell = table[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      std::fprintf(log, "%6d", cell);
      rowSum += cell;
      columnSums[c] += cell;
    }
    std::fprintf(log, " :%7d\n", rowSum);
    grandTotal += rowSum;
  }
  std::fprintf(log, "Total :\t");
  for (int c = 0; c < numClasses; ++c) std::fprintf(log, "%6d", columnSums[c]);
  log_flush_at(problem, 0, " :%7d\n", grandTotal);
}

char* write_votes_and_percentage(char* p, const Problem& problem, const ScoreVector& scores,
                                 float percentage) {
  p = write_votes(p, problem, scores, percentage);
  return append_g(p, percentage);
}

char* write_votes(char* p, const Problem& problem, const ScoreVector& scores, float) {
  for (int k = 0; k < problem.numClasses; ++k) p = append_g(p, scores[static_cast<std::size_t>(k)]);
  return p;
}

TestResult run_test_pass(Problem& problem, const TestPass& pass) {
  const FilePtr file = open_file(problem.psetFile.data(), "r");
  std::FILE* stream = file.get();
  if (stream == nullptr) {
    const int openError = errno;
    std::string text = std::string("Cannot open ") + problem.psetFile.data() + " for testing";
    log_failure(problem, text.c_str());
    log_flush_at(problem, 0, "%s: %s\n", problem.psetFile.data(), std::strerror(openError));
    return TestResult{-1, -1.0f, -1.0f, 0};
  }
  ClassificationTable table{};
  const int numClasses = problem.numClasses;
  std::FILE* out = problem.outputStream;
  std::FILE* log = problem.logStream;
  const bool trace = pass.traceWords && log_item_on(problem, LOG_CLASSIFICATION);
  Name words[MAX_ATTRIBUTES];
  InstanceVector instance{};
  int lines = 0;
  int lineNumber = 0;
  int count = 0;
  while ((count = next_data_line(problem, stream, words, lineNumber)) > 0) {
    if (trace) {
      std::fprintf(log, "Classifying: ");
      for (int i = 0; i < count; ++i) std::fprintf(log, "%s ", words[i].data());
      log_flush_at(problem, 0, "\n");
    }
    ++lines;
    encode_test_line(problem, words, count, instance);
    const int actual = static_cast<int>(instance[static_cast<std::size_t>(problem.classAttr)]);
    // A class word that names no class has no column in the table: the line is classified
    // and reported under the word as written, but counts for neither PCC nor Util.
    const bool known = actual >= 0 && actual < numClasses;
    const char* actualName = known                       ? class_name(problem, actual)
                             : problem.classAttr < count ? words[problem.classAttr].data()
                                                         : "?";
    if (!known) {
      log_failure(problem, "Unknown class value in test file");
      log_flush_at(problem, 0, "%s, line %d: \"%s\"\n", problem.psetFile.data(), lineNumber,
                   actualName);
    }
    ScoreVector scores{};
    float percentage = 0.0f;
    const int c = pass.classify(problem, pass.model, instance, scores, percentage);
    // The result line is put together in one buffer: two names of at most 63 characters
    // and at most 11 numbers of at most 13 characters each.
    char line[512];
    char* p = append_text(line, actualName);
    *p++ = ':';
    if (c == -1) {
      p = append_text(p, "unclassified");
      if (known) ++table[static_cast<std::size_t>(numClasses)][static_cast<std::size_t>(actual)];
    } else {
      p = append_text(p, class_name(problem, c));
      p = pass.writeResult(p, problem, scores, percentage);
      if (known) ++table[static_cast<std::size_t>(c)][static_cast<std::size_t>(actual)];
    }
    *p++ = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(p - line), out);
    if (output_failed(problem, out)) return TestResult{-1, -1.0f, -1.0f, 0};
  }
  if (report_read_error(problem, stream, " for testing")) return TestResult{-1, -1.0f, -1.0f, 0};
  problem.testedCount = lines;

  int classified = 0;
  int correct = 0;
  float utilitySum = 0.0f;
  for (int r = 0; r < numClasses; ++r) {
    for (int c = 0; c < numClasses; ++c) {
      const int cell = table[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      classified += cell;
      if (r == c) correct += cell;
      utilitySum += static_cast<float>(cell) *
                    problem.classUtility[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    }
  }
  if (log_on(problem, 2)) print_classification_table(problem, table);
  if (classified > 0) {
    problem.pcc = static_cast<float>(correct) / static_cast<float>(classified);
    problem.util = utilitySum / static_cast<float>(classified);
  } else {
    problem.pcc = -1.0f;
    problem.util = -1.0f;
  }
  return TestResult{0, problem.pcc, problem.util, lines};
}

TestResult test_rules(Problem& problem, const SEtreeNode& root) {
  if (log_item_on(problem, LOG_RULE_FIRING)) return test_rules_with_firing(problem, root);
  RuleIndex index{};
  prepare_rule_index(root, index);
  const TestPass pass{.classify = classify_by_rules,
                      .model = &index,
                      .writeResult = write_votes_and_percentage,
                      .traceWords = true};
  return run_test_pass(problem, pass);
}

int run_test_or_produce(Problem& problem) {
  if (problem.processType == PROCESS_TEST) {
    log_flush_at(problem, 0, "Loading Rules file\n");
    float pcc = -1.0f;
    bool tested = true;
    SEtreeNode* root = load_rules_file(problem, problem.finalRulesFile.data());
    if (root != nullptr) {
      list_rules(problem, *root, false);
      log_flush_at(problem, 0, "Testing\n");
      const TestResult result = test_rules(problem, *root);
      pcc = result.pcc;
      tested = result.status >= 0;
      free_tree(root);
    }
    log_flush_at(problem, 0, "Testing %s  %d rules  PCC %g\n", problem.finalRulesFile.data(),
                 problem.rulesTotal, static_cast<double>(pcc));
    // A rule set that cannot be loaded ends the run normally with PCC -1; a test file that
    // cannot be read leaves nothing tested, and the run says so by its status.
    return tested ? 0 : -1;
  }

  SEtreeNode* root = load_rules_file(problem, problem.finalRulesFile.data());
  if (root == nullptr) return -1;
  if (log_on(problem, 5)) {
    list_rules(problem, *root, false);
    list_rules(problem, *root, true);
  }
  const FilePtr file = open_file(problem.psetFile.data(), "r");
  std::FILE* stream = file.get();
  if (stream == nullptr) {
    const int openError = errno;
    std::string text = std::string("Cannot open ") + problem.psetFile.data() + " for production";
    log_failure(problem, text.c_str());
    log_flush_at(problem, 0, "%s: %s\n", problem.psetFile.data(), std::strerror(openError));
    free_tree(root);
    return -1;
  }
  std::FILE* out = problem.outputStream;
  RuleIndex index{};
  prepare_rule_index(*root, index);
  Name words[MAX_ATTRIBUTES];
  InstanceVector instance{};
  int lineNumber = 0;
  int count = 0;
  while ((count = next_data_line(problem, stream, words, lineNumber)) > 0) {
    encode_test_line(problem, words, count, instance);
    ScoreVector scores{};
    float percentage = 0.0f;
    const int c = classify_indexed(problem, instance, index, scores, percentage);
    if (c == -1) {
      std::fprintf(out, "unclassified\n");
    } else {
      std::fprintf(out, "%s %g\n", class_name(problem, c), static_cast<double>(percentage));
    }
    if (std::ferror(out) != 0) break;
  }
  if (output_failed(problem, out) || report_read_error(problem, stream, " for production")) {
    free_tree(root);
    return -1;
  }
  free_tree(root);
  return 0;
}

}  // namespace corvela
