// Cross-validation: the partition into folds, the temporary names of runs that share a
// folder, and folds that behave exactly like stand-alone learn+test runs.

#include "rules/validation.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rules/file_ops.h"
#include "run/description.h"
#include "run/dispatch.h"
#include "run/drivers.h"
#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

// Runs a test body with the working folder changed, where the temporary names live.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InFolder() { (void)chdir(previous_.c_str()); }

 private:
  std::string previous_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string fold_name(int number, int fold) {
  return std::to_string(number) + "." + std::to_string(fold) + ".tmp";
}

TEST(PartitionDataSet, EveryFoldHoldsOneLineToTheQuota) {
  struct Case {
    int lines;
    int folds;
    int fewest;
    int most;
  };
  // Quotas: 25 / 10 + 0.999 = 3.499 -> 3; 20 / 10 + 0.999 -> 2; 7 / 3 + 0.999 = 3.332 -> 3.
  const Case cases[] = {{.lines = 25, .folds = 10, .fewest = 1, .most = 3},
                        {.lines = 20, .folds = 10, .fewest = 2, .most = 2},
                        {.lines = 7, .folds = 3, .fewest = 1, .most = 3},
                        {.lines = 100, .folds = 100, .fewest = 1, .most = 1}};
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    InFolder in(dir);
    std::string text;
    for (int i = 0; i < c.lines; ++i) text += "line" + std::to_string(i) + " yes\n";
    write_file("data", text);
    auto problem = make_problem();
    const TempNames names{.number = 7, .lockFd = -1};
    ASSERT_EQ(partition_data_set(*problem, "data", c.folds, 99, names), c.folds) << c.lines;
    std::vector<std::string> all;
    for (int f = 0; f < c.folds; ++f) {
      const std::vector<std::string> fold = lines_of(read_file(fold_name(7, f)));
      EXPECT_GE(static_cast<int>(fold.size()), c.fewest) << c.lines << " fold " << f;
      EXPECT_LE(static_cast<int>(fold.size()), c.most) << c.lines << " fold " << f;
      all.insert(all.end(), fold.begin(), fold.end());
    }
    std::vector<std::string> expected = lines_of(text);
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected) << c.lines;
  }
}

TEST(PartitionDataSet, TagSeedsTheStreamAndLinesAreRewrittenWithSingleBlanks) {
  const std::string dir = make_temp_dir();
  InFolder in(dir);
  // Four lines are counted: the blank line ends the data. Seeded with 99 the stream gives
  // 361, 23235, 20319, 25409, 14190, 7327, 21586; modulo 2 that is 1 1 1 1 0 1 0. Quota 2:
  // lines 1 and 2 go to fold 1, line 3 finds fold 1 full twice and goes to fold 0, line 4
  // draws 1 (full), then 0.
  write_file("data", "l1   yes\nl2\tyes\nl3 yes\n l4 yes \n\nl5 yes\n");
  auto problem = make_problem();
  const TempNames names{.number = 3, .lockFd = -1};
  ASSERT_EQ(partition_data_set(*problem, "data", 2, 99, names), 2);
  EXPECT_EQ(read_file(fold_name(3, 0)), "l3 yes\nl4 yes\n");
  EXPECT_EQ(read_file(fold_name(3, 1)), "l1 yes\nl2 yes\n");
}

TEST(PartitionDataSet, FewerLinesThanFoldsFailsAfterTenAttempts) {
  const std::string dir = make_temp_dir();
  InFolder in(dir);
  write_file("data", "a yes\nb yes\nc yes\n");
  auto problem = make_problem();
  const TempNames names{.number = 3, .lockFd = -1};
  EXPECT_EQ(partition_data_set(*problem, "data", 5, 99, names), -1);
}

TEST(TempNames, ALiveRunsNumberIsSkippedAndAnEndedRunsNumberIsReused) {
  const std::string dir = make_temp_dir();
  InFolder in(dir);
  auto problem = make_problem();
  TempNames first{};
  TempNames second{};
  ASSERT_EQ(reserve_temp_names(*problem, 99, first), 0);
  EXPECT_EQ(first.number, 99);
  ASSERT_EQ(reserve_temp_names(*problem, 99, second), 0);
  EXPECT_EQ(second.number, 100);
  release_temp_names(first);
  TempNames third{};
  ASSERT_EQ(reserve_temp_names(*problem, 99, third), 0);
  EXPECT_EQ(third.number, 99);
  release_temp_names(second);
  release_temp_names(third);
}

