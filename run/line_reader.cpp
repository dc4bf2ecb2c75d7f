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
constexpr std::array<bool, 256> DELIMITERS = [] {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table[0xFF] = true;
  return table;
}();

// Bytes that go on a word: all but the delimiters and the zero that ends the line.
constexpr std::array<bool, 256> WORD_BYTES = [] {
  std::array<bool, 256> table{};
  for (int c = 1; c < 256; ++c)
    table[static_cast<std::size_t>(c)] = !DELIMITERS[static_cast<std::size_t>(c)];
  return table;
}();

}  // namespace

int read_words(std::FILE* stream, Name* words, int max) {
  char buffer[LINE_BUFFER_SIZE];
  // fgets puts its terminating zero in the last byte only when it fills the buffer; this
  // tells a full buffer even when the line holds zero bytes of its own.
  buffer[LINE_BUFFER_SIZE - 1] = 'x';
  if (std::fgets(buffer, LINE_BUFFER_SIZE, stream) == nullptr) return -1;
  if (buffer[LINE_BUFFER_SIZE - 1] == '\0' && buffer[LINE_BUFFER_SIZE - 2] != '\n') {
    // The buffer is full and the line has not ended. Only its line end may be left: a line
    // feed, or the LF of a CR LF whose CR took the last place; the end of the file ends a
    // last line too. Anything else is a line longer than the buffer, which is skipped.
    const int next = std::getc(stream);
    if (next == '\n' && buffer[LINE_BUFFER_SIZE - 2] == '\r') {
      buffer[LINE_BUFFER_SIZE - 2] = '\0';
    } else if (next == '\r') {
      const int after = std::getc(stream);
      if (after != '\n') {
        for (int c = after; c != EOF && c != '\n';) c = std::getc(stream);
        return -3;
      }
    } else if (next != '\n' && next != EOF) {
      for (int c = next; c != EOF && c != '\n';) c = std::getc(stream);
      return -3;
    }
  }
  const std::size_t length = std::strlen(buffer);
  // Text mode on other systems drops the CR of a CRLF; do the same here.
  if (length >= 2 && buffer[length - 1] == '\n' && buffer[length - 2] == '\r') {
    buffer[length - 2] = '\n';
    buffer[length - 1] = '\0';
  }
  // The line ends at its first zero byte, which stops both scans below.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer);
  int count = 0;
  for (;;) {
    while (DELIMITERS[*p]) ++p;
    if (*p == '\0') break;
    if (count >= max) return -2;
    const unsigned char* const start = p;
    while (WORD_BYTES[*p]) ++p;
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
