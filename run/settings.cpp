// The entries of the six sections of a problem description: one handler per section, each
// applying one line to the Problem. Keys and keywords arrive lower-cased; names and numbers
// are taken from the words as written. Numbers are read the way "%d" and "%f" read them, so
// "12abc" is 12 and a word that does not begin with a number leaves the setting as it was.

#include "run/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/line_reader.h"
#include "run/log.h"
#include "run/log_items.h"

namespace corvela {

namespace {

bool same(const Name& word, const char* text) { return std::strcmp(word.data(), text) == 0; }

// Reads a word as "%d" does; the value is left alone when the word holds no number.
bool read_number(const Name& word, int& value) {
  int read = 0;
  if (std::sscanf(word.data(), "%d", &read) != 1) return false;
  value = read;
  return true;
}

bool read_number(const Name& word, float& value) {
  float read = 0.0f;
  if (std::sscanf(word.data(), "%f", &read) != 1) return false;
  value = read;
  return true;
}

int flag_of(const Name& lowerWord) { return same(lowerWord, "on") ? 1 : 0; }

struct Keyword {
  const char* word;
  int code;
};

// Code of a lower-cased word in a keyword table, or -1.
template <std::size_t N>
int keyword_code(const Keyword (&table)[N], const Name& word) {
  for (const Keyword& entry : table) {
    if (same(word, entry.word)) return entry.code;
  }
  return -1;
}

constexpr Keyword PROCESS_TYPES[] = {
    {"learn", PROCESS_LEARN},
    {"learn+test", PROCESS_LEARN_TEST},
    {"produce", PROCESS_PRODUCE},
    {"test", PROCESS_TEST},
    {"x-validation", PROCESS_X_VALIDATION},
    {"s-validation", PROCESS_S_VALIDATION},
};

constexpr const char* POLICY_NAMES[NUM_POLICIES] = {
    "cardinality", "beam",         "best-preference",   "entropy",
    "new-entropy", "support",      "new-support",       "pct-new-support",
    "low-support", "significance", "significance-gain", "significance-change",
    "utility",     "avg-utility",  "new-utility",       "new-avg-utility",
    "coverage",    "dt+",          "info-gain",
};

constexpr Keyword SCORE_MEASURES[] = {
    {"none", SCORE_NONE},
    {"id3", SCORE_ID3},
    {"gini", SCORE_GINI},
    {"gain-ratio", SCORE_GAIN_RATIO},
    {"chi-square", SCORE_CHI_SQUARE},
    {"utility-gain", SCORE_UTILITY_GAIN},
};

constexpr Keyword SIGNIFICANCE_METHODS[] = {
    {"binomial-each", SIGNIFICANCE_BINOMIAL_EACH},
    {"binomial-all", SIGNIFICANCE_BINOMIAL_ALL},
    {"entropy", SIGNIFICANCE_ENTROPY},
    {"chi-square", SIGNIFICANCE_CHI_SQUARE},
};

constexpr Keyword BREAKPOINT_CRITERIA[] = {
    {"none", BREAKPOINT_NONE},
    {"rules+", BREAKPOINT_RULES_PLUS},
    {"rules*", BREAKPOINT_RULES_TIMES},
};

constexpr Keyword RESOLUTION_CRITERIA[] = {
    {"accuracy", RESOLUTION_ACCURACY},
    {"utility", RESOLUTION_UTILITY},
};

constexpr Keyword RESOLUTION_WEIGHTS[] = {
    {"vote", WEIGHT_VOTE}, {"invl", WEIGHT_INVL}, {"line", WEIGHT_LINE},
    {"invq", WEIGHT_INVQ}, {"quad", WEIGHT_QUAD},
};

// A per-class list: one word sets class 0 (or every class to the none value for "none")
// and copies class 0 to all classes; several words set classes 0, 1, ... in order. A list
// longer than the class table is refused before anything is stored.
template <typename T>
int read_class_list(Problem& problem, const EntryLine& line, std::array<T, MAX_CLASSES>& values,
                    T noneValue) {
  if (line.count - 1 > MAX_CLASSES) {
    std::fprintf(problem.logStream, "Corvela: Too many values for %s (at most %d classes)\n",
                 line.key.data(), MAX_CLASSES);
    std::fflush(problem.logStream);
    return -1;
  }
  if (line.count == 2) {
    if (same(line.second, "none")) {
      values.fill(noneValue);
    } else {
      read_number(line.words[1], values[0]);
      values.fill(values[0]);
    }
    return 0;
  }
  for (int i = 1; i < line.count; ++i) read_number(line.words[i], values[i - 1]);
  return 0;
}

// Opens the file of an "output-file" or "log-file" entry for writing and makes it the
// stream. A file that cannot be created fails the load and leaves the stream as it was,
// so every later message still has somewhere to go. A file already open as the other
// stream is shared rather than opened twice, so the two never overwrite each other.
int open_stream(Problem& problem, const EntryLine& line, Name& fileName, std::FILE*& stream,
                std::FILE* otherStream, const Name& otherName, const char* what) {
  const char* path = line.words[1].data();
  std::FILE* opened = nullptr;
  if (otherStream != stdout && std::strcmp(otherName.data(), path) == 0) {
    opened = otherStream;
  } else {
    // The old stream may be this very file: its buffered text must reach the file before
    // the file is emptied, or closing the old stream would write it back over the new text.
    std::fflush(stream);
    opened = std::fopen(path, "w");
  }
  if (opened == nullptr) {
    const int openError = errno;
    std::fprintf(problem.logStream, "Corvela: Cannot create %s file %s\n", what, path);
    std::fprintf(problem.logStream, "%s: %s\n", path, std::strerror(openError));
    std::fflush(problem.logStream);
    return -1;
  }
  if (stream != stdout && stream != otherStream && stream != opened) std::fclose(stream);
  stream = opened;
  copy_name(fileName, path);
  return 0;
}

}  // namespace

int process_type_of(Problem& problem, const char* word, const char* third) {
  problem.scope = 0;
  Name lower;
  copy_name(lower, word);
  int code = keyword_code(PROCESS_TYPES, lower);
  if (code < 0) return -1;
  if ((code == PROCESS_LEARN_TEST || code == PROCESS_X_VALIDATION ||
       code == PROCESS_S_VALIDATION) &&
      std::strcmp(third, "scope") == 0) {
    problem.scope = 1;
  }
  return code;
}

int set_exploration_policy(Problem& problem, const char* word) {
  for (int slot = 0; slot < NUM_POLICIES; ++slot) {
    if (std::strcmp(word, POLICY_NAMES[slot]) == 0) {
      problem.explorationPolicy[slot] = 1;
      return 0;
    }
  }
  return -1;
}

int files_entry(Problem& problem, const EntryLine& line) {
  if (same(line.key, "tset-file")) {
    copy_name(problem.tsetFile, line.words[1].data());
  } else if (same(line.key, "pset-file")) {
    copy_name(problem.psetFile, line.words[1].data());
  } else if (same(line.key, "output-file")) {
    return open_stream(problem, line, problem.outputFile, problem.outputStream, problem.logStream,
                       problem.logFile, "output");
  } else if (same(line.key, "log-file")) {
    return open_stream(problem, line, problem.logFile, problem.logStream, problem.outputStream,
                       problem.outputFile, "log");
  } else if (same(line.key, "log-level")) {
    read_number(line.words[1], problem.logLevel);
  } else if (same(line.key, "log")) {
    for (int i = 1; i < line.count; ++i) {
      if (set_log_item(problem, line.words[i].data()) < 0) {
        std::fprintf(problem.logStream, "Corvela: Unfamiliar logging item: %s\n",
                     line.words[i].data());
        fatal_exit(problem);
      }
    }
  } else {
    std::fprintf(stdout, "Unknown entry in FILES section: %s", line.key.data());
    std::fflush(stdout);
    return -1;
  }
  return 0;
}

int attributes_entry(Problem& problem, const EntryLine& line) {
  if (problem.numAttributes >= MAX_ATTRIBUTES) {
    log_failure(problem, "Too many attributes (more than configured)");
    return -1;
  }
  const int a = problem.numAttributes;
  const int number = a + 1;
  Attribute& attr = problem.attributes[a];
  const char type = line.words[1][0];
  if (type != 'N' && type != 'R' && type != 'F') {
    std::fprintf(problem.logStream, "Unknown attribute type %c (%d)", type, number);
    std::fflush(problem.logStream);
    return -1;
  }
  const int minimum = (type == 'N') ? 4 : 3;
  if (line.count < minimum) {
    char text[64];
    std::snprintf(text, sizeof text, "Error in attribute specification (%d)", number);
    log_failure(problem, text);
    return -1;
  }
  if (type == 'R') {
    const char kind = line.words[2][0];
    if (kind != 'M' && kind != 'S') {
      std::fprintf(problem.logStream, "Discretization type should be M, S (attr=%d)", number);
      std::fflush(problem.logStream);
      return -1;
    }
    attr.discType = kind;
  }

  copy_name(attr.name, line.words[0].data());
  attr.type = type;
  if (type == 'N') {
    // A line of more than 16 names keeps its count, so that the check at the end of the
    // description refuses it; only the first 16 names have slots.
    attr.numValues = line.count - 2;
    for (int v = 0; v < attr.numValues && v < MAX_VALUES; ++v) {
      copy_name(attr.valueNames[v], line.words[2 + v].data());
    }
  } else if (type == 'R' && attr.discType == 'M') {
    attr.numValues = line.count - 2;
    for (int s = 0; s < attr.numValues - 1 && s < MAX_VALUES; ++s) {
      read_number(line.words[3 + s], attr.separators[s]);
    }
    for (int v = 0; v < attr.numValues && v < MAX_VALUES; ++v) {
      std::snprintf(attr.valueNames[v].data(), NAME_SIZE, "%d", v + 1);
    }
  } else if (type == 'R') {
    lower_copy(attr.scheme, line.words[3].data());
    for (int i = 0; i < MAX_VALUES; ++i) {
      // Arguments beyond the sixteenth are ignored; slots without a word say "null".
      if (4 + i < line.count) {
        lower_copy(attr.schemeArgs[i], line.words[4 + i].data());
      } else {
        copy_name(attr.schemeArgs[i], "null");
      }
    }
  }
  problem.numAttributes = a + 1;
  return 0;
}

int process_entry(Problem& problem, const EntryLine& line) {
  if (same(line.key, "process-type")) {
    int code = process_type_of(problem, line.second.data(), line.third.data());
    if (code < 0) {
      std::fprintf(problem.logStream, "Corvela: Unknown Process Type");
      std::fflush(problem.logStream);
      return -1;
    }
    problem.processType = code;
  } else if (same(line.key, "x-val-nfold")) {
    read_number(line.words[1], problem.xValFolds);
    if (problem.xValFolds < 2 || problem.xValFolds > 100) {
      std::fprintf(problem.logStream, "Corvela: Cross validation can be 2-fold to %d-fold", 100);
      std::fflush(problem.logStream);
      return -1;
    }
  } else if (same(line.key, "s-val-procession")) {
    copy_name(problem.sValAttrWord, line.words[1].data());
    read_number(line.words[2], problem.sValStart);
    read_number(line.words[3], problem.sValStep);
  } else if (same(line.key, "class-attr")) {
    copy_name(problem.classAttrName, line.words[1].data());
    int a = find_attribute(problem, line.words[1].data());
    if (a < 0) {
      std::fprintf(problem.logStream, "Corvela: Unrecognized class attribute\n");
      std::fflush(problem.logStream);
      return -1;
    }
    problem.classAttr = a;
    problem.numClasses = problem.attributes[a].numValues;
  } else if (same(line.key, "min-tset-ptrs")) {
    read_number(line.words[1], problem.minTsetPtrs);
  } else if (same(line.key, "max-tset-ptrs")) {
    read_number(line.words[1], problem.maxTsetPtrs);
  } else if (same(line.key, "min-tset-ptrs-reduction")) {
    read_number(line.words[1], problem.minTsetPtrsReduction);
  } else if (same(line.key, "max-mem-queue-size")) {
    read_number(line.words[1], problem.maxMemQueueSize);
  } else if (same(line.key, "queue-reduction-factor")) {
    read_number(line.words[1], problem.queueReductionFactor);
    if (!(problem.queueReductionFactor > 0.0f && problem.queueReductionFactor < 1.0f)) {
      std::fprintf(problem.logStream, "Queue reduction factor between 0 and 1 (exclusive)\n");
      std::fflush(problem.logStream);
    }
  } else if (same(line.key, "queue-save-factor")) {
    read_number(line.words[1], problem.queueSaveFactor);
  } else {
    std::fprintf(problem.logStream, "Corvela: Unknown entry in PROCESS section %s",
                 line.key.data());
    std::fflush(problem.logStream);
    return -1;
  }
  return 0;
}

int utility_row(Problem& problem, const EntryLine& line, int& rowCount) {
  // The class count is checked against the table only when reading ends; a row read before
  // then must still stay inside the 10 by 10 table.
  if (problem.numClasses > MAX_CLASSES) {
    std::fprintf(problem.logStream, "Corvela: Configured to use a maximum of %d classes\n",
                 MAX_CLASSES);
    std::fflush(problem.logStream);
    return -1;
  }
  if (line.count != problem.numClasses) {
    std::fprintf(problem.logStream, "Corvela: Utility table must have exactly %d columns",
                 problem.numClasses);
    fatal_exit(problem);
  }
  if (rowCount >= problem.numClasses) {
    std::fprintf(problem.logStream, "Corvela: Utility table must have exactly %d rows",
                 problem.numClasses);
    fatal_exit(problem);
  }
  for (int c = 0; c < line.count; ++c) {
    read_number(line.words[c], problem.classUtility[rowCount][c]);
  }
  ++rowCount;
  return 0;
}

int learning_entry(Problem& problem, const EntryLine& line) {
  if (same(line.key, "initial-setree-file")) {
    if (!same(line.second, "none")) copy_name(problem.initialSetreeFile, line.words[1].data());
  } else if (same(line.key, "breakpoint")) {
    int code = keyword_code(BREAKPOINT_CRITERIA, line.second);
    if (code < 0) {
      log_failure(problem, "Unknown breakpoint criterion");
      return -1;
    }
    problem.breakpointCriterion = code;
    if (code != BREAKPOINT_NONE) {
      if (line.count != 5) {
        log_failure(problem, "For breakpoint, specify start point, step, and limit");
        return -1;
      }
      read_number(line.words[2], problem.breakpointStart);
      read_number(line.words[3], problem.breakpointStep);
      read_number(line.words[4], problem.breakpointLimit);
    }
  } else if (same(line.key, "intermediate-rules-files")) {
    copy_name(problem.intermediateRulesFiles, line.words[1].data());
  } else if (same(line.key, "final-rules-file")) {
    copy_name(problem.finalRulesFile, line.words[1].data());
  } else if (same(line.key, "exploration-policy")) {
    for (int i = 1; i < line.count; ++i) {
      Name word;
      lower_copy(word, line.words[i].data());
      if (set_exploration_policy(problem, word.data()) < 0) {
        std::fprintf(problem.logStream, "Unrecognized exploration policy %s\n", word.data());
        std::fflush(problem.logStream);
        return -1;
      }
    }
  } else if (same(line.key, "attr-selection-measure")) {
    int code = keyword_code(SCORE_MEASURES, line.second);
    if (code < 0) {
      log_failure(problem, "Unknown attribute selection measure");
      return -1;
    }
    problem.scoreMeasure = code;
  } else if (same(line.key, "max-conds")) {
    read_number(line.words[1], problem.maxConds);
  } else if (same(line.key, "max-beam")) {
    read_number(line.words[1], problem.maxBeam);
  } else if (same(line.key, "reexpand-root")) {
    problem.reexpandRoot = flag_of(line.second);
  } else if (same(line.key, "var-priority")) {
    float priority = 0.0f;
    if (!read_number(line.words[1], priority)) {
      std::fprintf(problem.logStream, "Corvela: The priority of var-priority is not a number: %s\n",
                   line.words[1].data());
      std::fflush(problem.logStream);
      return -1;
    }
    for (int i = 2; i < line.count; ++i) {
      int a = find_attribute(problem, line.words[i].data());
      if (a >= 0) problem.varPriority[a] = priority;
    }
  } else if (same(line.key, "focus-subtree")) {
    if (problem.focusCount >= MAX_FOCUS) {
      std::fprintf(problem.logStream, "Corvela: Too many focus subtrees (at most %d)\n", MAX_FOCUS);
      std::fflush(problem.logStream);
      return -1;
    }
    float weight = 0.0f;
    if (!read_number(line.words[1], weight)) {
      std::fprintf(problem.logStream, "Corvela: The weight of focus-subtree is not a number: %s\n",
                   line.words[1].data());
      std::fflush(problem.logStream);
      return -1;
    }
    int conditions = 0;
    for (const char* c = line.words[2].data(); *c != '\0'; ++c) conditions += (*c == '(');
    if (conditions > MAX_DEPTH) {
      std::fprintf(problem.logStream, "Corvela: A focus subtree has at most %d conditions: %s\n",
                   MAX_DEPTH, line.words[2].data());
      std::fflush(problem.logStream);
      return -1;
    }
    const int f = problem.focusCount;
    problem.focusWeight[f] = weight;
    copy_name(problem.focusText[f], line.words[2].data());
    problem.focusConditionCount[f] = 0;
    problem.focusCount = f + 1;
  } else if (same(line.key, "significance-method")) {
    int code = keyword_code(SIGNIFICANCE_METHODS, line.second);
    if (code < 0) {
      log_failure(problem, "Unknown significance method");
      return -1;
    }
    problem.significanceMethod = code;
  } else if (same(line.key, "minimum-significance")) {
    return read_class_list(problem, line, problem.minSignificance, -1.0f);
  } else if (same(line.key, "minimum-disc-support")) {
    return read_class_list(problem, line, problem.minDiscSupport, 1);
  } else if (same(line.key, "min-tset-support")) {
    return read_class_list(problem, line, problem.minTsetSupport, 1);
  } else if (same(line.key, "min-new-tset-support")) {
    return read_class_list(problem, line, problem.minNewTsetSupport, 1);
  } else if (same(line.key, "min-percent-support")) {
    return read_class_list(problem, line, problem.minPercentSupport, 0.0f);
  } else if (same(line.key, "remove-subsumed")) {
    problem.removeSubsumed = flag_of(line.second);
  } else if (same(line.key, "extend-rules")) {
    problem.extendRules = flag_of(line.second);
  } else if (same(line.key, "generalize-rules")) {
    problem.generalizeRules = flag_of(line.second);
  } else if (same(line.key, "min-coverage")) {
    read_number(line.words[1], problem.minCoverage);
  } else if (same(line.key, "min-utility")) {
    read_number(line.words[1], problem.minUtility);
  } else if (same(line.key, "min-avg-utility")) {
    read_number(line.words[1], problem.minAvgUtility);
  } else if (same(line.key, "min-new-utility")) {
    read_number(line.words[1], problem.minNewUtility);
  } else if (same(line.key, "min-gen-utility")) {
    read_number(line.words[1], problem.minGenUtility);
  } else {
    char text[128];
    std::snprintf(text, sizeof text, "illegal entry in LEARNING section (%s)", line.key.data());
    log_failure(problem, text);
    return -1;
  }
  return 0;
}

int classification_entry(Problem& problem, const EntryLine& line) {
  if (same(line.key, "resolution-criterion")) {
    int criterion = keyword_code(RESOLUTION_CRITERIA, line.second);
    if (criterion < 0) {
      log_failure(problem, "Unknown resolution criterion");
      return -1;
    }
    problem.resolutionCriterion = criterion;
    int weight = keyword_code(RESOLUTION_WEIGHTS, line.third);
    if (weight < 0) {
      log_failure(problem, "Unknown resolution weight");
      return -1;
    }
    problem.resolutionWeight = weight;
  } else if (same(line.key, "min-utility")) {
    read_number(line.words[1], problem.classMinUtility);
  } else if (same(line.key, "minimum-significance")) {
    return read_class_list(problem, line, problem.classMinSignificance, -1.0f);
  } else if (same(line.key, "max-num-mismatches")) {
    if (!read_number(line.words[1], problem.maxNumMismatches)) problem.maxNumMismatches = -1;
  } else if (same(line.key, "max-percent-mismatches")) {
    if (!read_number(line.words[1], problem.maxPercentMismatches)) {
      problem.maxPercentMismatches = 100.0f;
    }
  } else if (same(line.key, "max-resolvents")) {
    if (!read_number(line.words[1], problem.maxResolvents)) problem.maxResolvents = -1;
  } else {
    char text[128];
    std::snprintf(text, sizeof text, "illegal entry in CLASSIFICATION section (%s)",
                  line.key.data());
    log_failure(problem, text);
    return -1;
  }
  return 0;
}

}  // namespace corvela
