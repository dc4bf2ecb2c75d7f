#pragma once

// What the harnesses share: a scratch folder of the fuzzing process for the files an input
// becomes, and a Problem whose streams are thrown away. The system reads its inputs from
// files by name, so every input is written to a file first.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "run/problem.h"

namespace corvela::fuzz {

// The files handed out in the scratch folder, removed with it when the process ends. The
// records are never destroyed, so that they outlive every other static at exit.
inline std::set<std::string>& scratch_files() {
  static auto* files = new std::set<std::string>;
  return *files;
}

// A folder of this process's own, made once. Names in it stay well below the 63 characters
// that a file name of a description keeps.
inline const std::string& scratch_dir() {
  static const std::string* dir = [] {
    char pattern[] = "/tmp/corvela-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    auto* path = new std::string(pattern);
    scratch_files();
    std::atexit([] {
      for (const std::string& file : scratch_files()) std::remove(file.c_str());
      rmdir(scratch_dir().c_str());
    });
    return path;
  }();
  return *dir;
}

inline std::string scratch_path(const char* name) {
  std::string path = scratch_dir() + "/" + name;
  scratch_files().insert(path);
  return path;
}

inline void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
}

inline void write_text(const std::string& path, const std::string& text) {
  write_bytes(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Standard output, where a Problem's streams start, goes to /dev/null for the whole process:
// the log of every input would otherwise drown libFuzzer's own report (on standard error).
inline void silence_standard_output() {
  static const bool done = [] {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return true;
  }();
  (void)done;
}

// A fresh Problem; load_description gives it its defaults and streams.
inline std::unique_ptr<Problem> new_problem() {
  silence_standard_output();
  return std::make_unique<Problem>();
}

// Closes the streams a description opened as files ("output-file", "log-file"); standard
// output stays open for the next input.
inline void close_files(Problem& problem) {
  std::FILE* output = problem.outputStream;
  std::FILE* log = problem.logStream;
  if (output != nullptr && output != stdout) std::fclose(output);
  if (log != nullptr && log != stdout && log != output) std::fclose(log);
  problem.outputStream = nullptr;
  problem.logStream = nullptr;
  std::clearerr(stdout);
}

}  // namespace corvela::fuzz
