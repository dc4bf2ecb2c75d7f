#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/problem.h"

namespace corvela::testing {

// What a run of the built program left behind.
struct ProgramResult {
  int status;  // exit status as a shell sees it (0..255)
  std::string out;
  std::string err;
};

// Makes a fresh empty folder under the system's temporary folder and returns its path.
std::string make_temp_dir();

// Writes `text` to `path`, replacing the file.
void write_file(const std::string& path, const std::string& text);

// The whole content of a file, or an empty string when it cannot be read.
std::string read_file(const std::string& path);

// True when the file exists.
bool file_exists(const std::string& path);

// Runs build/corvela with the arguments in folder `dir` and captures its streams.
ProgramResult run_corvela(const std::string& dir, const std::vector<std::string>& args);

// Runs the program at `program` with the arguments in folder `dir` and captures its streams.
ProgramResult run_program(const std::string& program, const std::string& dir,
                          const std::vector<std::string>& args);

// Conditions of a run of the program other than the usual ones.
struct RunConditions {
  std::string stdoutPath;       // standard output goes here instead of being captured
  std::string captureTag;       // told apart the captures of runs started in one folder
  long fileSizeLimit = -1;      // the largest file the run may write, in bytes
  unsigned timeoutSeconds = 0;  // the run is killed (SIGALRM) after this long
};

// A run started and not yet waited for.
struct StartedRun {
  int pid;
  std::string outPath;  // empty when standard output is not captured
  std::string errPath;
};

// Starts the program at `program` (start_corvela: build/corvela) in folder `dir` under
// `conditions` without waiting; wait_corvela waits for it and collects what run_program would.
StartedRun start_program(const std::string& program, const std::string& dir,
                         const std::vector<std::string>& args, const RunConditions& conditions);
StartedRun start_corvela(const std::string& dir, const std::vector<std::string>& args,
                         const RunConditions& conditions);
ProgramResult wait_corvela(const StartedRun& run);

// Everything written to a stream opened with std::tmpfile() so far.
std::string read_stream(std::FILE* stream);

// A Problem with the description defaults applied and both streams on one fresh tmpfile.
std::unique_ptr<Problem> make_problem();

}  // namespace corvela::testing
