// corvela-report: figures of a test run read back from its result lines.
#pragma once

#include <string>
#include <vector>

namespace corvela_report {

struct Evaluation {
  std::vector<std::string> classes;          // in the rules file's order, else first seen
  std::vector<std::vector<long>> confusion;  // [predicted][actual]; the last row: unclassified
  std::vector<long> unknownActual;           // per predicted row (last: unclassified), lines
                                             // whose own class is none of the classes
  std::vector<std::vector<double>> utility;  // [predicted][actual]; empty: none given
  long lines = 0;                            // result lines read, unknown classes included
};

// One rule's figures on the test lines, from the companion file "<rules
// file>.fired" that a test run writes with the RULE_FIRING log item.
struct RuleFiring {
  std::string rule;  // the rule in condition form
  long fired = 0;    // classified test lines it voted for
  long right = 0;    // of those, lines of the rule's class
};

// Reads the class names of a rules file (the line after "Class Information:").
// Returns false and sets error (with the file name and line) when they cannot
// be read.
bool read_rules_classes(const std::string& path, std::vector<std::string>& classes,
                        std::string& error);

// Reads the class attribute's values (when nominal) and the utility table of a
// problem description. classes is left alone when the class is numeric.
bool read_description(const std::string& path, std::vector<std::string>& classes,
                      std::vector<std::vector<double>>& utility, std::string& error);

// Reads the result lines of an output file into evaluation (whose classes may
// be preset). Lines after a "---- output for BPrules" heading (an intermediate
// rule set) are skipped; every other block counts, so the folds of a validation
// run add up.
bool read_output(const std::string& path, Evaluation& evaluation, std::string& error);

// Reads a companion file of rule firings; false with error (file and line) when
// it is not one. lines is the number of test lines its heading names.
bool read_firing(const std::string& path, std::vector<RuleFiring>& rules, long& lines,
                 std::string& error);

enum class Format { Text, Csv, Json, Markdown };

// The report in the chosen format.
// The report in the chosen format; the per-rule table when rules is not empty.
std::string format_report(const Evaluation& evaluation, const std::vector<RuleFiring>& rules,
                          Format format);

}  // namespace corvela_report
