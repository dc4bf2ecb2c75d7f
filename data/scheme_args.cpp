// The one reader of discretization scheme arguments: the numbers every static scheme reads
// from its argument words, at the precision the scheme computes with, the enumerated factor
// words of the searching schemes, and the messages that refuse an argument.

#include "data/scheme_args.h"

#include <cstdio>
#include <cstring>

#include "run/log.h"

namespace corvela {

namespace {

// Linear search for an exact match among the first n words, giving the index of the first match or
// -1. The parse functions below return that index, so the order of each word list fixes the
// numbers of the kinds.
int find_word(const char* word, const char* const* words, int n) {
  for (int i = 0; i < n; ++i) {
    if (std::strcmp(word, words[i]) == 0) return i;
  }
  return -1;
}

const char* argument_word(const Problem& problem, int a, int pos) {
  return problem.attributes[a].schemeArgs[static_cast<std::size_t>(pos)].data();
}

}  // namespace

int parse_evaluation(const char* word) {
  static const char* const words[] = {"none", "info-gain"};
  return find_word(word, words, 2);
}

int parse_value_factor(const char* word) {
  static const char* const words[] = {"none", "range", "mean", "sigma"};
  return find_word(word, words, 4);
}

int parse_count_factor(const char* word) {
  // The kinds 0 to 5 follow the order of the count factors in merge_count_of: 1, t, ln t, t x t,
  // sqrt t, then the class utility sum.
  static const char* const words[] = {"none", "count", "log", "square", "sqrt", "util"};
  return find_word(word, words, 6);
}

int parse_class_factor(const char* word) {
  static const char* const words[] = {"none", "info-gain", "chi-square", "sigma"};
  return find_word(word, words, 4);
}

// Reads the value factor from argument 1, then the count factor from argument 2, and returns -1 at
// the first unknown word. When the value factor fails, countKind is left unset. Only the count
// factor's message quotes the refused word.
int read_value_and_count_factors(const Problem& problem, int a, int& valueKind, int& countKind) {
  const Attribute& attribute = problem.attributes[static_cast<std::size_t>(a)];
  valueKind = parse_value_factor(attribute.schemeArgs[1].data());
  if (valueKind < 0) {
    log_failure(problem, "Unknown value factor");
    return -1;
  }
  countKind = parse_count_factor(attribute.schemeArgs[2].data());
  if (countKind < 0) {
    log_flush_at(problem, 0, "Unknown count factor (%s)\n", attribute.schemeArgs[2].data());
    return -1;
  }
  return 0;
}

// sscanf needs only a leading integer, so a word like "12abc" yields 12. Any other word goes to
// refuse_argument, which reaches fatal_exit.
int whole_argument(const Problem& problem, int a, int pos) {
  int value = 0;
  if (std::sscanf(argument_word(problem, a, pos), "%d", &value) != 1) {
    refuse_argument(problem, a, pos, "a whole number");
  }
  return value;
}

float float_argument(const Problem& problem, int a, int pos) {
  float value = 0.0f;
  if (std::sscanf(argument_word(problem, a, pos), "%f", &value) != 1) {
    refuse_argument(problem, a, pos, "a number");
  }
  return value;
}

// Read at double precision for schemes that compute in 64 bits, where float_argument serves the
// ones that compute in 32 bits.
double double_argument(const Problem& problem, int a, int pos) {
  double value = 0.0;
  if (std::sscanf(argument_word(problem, a, pos), "%lf", &value) != 1) {
    refuse_argument(problem, a, pos, "a number");
  }
  return value;
}

void refuse_argument(const Problem& problem, int a, int pos, const char* needs) {
  const Attribute& attribute = problem.attributes[a];
  std::fprintf(problem.logStream, "Corvela: Scheme %s of %s needs %s as argument %d, not %s\n",
               attribute.scheme.data(), attribute.name.data(), needs, pos + 1,
               argument_word(problem, a, pos));
  fatal_exit(problem);
}

void refuse_value_count(const Problem& problem) {
  std::fprintf(problem.logStream, "Corvela configured to use variables with 2 to %d values\n",
               MAX_VALUES);
  fatal_exit(problem);
}

}  // namespace corvela
