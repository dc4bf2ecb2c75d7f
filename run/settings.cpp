// The entries of the six sections of a problem description, and the one home of the
// settings table: one row per keyed entry (and one for the class-utility table) gives its
// section, key, the way its words are read, its field, its default and its check, and
// drives both the defaults that every load starts from (apply_defaults) and the readers of
// the keyed sections. Entries with logic of their own name a small reader (and a reset for
// their defaults) in their row.
// Keys and keywords arrive lower-cased; names and numbers are taken from the words as
// written. Numbers are read the way "%d" and "%f" read them, so "12abc" is 12 and a word
// that does not begin with a number leaves the setting as it was.

#include "run/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>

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
int keyword_code(std::span<const Keyword> table, const char* word) {
  for (const Keyword& entry : table) {
    if (std::strcmp(word, entry.word) == 0) return entry.code;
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
    log_flush_at(problem, 0, "Corvela: Too many values for %s (at most %d classes)\n",
                 line.key.data(), MAX_CLASSES);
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
    log_flush_at(problem, 0, "%s: %s\n", path, std::strerror(openError));
    return -1;
  }
  if (stream != stdout && stream != otherStream && stream != opened) std::fclose(stream);
  stream = opened;
  copy_name(fileName, path);
  return 0;
}

// ---- Readers and resets of the entries with logic of their own ----

int read_output_file(Problem& problem, const EntryLine& line) {
  return open_stream(problem, line, problem.outputFile, problem.outputStream, problem.logStream,
                     problem.logFile, "output");
}

void reset_output_stream(Problem& problem) { problem.outputStream = stdout; }

int read_log_file(Problem& problem, const EntryLine& line) {
  return open_stream(problem, line, problem.logFile, problem.logStream, problem.outputStream,
                     problem.outputFile, "log");
}

void reset_log_stream(Problem& problem) { problem.logStream = stdout; }

int read_log_items(Problem& problem, const EntryLine& line) {
  for (int i = 1; i < line.count; ++i) {
    if (set_log_item(problem, line.words[i].data()) < 0) {
      std::fprintf(problem.logStream, "Corvela: Unfamiliar logging item: %s\n",
                   line.words[i].data());
      fatal_exit(problem);
    }
  }
  return 0;
}

void reset_log_items(Problem& problem) { problem.logItems.fill(0); }

// Code of a lower-cased process type word (1..6), or -1.
int process_type_code(const char* word) { return keyword_code(PROCESS_TYPES, word); }

// Whether a "process-type" line asks for a scope run: only "learn+test", "x-validation"
// and "s-validation" take the lower-cased third word "scope". 1 or 0; an unknown type (-1)
// gives 0.
int scope_asked(int processType, const char* third) {
  const bool scoped = processType == PROCESS_LEARN_TEST || processType == PROCESS_X_VALIDATION ||
                      processType == PROCESS_S_VALIDATION;
  return (scoped && std::strcmp(third, "scope") == 0) ? 1 : 0;
}

// The words of a "process-type" line: sets the scope flag from the type and the third word
// and returns the type's code, or -1. The flag follows every such line, so a later line
// without "scope" clears it; an unknown type clears it too.
int process_type_of(Problem& problem, const char* word, const char* third) {
  const int code = process_type_code(word);
  problem.scope = scope_asked(code, third);
  return code;
}

int read_process_type(Problem& problem, const EntryLine& line) {
  const int code = process_type_of(problem, line.second.data(), line.third.data());
  if (code < 0) {
    log_flush_at(problem, 0, "Corvela: Unknown Process Type");
    return -1;
  }
  problem.processType = code;
  return 0;
}

// The attribute word is resolved when reading ends, as only sequential validation uses it.
int read_sequence(Problem& problem, const EntryLine& line) {
  copy_name(problem.sValAttrWord, line.words[1].data());
  read_number(line.words[2], problem.sValStart);
  read_number(line.words[3], problem.sValStep);
  return 0;
}

void reset_sequence(Problem& problem) {
  problem.sValAttr = 0;
  problem.sValStart = 10.0f;
  problem.sValStep = 1.0f;
  problem.sValAttrWord[0] = '\0';
}

