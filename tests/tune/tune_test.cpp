// corvela-tune end to end on a small problem: the same seed gives the same
// choice and the same table (whatever the number of parallel runs), the test
// file is never read, a candidate whose runs fail never wins, and the folds are
// a stratified partition.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tools/tune/tuner.h"

namespace corvela::testing {
namespace {

// 40 lines: the class is "yes" when x is above 5, with two lines against the
// rule and a second number that says nothing.
std::string training_lines() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    int x = (i * 7) % 11;
    int y = (i * 3) % 13;
    bool yes = x > 5;
    if (i == 9 || i == 31) yes = !yes;
    text += std::to_string(x) + " " + std::to_string(y) + " " + (i % 2 ? "red" : "blue") + " " +
            (yes ? "yes" : "no") + "\n";
  }
  return text;
}

std::string description(const std::string& extraProcess = "",
                        const std::string& xScheme = "uniform-count 8") {
  return "* a small problem for the tuner\n"
         "files\n"
         "tset-file small.trn\n"
         "pset-file small.tst\n"
         "output-file small.out\n"
         "log-file small.log\n"
         "attributes\n"
         "x R S " +
         xScheme +
         "\n"
         "y R S uniform-count 8\n"
         "colour N red blue\n"
         "class N yes no\n"
         "process\n"
         "process-type learn+test\n"
         "class-attr class\n" +
         extraProcess +
         "learning\n"
         "exploration-policy support\n"
         "max-conds 3\n"
         "min-percent-support 80\n"
         "final-rules-file small.rul\n";
}

// A folder with the problem whose test file is a folder, which no program can
// read as a file: a tuner that opened it, or let corvela open it, would fail.
std::string make_problem_dir(const std::string& extraProcess = "",
                             const std::string& xScheme = "uniform-count 8") {
  std::string dir = make_temp_dir();
  write_file(dir + "/small.cvp", description(extraProcess, xScheme));
  write_file(dir + "/small.trn", training_lines());
  mkdir((dir + "/small.tst").c_str(), 0700);
  return dir;
}

ProgramResult tune(const std::string& dir, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"small.cvp", "--max-candidates", "25",       "--budget",
                                   "300",       "--folds",          "4",        "--seed",
                                   "7",         "--corvela",        CORVELA_BIN};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_program(CORVELA_TUNE_BIN, dir, args);
}

TEST(Tune, SameSeedGivesTheSameChoiceAndTableWithoutReadingTheTestFile) {
  std::string first = make_problem_dir();
  ProgramResult a = tune(first, {"--jobs", "1"});
  ASSERT_EQ(a.status, 0) << a.err;
  std::string second = make_problem_dir();
  ProgramResult b = tune(second, {"--jobs", "2"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  std::string tuned = read_file(first + "/small.tuned.cvp");
  EXPECT_EQ(tuned, read_file(second + "/small.tuned.cvp"));
  EXPECT_EQ(read_file(first + "/small.tune.csv"), read_file(second + "/small.tune.csv"));
  // The output says how the figure was obtained.
  EXPECT_NE(a.out.find("4-fold cross-validation repeated 3 times on the training file "
                       "small.trn only (seed 7)"),
            std::string::npos)
      << a.out;
  EXPECT_NE(a.out.find("the test file was not used"), std::string::npos);
  // At most 25 candidates (a step whose candidates would pass the budget is not begun): the
  // header and one row for each candidate the output counts.
  std::string table = read_file(first + "/small.tune.csv");
  const long rows = std::count(table.begin(), table.end(), '\n') - 1;
  EXPECT_LE(rows, 25);
  EXPECT_NE(a.out.find(std::to_string(rows) + " candidates tried"), std::string::npos) << a.out;
  // The tuned description still names the test file, and corvela runs it once
  // the test file is there.
  EXPECT_NE(tuned.find("pset-file small.tst\n"), std::string::npos);
  EXPECT_NE(tuned.find("not a test result"), std::string::npos);
  rmdir((first + "/small.tst").c_str());
  write_file(first + "/small.tst", training_lines());
  ProgramResult run = run_corvela(first, {"small.tuned.cvp"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(read_file(first + "/small.log").find("FINAL RULE SET"), std::string::npos);
}

TEST(Tune, AnotherSeedDrawsOtherFolds) {
  std::vector<std::string> classes;
  for (int i = 0; i < 40; ++i) classes.push_back(i % 4 == 0 ? "a" : "b");
  auto one = corvela_tune::make_folds(classes, 4, 2, 7);
  EXPECT_EQ(one, corvela_tune::make_folds(classes, 4, 2, 7));
  EXPECT_NE(one, corvela_tune::make_folds(classes, 4, 2, 8));
  ASSERT_EQ(one.size(), 2u);
  EXPECT_NE(one[0], one[1]);
  for (const auto& repeat : one) {
    std::set<size_t> seen;
    for (const auto& fold : repeat) {
      // 10 lines of a and 30 of b dealt over 4 folds: 10 lines each, a balanced
      // share of a.
      EXPECT_EQ(fold.size(), 10u);
      long as =
          std::count_if(fold.begin(), fold.end(), [&](size_t i) { return classes[i] == "a"; });
      EXPECT_GE(as, 2);
      EXPECT_LE(as, 3);
      seen.insert(fold.begin(), fold.end());
    }
    EXPECT_EQ(seen.size(), 40u);
  }
}

TEST(Tune, ACandidateWhoseRunsFailNeverWins) {
  // x asks for 20 intervals, more than an attribute may have: every run that keeps
  // x's own scheme ends with status 255, the description's own settings among them.
  std::string dir = make_problem_dir("", "uniform-count 20");
  ProgramResult result = tune(dir, {"--jobs", "2"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::string table = read_file(dir + "/small.tune.csv");
  EXPECT_EQ(table.substr(table.find('\n') + 1, 14), "0,own,failed,,") << table;
  EXPECT_NE(result.out.find("the description's own settings: failed"), std::string::npos);
  std::string tuned = read_file(dir + "/small.tuned.cvp");
  rmdir((dir + "/small.tst").c_str());
  write_file(dir + "/small.tst", training_lines());
  EXPECT_EQ(run_corvela(dir, {"small.tuned.cvp"}).status, 0) << tuned;
}

TEST(Tune, RefusesWhatItCannotUse) {
  std::string dir = make_temp_dir();
  ProgramResult missing =
      run_program(CORVELA_TUNE_BIN, dir, {"none.cvp", "--corvela", CORVELA_BIN});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "corvela-tune: none.cvp: cannot be opened\n");
  ProgramResult usage = run_program(CORVELA_TUNE_BIN, dir, {"none.cvp", "--speed", "9"});
  EXPECT_EQ(usage.status, 2);
  write_file(dir + "/small.cvp", description());
  write_file(dir + "/small.trn", "1 2 red yes\n3 4 red\n");
  ProgramResult ragged =
      run_program(CORVELA_TUNE_BIN, dir, {"small.cvp", "--corvela", CORVELA_BIN});
  EXPECT_EQ(ragged.status, 1);
  EXPECT_EQ(ragged.err, "corvela-tune: small.trn:2: 3 fields where the description has 4\n");
}

}  // namespace
}  // namespace corvela::testing
