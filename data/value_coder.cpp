// The one coder of data words: how a field of a training, test or production line becomes
// a number and then an interval code, or a nominal value code. The training loader, the test
// and produce runs and scope classification all code their lines here; the name lookup
// itself is find_value, shared with the description and the focus conditions.

#include "data/value_coder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace corvela {

namespace {

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::uint64_t kExactMantissaLimit = std::uint64_t{1} << 24;

// Plain decimals ([+-]digits[.digits]) whose digits form an integer of at most 2^24 with at
// most ten digits after the point: the integer and the power of ten are exact floats, so one
// float division rounds exactly once, to the same float a "%f" read gives. Returns false
// when the word needs the general reader (exponents, hex, inf, nan, long numerals, no digit).
bool read_plain_decimal(const char* word, float& value) {
  const char* p = word;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  std::uint64_t mantissa = 0;
  int digits = 0;
  int fractionDigits = 0;
  while (*p >= '0' && *p <= '9') {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    if (++digits > 18) return false;
    ++p;
  }
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
      ++fractionDigits;
      if (++digits > 18) return false;
      ++p;
    }
  }
  if (digits == 0 || fractionDigits > 10 || mantissa > kExactMantissaLimit) return false;
  // An exponent or a hex prefix makes the read go on past the digits.
  if (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return false;
  float f = static_cast<float>(mantissa);
  if (fractionDigits > 0) f /= kExactPowersOfTen[fractionDigits];
  value = negative ? -f : f;
  return true;
}

// The number of a numeric word: MISSING_NUMBER for "?", else what a "%f" read gives, which
// may be infinite or NaN. Returns 0, or -1 when the word is no number (value unchanged).
int read_number(const char* word, float& value) {
  if (word[0] == '?' && word[1] == '\0') {
    value = MISSING_NUMBER;
    return 0;
  }
  if (read_plain_decimal(word, value)) return 0;
  float f;
  if (std::sscanf(word, "%f", &f) != 1) return -1;
  value = f;
  return 0;
}

// The first i in 0..numValues-2 with x <= separators[i], else numValues-1 (which is -1 for
// an attribute without values). A number equal to a separator belongs to the interval that
// the separator closes.
int interval_of(const Attribute& attribute, float x) {
  const int last = attribute.numValues - 1;
  for (int i = 0; i < last; ++i) {
    if (x <= attribute.separators[static_cast<std::size_t>(i)]) return i;
  }
  return last;
}

}  // namespace

int parse_number(const char* field, float& value) {
  float f;
  if (read_number(field, f) < 0) return -1;
  // "nan", "inf" and numbers beyond the float range read as no number one can count with:
  // they would make every sum, mean and separator of the attribute NaN or infinite.
  if (!std::isfinite(f)) return -1;
  value = f;
  return 0;
}

int interval_code(const Attribute& attribute, float x) {
  if (attribute.type == 'F') return 0;
  const int code = interval_of(attribute, x);
  return code > 0 ? code : 0;
}

int code_test_word(const Problem& problem, int a, const char* word) {
  const Attribute& attribute = problem.attributes[static_cast<std::size_t>(a)];
  if (!attribute.isNumeric) return find_value(problem, word, a);
  // "?" reads as the missing number, as in the training set; a word that is no number at
  // all is an unknown value and matches no condition.
  float x = 0.0f;
  if (read_number(word, x) < 0) return -1;
  return interval_of(attribute, x);
}

}  // namespace corvela