int read_class_attr(Problem& problem, const EntryLine& line) {
  copy_name(problem.classAttrName, line.words[1].data());
  int a = find_attribute(problem, line.words[1].data());
  if (a < 0) {
    log_flush_at(problem, 0, "Corvela: Unrecognized class attribute\n");
    return -1;
  }
  problem.classAttr = a;
  problem.numClasses = problem.attributes[a].numValues;
  return 0;
}

void reset_utility_table(Problem& problem) {
  for (int r = 0; r < MAX_CLASSES; ++r) {
    for (int c = 0; c < MAX_CLASSES; ++c) problem.classUtility[r][c] = (r == c) ? 1.0f : 0.0f;
  }
}

// "none" leaves the file name as it is.
int read_initial_setree_file(Problem& problem, const EntryLine& line) {
  if (!same(line.second, "none")) copy_name(problem.initialSetreeFile, line.words[1].data());
  return 0;
}

// "none" sets the criterion only; the other criteria need exactly start, step and limit.
int read_breakpoint(Problem& problem, const EntryLine& line) {
  int code = keyword_code(BREAKPOINT_CRITERIA, line.second.data());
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
  return 0;
}

void reset_breakpoint(Problem& problem) {
  problem.breakpointCriterion = BREAKPOINT_NONE;
  problem.breakpointStart = 0.0f;
  problem.breakpointStep = 0.0f;
  problem.breakpointLimit = 999999.0f;
}

// Flags add up over words and lines; the description never clears one.
int read_exploration_policy(Problem& problem, const EntryLine& line) {
  for (int i = 1; i < line.count; ++i) {
    Name word;
    lower_copy(word, line.words[i].data());
    if (set_exploration_policy(problem, word.data()) < 0) {
      log_flush_at(problem, 0, "Unrecognized exploration policy %s\n", word.data());
      return -1;
    }
  }
  return 0;
}

void reset_exploration_policy(Problem& problem) { problem.explorationPolicy.fill(0); }

// Words that name no attribute are skipped without a message.
int read_var_priority(Problem& problem, const EntryLine& line) {
  float priority = 0.0f;
  if (!read_number(line.words[1], priority)) {
    log_flush_at(problem, 0, "Corvela: The priority of var-priority is not a number: %s\n",
                 line.words[1].data());
    return -1;
  }
  for (int i = 2; i < line.count; ++i) {
    int a = find_attribute(problem, line.words[i].data());
    if (a >= 0) problem.varPriority[a] = priority;
  }
  return 0;
}

void reset_var_priority(Problem& problem) { problem.varPriority.fill(1.0f); }

// The text is kept as written; its conditions are resolved when learning starts.
int read_focus_subtree(Problem& problem, const EntryLine& line) {
  if (problem.focusCount >= MAX_FOCUS) {
    log_flush_at(problem, 0, "Corvela: Too many focus subtrees (at most %d)\n", MAX_FOCUS);
    return -1;
  }
  float weight = 0.0f;
  if (!read_number(line.words[1], weight)) {
    log_flush_at(problem, 0, "Corvela: The weight of focus-subtree is not a number: %s\n",
                 line.words[1].data());
    return -1;
  }
  int conditions = 0;
  for (const char* c = line.words[2].data(); *c != '\0'; ++c) conditions += (*c == '(');
  if (conditions > MAX_DEPTH) {
    log_flush_at(problem, 0, "Corvela: A focus subtree has at most %d conditions: %s\n", MAX_DEPTH,
                 line.words[2].data());
    return -1;
  }
  const int f = problem.focusCount;
  problem.focusWeight[f] = weight;
  copy_name(problem.focusText[f], line.words[2].data());
  problem.focusConditionCount[f] = 0;
  problem.focusCount = f + 1;
  return 0;
}

void reset_focus_subtrees(Problem& problem) { problem.focusCount = 0; }

