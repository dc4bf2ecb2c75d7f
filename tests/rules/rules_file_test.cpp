// The rules file: the layout byte for byte in both modes, round trips, the header checks,
// the listings, and a damaged file reported without harm.

#include "rules/rules_file.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/setree_file.h"
#include "tests/rules/tree_builder.h"

namespace corvela::testing {
namespace {

// Compares the whole file with HEADER plus RULES_BODY, so any change in spacing, field order or
// line breaks in the writer fails this test.
TEST(RulesFile, RulesOnlyModeWritesRulesAndTheirAncestors) {
  auto problem = counted_problem();
  TreeOwner tree{make_search_tree()};
  const std::string path = make_temp_dir() + "/final.rul";
  ASSERT_EQ(write_rules_file(*problem, path.c_str(), *tree.root), 0);
  EXPECT_EQ(read_file(path), std::string(HEADER) + RULES_BODY);
}

// Writing, loading into a fresh problem and writing again must give identical bytes, which shows
// that the loader recovers every field the writer emits.
TEST(RulesFile, RoundTripGivesTheSameText) {
  auto problem = counted_problem();
  TreeOwner tree{make_sample_tree()};
  const std::string dir = make_temp_dir();
  ASSERT_EQ(write_rules_file(*problem, (dir + "/a.rul").c_str(), *tree.root), 0);

  // A separate problem is used, so the counts checked below can come only from the file and not
  // from the writer's state.
  auto reader = make_rules_problem();
  TreeOwner loaded{load_rules_file(*reader, (dir + "/a.rul").c_str())};
  ASSERT_NE(loaded.root, nullptr);
  EXPECT_EQ(loaded.root->ruleCount, 3);
  // These two totals are taken from the header's "Nodes Searched" and "Rules" counts.
  EXPECT_EQ(reader->nodesExpanded, 9);
  EXPECT_EQ(reader->rulesTotal, 3);
  // Loading logs the number of classes, the class names, the priors and a blank line, then
  // announces the tree.
  EXPECT_EQ(read_stream(reader->logStream),
            "Loading class information (2 values)\nc0 c1 \n0.5 0.5 \n\nLoading SEtree structure\n");
  ASSERT_EQ(write_rules_file(*reader, (dir + "/b.rul").c_str(), *loaded.root), 0);
  EXPECT_EQ(read_file(dir + "/b.rul"), read_file(dir + "/a.rul"));
}

TEST(RulesFile, RootWithoutRulesReadsBackEmpty) {
  auto problem = counted_problem();
  // The rule total is cleared to match a tree that holds no rule.
  problem->rulesTotal = 0;
  TreeOwner tree{add_node(nullptr, -1, -1, STATE_U, {3, 4})};
  add_node(tree.root, 0, 0, STATE_E, {1, 1});
  const std::string path = make_temp_dir() + "/empty.rul";
  ASSERT_EQ(write_rules_file(*problem, path.c_str(), *tree.root), 0);
  // The root's record ends with a child count of 0, so the child in state STATE_E is not written
  // at all; only this tail is compared, because the header before it is already covered by the
  // layout test.
  const std::string body = "-1 -1\n1 0 0 -1 -1\n 3 4\n 3 4\n0\n\n\n";
  EXPECT_EQ(read_file(path).substr(read_file(path).size() - body.size()), body);
  TreeOwner loaded{load_rules_file(*problem, path.c_str())};
  ASSERT_NE(loaded.root, nullptr);
  // The loaded root has no children and a rule count of 0.
  EXPECT_EQ(loaded.root->firstChild, nullptr);
  EXPECT_EQ(loaded.root->ruleCount, 0);
}

// Both loaders return nullptr for a path that cannot be opened and log the system error; the
// setree message has no "Corvela:" prefix and no final line feed, as the expected text records.
TEST(TreeFiles, UnopenableFilesGiveNoTree) {
  auto problem = make_rules_problem();
  EXPECT_EQ(load_rules_file(*problem, "/nonexistent/x.rul"), nullptr);
  EXPECT_EQ(load_setree_file(*problem, "/nonexistent/s.save"), nullptr);
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Cannot open input rules file\n"
            "/nonexistent/x.rul: No such file or directory\n"
            "Cannot open input rules file /nonexistent/s.save\n"
            "/nonexistent/s.save: No such file or directory");
}

// Both writers return -1 instead of stopping the run, and both messages say "rules file", even for
// the setree file.
TEST(TreeFiles, UncreatableFileIsReportedAndTheRunGoesOn) {
  auto problem = counted_problem();
  TreeOwner tree{make_sample_tree()};
  EXPECT_EQ(write_rules_file(*problem, "/nonexistent/final.rul", *tree.root), -1);
  EXPECT_EQ(write_setree_file(*problem, "/nonexistent/setree.save", *tree.root), -1);
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Cannot create rules file /nonexistent/final.rul\n"
            "/nonexistent/final.rul: No such file or directory\n"
            "Corvela: Cannot create rules file /nonexistent/setree.save\n"
            "/nonexistent/setree.save: No such file or directory\n");
}

