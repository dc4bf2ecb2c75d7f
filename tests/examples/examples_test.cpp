// The shipped examples stay true: each folder's description runs with no argument, its
// README shows the rules and the test result that the run prints, and an example made from a
// CSV file is what corvela-import makes of that file today (imported.cvp; its corvela.cvp
// holds the settings corvela-tune chose from there).

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela::testing {
namespace {

const std::string EXAMPLES_DIR = std::string(CORVELA_SOURCE_DIR) + "/examples";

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

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::vector<std::string> example_names() {
  std::vector<std::string> names;
  for (const std::string& name : list_dir(EXAMPLES_DIR)) {
    if (file_exists(EXAMPLES_DIR + "/" + name + "/corvela.cvp")) names.push_back(name);
  }
  return names;
}

// The second word of the description's line that starts with `key`.
std::string entry_of(const std::string& description, const std::string& key) {
  std::size_t at = description.find("\n" + key + " ");
  if (at == std::string::npos) return "";
  std::size_t start = at + key.size() + 2;
  return description.substr(start, description.find('\n', start) - start);
}

// The lines from the first that starts with `first` up to the one that starts with `last`,
// that line included or not.
std::string block(const std::string& text, const std::string& first, const std::string& last,
                  bool includeLast) {
  std::size_t start = text.find("\n" + first);
  if (start == std::string::npos) return "";
  ++start;
  std::size_t end = text.find("\n" + last, start);
  if (end == std::string::npos) return "";
  ++end;
  if (includeLast) end = text.find('\n', end) + 1;
  return text.substr(start, end - start);
}

// The examples made from a CSV file: the file's base name names the data files.
std::vector<std::string> imported_names() {
  std::vector<std::string> names;
  for (const std::string& name : example_names()) {
    for (const std::string& file : list_dir(EXAMPLES_DIR + "/" + name)) {
      if (ends_with(file, ".csv")) names.push_back(name);
    }
  }
  return names;
}

std::string param_name(const ::testing::TestParamInfo<std::string>& exampleInfo) {
  std::string name = exampleInfo.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class Example : public ::testing::TestWithParam<std::string> {};
class ImportedExample : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, ReadmeShowsWhatTheRunPrints) {
  const std::string folder = EXAMPLES_DIR + "/" + GetParam();
  const std::string work = make_temp_dir();
  for (const std::string& name : list_dir(folder)) {
    if (ends_with(name, ".cvp") || ends_with(name, ".trn") || ends_with(name, ".tst")) {
      write_file(work + "/" + name, read_file(folder + "/" + name));
    }
  }
  ProgramResult run = run_corvela(work, {});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string log =
      read_file(work + "/" + entry_of(read_file(folder + "/corvela.cvp"), "log-file"));
  const std::string rules = block(log, "Rules in line form", "Number of nodes out", false);
  const std::string result = block(log, "Classification Table:", "FINAL RULE SET", true);
  ASSERT_FALSE(rules.empty()) << "the log lists no rules";
  ASSERT_FALSE(result.empty()) << "the log has no test result";
  const std::string readme = read_file(folder + "/README.md");
  EXPECT_NE(readme.find("```\n" + rules + "```\n"), std::string::npos) << "rules differ:\n"
                                                                       << rules;
  EXPECT_NE(readme.find("```\n" + result + "```\n"), std::string::npos) << "result differs:\n"
                                                                        << result;
}

TEST_P(ImportedExample, FilesAreWhatTheImporterMakesOfTheCsv) {
  const std::string folder = EXAMPLES_DIR + "/" + GetParam();
  std::string csv;
  for (const std::string& name : list_dir(folder)) {
    if (ends_with(name, ".csv")) csv = name;
  }
  const std::string base = csv.substr(0, csv.size() - 4);
  const std::string work = make_temp_dir();
  write_file(work + "/" + csv, read_file(folder + "/" + csv));
  ProgramResult imported =
      run_program(CORVELA_IMPORT_BIN, work, {csv, "--name", base, "--description", "imported.cvp"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  for (const std::string& name : {base + ".trn", base + ".tst", std::string("imported.cvp")}) {
    EXPECT_EQ(read_file(work + "/" + name), read_file(folder + "/" + name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(example_names()), param_name);
INSTANTIATE_TEST_SUITE_P(Examples, ImportedExample, ::testing::ValuesIn(imported_names()),
                         param_name);

}  // namespace
}  // namespace corvela::testing