// The criterion is stored before the weight is checked.
int read_resolution(Problem& problem, const EntryLine& line) {
  int criterion = keyword_code(RESOLUTION_CRITERIA, line.second.data());
  if (criterion < 0) {
    log_failure(problem, "Unknown resolution criterion");
    return -1;
  }
  problem.resolutionCriterion = criterion;
  int weight = keyword_code(RESOLUTION_WEIGHTS, line.third.data());
  if (weight < 0) {
    log_failure(problem, "Unknown resolution weight");
    return -1;
  }
  problem.resolutionWeight = weight;
  return 0;
}

void reset_resolution(Problem& problem) {
  problem.resolutionCriterion = RESOLUTION_ACCURACY;
  problem.resolutionWeight = WEIGHT_VOTE;
}

bool folds_in_range(const Problem& problem) {
  return problem.xValFolds >= 2 && problem.xValFolds <= 100;
}

// Written so that a factor that is not a number is out of range too.
bool reduction_factor_in_range(const Problem& problem) {
  return problem.queueReductionFactor > 0.0f && problem.queueReductionFactor < 1.0f;
}

// ---- The settings table ----

// How the words of an entry reach its field.
enum SettingKind : int {
  KIND_INT,               // the second word as "%d"; no number keeps the value
  KIND_FLOAT,             // the second word as "%f"; no number keeps the value
  KIND_INT_OR_DEFAULT,    // as KIND_INT, but a word that is no number restores the default
  KIND_FLOAT_OR_DEFAULT,  // as KIND_FLOAT, likewise
  KIND_NAME,              // the second word as written
  KIND_FLAG,              // 1 for "on" in any case, 0 for any other word
  KIND_KEYWORD,           // the code of the second word in the row's keywords, or the
                          // row's message through log_failure and a failed load
  KIND_CLASS_INTS,        // a per-class list; "none" stands for the default
  KIND_CLASS_FLOATS,      // likewise, of floats
  KIND_OWN,               // the row's own reader
};

// One entry of a section. A row gives one field (the one its kind names) and its
// default, or names a reset that sets the defaults of every field the entry touches.
// `check` runs after a value is stored: when it fails, `message` is written as it stands
// to the log stream, and the load fails if `checkFails` says so, or goes on.
struct Setting {
  Section section;
  const char* key;
  SettingKind kind;
  int Problem::*intField = nullptr;
  float Problem::*floatField = nullptr;
  Name Problem::*nameField = nullptr;
  std::array<int, MAX_CLASSES> Problem::*intList = nullptr;
  std::array<float, MAX_CLASSES> Problem::*floatList = nullptr;
  int intDefault = 0;
  float floatDefault = 0.0f;
  bool noDefault = false;  // a load leaves the field as the record holds it
  std::span<const Keyword> keywords = {};
  bool (*check)(const Problem&) = nullptr;
  const char* message = nullptr;
  bool checkFails = false;
  int (*read)(Problem&, const EntryLine&) = nullptr;
  void (*reset)(Problem&) = nullptr;
};