// Each attribute gets one discretization line: an "R S" line carries the scheme, the value count
// and the separators to six significant digits (0.1234567 becomes 0.123457); an "R M" line carries
// no numbers; nominal attributes are written as "N".
TEST(RulesFile, HeaderCarriesLearnedIntervalsToSixDigits) {
  auto problem = make_rules_problem();
  Attribute& s = problem->attributes[0];
  s.type = 'R';
  s.discType = 'S';
  copy_name(s.scheme, "equal-width");
  s.numValues = 3;
  s.separators[0] = 0.1234567f;
  s.separators[1] = 2.5f;
  Attribute& m = problem->attributes[1];
  m.type = 'R';
  m.discType = 'M';
  m.numValues = 2;
  m.separators[0] = 7.0f;
  problem->classPriors[0] = 0.25f;
  problem->classPriors[1] = 0.75f;
  std::FILE* stream = std::tmpfile();
  // Writes into an anonymous temporary stream, so the header can be checked without a rules body.
  write_header(*problem, stream);
  const std::string header = read_stream(stream);
  std::fclose(stream);
  EXPECT_EQ(header,
            "Discretization Information:\nR S equal-width 3 0.123457 2.5\nR M\nN\nN\n"
            "Class Information:\nc0 c1 \n0.25 0.75 \n");

  // Read into a run whose own intervals differ; lines that are no block are skipped.
  s.numValues = 5;
  // The run's own intervals are changed, so the reader has to replace them from the file.
  s.separators.fill(9.0f);
  m.separators[0] = 8.0f;
  // This name is expected to be overwritten by the class names in the header.
  copy_name(problem->attributes[3].valueNames[0], "old");
  const std::string path = make_temp_dir() + "/h.rul";
  // Free text before the first block and between blocks is ignored by read_header.
  std::string text = "some note\n" + header;
  text.insert(text.find("Class"), "another note\n\n");
  write_file(path, text + "Rules:\n");
  // The line counter starts at 0. Counting the note, the two block titles, four attribute lines,
  // the second note, the blank line, the class names, the priors and "Rules:" brings it to 12.
  RulesReader reader{std::fopen(path.c_str(), "r"), path.c_str(), 0};
  ASSERT_EQ(read_header(*problem, reader), 0);
  std::fclose(reader.stream);
  // For the "S" attribute, numValues and the first numValues-1 separators come from the file.
  // Separator 2 keeps the 9.0 it had, and the "M" attribute's separator stays 8.0, because "M"
  // lines carry no intervals.
  EXPECT_EQ(s.numValues, 3);
  EXPECT_EQ(s.separators[0], 0.123457f);
  EXPECT_EQ(s.separators[1], 2.5f);
  EXPECT_EQ(s.separators[2], 9.0f);
  EXPECT_EQ(m.separators[0], 8.0f);
  EXPECT_STREQ(problem->attributes[3].valueNames[0].data(), "c0");
  EXPECT_EQ(problem->classPriors[1], 0.75f);
  EXPECT_EQ(reader.line, 12);
}

