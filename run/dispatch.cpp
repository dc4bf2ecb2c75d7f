// Chooses the driver of a run from its process type, and closes the two streams at the
// end. Kept out of main so that the tests can drive a whole run in-process.

#include "run/dispatch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run/drivers.h"
#include "run/log.h"

namespace corvela {

int run_driver(Problem& problem) {
  switch (problem.processType) {
    case PROCESS_LEARN:
    case PROCESS_LEARN_TEST:
      return problem.scope ? run_scope(problem) : learn_rules(problem);
    case PROCESS_PRODUCE:
    case PROCESS_TEST:
      return run_test_or_produce(problem);
    case PROCESS_X_VALIDATION:
      return cross_validate(problem);
    case PROCESS_S_VALIDATION:
      return sequential_validate(problem);
    default:
      return 0;
  }
}

namespace {

// Flushes and closes a stream and tells whether everything written to it arrived: 0, or the
// system's reason of the failure. A write that failed earlier left its reason in errno
// (`earlier`) and the stream's error indicator set; the buffer it held is gone by now.
int finish_stream(std::FILE* stream, int earlier) {
  int error = 0;
  errno = 0;
  if (std::fflush(stream) != 0) {
    error = errno != 0 ? errno : EIO;
  } else if (std::ferror(stream) != 0) {
    error = earlier != 0 ? earlier : EIO;
  }
  errno = 0;
  if (std::fclose(stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

const char* stream_name(const Name& fileName) {
  return fileName[0] != '\0' ? fileName.data() : "standard output";
}

}  // namespace

int close_streams(Problem& problem) {
  const int earlier = errno;
  std::FILE* output = problem.outputStream;
  std::FILE* log = problem.logStream;
  int status = 0;
  if (output != nullptr && output != log) {
    const int error = finish_stream(output, earlier);
    problem.outputStream = nullptr;
    if (error != 0) {
      // The log is still open and takes the message, unless there is none.
      if (log == nullptr) problem.logStream = stderr;
      report_output_failure(problem, error);
      if (log == nullptr) problem.logStream = nullptr;
      status = -1;
    }
  }
  if (log != nullptr) {
    const int error = finish_stream(log, earlier);
    if (error != 0) {
      const char* what = log == output ? "output and log" : "log";
      const char* name = stream_name(log == output ? problem.outputFile : problem.logFile);
      std::fprintf(stderr, "Corvela: Cannot write %s file %s\n%s: %s\n", what, name, name,
                   std::strerror(error));
      status = -1;
    }
  }
  problem.outputStream = nullptr;
  problem.logStream = nullptr;
  return status;
}

}  // namespace corvela
