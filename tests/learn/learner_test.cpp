#include "learn/learner.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "run/description.h"
#include "run/drivers.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::make_temp_dir;
using testing::read_file;
using testing::read_stream;
using testing::run_corvela;
using testing::write_file;

TEST(NextBreakpoint, FollowsTheCriterionAndAlwaysMovesOn) {
  struct Case {
    const char* name;
    int criterion;
    float start, step, limit;
    int current, rules;
    int expected;
  };
  const Case cases[] = {
      // "rules+" 10 10 30: 9 -> 19 -> 29 -> the limit 30 (39 is past it).
      {"plus first", BREAKPOINT_RULES_PLUS, 10, 10, 30, 9, 10, 19},
      {"plus second", BREAKPOINT_RULES_PLUS, 10, 10, 30, 19, 20, 29},
      {"plus clamped to the limit", BREAKPOINT_RULES_PLUS, 10, 10, 30, 29, 30, 30},
      // 9 + 10 = 19 is behind 25 rules: 10 + 10 x (25 + 10 - 10 - 1) / 10 = 34.
      {"plus catches up", BREAKPOINT_RULES_PLUS, 10, 10, 999999, 9, 25, 34},
      // "rules*" 10 2: 9 -> 18 -> 36.
      {"times first", BREAKPOINT_RULES_TIMES, 10, 2, 999999, 9, 10, 18},
      {"times second", BREAKPOINT_RULES_TIMES, 10, 2, 999999, 18, 19, 36},
      // 9 x 2 = 18 is behind 25; the catch-up 2 x (25 + 2 - 10 - 1) / 2 - 10 = 6 would go
      // back: the breakpoint moves to the rule count instead.
      {"times catch-up behind", BREAKPOINT_RULES_TIMES, 10, 2, 999999, 9, 25, 25},
      // A step of 1 (9 x 1 = 9) or less would never move; a step of 0 makes the
      // "rules+" catch-up divide by zero.
      {"times step one", BREAKPOINT_RULES_TIMES, 10, 1, 999999, 9, 10, 10},
      {"times step half", BREAKPOINT_RULES_TIMES, 10, 0.5f, 999999, 9, 10, 10},
      {"plus step half", BREAKPOINT_RULES_PLUS, 10, 0.5f, 999999, 9, 10, 10},
      {"plus step zero", BREAKPOINT_RULES_PLUS, 10, 0, 999999, 9, 10, 10},
      // Catch-ups that land above the old breakpoint but below the rule count would be passed
      // again at the next node: "rules*" 1 2 from 0 with 5 rules gives 2 x (5 + 2 - 1 - 1) / 2
      // - 1 = 4; "rules+" 3 0.5 from 3 with 6 rules gives 3 + 0.5 x (6 + 0.5 - 3 - 1) / 0.5
      // = 5.5. Both move to the count, 5 and 6.
      {"times catch-up below the count", BREAKPOINT_RULES_TIMES, 1, 2, 999999, 0, 5, 5},
      {"plus catch-up below the count", BREAKPOINT_RULES_PLUS, 3, 0.5f, 999999, 3, 6, 6},
      // Nothing moves without a criterion or before the count has passed the breakpoint.
      {"none", BREAKPOINT_NONE, 10, 10, 30, 9, 10, 9},
      {"not passed", BREAKPOINT_RULES_PLUS, 10, 10, 30, 19, 19, 19},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    problem->breakpointCriterion = c.criterion;
    problem->breakpointStart = c.start;
    problem->breakpointStep = c.step;
    problem->breakpointLimit = c.limit;
    problem->rulesTotal = c.rules;
    EXPECT_EQ(next_breakpoint(*problem, c.current), c.expected) << c.name;
  }
}

