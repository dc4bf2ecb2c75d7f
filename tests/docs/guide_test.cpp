// Runs every example command of the user's guide, in the guide's order, in one folder that
// holds copies of the weather example and of iris.csv, as the guide says. A "```sh" block
// holds commands that must end with status 0 (or the status that a trailing
// "# exit status N" names); a "```console" block holds "$ command" lines, each followed by
// what the terminal shows (standard output and standard error together), compared byte for
// byte. A block after a "<!-- file: NAME -->" line is written to that file. Commands marked
// "# not built yet" are skipped and listed. Commands are split into words here, with '...'
// and "..." quoting, and run with fork and exec: no shell is involved.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

struct Command {
  std::vector<std::string> words;
  int status = 0;
  bool skip = false;
  std::string text;
};

Command parse_command(const std::string& line) {
  Command command;
  command.text = line;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    if (line[i] == '#') {
      std::string comment = line.substr(i + 1);
      if (comment.find("not built yet") != std::string::npos) command.skip = true;
      std::size_t at = comment.find("exit status ");
      if (at != std::string::npos) command.status = std::stoi(comment.substr(at + 12));
      break;
    }
    std::string word;
    while (i < line.size() && line[i] != ' ') {
      if (line[i] == '\'' || line[i] == '"') {
        char quote = line[i++];
        while (i < line.size() && line[i] != quote) word += line[i++];
        ++i;
      } else {
        word += line[i++];
      }
    }
    command.words.push_back(word);
  }
  return command;
}

// Runs the command in `dir`; returns the exit status and fills `shown` with what the
// terminal would show.
int run(const std::string& dir, const Command& command, std::string& shown) {
  std::string program = command.words[0];
  if (program == "corvela") program = CORVELA_BIN;
  if (program == "corvela-import") program = CORVELA_IMPORT_BIN;
  if (program == "corvela-tune") program = CORVELA_TUNE_BIN;
  if (program == "corvela-report") program = CORVELA_REPORT_BIN;
  const std::string outPath = dir + "/.shown";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t k = 1; k < command.words.size(); ++k) {
      argv.push_back(const_cast<char*>(command.words[k].c_str()));
    }
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  shown = read_file(outPath);
  unlink(outPath.c_str());
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST(Guide, EveryExampleCommandWorksAsShown) {
  const std::string source = CORVELA_SOURCE_DIR;
  const std::string guide = read_file(source + "/docs/guide.md");
  ASSERT_FALSE(guide.empty());
  const std::string dir = make_temp_dir();
  for (const char* name : {"corvela.cvp", "weather.trn", "weather.tst"}) {
    write_file(dir + "/" + name, read_file(source + "/examples/weather/" + name));
  }
  write_file(dir + "/iris.csv", read_file(source + "/examples/iris/iris.csv"));

  std::vector<std::string> lines;
  for (std::size_t start = 0; start < guide.size();) {
    std::size_t end = guide.find('\n', start);
    if (end == std::string::npos) end = guide.size();
    lines.push_back(guide.substr(start, end - start));
    start = end + 1;
  }
  int ran = 0;
  std::vector<std::string> skipped;
  std::string pendingFile;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("<!-- file: ", 0) == 0) {
      pendingFile = line.substr(11, line.find(" -->") - 11);
      continue;
    }
    if (line.rfind("```", 0) != 0) continue;
    const std::string lang = line.substr(3);
    std::vector<std::string> block;
    for (++i; i < lines.size() && lines[i] != "```"; ++i) block.push_back(lines[i]);
    if (!pendingFile.empty()) {
      std::string text;
      for (const std::string& b : block) text += b + "\n";
      write_file(dir + "/" + pendingFile, text);
      pendingFile.clear();
      continue;
    }
    if (lang == "sh") {
      for (const std::string& b : block) {
        if (b.empty() || b[0] == '#') continue;
        Command command = parse_command(b);
        if (command.skip) {
          skipped.push_back(command.text);
          continue;
        }
        std::string shown;
        EXPECT_EQ(run(dir, command, shown), command.status) << command.text << "\n" << shown;
        ++ran;
      }
    } else if (lang == "console") {
      for (std::size_t k = 0; k < block.size();) {
        ASSERT_EQ(block[k].rfind("$ ", 0), 0u) << "a console block starts with a command";
        Command command = parse_command(block[k].substr(2));
        std::string expected;
        for (++k; k < block.size() && block[k].rfind("$ ", 0) != 0; ++k)
          expected += block[k] + "\n";
        if (command.skip) {
          skipped.push_back(command.text);
          continue;
        }
        std::string shown;
        EXPECT_EQ(run(dir, command, shown), command.status) << command.text << "\n" << shown;
        EXPECT_EQ(shown, expected) << command.text;
        ++ran;
      }
    }
  }
  EXPECT_GT(ran, 10) << "the guide's commands were not found";
  for (const std::string& text : skipped)
    std::printf("skipped (not built yet): %s\n", text.c_str());
}

}  // namespace
}  // namespace corvela::testing
