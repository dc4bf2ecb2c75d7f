// The one line reader of the system: every text file (descriptions, data sets, rules files,
// partitions) is split into fixed word slots here. No allocation happens per line, and the
// buffer is never cleared byte by byte: only the part that fgets filled is looked at.

#include "run/line_reader.h"

#include <cstring>

namespace corvela {

namespace {

inline bool is_delimiter(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == 0xFF;
}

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
  }
  int count = 0;
  std::size_t i = 0;
  while (i < length) {
    while (i < length && is_delimiter(static_cast<unsigned char>(buffer[i]))) ++i;
    if (i >= length) break;
    if (count >= max) return -2;
    char* slot = words[count].data();
    int kept = 0;
    while (i < length && !is_delimiter(static_cast<unsigned char>(buffer[i]))) {
      if (kept < MAX_WORD) slot[kept++] = buffer[i];
      ++i;
    }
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
