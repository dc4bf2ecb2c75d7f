// The one coder of data words: how a field of a training, test or production line becomes
// a number and then an interval code, or a nominal value code, and how a training line is
// stored into a row. The training loader, the test and produce runs and scope classification
// all code their lines here; the name lookup itself is find_value, shared with the
// description and the focus conditions.

#include "data/value_coder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "run/log.h"

namespace corvela {

namespace {

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float EXACT_POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                         1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr std::uint64_t EXACT_MANTISSA_LIMIT = std::uint64_t{1} << 24;

// Plain decimals ([+-]digits[.digits]) whose digits form an integer of at most 2^24 with at
// most ten digits after the point: the integer and the power of ten are exact floats, so one
// float division rounds exactly once, to the same float a "%f" read gives. Returns false
// when the word needs the general reader (exponents, hex, inf, nan, long numerals, no digit).
// Inlined into both number readers: a call per numeric field costs more than the reading.
[[gnu::always_inline]] inline bool read_plain_decimal(const char* word, float& value) {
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
  if (digits == 0 || fractionDigits > 10 || mantissa > EXACT_MANTISSA_LIMIT) return false;
  // An exponent or a hex prefix makes the read go on past the digits.
  if (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return false;
  float f = static_cast<float>(mantissa);
  if (fractionDigits > 0) f /= EXACT_POWERS_OF_TEN[fractionDigits];
  value = negative ? -f : f;
  return true;
}

// The number of a numeric word: MISSING_NUMBER for "?", else what a "%f" read gives. Returns
// 0, or -1 when the word is no number or, with FINITE_ONLY, when the read gives no finite
// float; the value is then unchanged. The training reader takes finite numbers only, the test
// reader any; each gets its own copy of the reader so that neither pays a call for it.
template <bool FINITE_ONLY>
int read_number(const char* word, float& value) {
  if (word[0] == '?' && word[1] == '\0') {
    value = MISSING_NUMBER;
    return 0;
  }
  if (read_plain_decimal(word, value)) return 0;
  float f;
  if (std::sscanf(word, "%f", &f) != 1) return -1;
  // "nan", "inf" and numbers beyond the float range read as no number one can count with:
  // they would make every sum, mean and separator of the attribute NaN or infinite.
  if (FINITE_ONLY && !std::isfinite(f)) return -1;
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

// Kept out of line: inlined into parse_line, the number reader crowds its loop over the
// fields and slows the common nominal field.
[[gnu::noinline]] int parse_number(const char* field, float& value) {
  return read_number<true>(field, value);
}

int interval_code(const Attribute& attribute, float x) {
  if (attribute.type == 'F') return 0;
  const int code = interval_of(attribute, x);
  return code > 0 ? code : 0;
}

void code_test_line(const Problem& problem, const Name* words, int count, float* codes) {
  for (int a = 0; a < problem.numAttributes; ++a) {
    if (a >= count) {
      codes[a] = -1.0f;  // a short line: the missing fields are unknown values
      continue;
    }
    const char* word = words[a].data();
    const Attribute& attribute = problem.attributes[static_cast<std::size_t>(a)];
    if (!attribute.isNumeric) {
      codes[a] = static_cast<float>(find_value(problem, word, a));
      continue;
    }
    // "?" reads as the missing number, as in the training set; a word that is no number at
    // all is an unknown value and matches no condition.
    float x = 0.0f;
    codes[a] =
        read_number<false>(word, x) < 0 ? -1.0f : static_cast<float>(interval_of(attribute, x));
  }
}

int parse_line(const Problem& problem, DataSet& set, const Name* fields, int row, bool final) {
  const std::size_t r = static_cast<std::size_t>(row);
  std::int8_t* codeRow =
      set.codeWidth > 0 ? set.codes.data() + r * static_cast<std::size_t>(set.codeWidth) : nullptr;
  float* realRow =
      set.realWidth > 0 ? set.reals.data() + r * static_cast<std::size_t>(set.realWidth) : nullptr;
  // Stores a value where set_value would: a float column, or a code column.
  const auto store = [&](int a, float value) {
    if (set.isReal[a]) {
      realRow[set.column[a]] = value;
    } else {
      codeRow[set.column[a]] = static_cast<std::int8_t>(static_cast<int>(value));
    }
  };
  for (int a = 0; a < set.numAttributes; ++a) {
    const Attribute& attr = problem.attributes[a];
    const char* field = fields[a].data();
    if (attr.type == 'N') {
      const int code = find_value(problem, field, a);
      if (code < 0) {
        std::fprintf(problem.logStream, "Unrecognized value %s for %s (%d) line=%d\n", field,
                     attr.name.data(), a + 1, row);
        fatal_exit(problem);
      }
      store(a, static_cast<float>(code));
    } else if (attr.type == 'R') {
      float x;
      if (parse_number(field, x) < 0) {
        log_flush_at(problem, 0, "Corvela: Not a number %s for %s (%d) line=%d\n", field,
                     attr.name.data(), a + 1, row);
        return -1;
      }
      if (final && (attr.discType == 'M' || attr.discType == 'S')) {
        store(a, static_cast<float>(interval_code(attr, x)));
      } else {
        store(a, x);
      }
    } else {
      store(a, 0.0f);
    }
  }
  return 0;
}

}  // namespace corvela