TEST(FirstBreakpoint, TruncatesTheStartAndStaysInsideTheIntRange) {
  struct Case {
    float start;
    int expected;
  };
  const Case cases[] = {
      {.start = 0.0f, .expected = -1},
      {.start = 10.7f, .expected = 9},
      {.start = -0.5f, .expected = -1},  // truncated toward zero
      {.start = -2.5f, .expected = -3},
      {.start = 3e9f, .expected = 2147483646},
      {.start = -3e9f, .expected = -2147483647 - 1},
  };
  for (const Case& c : cases) {
    auto problem = make_problem();
    problem->breakpointStart = c.start;
    EXPECT_EQ(first_breakpoint(*problem), c.expected) << c.start;
  }
}

TEST(Statistics, WritesTheBlockInItsOrder) {
  auto problem = make_problem();
  problem->tsetPtrsTotal = 40;
  problem->numDistinct = 60;
  problem->testedCount = 25;
  problem->numAttributes = 5;
  problem->numClasses = 3;
  problem->rulesTotal = 7;
  problem->rulesPerClass = {4, 0, 3};
  problem->nodesExpanded = 123;
  problem->queueSize = 9;
  write_statistics(*problem);
  EXPECT_EQ(read_stream(problem->logStream),
            "\n\nStatistics for this run:\n"
            "Number of TSET ptrs: 40\n"
            "Number of instances in training set: 60\n"
            "Number of instances in production/test set: 25\n"
            "Number of attributes: 5\n"
            "Number of classes: 3\n"
            "Number of rules: 7 ( 4 0 3 )\n"
            "Number of search nodes expanded: 123\n"
            "Number left in search queue: 9\n");
}

// A description of a small learning run in `dir`: four nominal attributes of three values
// and a class of three values over `rows` generated rows, with the extra description lines.
void write_run(const std::string& dir, int rows, const std::string& files,
               const std::string& process, const std::string& learning) {
  std::string data;
  std::uint32_t x = 7;
  for (int r = 0; r < rows; ++r) {
    int v[4];
    for (int& value : v) {
      x = x * 1664525u + 1013904223u;
      value = static_cast<int>((x >> 16) % 3);
    }
    x = x * 1664525u + 1013904223u;
    int c =
        ((x >> 16) % 5 == 0) ? static_cast<int>((x >> 8) % 3) : (v[0] == 0 ? 0 : (v[1] + v[2]) % 3);
    for (int a = 0; a < 4; ++a) data += "v" + std::to_string(v[a]) + " ";
    data += "k" + std::to_string(c) + "\n";
  }
  write_file(dir + "/data.trn", data);
  write_file(dir + "/problem.cvp",
             "files\nlog-file run.log\noutput-file run.out\ntset-file data.trn\n"
             "pset-file data.trn\n" +
                 files +
                 "attributes\na N v0 v1 v2\nb N v0 v1 v2\nc N v0 v1 v2\nd N v0 v1 v2\n"
                 "k N k0 k1 k2\nprocess\nprocess-type learn+test\nclass-attr k\n" +
                 process + "learning\nminimum-significance 0.05\nfinal-rules-file run.rul\n" +
                 learning);
}

std::map<std::string, std::string> files_of(const std::string& dir) {
  std::map<std::string, std::string> files;
  DIR* d = opendir(dir.c_str());
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") files[name] = read_file(dir + "/" + name);
  }
  closedir(d);
  return files;
}

TEST(LearnRun, TheSameDescriptionAndDataGiveTheSameFilesEveryRun) {
  const std::string files = "log SEARCH_QUEUE_OUTS NEW_RULES RULES_LINE_FORM\n";
  const std::string learning = "breakpoint rules+ 2 2 999999\nintermediate-rules-files bp\n";
  std::map<std::string, std::string> runs[2];
  for (auto& run : runs) {
    const std::string dir = make_temp_dir();
    write_run(dir, 300, files, "", learning);
    auto result = run_corvela(dir, {"problem.cvp"});
    ASSERT_EQ(result.status, 0) << read_file(dir + "/run.log");
    run = files_of(dir);
    run["stdout"] = result.out;
  }
  ASSERT_TRUE(runs[0].count("run.rul") && runs[0].count("bp.2"));
  EXPECT_NE(runs[0]["run.log"].find("\nNEW:"), std::string::npos);
  EXPECT_EQ(runs[0], runs[1]);
}

