// Runs of the program under conditions that a case folder cannot set up: standard output on
// a full device, a file-size limit, many runs writing one rules file at once, and a training
// file that is a FIFO.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

const std::string CASES = std::string(CORVELA_SOURCE_DIR) + "/tests/e2e/";

// A folder holding the files of a case folder (its expected results left out).
std::string copy_case(const std::string& name, const std::vector<std::string>& files) {
  const std::string dir = make_temp_dir();
  for (const std::string& file : files) {
    write_file(dir + "/" + file, read_file(CASES + name + "/" + file));
  }
  return dir;
}

const char* const TEST_CASE = "test_run_classifies_exact_and_partial_matches_and_prints_the_table";

// A test run whose every stream is standard output: when that is a full device, the first
// result line that cannot be written ends the pass, and the run fails with status 255 and
// says why on standard error.
TEST(HostileConditions, StandardOutputOnAFullDeviceFailsTheRun) {
  const std::string dir = copy_case(TEST_CASE, {"problem.cvp", "rules.rul", "data.tst"});
  RunConditions conditions;
  conditions.stdoutPath = "/dev/full";
  ProgramResult result = wait_corvela(start_corvela(dir, {"problem.cvp"}, conditions));
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.err,
            "Corvela: Cannot write output file standard output\n"
            "standard output: No space left on device\n"
            "Corvela: Cannot write output and log file standard output\n"
            "standard output: No space left on device\n");
}

// Every file of the run may hold 1500 bytes: the log does not reach that, the results of
// 200 test lines (14 bytes each) do.
TEST(HostileConditions, FileSizeLimitOnTheOutputFailsTheRun) {
  const std::string dir = copy_case(TEST_CASE, {"rules.rul"});
  std::string description = read_file(CASES + TEST_CASE + "/problem.cvp");
  description.replace(description.find("log CLASSIFICATION\n"), 19,
                      "output-file run.out\nlog-level 0\n");
  write_file(dir + "/problem.cvp", description);
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "red 3 round yes\n";
  write_file(dir + "/data.tst", lines);
  RunConditions conditions;
  conditions.fileSizeLimit = 1500;
  ProgramResult result = wait_corvela(start_corvela(dir, {"problem.cvp"}, conditions));
  EXPECT_EQ(result.status, 255) << result.err;
  EXPECT_NE(result.out.find("Testing\n"
                            "Corvela: Cannot write output file run.out\n"
                            "run.out: File too large\n"
                            "Testing rules.rul  2 rules  PCC -1\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(read_file(dir + "/run.out").size(), 1500u);
}

// Many runs learning the same rules into one file at the same moment: each writes through a
// temporary file of its own, so every run succeeds and the file is whole.
TEST(HostileConditions, RunsWritingOneRulesFileAtOnceAllSucceed) {
  const std::string name = "pure_attribute_values_become_one_rule_each";
  const std::string dir = copy_case(name, {"shapes.trn"});
  const std::string expected = read_file(CASES + name + "/expected/run.rul");
  std::string description = read_file(CASES + name + "/problem.cvp");
  const int RUNS = 12;
  for (int k = 0; k < RUNS; ++k) {
    std::string own = description;
    own.replace(own.find("run.log"), 7, "run" + std::to_string(k) + ".log");
    own.replace(own.find("run.out"), 7, "run" + std::to_string(k) + ".out");
    write_file(dir + "/problem" + std::to_string(k) + ".cvp", own);
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<StartedRun> runs;
    for (int k = 0; k < RUNS; ++k) {
      RunConditions conditions;
      conditions.captureTag = std::to_string(k);
      runs.push_back(start_corvela(dir, {"problem" + std::to_string(k) + ".cvp"}, conditions));
    }
    for (int k = 0; k < RUNS; ++k) {
      ProgramResult result = wait_corvela(runs[static_cast<std::size_t>(k)]);
      EXPECT_EQ(result.status, 0) << "run " << k << ": " << result.err
                                  << read_file(dir + "/run" + std::to_string(k) + ".log");
    }
    EXPECT_EQ(read_file(dir + "/run.rul"), expected);
  }
  // Nothing but the inputs, the logs, the outputs and the rules file is left.
  for (int k = 0; k < RUNS; ++k) {
    for (const char* end : {".cvp", ".log", ".out"}) {
      const std::string file =
          (std::string(end) == ".cvp" ? "problem" : "run") + std::to_string(k) + end;
      ASSERT_EQ(unlink((dir + "/" + file).c_str()), 0) << file;
    }
  }
  ASSERT_EQ(unlink((dir + "/shapes.trn").c_str()), 0);
  ASSERT_EQ(unlink((dir + "/run.rul").c_str()), 0);
  EXPECT_EQ(rmdir(dir.c_str()), 0) << "files left behind in " << dir;
}

// A FIFO gives its lines once, and opening one that no one writes waits for ever; the
// training set is read three times, so the run refuses it at once.
TEST(HostileConditions, TrainingFileThatIsAFifoIsRefusedAtOnce) {
  const std::string name = "pure_attribute_values_become_one_rule_each";
  const std::string dir = make_temp_dir();
  std::string description = read_file(CASES + name + "/problem.cvp");
  description.replace(description.find("log-file run.log\n"), 17, "");
  write_file(dir + "/problem.cvp", description);
  ASSERT_EQ(mkfifo((dir + "/shapes.trn").c_str(), 0644), 0);
  RunConditions conditions;
  conditions.timeoutSeconds = 20;
  ProgramResult result = wait_corvela(start_corvela(dir, {"problem.cvp"}, conditions));
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.out.find("Corvela: Loading training set\n\n"
                            "Corvela: Cannot open data set\n"
                            "Data set: shapes.trn: not a regular file (a training set is read "
                            "three times)\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace corvela::testing
