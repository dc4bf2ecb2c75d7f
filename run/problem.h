#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace corvela {

// Fixed capacities of the one context record of a run.
constexpr int MAX_ATTRIBUTES = 50;
constexpr int MAX_VALUES = 16;
constexpr int MAX_CLASSES = 10;
constexpr int MAX_DEPTH = 20;
constexpr int MAX_FOCUS = 5;
constexpr int MAX_WORD = 63;
constexpr int NAME_SIZE = 64;
constexpr int MAX_WORDS = 46;
constexpr int NUM_LOG_ITEMS = 12;
constexpr int NUM_POLICIES = 19;

// Marks an unset utility or coverage minimum; also the number a "?" field reads as.
constexpr float UNSET_VALUE = -999999.0f;
constexpr float MISSING_NUMBER = -999999.0f;

// A name, word or data field: at most 63 characters and a terminating zero.
using Name = std::array<char, NAME_SIZE>;

enum ProcessType : int {
  PROCESS_LEARN = 1,
  PROCESS_LEARN_TEST = 2,
  PROCESS_PRODUCE = 3,
  PROCESS_TEST = 4,
  PROCESS_X_VALIDATION = 5,
  PROCESS_S_VALIDATION = 6,
};

// Slots of the LogItem flags, in table order ("NONE" clears them all).
enum LogItem : int {
  LOG_SEARCH_QUEUE_OUTS = 0,
  LOG_VIEW_REORDER = 1,
  LOG_VIEW_SCORES = 2,
  LOG_EXPAND_INFO = 3,
  LOG_RULES_SETREE_FORM = 4,
  LOG_RULES_LINE_FORM = 5,
  LOG_MEM_ALLOC = 6,
  LOG_NEW_RULES = 7,
  LOG_CLASSIFICATION = 8,
  LOG_CORRELATION = 9,
  LOG_DISCRETE_CORRELATION = 10,
  LOG_RULE_FIRING = 11,  // a test pass of a rule set writes "<final-rules-file>.fired"
};

// Slots of the exploration-policy flags, in the order of the policy words.
enum ExplorationPolicy : int {
  POLICY_CARDINALITY = 0,
  POLICY_BEAM = 1,
  POLICY_BEST_PREFERENCE = 2,
  POLICY_ENTROPY = 3,
  POLICY_NEW_ENTROPY = 4,
  POLICY_SUPPORT = 5,
  POLICY_NEW_SUPPORT = 6,
  POLICY_PCT_NEW_SUPPORT = 7,
  POLICY_LOW_SUPPORT = 8,
  POLICY_SIGNIFICANCE = 9,
  POLICY_SIGNIFICANCE_GAIN = 10,
  POLICY_SIGNIFICANCE_CHANGE = 11,
  POLICY_UTILITY = 12,
  POLICY_AVG_UTILITY = 13,
  POLICY_NEW_UTILITY = 14,
  POLICY_NEW_AVG_UTILITY = 15,
  POLICY_COVERAGE = 16,
  POLICY_DT_PLUS = 17,
  POLICY_INFO_GAIN = 18,
};

enum ScoreMeasure : int {
  SCORE_NONE = 1,
  SCORE_ID3 = 2,
  SCORE_GINI = 3,
  SCORE_GAIN_RATIO = 4,
  SCORE_CHI_SQUARE = 5,
  SCORE_UTILITY_GAIN = 6,
};

enum SignificanceMethod : int {
  SIGNIFICANCE_BINOMIAL_EACH = 1,
  SIGNIFICANCE_BINOMIAL_ALL = 2,
  SIGNIFICANCE_ENTROPY = 3,
  SIGNIFICANCE_CHI_SQUARE = 4,
};

enum BreakpointCriterion : int {
  BREAKPOINT_NONE = 0,
  BREAKPOINT_RULES_PLUS = 1,
  BREAKPOINT_RULES_TIMES = 2,
};

enum ResolutionCriterion : int {
  RESOLUTION_ACCURACY = 1,
  RESOLUTION_UTILITY = 2,
};

enum ResolutionWeight : int {
  WEIGHT_VOTE = 1,
  WEIGHT_INVL = 2,
  WEIGHT_LINE = 3,
  WEIGHT_INVQ = 4,
  WEIGHT_QUAD = 5,
};

// One attribute of the problem: declared in the description, completed by discretization.
struct Attribute {
  Name name;
  char type;                                // 'N' nominal, 'R' numeric, 'F' filler
  char discType;                            // for 'R': 'M' manual or 'S' static
  Name scheme;                              // for 'S': the scheme word, lower case
  std::array<Name, MAX_VALUES> schemeArgs;  // lower case; "null" where no word was given
  int numValues;
  std::array<Name, MAX_VALUES> valueNames;
  std::array<float, MAX_VALUES> separators;  // first numValues-1 are interval upper bounds
  int isNumeric;
  int column;
  float minValue;
  float maxValue;
  float mean;
  float stdDev;
};

// One condition of a focus subtree, resolved when learning starts.
struct FocusCondition {
  std::int16_t attribute;
  std::int16_t value;
};