// clang-format off
constexpr Setting SETTINGS[] = {
    {.section = SECTION_FILES, .key = "tset-file", .kind = KIND_NAME,
     .nameField = &Problem::tsetFile, .noDefault = true},
    {.section = SECTION_FILES, .key = "pset-file", .kind = KIND_NAME,
     .nameField = &Problem::psetFile, .noDefault = true},
    {.section = SECTION_FILES, .key = "output-file", .kind = KIND_OWN,
     .read = read_output_file, .reset = reset_output_stream},
    {.section = SECTION_FILES, .key = "log-file", .kind = KIND_OWN,
     .read = read_log_file, .reset = reset_log_stream},
    {.section = SECTION_FILES, .key = "log-level", .kind = KIND_INT,
     .intField = &Problem::logLevel, .intDefault = 6},
    {.section = SECTION_FILES, .key = "log", .kind = KIND_OWN,
     .read = read_log_items, .reset = reset_log_items},

    {.section = SECTION_PROCESS, .key = "process-type", .kind = KIND_OWN,
     .noDefault = true, .read = read_process_type},
    {.section = SECTION_PROCESS, .key = "x-val-nfold", .kind = KIND_INT,
     .intField = &Problem::xValFolds, .intDefault = 10, .check = folds_in_range,
     .message = "Corvela: Cross validation can be 2-fold to 100-fold", .checkFails = true},
    {.section = SECTION_PROCESS, .key = "s-val-procession", .kind = KIND_OWN,
     .read = read_sequence, .reset = reset_sequence},
    {.section = SECTION_PROCESS, .key = "class-attr", .kind = KIND_OWN,
     .noDefault = true, .read = read_class_attr},
    {.section = SECTION_PROCESS, .key = "min-tset-ptrs", .kind = KIND_INT,
     .intField = &Problem::minTsetPtrs, .intDefault = 20},
    {.section = SECTION_PROCESS, .key = "max-tset-ptrs", .kind = KIND_INT,
     .intField = &Problem::maxTsetPtrs, .intDefault = 999999999},
    {.section = SECTION_PROCESS, .key = "min-tset-ptrs-reduction", .kind = KIND_INT,
     .intField = &Problem::minTsetPtrsReduction, .intDefault = 2},
    {.section = SECTION_PROCESS, .key = "max-mem-queue-size", .kind = KIND_INT,
     .intField = &Problem::maxMemQueueSize, .intDefault = 100000},
    {.section = SECTION_PROCESS, .key = "queue-reduction-factor", .kind = KIND_FLOAT,
     .floatField = &Problem::queueReductionFactor, .floatDefault = 0.2f,
     .check = reduction_factor_in_range,
     .message = "Queue reduction factor between 0 and 1 (exclusive)\n"},
    {.section = SECTION_PROCESS, .key = "queue-save-factor", .kind = KIND_INT,
     .intField = &Problem::queueSaveFactor, .intDefault = 100000},

    // Every line of this section is a row of the table, read by utility_row.
    {.section = SECTION_UTILITY, .key = "", .kind = KIND_OWN, .reset = reset_utility_table},

    // The field is named for its default; the reader leaves it alone for "none".
    {.section = SECTION_LEARNING, .key = "initial-setree-file", .kind = KIND_OWN,
     .nameField = &Problem::initialSetreeFile, .read = read_initial_setree_file},
    {.section = SECTION_LEARNING, .key = "breakpoint", .kind = KIND_OWN,
     .read = read_breakpoint, .reset = reset_breakpoint},
    {.section = SECTION_LEARNING, .key = "intermediate-rules-files", .kind = KIND_NAME,
     .nameField = &Problem::intermediateRulesFiles, .noDefault = true},
    {.section = SECTION_LEARNING, .key = "final-rules-file", .kind = KIND_NAME,
     .nameField = &Problem::finalRulesFile, .noDefault = true},
    {.section = SECTION_LEARNING, .key = "exploration-policy", .kind = KIND_OWN,
     .read = read_exploration_policy, .reset = reset_exploration_policy},
    {.section = SECTION_LEARNING, .key = "attr-selection-measure", .kind = KIND_KEYWORD,
     .intField = &Problem::scoreMeasure, .noDefault = true, .keywords = SCORE_MEASURES,
     .message = "Unknown attribute selection measure"},
    {.section = SECTION_LEARNING, .key = "max-conds", .kind = KIND_INT,
     .intField = &Problem::maxConds, .intDefault = 99999},
    {.section = SECTION_LEARNING, .key = "max-beam", .kind = KIND_INT,
     .intField = &Problem::maxBeam, .intDefault = 99999},
    {.section = SECTION_LEARNING, .key = "reexpand-root", .kind = KIND_FLAG,
     .intField = &Problem::reexpandRoot, .intDefault = 0},
    {.section = SECTION_LEARNING, .key = "var-priority", .kind = KIND_OWN,
     .read = read_var_priority, .reset = reset_var_priority},
    {.section = SECTION_LEARNING, .key = "focus-subtree", .kind = KIND_OWN,
     .read = read_focus_subtree, .reset = reset_focus_subtrees},
    {.section = SECTION_LEARNING, .key = "significance-method", .kind = KIND_KEYWORD,
     .intField = &Problem::significanceMethod, .intDefault = SIGNIFICANCE_BINOMIAL_EACH,
     .keywords = SIGNIFICANCE_METHODS, .message = "Unknown significance method"},
    {.section = SECTION_LEARNING, .key = "minimum-significance", .kind = KIND_CLASS_FLOATS,
     .floatList = &Problem::minSignificance, .floatDefault = -1.0f},
    {.section = SECTION_LEARNING, .key = "minimum-disc-support", .kind = KIND_CLASS_INTS,
     .intList = &Problem::minDiscSupport, .intDefault = 1},
    {.section = SECTION_LEARNING, .key = "min-tset-support", .kind = KIND_CLASS_INTS,
     .intList = &Problem::minTsetSupport, .intDefault = 1},
    {.section = SECTION_LEARNING, .key = "min-new-tset-support", .kind = KIND_CLASS_INTS,
     .intList = &Problem::minNewTsetSupport, .intDefault = 1},
    {.section = SECTION_LEARNING, .key = "min-percent-support", .kind = KIND_CLASS_FLOATS,
     .floatList = &Problem::minPercentSupport, .floatDefault = 0.0f},
    {.section = SECTION_LEARNING, .key = "remove-subsumed", .kind = KIND_FLAG,
     .intField = &Problem::removeSubsumed, .intDefault = 1},
    {.section = SECTION_LEARNING, .key = "extend-rules", .kind = KIND_FLAG,
     .intField = &Problem::extendRules, .intDefault = 0},
    {.section = SECTION_LEARNING, .key = "generalize-rules", .kind = KIND_FLAG,
     .intField = &Problem::generalizeRules, .intDefault = 0},
    {.section = SECTION_LEARNING, .key = "min-coverage", .kind = KIND_FLOAT,
     .floatField = &Problem::minCoverage, .floatDefault = UNSET_VALUE},
    {.section = SECTION_LEARNING, .key = "min-utility", .kind = KIND_FLOAT,
     .floatField = &Problem::minUtility, .floatDefault = UNSET_VALUE},
    {.section = SECTION_LEARNING, .key = "min-avg-utility", .kind = KIND_FLOAT,
     .floatField = &Problem::minAvgUtility, .floatDefault = UNSET_VALUE},
    {.section = SECTION_LEARNING, .key = "min-new-utility", .kind = KIND_FLOAT,
     .floatField = &Problem::minNewUtility, .floatDefault = UNSET_VALUE},
    {.section = SECTION_LEARNING, .key = "min-gen-utility", .kind = KIND_FLOAT,
     .floatField = &Problem::minGenUtility, .floatDefault = UNSET_VALUE},

    {.section = SECTION_CLASSIFICATION, .key = "resolution-criterion", .kind = KIND_OWN,
     .read = read_resolution, .reset = reset_resolution},
    {.section = SECTION_CLASSIFICATION, .key = "min-utility", .kind = KIND_FLOAT,
     .floatField = &Problem::classMinUtility, .floatDefault = UNSET_VALUE},
    // "none" stands for -1 here as in the learning section, but a load does not reset the
    // list: a fresh record holds 0 for every class, which also means no minimum.
    {.section = SECTION_CLASSIFICATION, .key = "minimum-significance",
     .kind = KIND_CLASS_FLOATS, .floatList = &Problem::classMinSignificance,
     .floatDefault = -1.0f, .noDefault = true},
    {.section = SECTION_CLASSIFICATION, .key = "max-num-mismatches", .kind = KIND_INT_OR_DEFAULT,
     .intField = &Problem::maxNumMismatches, .intDefault = -1},
    {.section = SECTION_CLASSIFICATION, .key = "max-percent-mismatches",
     .kind = KIND_FLOAT_OR_DEFAULT, .floatField = &Problem::maxPercentMismatches,
     .floatDefault = 100.0f},
    {.section = SECTION_CLASSIFICATION, .key = "max-resolvents", .kind = KIND_INT_OR_DEFAULT,
     .intField = &Problem::maxResolvents, .intDefault = -1},
};
// clang-format on

