#pragma once

#include "run/problem.h"

namespace corvela {

// Writes "Corvela: <text>\n" to the log stream and flushes it.
void log_failure(const Problem& problem, const char* text);

// Writes a printf-style message to the log stream when the log level is at least `level`.
// Level 0 messages are always written. Does not flush.
void log_at(const Problem& problem, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// True when the given LogItem trace is switched on.
inline bool log_item_on(const Problem& problem, LogItem item) {
  return problem.logItems[item] != 0;
}

// Reports that a write to the output stream failed, with the system's reason `error`:
// "Cannot write output file <name>" (the name from "output-file", or "standard output") and
// "<name>: <reason>" on the next line. The message goes to the log stream, or to standard
// error when the log is the very stream that failed.
void report_output_failure(const Problem& problem, int error);

// Ends the program at once with exit status -1 after flushing every stream. The message
// must already have been written by the caller. In a build for the fuzzing harnesses
// (CORVELA_FUZZING) it throws FatalExit instead, which the harness catches, so that an
// input that ends the program ends only its own run.
[[noreturn]] void fatal_exit(const Problem& problem);

struct FatalExit {};

}  // namespace corvela