TEST(RulesFile, IncompatibleHeaderEndsTheRun) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"N", "Corvela: Incompatible attribute type in rules file\n"},
      {"R M", "Corvela: Incompatible discretization method in rules file\n"},
      {"R S equal-freq 2 1", "Corvela: Incompatible discretization type in rules file\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_rules_problem();
    Attribute& s = problem->attributes[0];
    s.type = 'R';
    s.discType = 'S';
    copy_name(s.scheme, "equal-width");
    const std::string path = make_temp_dir() + "/bad.rul";
    write_file(path, std::string("Discretization Information:\n") + c.line + "\nN\nN\nN\n");
    // EXPECT_EXIT matches what the child process writes to stderr, so the log is pointed there.
    problem->logStream = stderr;
    // Runs in the death-test child; the stream is never closed because the call is expected to
    // exit.
    auto read = [&]() {
      RulesReader reader{std::fopen(path.c_str(), "r"), path.c_str(), 0};
      (void)read_header(*problem, reader);
    };
    EXPECT_EXIT(read(), ::testing::ExitedWithCode(255),
                std::string(c.message) + path + ", line 2\n")
        << c.line;
  }
}

// A discretization line that is cut short or cannot be read is damage, reported with its
// line, whatever the description says; only a whole, readable line is compared with it.
TEST(RulesFile, CutOrUnreadableDiscretizationLineIsDamageNotADisagreement) {
  // Each case gives the text after the block title and the detail line the reader must log.
  struct Case {
    std::string text;
    const char* detail;
  };
  const std::string rest = "\nN\nN\nN\n";
  const Case cases[] = {
      {"R", "line 2: the file ends inside this line of the discretization block"},
      {"R S top-d", "line 2: the file ends inside this line of the discretization block"},
      {"R S equal-width 2 1\nN",
       "line 3: the file ends inside this line of the discretization block"},
      {"R" + rest, "line 2: the line ends where a discretization method (M or S) must be"},
      {"R S" + rest, "line 2: the line ends where a discretization scheme must be"},
      {"R Q" + rest, "line 2: a discretization method must be M or S"},
      {"X" + rest, "line 2: an attribute type must be N, R or F"},
      {"" + rest, "line 2: an empty line where an attribute type must be"},
      {"R S equal-width" + std::string(5000, ' ') + rest,
       "line 2: a line of more than 4999 characters"},
  };
  for (const Case& c : cases) {
    auto problem = make_rules_problem();
    Attribute& s = problem->attributes[0];
    s.type = 'R';
    s.discType = 'S';
    copy_name(s.scheme, "equal-width");
    const std::string path = make_temp_dir() + "/cut.rul";
    write_file(path, "Discretization Information:\n" + c.text);
    RulesReader reader{std::fopen(path.c_str(), "r"), path.c_str(), 0};
    // Damage makes read_header return -1, whereas a disagreement ends the process.
    EXPECT_EQ(read_header(*problem, reader), -1) << c.detail;
    std::fclose(reader.stream);
    // The log has a "Cannot read rules file" line with the path, followed by the detail line,
    // which starts with the line number.
    EXPECT_EQ(read_stream(problem->logStream),
              "Corvela: Cannot read rules file " + path + "\n" + c.detail + "\n");
  }
}

// Builds n records that each have one child, each with attribute 0 and value 0, followed by a
// childless record in state 4. A chain of 21 is refused and a chain of 20 loads, which pins the
// limit of 20 conditions.
std::string depth_chain(int nodes) {
  std::string body;
  for (int i = 0; i < nodes; ++i) body += "0 0\n1 0 0 -1 -1\n 1 1\n 1 1\n1\n\n";
  return body + "0 0\n4 0 0 -1 -1\n 1 1\n 1 1\n0\n\n\n";
}