const Setting* find_setting(Section section, const Name& key) {
  for (const Setting& row : SETTINGS) {
    if (row.section == section && same(key, row.key)) return &row;
  }
  return nullptr;
}

// Stores the entry's value as its row says, then runs the row's check.
int apply_setting(Problem& problem, const Setting& row, const EntryLine& line) {
  switch (row.kind) {
    case KIND_INT:
      read_number(line.words[1], problem.*row.intField);
      break;
    case KIND_FLOAT:
      read_number(line.words[1], problem.*row.floatField);
      break;
    case KIND_INT_OR_DEFAULT:
      if (!read_number(line.words[1], problem.*row.intField)) {
        problem.*row.intField = row.intDefault;
      }
      break;
    case KIND_FLOAT_OR_DEFAULT:
      if (!read_number(line.words[1], problem.*row.floatField)) {
        problem.*row.floatField = row.floatDefault;
      }
      break;
    case KIND_NAME:
      copy_name(problem.*row.nameField, line.words[1].data());
      break;
    case KIND_FLAG:
      problem.*row.intField = flag_of(line.second);
      break;
    case KIND_KEYWORD: {
      const int code = keyword_code(row.keywords, line.second.data());
      if (code < 0) {
        log_failure(problem, row.message);
        return -1;
      }
      problem.*row.intField = code;
      break;
    }
    case KIND_CLASS_INTS:
      return read_class_list(problem, line, problem.*row.intList, row.intDefault);
    case KIND_CLASS_FLOATS:
      return read_class_list(problem, line, problem.*row.floatList, row.floatDefault);
    case KIND_OWN:
      return row.read(problem, line);
  }
  if (row.check != nullptr && !row.check(problem)) {
    log_flush_at(problem, 0, "%s", row.message);
    if (row.checkFails) return -1;
  }
  return 0;
}

