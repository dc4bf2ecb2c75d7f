// The importer's one way of saying what went wrong: every message names the program, then
// the file and line it is about, so that a user can go straight to the place.

#include "tools/import/report.h"

#include <cstdarg>
#include <cstdio>

namespace corvela_import {

void report(const std::string& file, int line, const char* format, ...) {
  std::fputs("corvela-import: ", stderr);
  if (!file.empty() && line > 0) {
    std::fprintf(stderr, "%s:%d: ", file.c_str(), line);
  } else if (!file.empty()) {
    std::fprintf(stderr, "%s: ", file.c_str());
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

}  // namespace corvela_import
