// Files written under a temporary name of the run's own and renamed over their target.

#include "rules/replace_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

// Collects the entry names of a folder without "." and "..", sorted so that the comparisons below
// do not depend on the order readdir returns them in.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Two replacements of one target are begun before either finishes; each must get its own temporary
// file, and each finish renames its own file over the target, so the one finished last decides the
// content.
TEST(ReplaceFile, TwoWritersOfOneFileNeverShareATemporaryFile) {
  auto problem = make_problem();
  const std::string dir = make_temp_dir();
  const std::string target = dir + "/r.rul";
  // A file of the first name a run would take, left by a killed run: skipped, kept.
  const std::string stale = target + "." + std::to_string(getpid()) + ".0.tmp";
  write_file(stale, "left behind");
  ReplacingFile first;
  ReplacingFile second;
  ASSERT_EQ(begin_replace(*problem, target.c_str(), "rules", first), 0);
  ASSERT_EQ(begin_replace(*problem, target.c_str(), "rules", second), 0);
  EXPECT_NE(first.tempName, second.tempName);
  EXPECT_NE(first.tempName, stale);
  std::fputs("first\n", first.stream.get());
  std::fputs("second\n", second.stream.get());
  // The second writer finishes first, so the target then holds "second\n" until the first writer's
  // rename replaces it.
  ASSERT_EQ(finish_replace(*problem, second), 0);
  EXPECT_EQ(read_file(target), "second\n");
  ASSERT_EQ(finish_replace(*problem, first), 0);
  EXPECT_EQ(read_file(target), "first\n");
  EXPECT_EQ(read_file(stale), "left behind");
  // Only the target and the stale file remain, which shows that both temporary files were renamed
  // away.
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"r.rul", stale.substr(dir.size() + 1)}));
  EXPECT_EQ(read_stream(problem->logStream), "");
}

// Failed writes must leave the old target in place, remove the temporary file and log two lines:
// the file being written, then the system error text.
TEST(ReplaceFile, FailedWriteKeepsTheOldFileAndGivesTheReason) {
  auto problem = make_problem();
  const std::string dir = make_temp_dir();
  const std::string target = dir + "/r.rul";
  write_file(target, "old\n");
  ReplacingFile file;
  ASSERT_EQ(begin_replace(*problem, target.c_str(), "rules", file), 0);
  // The writes go to a full device instead of the temporary file.
  file.stream.reset(std::fopen("/dev/full", "w"));
  // Without a /dev/full device the test cannot run, so it stops here.
  ASSERT_TRUE(file.stream.get());
  std::fputs("new\n", file.stream.get());
  EXPECT_EQ(finish_replace(*problem, file), -1);
  EXPECT_EQ(read_file(target), "old\n");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"r.rul"});
  EXPECT_EQ(read_stream(problem->logStream), "Corvela: Cannot write rules file " + target + "\n" +
                                                 target + ": No space left on device\n");
}

// Renaming a file over a folder fails with "Is a directory", so finish_replace returns -1, the
// folder is left as it was and no temporary file remains.
TEST(ReplaceFile, TargetThatIsAFolderIsNotReplaced) {
  auto problem = make_problem();
  const std::string dir = make_temp_dir();
  const std::string target = dir + "/sub";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  ReplacingFile file;
  ASSERT_EQ(begin_replace(*problem, target.c_str(), "rules", file), 0);
  std::fputs("new\n", file.stream.get());
  EXPECT_EQ(finish_replace(*problem, file), -1);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"sub"});
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Cannot write rules file " + target + "\n" + target + ": Is a directory\n");
}

}  // namespace
}  // namespace corvela::testing
