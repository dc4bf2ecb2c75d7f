// corvela-tune: chooses a problem description's settings by cross-validation on
// its training file, running corvela itself on fold files of that file.
#pragma once

#include <string>
#include <vector>

namespace corvela_tune {

struct TuneOptions {
  std::string description;  // the problem description to tune
  std::string corvela;      // the corvela program to run
  double budgetSeconds = 60;
  int maxCandidates = 0;  // 0: no limit but the time
  int folds = 5;
  int repeats = 0;  // 0: 3 for a training file of fewer than 300 lines, else 1
  unsigned seed = 1;
  int jobs = 1;
  bool progress = false;  // a progress line on standard error
};

// One line of the description, split into words. section is the lower-cased
// name of the section it stands in ("" before the first).
struct DescriptionLine {
  std::string text;
  std::string section;
  std::vector<std::string> words;
  bool comment = false;
  bool header = false;
};

// The description read line by line; false with error (file and line) when it
// cannot be used for tuning.
bool read_description(const std::string& path, std::vector<DescriptionLine>& lines,
                      std::string& error);

// Splits the training lines into k folds, R times, by a seeded shuffle within
// each class (stratified): folds[r][i] lists the indices of the lines that fold
// i of repeat r tests.
std::vector<std::vector<std::vector<size_t>>> make_folds(
    const std::vector<std::string>& classOfLine, int folds, int repeats, unsigned seed);

// Runs the whole search and writes NAME.tuned.cvp and NAME.tune.csv; prints a
// summary on standard output. Returns the exit status (0 done, 1 failure).
int run_tuner(const TuneOptions& options);

}  // namespace corvela_tune
