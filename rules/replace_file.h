#pragma once

#include <cstdio>
#include <string>

#include "run/file_ptr.h"
#include "run/problem.h"

namespace corvela {

// A file being written under a temporary name of its own, in the folder of the file it is
// to replace. `what` names the kind of file in messages ("rules").
struct ReplacingFile {
  FilePtr stream;
  std::string tempName;
  const char* target = nullptr;
  const char* what = nullptr;
};

// Creates a new temporary file next to `target` for writing: "<target>.<process id>.<n>.tmp",
// created exclusively, so that no other run (nor an earlier file of the same name) is ever
// written through. Returns 0, or -1 after "Cannot create <what> file <target>" and the
// system's reason on the next line.
[[nodiscard]] int begin_replace(const Problem& problem, const char* target, const char* what,
                                ReplacingFile& file);

// Closes the temporary file and renames it over the target when every write succeeded.
// Otherwise the temporary file is removed, the target is left as it was, and
// "Cannot write <what> file <target>" is written with the system's reason on the next line.
// Returns 0 or -1. A run killed before this leaves at most its own temporary file behind.
[[nodiscard]] int finish_replace(const Problem& problem, ReplacingFile& file);

}  // namespace corvela
