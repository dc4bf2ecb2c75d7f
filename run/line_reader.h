#pragma once

#include <cstdio>

#include "run/problem.h"

namespace corvela {

// Size of the line buffer: a line holds at most LINE_BUFFER_SIZE - 1 characters before its
// line end.
constexpr int LINE_BUFFER_SIZE = 5000;
constexpr int MAX_LINE_LENGTH = LINE_BUFFER_SIZE - 1;

// Reads one line of a text stream and splits it into words at blanks, tabs, line feeds
// and the byte 255. Each word keeps at most its first 63 characters. A carriage return
// just before the line feed is not part of the line; any other is an ordinary character.
// Returns the number of words stored (0 for an empty or blank line), -1 at end of file
// or on a read error, -2 when the line holds more than `max` words (the first `max`
// are stored), and -3 when the line is longer than MAX_LINE_LENGTH characters (its line end
// not counted): the whole line is then skipped, and no word of it is stored, since reading
// it in pieces would turn one line into two. Slots at and beyond the returned count are
// left as they were.
int read_words(std::FILE* stream, Name* words, int max);

// Copies `src` into `dst` with the letters A to Z turned into a to z.
void lower_copy(Name& dst, const char* src);

}  // namespace corvela