const char* const WEATHER =
    "sunny 29.4 85 no 1 no\n"
    "sunny 26.7 90 yes 2 no\n"
    "overcast 28.3 78 no 3 yes\n"
    "rain 21.1 96 no 4 yes\n"
    "rain 20.0 80 no 5 yes\n"
    "rain 18.3 70 yes 6 no\n"
    "overcast 17.8 65 yes 7 yes\n"
    "sunny 22.2 95 no 8 no\n"
    "sunny 20.6 70 no 9 yes\n"
    "rain 23.9 80 no 10 yes\n"
    "sunny 23.9 70 yes 11 yes\n"
    "overcast 22.2 90 yes 12 yes\n"
    "overcast 27.2 75 no 13 yes\n"
    "rain 21.7 91 yes 14 no\n"
    "sunny 25.0 72 no 15 no\n"
    "overcast 19.4 85 yes 16 yes\n"
    "rain 16.1 88 no 17 yes\n"
    "sunny 24.4 60 yes 18 yes\n"
    "rain 19.0 97 yes 19 no\n"
    "overcast 26.1 70 no 20 yes\n";

std::string weather_description(const std::string& processType, const std::string& tset,
                                const std::string& pset, const std::string& out) {
  return "files\n"
         "tset-file " +
         tset +
         "\n"
         "pset-file " +
         pset +
         "\n"
         "output-file " +
         out +
         "\n"
         "log-file " +
         out +
         ".log\n"
         "attributes\n"
         "outlook N sunny overcast rain\n"
         "temperature R M 15.0 25.0\n"
         "humidity R M 70\n"
         "windy N yes no\n"
         "row F -\n"
         "play N yes no\n"
         "process\n"
         "process-type " +
         processType +
         "\n"
         "x-val-nfold 10\n"
         "class-attr play\n"
         "learning\n"
         "exploration-policy support\n"
         "max-conds 3\n"
         "min-percent-support 80\n"
         "final-rules-file " +
         out + ".rul\n";
}

// A log without the echo of its description, which ends with the second banner line.
std::string after_banner(const std::string& log) {
  const std::string banner(64, '-');
  std::size_t at = log.find(banner + "\n");
  if (at != std::string::npos) at = log.find(banner + "\n", at + 1);
  return at == std::string::npos ? log : log.substr(at + banner.size() + 1);
}

int run_description(const std::string& text, const std::string& fileName, int tag) {
  write_file(fileName, text);
  auto problem = std::make_unique<Problem>();
  if (load_description(fileName.c_str(), *problem) < 0) return -100;
  const int status = tag >= 0 ? cross_validate_tagged(*problem, tag) : run_driver(*problem);
  if (close_streams(*problem) < 0) return -101;
  return status;
}

