// The one line reader of the system: every text file (descriptions, data sets, rules files,
// partitions) is split into fixed word slots here. No allocation happens per line, and the
// buffer is never cleared byte by byte: only the part that fgets filled is looked at.

#include "run/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace corvela {

namespace {

// Word delimiters: space, tab, line feed and the byte 255.
constexpr std::array<bool, 256> kDelimiters = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0xFF] = true;
  return table;
}();

// Bytes that go on a word: all but the delimiters and the zero that ends the line.
constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 1; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = !kDelimiters[static_cast<std::size_t>(c)];
  return table;
}();

}  // namespace

int read_words(std::FILE* stream, Name* words, int max) {
  char buffer[LINE_BUFFER_SIZE];
  if (std::fgets(buffer, LINE_BUFFER_SIZE, stream) == nullptr) return -1;
  std::size_t length = std::strlen(buffer);
  // Text mode on other systems drops the CR of a CRLF; do the same here.
  if (length >= 2 && buffer[length - 1] == '\n' && buffer[length - 2] == '\r') {
    buffer[length - 2] = '\n';
    buffer[length - 1] = '\0';
    --length;
  } else if (length == LINE_BUFFER_SIZE - 1 && buffer[length - 1] == '\r') {
    // The buffer filled up between the CR and the LF of a line end; a text-mode read
    // counts the pair as one line feed and ends the line here, so do the same.
    int next = std::getc(stream);
    if (next == '\n') {
      buffer[--length] = '\0';
    } else if (next != EOF) {
      std::ungetc(next, stream);
    }
  }
  // The line ends at its first zero byte, which stops both scans below.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
  int count = 0;
  for (;;) {
    while (kDelimiters[*p]) ++p;
    if (*p == '\0') break;
    if (count >= max) return -2;
    const unsigned char* const start = p;
    while (kWordBytes[*p]) ++p;
    // The rest of a word longer than 63 characters is skipped.
    const std::size_t kept =
        std::min(static_cast<std::size_t>(p - start), static_cast<std::size_t>(MAX_WORD));
    char* slot = words[count].data();
    std::memcpy(slot, start, kept);
    slot[kept] = '\0';
    ++count;
  }
  return count;
}

void lower_copy(Name& dst, const char* src) {
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(MAX_WORD) && src[n] != '\0') {
    char c = src[n];
    dst[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    ++n;
  }
  dst[n] = '\0';
}

}  // namespace corvela
