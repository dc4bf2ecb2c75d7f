// corvela-tune: chooses a description's settings by cross-validation on its
// training file. Exit status: 0 done, 1 failure, 2 a usage error.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tools/common/cli.h"
#include "tools/tune/tuner.h"

#ifndef CORVELA_TUNE_VERSION
#define CORVELA_TUNE_VERSION "0.1"
#endif

int main(int argc, char** argv) {
  corvela_tune::TuneOptions options;
  // hardware_concurrency may report 0 when the core count is unknown, so the default is raised to
  // at least one corvela run at a time.
  options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  CLI::App app{
      "Searches the settings of a problem description (the "
      "discretization of each numeric\n"
      "attribute, supports, max-conds, max-beam, the exploration "
      "policy, significance and\n"
      "the resolution criterion) by corvela's own k-fold "
      "cross-validation on the training\n"
      "file alone; the test file is never read. Writes NAME.tuned.cvp "
      "beside the description\n"
      "(changed lines commented with the score that chose them) and "
      "NAME.tune.csv (every\n"
      "candidate tried). The same seed and candidate budget give the "
      "same choice.",
      "corvela-tune"};
  corvela_tools::add_version_flag(app, CORVELA_TUNE_VERSION);
  app.add_option("description", options.description, "The problem description to tune")->required();
  app.add_option("--budget", options.budgetSeconds, "Seconds the search may take (default 60)")
      ->check(CLI::PositiveNumber);
  app.add_option("--max-candidates", options.maxCandidates,
                 "Stop after this many candidates (default: no limit but --budget); a "
                 "limit "
                 "that the time does not cut gives the same choice on any machine")
      ->check(CLI::PositiveNumber);
  app.add_option("--folds", options.folds, "Folds of the cross-validation, 2 to 100 (default 5)")
      ->check(CLI::Range(2, 100));
  app.add_option("--repeats", options.repeats,
                 "Times the folds are drawn anew (default: 3 below 300 "
                 "training lines, else 1)")
      ->check(CLI::Range(1, 100));
  app.add_option("--seed", options.seed, "Seed of the folds (default 1)");
  app.add_option("--jobs", options.jobs, "corvela runs at once (default: the number of cores)")
      ->check(CLI::Range(1, 256));
  app.add_option("--corvela", options.corvela,
                 "The corvela program (default: the one beside corvela-tune)");
  int status = 0;
  // parse_command_line returns false when main should stop at once, leaving in status the exit
  // code to return.
  if (!corvela_tools::parse_command_line(app, argc, argv, status)) return status;
  // With no --corvela, the program is looked for beside this one through the /proc/self/exe link;
  // if that link cannot be read, the bare name "corvela" is used.
  if (options.corvela.empty()) {
    std::error_code failed;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    options.corvela = failed ? "corvela" : (self.parent_path() / "corvela").string();
  }
  // The tuner starts corvela with posix_spawn on this exact path, so an unusable program is
  // reported here with exit 1, before any temporary folder or fold file is made.
  if (access(options.corvela.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "corvela-tune: %s: not a program that can be run (give --corvela)\n",
                 options.corvela.c_str());
    return 1;
  }
  // The progress line rewrites itself with a carriage return, so it is shown only when standard
  // error is a terminal.
  options.progress = isatty(2) != 0;
  try {
    // run_tuner returns 0 once the tuned description and the candidate table are written, and 1
    // after printing its own message.
    return corvela_tune::run_tuner(options);
  } catch (const std::exception& e) {
    // A temporary file that cannot be made or copied (a full disk, for one).
    std::fprintf(stderr, "corvela-tune: %s\n", e.what());
    // Filesystem calls in the tuner, such as create_directories and copy_file, throw on failure;
    // such a throw ends the run with status 1.
    return 1;
  }
}
