#pragma once

#include <cstdio>

#include "run/problem.h"

namespace corvela {

// Reports a failure: writes "Corvela: <text>\n" to the log stream and flushes it. Failures
// only; progress lines of the same form go through log_progress.
void log_failure(const Problem& problem, const char* text);

// Writes a progress line "Corvela: <message>\n", the message printf-style, when the log level
// is at least `level`, and flushes the log, so that a long step that follows shows where
// the run is.
void log_progress(const Problem& problem, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// True when messages of `level` are written: level 0 always is. The one comparison with the
// log level, used directly only by printers that write a block of lines.
inline bool log_on(const Problem& problem, int level) { return problem.logLevel >= level; }

// Writes a printf-style message to the log stream when log_on(level). Does not flush.
void log_at(const Problem& problem, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// As log_at, then flushes the log stream whatever the level: for messages that must be in
// the file before the program may end or before a long step begins.
void log_flush_at(const Problem& problem, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Flushes the log stream, where a block of output written by a printer must reach the file.
inline void log_flush(const Problem& problem) { std::fflush(problem.logStream); }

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
