// The corvela program: reads one problem description, runs the one driver it names,
// closes the streams and ends with the driver's status.

#include <csignal>
#include <cstdio>
#include <memory>
#include <new>

#include "run/description.h"
#include "run/dispatch.h"
#include "run/log.h"
#include "run/problem.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write should fail and be reported like any other, rather than
  // end the program without a word.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif

  // Exactly one argument names the description; otherwise the default file is read and
  // every argument is ignored.
  const char* fileName = (argc == 2) ? argv[1] : "corvela.cvp";

  std::unique_ptr<corvela::Problem> problem;
  try {
    problem = std::make_unique<corvela::Problem>();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "Corvela: Not enough memory for the problem record\n");
    return -1;
  }

  if (corvela::load_description(fileName, *problem) < 0) {
    corvela::log_flush(*problem);
    std::fprintf(stderr, "Corvela: Cannot load problem description file\n");
    return -1;
  }

  int status = corvela::run_driver(*problem);
  // Results that did not reach their file are a failed run, whatever the driver says.
  if (corvela::close_streams(*problem) < 0) status = -1;
  problem.reset();
  return status;
}
