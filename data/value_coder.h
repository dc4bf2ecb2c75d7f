#pragma once

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

// The float of a numeric field of the training set: MISSING_NUMBER for "?", else the number
// a "%f" read gives. Returns 0 when the field reads as a number, -1 when it does not or when
// the read gives no finite float ("nan", "inf", "1e39"); the value is then unchanged.
[[nodiscard]] int parse_number(const char* field, float& value);

// The interval code of x: the first i in 0..numValues-2 with x <= separators[i], else
// numValues-1, and 0 for an attribute without values. Filler attributes give 0.
int interval_code(const Attribute& attribute, float x);

// Stores the fields of one data line into a row. A nominal field becomes the code of the
// value name it equals; a filler field code 0; a numeric field its float while `final` is
// false, and its interval code when `final` is true. `row` is also the line number in the
// messages (counted from 0). An unknown nominal value ends the program after "Unrecognized
// value %s for %s (%d) line=%d\n"; a numeric field that is neither "?" nor a number writes
// "Corvela: Not a number %s for %s (%d) line=%d\n" and returns -1. Returns 0 otherwise.
[[nodiscard]] int parse_line(const Problem& problem, DataSet& set, const Name* fields, int row,
                             bool final);

// Codes the `count` words of a test or production line into codes[0 .. numAttributes-1].
// A numeric word is read as a number ("?" as MISSING_NUMBER; any "%f" read, infinite or NaN
// included) and coded by the attribute's intervals: the first i in 0..numValues-2 with
// x <= separators[i], else numValues-1. A word that is no number codes as -1, like a nominal
// (or filler) word that names none of the attribute's values; attributes beyond `count`
// are -1.
void code_test_line(const Problem& problem, const Name* words, int count, float* codes);

}  // namespace corvela
