// Files that replace others whole: the rules files and the save file of a search. Each is
// written under a temporary name that belongs to this run alone and renamed over its target
// once complete, so a reader sees either the old file or the new one, never half of one, and
// two runs writing the same file at once never write through the same temporary file.

#include "rules/replace_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "run/log.h"

namespace corvela {

namespace {

// Names already taken (a temporary file left by a killed run whose process id came round
// again) are skipped; this many tries is far more than any folder holds.
constexpr int MAX_TEMP_TRIES = 100;

void report(const Problem& problem, const char* verb, const ReplacingFile& file, int error) {
  std::string text = std::string("Cannot ") + verb + " " + file.what + " file " + file.target;
  log_failure(problem, text.c_str());
  log_flush_at(problem, 0, "%s: %s\n", file.target, std::strerror(error));
}

}  // namespace

int begin_replace(const Problem& problem, const char* target, const char* what,
                  ReplacingFile& file) {
  file.target = target;
  file.what = what;
  const std::string base = std::string(target) + "." + std::to_string(getpid()) + ".";
  int error = 0;
  for (int n = 0; n < MAX_TEMP_TRIES; ++n) {
    file.tempName = base + std::to_string(n) + ".tmp";
    errno = 0;
    // "x": created here and now, or not at all when the name exists.
    file.stream = open_file(file.tempName.c_str(), "wx");
    if (file.stream) {
      errno = 0;  // so that the reason of a failed write can be told at the end
      return 0;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  report(problem, "create", file, error != 0 ? error : EEXIST);
  return -1;
}

int finish_replace(const Problem& problem, ReplacingFile& file) {
  // A write that failed before the last one left its reason in errno (writes that succeed
  // leave it alone); the close tells it, or the reason of a failed flush.
  int error = close_written(file.stream) < 0 ? errno : 0;
  if (error == 0) {
    errno = 0;
    if (std::rename(file.tempName.c_str(), file.target) == 0) return 0;
    error = errno != 0 ? errno : EIO;
  }
  std::remove(file.tempName.c_str());
  report(problem, "write", file, error);
  return -1;
}

}  // namespace corvela
