// Runs the built program on every case folder below tests/e2e and compares what it wrote
// byte for byte. A case folder holds the description and data files the run needs, an
// optional `args` file (one argument per line; without it the program gets "problem.cvp"),
// and `expected/` with `status` and, where they matter, `stdout`, `stderr` and any file the
// run must create (compared by name in the run's folder). An expected file named
// `<name>.end` is compared with the end of the run's file `<name>` only, for runs whose
// earlier lines depend on the process id (the folds of a cross-validation). No run may leave a fold
// file of a cross-validation ("<number>.<number>.tmp") behind. A case with a `program` file holding
// "corvela-import" (or "corvela-report") runs that program instead of corvela.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

const std::string CASES_DIR = std::string(CORVELA_SOURCE_DIR) + "/tests/e2e";

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> case_names() {
  std::vector<std::string> cases;
  for (const std::string& name : list_dir(CASES_DIR)) {
    if (is_dir(CASES_DIR + "/" + name + "/expected")) cases.push_back(name);
  }
  return cases;
}

std::vector<std::string> read_args(const std::string& caseDir) {
  std::string path = caseDir + "/args";
  if (!file_exists(path)) return {"problem.cvp"};
  std::vector<std::string> args;
  std::string text = read_file(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// True for "<digits>.<digits>.tmp", the name of a cross-validation fold file.
bool is_fold_file(const std::string& name) {
  std::size_t i = 0;
  for (int part = 0; part < 2; ++part) {
    const std::size_t start = i;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == start || i >= name.size() || name[i] != '.') return false;
    ++i;
  }
  return name.substr(i) == "tmp";
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, MatchesExpectedOutput) {
  const std::string caseDir = CASES_DIR + "/" + GetParam();
  const std::string work = make_temp_dir();
  for (const std::string& name : list_dir(caseDir)) {
    if (name == "expected" || name == "args" || name == "program") continue;
    write_file(work + "/" + name, read_file(caseDir + "/" + name));
  }
  const std::string program = read_file(caseDir + "/program");
  std::string binary = CORVELA_BIN;
  if (program.rfind("corvela-import", 0) == 0) binary = CORVELA_IMPORT_BIN;
  if (program.rfind("corvela-report", 0) == 0) binary = CORVELA_REPORT_BIN;
  ProgramResult result = run_program(binary, work, read_args(caseDir));

  const std::string expected = caseDir + "/expected";
  EXPECT_EQ(result.status, std::stoi(read_file(expected + "/status"))) << result.err;
  for (const std::string& name : list_dir(expected)) {
    if (name == "status") continue;
    std::string want = read_file(expected + "/" + name);
    if (name == "stdout") {
      EXPECT_EQ(result.out, want) << "standard output";
    } else if (name == "stderr") {
      EXPECT_EQ(result.err, want) << "standard error";
    } else if (name.size() > 4 && name.ends_with(".end")) {
      const std::string base = name.substr(0, name.size() - 4);
      ASSERT_TRUE(file_exists(work + "/" + base)) << base << " was not written";
      const std::string got = read_file(work + "/" + base);
      EXPECT_TRUE(got.size() >= want.size() && got.ends_with(want))
          << base << " does not end with:\n"
          << want << "\nbut is:\n"
          << got;
    } else {
      ASSERT_TRUE(file_exists(work + "/" + name)) << name << " was not written";
      EXPECT_EQ(read_file(work + "/" + name), want) << name;
    }
  }
  for (const std::string& name : list_dir(work)) {
    EXPECT_FALSE(is_fold_file(name)) << name << " was left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& caseInfo) {
                           std::string name = caseInfo.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);

}  // namespace
}  // namespace corvela::testing