// The one context record of a run: every setting, and the drivers' run state.
struct Problem {
  // File settings.
  Name descriptionFile;
  Name tsetFile;
  Name psetFile;
  Name outputFile;
  std::FILE* outputStream;
  Name logFile;
  int logLevel;
  std::FILE* logStream;

  // Process settings.
  int processType;
  int maxMemQueueSize;
  float queueReductionFactor;
  int maxTsetPtrs;
  int minTsetPtrs;
  int minTsetPtrsReduction;

  std::array<int, NUM_LOG_ITEMS> logItems;

  // Learning file names.
  Name initialSetreeFile;
  Name intermediateRulesFiles;
  Name finalRulesFile;

  // Breakpoint.
  int breakpointCriterion;
  float breakpointStart;
  float breakpointStep;
  float breakpointLimit;

  // Validation.
  int xValFolds;
  int sValAttr;
  float sValStart;
  float sValStep;
  Name sValAttrWord;  // the "s-val-procession" attribute word, resolved when reading ends

  // Attribute table.
  int numAttributes;
  std::array<Attribute, MAX_ATTRIBUTES> attributes;
  int numClasses;
  int numNumericAttrs;
  int numOtherAttrs;
  int numDistinct;

  // Class attribute.
  Name classAttrName;
  int classAttr;

  // Search settings.
  std::array<int, NUM_POLICIES> explorationPolicy;
  int maxBeam;
  int maxConds;
  std::array<float, MAX_ATTRIBUTES> varPriority;

  // Focus subtrees.
  int focusCount;
  std::array<Name, MAX_FOCUS> focusText;
  std::array<float, MAX_FOCUS> focusWeight;
  std::array<int, MAX_FOCUS> focusConditionCount;
  std::array<std::array<FocusCondition, MAX_DEPTH>, MAX_FOCUS> focusConditions;

  // Significance.
  int scoreMeasure;
  int significanceMethod;
  std::array<float, MAX_CLASSES> minSignificance;
  std::array<float, MAX_CLASSES> classMinSignificance;

  // Class priors of the training set (compute_priors, or a rules file that is read).
  std::array<float, MAX_CLASSES> classPriors;

  // Per-class support.
  std::array<int, MAX_CLASSES> minDiscSupport;
  std::array<int, MAX_CLASSES> minTsetSupport;
  std::array<int, MAX_CLASSES> minNewTsetSupport;
  std::array<float, MAX_CLASSES> minPercentSupport;

  // Utility table: classUtility[r][c] is the utility of predicting r for an instance of c.
  std::array<std::array<float, MAX_CLASSES>, MAX_CLASSES> classUtility;

  // Rule thresholds.
  float minUtility;
  float minAvgUtility;
  float minNewUtility;
  float minGenUtility;
  float minCoverage;
  float classMinUtility;

  // Switches.
  int scope;
  int generalizeRules;
  int extendRules;
  int removeSubsumed;
  int reexpandRoot;

  // Classification.
  int resolutionCriterion;
  int resolutionWeight;
  int maxNumMismatches;
  float maxPercentMismatches;
  int maxResolvents;

  int queueSaveFactor;

  // Run state: the counters and results of one learning, scope or test run. Nothing here
  // is a setting; reset_run_state clears it all when a run starts, so that the folds of a
  // validation, which run one after another in one process, each start fresh.
  int rulesTotal;                              // rules accepted (new_rules), or read (rules_file)
  std::array<int, MAX_CLASSES> rulesPerClass;  // rules per class (new_rules)
  int nodesExpanded;                           // nodes taken from the queue (search_queue)
  int queueSize;                               // live queue entries (search_queue, setree)
  int tsetPtrsTotal;                           // rows held by TSetPtrs records (expand, setree)
  float pcc;                                   // results of the last test pass (test_run,
  float util;                                  // scope)
  int testedCount;
};

// Copies at most 63 characters of src into a name slot and terminates it.
void copy_name(Name& dst, const char* src);

// Applies every default of the description settings: both streams standard output,
// log level 6, all log items and policies off, the identity utility table, and so on.
// Fields without a default keep what they hold (zero in a freshly made Problem). Defined
// beside the settings table in run/settings.cpp, which holds every default.
void apply_defaults(Problem& problem);

// Clears the run state (counters and test results) before a learning or scope run.
void reset_run_state(Problem& problem);

// Index of the first attribute whose name equals word exactly, or -1.
int find_attribute(const Problem& problem, const char* word);

// Code of the first of the attribute's 16 value names equal to word exactly, or -1. Defined
// here because the loader and the test reader call it for every nominal field of every line.
inline int find_value(const Problem& problem, const char* word, int attribute) {
  const Attribute& attr = problem.attributes[static_cast<std::size_t>(attribute)];
  for (int v = 0; v < MAX_VALUES; ++v) {
    // Most names differ in the first byte, which is compared before the rest.
    const char* name = attr.valueNames[static_cast<std::size_t>(v)].data();
    if (name[0] == word[0] && std::strcmp(name, word) == 0) return v;
  }
  return -1;
}

}  // namespace corvela
