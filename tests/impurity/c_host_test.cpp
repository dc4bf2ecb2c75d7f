// Builds tests/impurity/c_host.c with the C compiler against the impurity archive and the
// maths library alone, then runs it: the library links into a C host without the C++ runtime.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The first executable `cc` on PATH, or an empty string.
std::string find_c_compiler() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/cc";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Runs argv[0] with its standard output and error sent to `out_path`; returns the exit
// status, or -1 when it could not be started or did not exit normally.
int run(const std::vector<std::string>& args, const std::string& out_path) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string read_all(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file)) text += static_cast<char>(ch);
  std::fclose(file);
  return text;
}

TEST(CHost, LinksTheArchiveWithTheMathsLibraryAlone) {
  const std::string cc = find_c_compiler();
  if (cc.empty()) GTEST_SKIP() << "no C compiler (cc) on PATH";

  char pattern[] = "/tmp/impurity_c_host_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  const std::string program = dir + "/c_host";
  const std::string compileLog = dir + "/compile.txt";
  const std::string runLog = dir + "/run.txt";
  const std::string source = std::string(CORVELA_SOURCE_DIR) + "/tests/impurity/c_host.c";

  const int compiled =
      run({cc, "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-I" CORVELA_SOURCE_DIR,
           source, IMPURITY_ARCHIVE, "-lm", "-o", program},
          compileLog);
  EXPECT_EQ(compiled, 0) << read_all(compileLog);
  if (compiled == 0) {
    // The host starts from stale values, so the library warns once on stderr.
    EXPECT_EQ(run({program}, runLog), 0);
    EXPECT_EQ(read_all(runLog),
              "Set_Counts: Val fields of points are incorrect. Recomputing..\nok\n");
  }

  std::remove(program.c_str());
  std::remove(compileLog.c_str());
  std::remove(runLog.c_str());
  rmdir(dir.c_str());
}

}  // namespace
