// The one path to the log stream: the failure reporter, the "Corvela: ..." progress lines,
// leveled messages with or without a flush, the one comparison with the log level, and the
// one way the program ends at once. Messages are written with the printf family so that the
// numbers look the same on every machine, whatever the locale.

#include "run/log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace corvela {

void log_failure(const Problem& problem, const char* text) {
  std::fprintf(problem.logStream, "Corvela: %s\n", text);
  std::fflush(problem.logStream);
}

void log_progress(const Problem& problem, int level, const char* format, ...) {
  if (log_on(problem, level)) {
    std::fputs("Corvela: ", problem.logStream);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(problem.logStream, format, args);
    va_end(args);
    std::fputc('\n', problem.logStream);
  }
  std::fflush(problem.logStream);
}

void log_at(const Problem& problem, int level, const char* format, ...) {
  if (!log_on(problem, level)) return;
  std::va_list args;
  va_start(args, format);
  std::vfprintf(problem.logStream, format, args);
  va_end(args);
}

void log_flush_at(const Problem& problem, int level, const char* format, ...) {
  if (log_on(problem, level)) {
    std::va_list args;
    va_start(args, format);
    std::vfprintf(problem.logStream, format, args);
    va_end(args);
  }
  std::fflush(problem.logStream);
}

void report_output_failure(const Problem& problem, int error) {
  const char* name = problem.outputFile[0] != '\0' ? problem.outputFile.data() : "standard output";
  std::FILE* to = problem.logStream != problem.outputStream ? problem.logStream : stderr;
  std::fprintf(to, "Corvela: Cannot write output file %s\n%s: %s\n", name, name,
               std::strerror(error));
  std::fflush(to);
}

void fatal_exit(const Problem& problem) {
  if (problem.logStream != nullptr) std::fflush(problem.logStream);
  if (problem.outputStream != nullptr) std::fflush(problem.outputStream);
  std::fflush(nullptr);
#ifdef CORVELA_FUZZING
  throw FatalExit{};
#else
  std::exit(-1);
#endif
}

}  // namespace corvela
