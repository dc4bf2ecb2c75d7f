#pragma once

#include "run/problem.h"

namespace corvela {

// Words of the enumerated scheme arguments; each parser returns -1 for any other word.
enum Evaluation : int { EVALUATION_NONE = 0, EVALUATION_INFO_GAIN = 1 };
enum ValueFactor : int { VALUE_NONE = 0, VALUE_RANGE = 1, VALUE_MEAN = 2, VALUE_SIGMA = 3 };
enum CountFactor : int {
  COUNT_NONE = 0,
  COUNT_COUNT = 1,
  COUNT_LOG = 2,
  COUNT_SQUARE = 3,
  COUNT_SQRT = 4,
  COUNT_UTIL = 5,
};
enum ClassFactor : int {
  CLASS_NONE = 0,
  CLASS_INFO_GAIN = 1,
  CLASS_CHI_SQUARE = 2,
  CLASS_SIGMA = 3,
};
int parse_evaluation(const char* word);
int parse_value_factor(const char* word);
int parse_count_factor(const char* word);
int parse_class_factor(const char* word);

// Reads the value factor (argument 1) and the count factor (argument 2) of attribute a's
// scheme. Returns 0, or -1 after "Unknown value factor" or "Unknown count factor (%s)\n".
[[nodiscard]] int read_value_and_count_factors(const Problem& problem, int a, int& valueKind,
                                               int& countKind);

// Number argument `pos` (from 0) of attribute a's scheme, each at the precision its scheme
// computes with: a whole number ("%d"), a 32-bit float ("%f"; the percentages documented
// as "%g" read the same, since a formatted read treats both alike), or a 64-bit float
// ("%lf", the chi-merge significance level). A missing ("null") or non-numeric word writes
// "Corvela: Scheme %s of %s needs a whole number as argument %d, not %s" (or "a number"),
// counting arguments from 1, and ends the program.
int whole_argument(const Problem& problem, int a, int pos);
float float_argument(const Problem& problem, int a, int pos);
double double_argument(const Problem& problem, int a, int pos);

// Writes the same message with `needs` in place of "a whole number" and ends the program:
// for an argument that reads as a number but lies outside what its scheme allows.
[[noreturn]] void refuse_argument(const Problem& problem, int a, int pos, const char* needs);

// Writes "Corvela configured to use variables with 2 to %d values\n" and ends the program.
[[noreturn]] void refuse_value_count(const Problem& problem);

}  // namespace corvela