// Twenty lines in ten folds: every fold holds two, so the partition never fails.
// Each fold of a 10-fold cross-validation learns and tests exactly as a stand-alone
// learn+test run on the same two files: nothing of one fold's run reaches the next. The
// run also shares its folder with a live run that holds the tag's names: it takes the next
// number, leaves the other run's files alone and removes its own fold files.
TEST(CrossValidation, EachFoldEqualsAStandAloneRunAndALiveRunsFilesAreLeftAlone) {
  const std::string dir = make_temp_dir();
  InFolder in(dir);
  write_file("weather.trn", WEATHER);

  auto holder = make_problem();
  TempNames live{};
  ASSERT_EQ(reserve_temp_names(*holder, 99, live), 0);
  ASSERT_EQ(live.number, 99);
  write_file(fold_name(99, 0), "the other run's fold\n");

  ASSERT_EQ(run_description(weather_description("x-validation", "weather.trn", "none", "xval"),
                            "xval.cvp", 99),
            0);
  EXPECT_EQ(read_file(fold_name(99, 0)), "the other run's fold\n");
  EXPECT_TRUE(file_exists("100.tset.tmp"));
  for (int f = 0; f < 10; ++f) EXPECT_FALSE(file_exists(fold_name(100, f))) << f;
  release_temp_names(live);

  // The same folds again, then one stand-alone learn+test run per fold.
  auto problem = make_problem();
  const TempNames names{.number = 500, .lockFd = -1};
  ASSERT_EQ(partition_data_set(*problem, "weather.trn", 10, 99, names), 10);
  std::string standAlone;
  std::string standAloneLogs;
  for (int i = 0; i < 10; ++i) {
    bool first = true;
    for (int j = 0; j < 10; ++j) {
      if (j == i) continue;
      ASSERT_EQ(copy_file(fold_name(500, j).c_str(), "solo.trn", !first), 0);
      first = false;
    }
    const std::string out = "solo" + std::to_string(i);
    ASSERT_EQ(run_description(weather_description("learn+test", "solo.trn", fold_name(500, i), out),
                              out + ".cvp", -1),
              0);
    standAlone += read_file(out);
    standAloneLogs += after_banner(read_file(out + ".log"));
  }
  EXPECT_EQ(read_file("xval"), standAlone);
  EXPECT_EQ(read_file("xval.rul"), read_file("solo9.rul"));
  // The log holds the folds' own logs, statistics included, word for word.
  const std::string log = after_banner(read_file("xval.log"));
  const std::string head = "Performing 10-fold cross-validation\n\n" + standAloneLogs;
  ASSERT_GE(log.size(), head.size());
  EXPECT_EQ(log.substr(0, head.size()), head);
  EXPECT_EQ(log.substr(head.size(), 75),
            "-------------------------------------------------------------\n10-fold X-Val");
}

// Two programs cross-validate at once in one folder on the same training file: each ends
// as it would alone (the result does not depend on the folds: every line is the same, and
// the root rule classifies nothing), and neither leaves a fold file.
TEST(CrossValidation, TwoRunsAtOnceInOneFolderEachEndAsAlone) {
  const std::string dir = make_temp_dir();
  InFolder in(dir);
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "red yes\n";
  write_file("shapes.trn", lines);
  for (const char* name : {"a", "b"}) {
    write_file(std::string(name) + ".cvp",
               std::string("files\nlog-file ") + name + ".log\noutput-file " + name +
                   ".out\nlog-level 0\ntset-file shapes.trn\nattributes\ncolour N red blue\n"
                   "class N yes no\nprocess\nprocess-type x-validation\nclass-attr class\n"
                   "learning\nmin-percent-support 80\nfinal-rules-file " +
                   name + ".rul\n");
  }
  pid_t pids[2];
  const char* files[2] = {"a.cvp", "b.cvp"};
  for (int i = 0; i < 2; ++i) {
    char* argv[] = {const_cast<char*>(CORVELA_BIN), const_cast<char*>(files[i]), nullptr};
    ASSERT_EQ(posix_spawn(&pids[i], CORVELA_BIN, nullptr, nullptr, argv, environ), 0);
  }
  for (pid_t pid : pids) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string result =
      "-------------------------------------------------------------\n"
      "10-fold X-Val PCC 0.0000 STD 0.0000 UTIL -1.000000 STD 0.000000\n"
      "-------------------------------------------------------------\n";
  for (const char* name : {"a.log", "b.log"}) {
    const std::string log = read_file(name);
    EXPECT_TRUE(log.ends_with(result)) << name;
  }
  // Every line was tested once, in one fold or another.
  for (const char* name : {"a.out", "b.out"}) {
    int tested = 0;
    int headings = 0;
    for (const std::string& line : lines_of(read_file(name))) {
      if (line == "yes:unclassified") ++tested;
      if (line == "---- output for final rule set ---- tset= 1") ++headings;
    }
    EXPECT_EQ(tested, 3000) << name;
    EXPECT_EQ(headings, 10) << name;
  }
  DIR* folder = opendir(".");
  ASSERT_NE(folder, nullptr);
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    EXPECT_FALSE(name.ends_with(".tmp") && name.find("tset") == std::string::npos &&
                 name.find("sorted") == std::string::npos && name.find("pset") == std::string::npos)
        << name << " was left behind";
  }
  closedir(folder);
}

}  // namespace
}  // namespace corvela::testing