// Each damaged text must make load_rules_file return nullptr and log the path with a detail line.
// It must also leave attribute 3's value names and nodesExpanded as they were, so header data is
// kept only after the whole file has been read.
TEST(RulesFile, DamagedFileIsReportedAndChangesNothing) {
  const std::string good = std::string(HEADER) + RULES_BODY;
  // Applies the edit to the first occurrence of from in the good text.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string text;
    std::string detail;
  };
  const Case cases[] = {
      {good.substr(0, good.find("2 0\n4 1")), "line 48: the file ends where an attribute must be"},
      {replace(" 4 1\n 4 1", " 4 1\n 4 x1"), "line 20: \"x1\" where a class count must be"},
      {replace(" 4 1\n 4 1", " 4 1\n 4 -1"),
       "line 20: a class count -1 is out of range (0 to 2147483647)"},
      {replace(" 4 1\n 4 1", " 4 1\n 2147483647 1"),
       "line 20: the class counts of a node add up beyond 2147483647"},
      {replace("4 0 0 -1 -1", "7 0 0 -1 -1"), "line 18: a node state 7 is out of range (0 to 4)"},
      {replace("4 0 0 -1 -1", "4 2 0 -1 -1"), "line 18: a rule class 2 is out of range (0 to 1)"},
      {replace("0 0\n4 0", "4 0\n4 0"), "line 17: an attribute 4 is out of range (0 to 3)"},
      {replace("0 0\n4 0", "0 3\n4 0"), "line 17: a value 3 is out of range (0 to 2)"},
      {replace("7 10\n3\n", "7 10\n801\n"),
       "line 15: a child count 801 is out of range (0 to 800)"},
      {replace("7 10\n3\n", "7 10\n-1\n"), "line 15: a child count -1 is out of range (0 to 800)"},
      {replace("7 10\n3\n", "7 10\n2147483648\n"),
       "line 15: a child count 2147483648 is out of range (0 to 800)"},
      {replace("7 10\n3\n", "7 10\n4\n"), "line 55: the file ends where an attribute must be"},
      {replace("c0 c1 \n", "c0 c1 c2 \n"), "line 7: more class names than the 2 classes"},
      {replace("c0 c1 \n", "c0\n"), "line 7: fewer class names than the 2 classes"},
      {replace("0.5 0.5 \n", "0.5\n"), "line 8: the class priors must be 2 numbers"},
      {replace("Nodes Searched: 9", "Nodes Seen: 9"),
       "line 10: expected \"Nodes Searched: <number> Rules: <number>\""},
      {good.substr(0, good.find("Rules:\n")), "line 8: no \"Rules:\" line ends the header"},
      {replace("Rules:\n", "1 2 3 4 5 6 7 8 9 10 11\nRules:\n"),
       "line 9: a header line of more than 10 words"},
      {std::string(HEADER) + depth_chain(21),
       "line 137: the tree is nested deeper than 20 conditions"},
  };
  for (const Case& c : cases) {
    auto problem = counted_problem();
    // nodesExpanded and the value name "before" are set to values that a successful load would
    // change, so any partial update shows up.
    problem->nodesExpanded = 1;
    copy_name(problem->attributes[3].valueNames[0], "before");
    const std::string path = make_temp_dir() + "/damaged.rul";
    write_file(path, c.text);
    EXPECT_EQ(load_rules_file(*problem, path.c_str()), nullptr) << c.detail;
    const std::string log = read_stream(problem->logStream);
    const std::string message = "Corvela: Cannot read rules file " + path + "\n" + c.detail + "\n";
    // Only the message itself must appear; other lines may come before or after it in the log.
    EXPECT_NE(log.find(message), std::string::npos) << log;
    EXPECT_STREQ(problem->attributes[3].valueNames[0].data(), "before") << c.detail;
    EXPECT_EQ(problem->nodesExpanded, 1) << c.detail;
  }
  // A chain of exactly 20 conditions is a legal path.
  auto problem = counted_problem();
  // The legal depth must load without error.
  const std::string path = make_temp_dir() + "/deep.rul";
  write_file(path, std::string(HEADER) + depth_chain(20));
  TreeOwner loaded{load_rules_file(*problem, path.c_str())};
  EXPECT_NE(loaded.root, nullptr);
}

