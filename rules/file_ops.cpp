// File copies, appends, deletions and the numeric line sort that the validation drivers
// use for their temporary files. Everything happens in this process through the C library,
// so a file name is only ever a name.

#include "rules/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "run/file_ptr.h"

namespace corvela {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int copy_file(const char* source, const char* destination, bool append) {
  FilePtr in = open_file(source, "rb");
  if (!in) return -1;
  FilePtr out = open_file(destination, append ? "ab" : "wb");
  if (!out) return -1;
  char buffer[65536];
  bool failed = false;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
    if (got > 0 && std::fwrite(buffer, 1, got, out.get()) != got) {
      failed = true;
      break;
    }
    if (got < sizeof buffer) break;
  }
  if (std::ferror(in.get())) failed = true;
  const bool closed = close_written(out) == 0;
  return (failed || !closed) ? -1 : 0;
}

int delete_file(const char* name) {
  if (std::remove(name) == 0 || errno == ENOENT) return 0;
  return -1;
}

double numeric_field_key(const char* line, int skip) {
  const char* p = line;
  for (int f = 0; f < skip; ++f) {
    while (is_blank(*p)) ++p;
    while (*p != '\0' && *p != '\n' && !is_blank(*p)) ++p;
  }
  while (is_blank(*p)) ++p;
  // Only a sign, digits and one decimal point are part of the number: no plus sign, no
  // exponent, no "inf"; a field that starts otherwise is 0, as in the numeric sort.
  std::string number;
  if (*p == '-') number.push_back(*p++);
  bool digits = false;
  while (*p >= '0' && *p <= '9') {
    number.push_back(*p++);
    digits = true;
  }
  if (*p == '.') {
    number.push_back(*p++);
    while (*p >= '0' && *p <= '9') {
      number.push_back(*p++);
      digits = true;
    }
  }
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

int sort_lines_by_field(const char* source, const char* destination, int skip) {
  FilePtr in = open_file(source, "rb");
  if (!in) return -1;
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
    text.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  if (std::ferror(in.get())) return -1;
  in.reset();

  struct Line {
    double key;
    std::size_t start;
    std::size_t length;  // without the line feed
  };
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(Line{0.0, start, end - start});
    start = end + 1;
  }
  for (Line& line : lines) {
    const std::string one = text.substr(line.start, line.length);
    line.key = numeric_field_key(one.c_str(), skip);
  }
  // Stable: lines of equal keys stay in file order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.key < b.key; });

  FilePtr out = open_file(destination, "wb");
  if (!out) return -1;
  bool failed = false;
  for (const Line& line : lines) {
    if (std::fwrite(text.data() + line.start, 1, line.length, out.get()) != line.length ||
        std::fputc('\n', out.get()) == EOF) {
      failed = true;
      break;
    }
  }
  const bool closed = close_written(out) == 0;
  return (failed || !closed) ? -1 : 0;
}

}  // namespace corvela