// Sets the default of one row's field, or runs its reset.
void apply_default(Problem& problem, const Setting& row) {
  if (row.reset != nullptr) {
    row.reset(problem);
  } else if (row.noDefault) {
    return;
  } else if (row.intField != nullptr) {
    problem.*row.intField = row.intDefault;
  } else if (row.floatField != nullptr) {
    problem.*row.floatField = row.floatDefault;
  } else if (row.nameField != nullptr) {
    (problem.*row.nameField)[0] = '\0';
  } else if (row.intList != nullptr) {
    (problem.*row.intList).fill(row.intDefault);
  } else if (row.floatList != nullptr) {
    (problem.*row.floatList).fill(row.floatDefault);
  }
}

}  // namespace

void apply_defaults(Problem& problem) {
  for (const Setting& row : SETTINGS) apply_default(problem, row);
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
  if (const Setting* row = find_setting(SECTION_FILES, line.key)) {
    return apply_setting(problem, *row, line);
  }
  std::fprintf(stdout, "Unknown entry in FILES section: %s", line.key.data());
  std::fflush(stdout);
  return -1;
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
    log_flush_at(problem, 0, "Unknown attribute type %c (%d)", type, number);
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
      log_flush_at(problem, 0, "Discretization type should be M, S (attr=%d)", number);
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
  if (const Setting* row = find_setting(SECTION_PROCESS, line.key)) {
    return apply_setting(problem, *row, line);
  }
  log_flush_at(problem, 0, "Corvela: Unknown entry in PROCESS section %s", line.key.data());
  return -1;
}

int utility_row(Problem& problem, const EntryLine& line, int& rowCount) {
  // The class count is checked against the table only when reading ends; a row read before
  // then must still stay inside the 10 by 10 table.
  if (problem.numClasses > MAX_CLASSES) {
    log_flush_at(problem, 0, "Corvela: Configured to use a maximum of %d classes\n", MAX_CLASSES);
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
  if (const Setting* row = find_setting(SECTION_LEARNING, line.key)) {
    return apply_setting(problem, *row, line);
  }
  char text[128];
  std::snprintf(text, sizeof text, "illegal entry in LEARNING section (%s)", line.key.data());
  log_failure(problem, text);
  return -1;
}

int classification_entry(Problem& problem, const EntryLine& line) {
  if (const Setting* row = find_setting(SECTION_CLASSIFICATION, line.key)) {
    return apply_setting(problem, *row, line);
  }
  char text[128];
  std::snprintf(text, sizeof text, "illegal entry in CLASSIFICATION section (%s)", line.key.data());
  log_failure(problem, text);
  return -1;
}

}  // namespace corvela