TEST(RulesFile, ClassAttributeOfMoreThanTenIntervalsIsRefused) {
  // A numeric class whose intervals come after the class block: 11 intervals would be more
  // classes than any class table holds; 10 are read.
  struct Case {
    const char* line;
    bool loads;
  };
  const Case cases[] = {{"R S equal-width 11 1 2 3 4 5 6 7 8 9 10", false},
                        {"R S equal-width 10 1 2 3 4 5 6 7 8 9", true}};
  for (const Case& c : cases) {
    auto problem = counted_problem();
    // The class attribute is made numeric with "S" intervals, so its value count comes from its
    // discretization line.
    Attribute& cls = problem->attributes[3];
    cls.type = 'R';
    cls.discType = 'S';
    cls.isNumeric = 1;
    copy_name(cls.scheme, "equal-width");
    const std::string path = make_temp_dir() + "/class.rul";
    write_file(path, std::string("Class Information:\nc0 c1 \n0.5 0.5 \n"
                                 "Discretization Information:\nN\nN\nN\n") +
                         c.line + "\nRules:\nNodes Searched: 9 Rules: 3\n" + RULES_BODY);
    TreeOwner loaded{load_rules_file(*problem, path.c_str())};
    EXPECT_EQ(loaded.root != nullptr, c.loads) << c.line;
    // When the line is refused, numValues keeps the 2 set by the class block. When it is accepted,
    // numValues becomes 10.
    EXPECT_EQ(cls.numValues, c.loads ? 10 : 2) << c.line;
    if (!c.loads) {
      EXPECT_NE(read_stream(problem->logStream)
                    .find("Corvela: Cannot read rules file " + path +
                          "\nline 8: the class attribute must have 1 to 10 values\n"),
                std::string::npos);
    }
  }
}

// With true, list_rules prints each rule on its own line with its conditions and class. With
// false, it prints the tree, where inner nodes show their class counts and each level is indented
// one more space. Support is the count of the rule's class out of the node's total: ( 4 1 ) for c0
// gives 4/5.
TEST(ListRules, LineAndTreeForms) {
  auto problem = make_rules_problem();
  TreeOwner tree{make_search_tree()};
  // Only the first rule gets a significance and a utility; the other rules print -1 -1 for these
  // fields.
  tree.root->firstChild->significance = 0.012f;
  tree.root->firstChild->utility = 4.0f;
  list_rules(*problem, *tree.root, true);
  list_rules(*problem, *tree.root, false);
  EXPECT_EQ(read_stream(problem->logStream),
            "Rules in line form (3):\n"
            "(a0=x)=>c0\n"
            " support: 4/5  0.012 4 ( 4 1 )  newc: ( 4 1 ) \n"
            "(a1=y)(a2=z)=>c1\n"
            " support: 3/3  -1 -1 ( 0 3 )  newc: ( 0 3 ) \n"
            "(a0=y)(a1=x)(a2=x)=>c1\n"
            " support: 5/6  -1 -1 ( 1 5 )  newc: ( 1 5 ) \n"
            "Rules in tree form (3):\n"
            "(a0=x)=>c0\n"
            " support: 4/5  0.012 4 ( 4 1 )  newc: ( 4 1 ) \n"
            "(a1=y)   ( 2 6 ) \n"
            " (a2=z)=>c1\n"
            " support: 3/3  -1 -1 ( 0 3 )  newc: ( 0 3 ) \n"
            "(a0=y)   ( 2 7 ) \n"
            " (a1=x)   ( 1 6 ) \n"
            "  (a2=x)=>c1\n"
            " support: 5/6  -1 -1 ( 1 5 )  newc: ( 1 5 ) \n");
}

}  // namespace
}  // namespace corvela::testing