// The periodic save with its reconditioning, and the reduction of a queue over its limit,
// keep the search going to its end: the run writes its rules and ends with status 0.
TEST(LearnRun, SavingAndReducingTheQueueLetTheSearchFinish) {
  struct Case {
    const char* process;
    std::vector<const char*> lines;  // lines the log must hold
  };
  const Case cases[] = {
      {"queue-save-factor 1\n",
       {"Saving SEtree (1)\n", "Reconditioning Queue (", "New Queue Done ("}},
      {"max-mem-queue-size 1\n",
       {"Corvela: Must reduce Queue (", "Reducing Search Queue (", "Done Reducing Search Queue ("}},
  };
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    write_run(dir, 30, "", c.process, "");
    auto result = run_corvela(dir, {"problem.cvp"});
    const std::string log = read_file(dir + "/run.log");
    EXPECT_EQ(result.status, 0) << c.process << log;
    for (const char* line : c.lines) EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("not available"), std::string::npos) << c.process;
    EXPECT_NE(log.find("FINAL RULE SET"), std::string::npos) << c.process;
    EXPECT_TRUE(testing::file_exists(dir + "/run.rul")) << c.process;
  }
}

// A save that cannot be written is reported naming the file and the reason; the previous
// save stays whole and the search goes on to its end. A folder in the save's place makes
// the rename over it fail, even for a user whom no permission stops.
TEST(LearnRun, ASaveThatCannotBeWrittenKeepsThePreviousOneAndTheSearchGoesOn) {
  const std::string dir = make_temp_dir();
  write_run(dir, 30, "", "queue-save-factor 1\n", "");
  ASSERT_EQ(mkdir((dir + "/setree.save").c_str(), 0700), 0);
  write_file(dir + "/setree.save/previous", "previous\n");
  auto result = run_corvela(dir, {"problem.cvp"});
  const std::string log = read_file(dir + "/run.log");
  EXPECT_EQ(result.status, 0) << log;
  const std::string failed =
      "Saving SEtree (1)\nCorvela: Cannot write rules file setree.save\nsetree.save: ";
  const std::size_t at = log.find(failed);
  ASSERT_NE(at, std::string::npos) << log;
  const std::size_t reasonEnd = log.find('\n', at + failed.size());
  ASSERT_NE(reasonEnd, std::string::npos);
  EXPECT_EQ(log.compare(reasonEnd + 1, 22, "Reconditioning Queue ("), 0) << log;
  EXPECT_EQ(read_file(dir + "/setree.save/previous"), "previous\n");
  EXPECT_NE(log.find("FINAL RULE SET"), std::string::npos);
}

// The row indices held by a run are counted from zero in each run, whatever an earlier run
// in the same process left in the count: the second run learns exactly what a first does.
TEST(LearnRun, EachRunCountsItsRowArraysFromZero) {
  const std::string dir = make_temp_dir();
  write_run(dir, 300, "", "", "");
  auto fresh = run_corvela(dir, {"problem.cvp"});
  ASSERT_EQ(fresh.status, 0);
  const std::string freshLog = read_file(dir + "/run.log");
  // Every array is given back by the end; a count carried over would show here.
  ASSERT_NE(freshLog.find("Number of TSET ptrs: 0\n"), std::string::npos);

  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  auto problem = std::make_unique<Problem>();
  int status = load_description("problem.cvp", *problem);
  if (status >= 0) {
    problem->tsetPtrsTotal = problem->maxTsetPtrs;  // as if an earlier run had used them all
    status = learn_rules(*problem);
    std::fclose(problem->logStream);
    std::fclose(problem->outputStream);
  }
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(dir + "/run.log"), freshLog);
}

}  // namespace
}  // namespace corvela
