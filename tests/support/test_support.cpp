// Helpers shared by the tests: temporary folders and files, running the built program in a
// folder of its own, and reading back what a stream received.

#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace corvela::testing {

std::string make_temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/corvela-test-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs this writable, NUL-terminated copy
  // of the pattern; the folder is made under TMPDIR when that is set, else under /tmp.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return std::string(buffer.data());
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

StartedRun start_program(const std::string& program, const std::string& dir,
                         const std::vector<std::string>& args, const RunConditions& conditions) {
  StartedRun run;
  // A caller-named stdoutPath leaves outPath empty, so wait_corvela neither reads nor unlinks that
  // file; captureTag keeps the captures of runs in one folder apart, e.g. tag "b" gives
  // dir/.stdoutb and dir/.stderrb.
  run.outPath = conditions.stdoutPath.empty() ? dir + "/.stdout" + conditions.captureTag : "";
  run.errPath = dir + "/.stderr" + conditions.captureTag;
  const std::string outPath = run.outPath.empty() ? conditions.stdoutPath : run.outPath;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // In the child, every setup failure ends with status 127, which wait_corvela reports like any
  // exit; _exit skips the parent's stdio buffers and atexit handlers copied by fork.
  if (pid == 0) {
    // The chdir comes first, so a relative stdoutPath is opened inside dir.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(run.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(127);
    // Standard input reads /dev/null, so a program that reads it sees end of file at once instead
    // of waiting.
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Past RLIMIT_FSIZE a write raises SIGXFSZ, whose default action ends the run, which then
    // shows as status 128 plus that signal.
    if (conditions.fileSizeLimit >= 0) {
      struct rlimit limit;
      limit.rlim_cur = static_cast<rlim_t>(conditions.fileSizeLimit);
      limit.rlim_max = static_cast<rlim_t>(conditions.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    // The alarm outlives exec: a run that blocks is killed rather than hanging the test.
    if (conditions.timeoutSeconds > 0) alarm(conditions.timeoutSeconds);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv returns only when it fails.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  run.pid = static_cast<int>(pid);
  return run;
}

ProgramResult wait_corvela(const StartedRun& run) {
  int wstatus = 0;
  // The status follows the shell rule: the exit code, or 128 plus the signal number when a signal
  // ended the run, as the alarm's SIGALRM does.
  waitpid(static_cast<pid_t>(run.pid), &wstatus, 0);
  ProgramResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // Both capture files are unlinked after reading, so the folder keeps only what the program
  // itself wrote.
  if (!run.outPath.empty()) {
    result.out = read_file(run.outPath);
    unlink(run.outPath.c_str());
  }
  result.err = read_file(run.errPath);
  unlink(run.errPath.c_str());
  return result;
}

StartedRun start_corvela(const std::string& dir, const std::vector<std::string>& args,
                         const RunConditions& conditions) {
  return start_program(CORVELA_BIN, dir, args, conditions);
}

ProgramResult run_program(const std::string& program, const std::string& dir,
                          const std::vector<std::string>& args) {
  return wait_corvela(start_program(program, dir, args, RunConditions{}));
}

ProgramResult run_corvela(const std::string& dir, const std::vector<std::string>& args) {
  return run_program(CORVELA_BIN, dir, args);
}

std::string read_stream(std::FILE* stream) {
  // The flush moves buffered writes into the file first; ftell then gives its length, because
  // writes only append, and a failed ftell (-1) or an empty stream gives "".
  std::fflush(stream);
  long end = std::ftell(stream);
  std::string text;
  if (end <= 0) return text;
  text.resize(static_cast<std::size_t>(end));
  std::rewind(stream);
  std::size_t got = std::fread(text.data(), 1, text.size(), stream);
  text.resize(got);
  // The position goes back to the end, so later writes still append after the text read.
  std::fseek(stream, 0, SEEK_END);
  return text;
}

std::unique_ptr<Problem> make_problem() {
  auto problem = std::make_unique<Problem>();
  apply_defaults(*problem);
  // Log and output share one tmpfile, so read_stream on either sees both in the order they were
  // written.
  std::FILE* stream = std::tmpfile();
  problem->logStream = stream;
  problem->outputStream = stream;
  return problem;
}

}  // namespace corvela::testing
