// The test pass and the produce run: encoding of data lines, result lines, the table, PCC
// and Util, and the runs driven from a rules file on disk.

#include "rules/test_run.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/rules_file.h"
#include "run/drivers.h"
#include "tests/rules/tree_builder.h"

namespace corvela::testing {
namespace {

// Attribute a0 becomes real with separators 5 and 10, giving intervals 0, 1 and 2; a2 becomes a
// field with no value names, so every word there encodes as -1.
TEST(EncodeTestLine, CodesEveryKindOfWord) {
  auto problem = make_rules_problem();
  Attribute& size = problem->attributes[0];
  size.type = 'R';
  size.isNumeric = 1;
  size.numValues = 3;
  size.separators[0] = 5.0f;
  size.separators[1] = 10.0f;
  problem->attributes[2].type = 'F';
  problem->attributes[2].numValues = 0;
  // Clearing every value name leaves no word that can match attribute a2.
  for (Name& n : problem->attributes[2].valueNames) n[0] = '\0';
  struct Case {
    const char* line[4];
    int count;
    float expected[4];
  };
  const Case cases[] = {
      {{"5", "y", "anything", "c1"}, 4, {0, 1, -1, 1}},  // a separator is the lower interval
      {{"5.0001", "Y", "x", "c0"}, 4, {1, -1, -1, 0}},   // names are case-sensitive
      {{"10", "z", "x", "c2"}, 4, {1, 2, -1, -1}},       // no class of that name
      {{"11", "x", "x", "c0"}, 4, {2, 0, -1, 0}},
      {{"?", "x", "x", "c0"}, 4, {0, 0, -1, 0}},     // "?" is -999999, the lowest interval
      {{"abc", "x", "x", "c0"}, 4, {-1, 0, -1, 0}},  // no number: an unknown value
      {{"7kg", "x", "x", "c0"}, 4, {1, 0, -1, 0}},   // the number in front is read
      {{"12", "y", "", ""}, 2, {2, 1, -1, -1}},      // missing fields are unknown
  };
  for (const Case& c : cases) {
    Name words[4];
    for (int i = 0; i < 4; ++i) copy_name(words[i], c.line[i]);
    InstanceVector instance{};
    // Any slot the encoder did not write would keep 99 and fail its comparison.
    instance.fill(99.0f);
    // Only the first count words are read; with count 2 the last two slots come out -1, as for a
    // word that matches nothing.
    encode_test_line(*problem, words, c.count, instance);
    for (int a = 0; a < 4; ++a)
      EXPECT_EQ(instance[static_cast<std::size_t>(a)], c.expected[a])
          << c.line[0] << " attribute " << a;
  }
}

// Rows are the predicted class and NC for unclassified lines, columns the actual class; each row
// ends with its sum and the Total row sums the columns, so 3+1+0+2+1+0 gives 7.
TEST(ClassificationTable, LayoutWithSumsAndTheNcRow) {
  auto problem = make_rules_problem();
  ClassificationTable table{};
  table[0] = {3, 1};
  table[1] = {0, 2};
  table[2] = {1, 0};
  print_classification_table(*problem, table);
  EXPECT_EQ(read_stream(problem->logStream),
            "Classification Table:\n"
            "Predicted/Actual\n"
            "c0 :\t     3     1 :      4\n"
            "c1 :\t     0     2 :      2\n"
            "NC :\t     1     0 :      1\n"
            "Total :\t     4     3 :      7\n");
}

TEST(TestRules, ResultLinesTableAndScores) {
  auto problem = make_rules_problem();
  problem->classUtility[0][1] = -1.0f;
  TreeOwner tree{make_sample_tree()};
  const std::string path = make_temp_dir() + "/test.dat";
  write_file(path,
             "x z z c0\n"
             "z x x c1\n"
             "   \n"
             "z z y c0\n"
             "x x x c1\n"
             "x x x maybe\n"
             "x x x c0 extra\n"
             "z x x c1\n");
  copy_name(problem->psetFile, path.c_str());
  const TestResult result = test_rules(*problem, *tree.root);
  EXPECT_EQ(read_stream(problem->logStream),
            "c0:c0 4 1 0\n"
            "c1:c1 1 5 37.5\n"
            "c0:unclassified\n"
            "c1:c0 4 1 0\n"
            "Corvela: Unknown class value in test file\n" +
                path +
                ", line 6: \"maybe\"\n"
                "maybe:c0 4 1 0\n"
                "Corvela: More fields than attributes in " +
                path +
                ", line 7\n"
                "Reading ends there: that line and the lines after it were not classified\n"
                "Classification Table:\n"
                "Predicted/Actual\n"
                "c0 :\t     1     1 :      2\n"
                "c1 :\t     0     1 :      1\n"
                "NC :\t     1     0 :      1\n"
                "Total :\t     2     2 :      4\n");
  // 2 of 3 classified correct; utility 1 - 1 + 1 over 3.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.pcc, 2.0f / 3.0f);
  EXPECT_EQ(result.util, 1.0f / 3.0f);
  EXPECT_EQ(result.tested, 5);
  // The same three results are also stored in the problem.
  EXPECT_EQ(problem->pcc, 2.0f / 3.0f);
  EXPECT_EQ(problem->util, 1.0f / 3.0f);
  EXPECT_EQ(problem->testedCount, 5);
}

// Checks that votes far from small whole numbers keep the exact text of "%g" output.
TEST(TestRules, ScoresPrintInGeneralFloatForm) {
  auto problem = make_rules_problem();
  // Level 1 still prints the result lines but not the classification table.
  problem->logLevel = 1;
  problem->resolutionWeight = WEIGHT_QUAD;
  // Two conditions under quad weight: 4 x {249999, 250000, 7} and 4 x {1, 0, 0}, which "%g"
  // prints as 999996 (six digits), 1e+06 and 28.
  problem->numClasses = 3;
  copy_name(problem->attributes[3].valueNames[2], "c2");
  // Line "x x x" fits (a0=x)(a1=x), a rule of two conditions, and line "y y x" fits (a0=y)(a1=y).
  TreeOwner tree{add_node(nullptr, -1, -1, STATE_E, {0, 0, 0})};
  SEtreeNode* top = add_node(tree.root, 0, 0, STATE_E, {0, 0, 0});
  add_node(top, 1, 0, STATE_RULE, {249999, 250000, 7}, 1);
  SEtreeNode* other = add_node(tree.root, 0, 1, STATE_E, {0, 0, 0});
  add_node(other, 1, 1, STATE_RULE, {1, 0, 0}, 0);
  const std::string path = make_temp_dir() + "/test.dat";
  write_file(path, "x x x c2\ny y x c0\n");
  copy_name(problem->psetFile, path.c_str());
  (void)test_rules(*problem, *tree.root);
  EXPECT_EQ(read_stream(problem->logStream), "c2:c1 999996 1e+06 28 0\nc0:c0 4 0 0 0\n");
}

TEST(TestRules, ResultNumbersFollowTheGeneralFloatConversion) {
  // One rule of two conditions under invl (weight 0.5) over ten classes. The votes are
  // whole numbers below and at a million, beyond six digits, negative, and halves:
  // "%g" keeps six significant digits, so 1234567 prints as 1.23457e+06 and 999999.5 as
  // 1e+06, while 999999 and 100000 print in full.
  auto problem = make_rules_problem();
  // Invl halves each count of the two-condition rule: 2469134 gives 1234567, 1999999 gives
  // 999999.5, 7 gives 3.5, and the largest half, at c8, is the prediction.
  problem->logLevel = 1;
  problem->resolutionWeight = WEIGHT_INVL;
  problem->numClasses = 10;
  Attribute& cls = problem->attributes[3];
  cls.numValues = 10;
  for (int c = 2; c < 10; ++c) {
    copy_name(cls.valueNames[static_cast<std::size_t>(c)], ("c" + std::to_string(c)).c_str());
  }
  TreeOwner tree{add_node(nullptr, -1, -1, STATE_E, {})};
  SEtreeNode* top = add_node(tree.root, 0, 0, STATE_E, {});
  add_node(top, 1, 0, STATE_RULE,
           {2469134, 1999998, 2000000, 1999999, 200000, -2469134, 7, 0, 123456789, 1}, 8);
  const std::string path = make_temp_dir() + "/test.dat";
  write_file(path, "x x x c0\n");
  copy_name(problem->psetFile, path.c_str());
  (void)test_rules(*problem, *tree.root);
  // 123456789 is 123456792 as a float; its half prints as 6.17284e+07.
  EXPECT_EQ(read_stream(problem->logStream),
            "c0:c8 1.23457e+06 999999 1e+06 1e+06 100000 -1.23457e+06 3.5 0 6.17284e+07 0.5 0\n");
}

// With no line classified, PCC and Util both come out -1 while the tested count still holds every
// line read.
TEST(TestRules, NothingClassifiedGivesMinusOne) {
  auto problem = make_rules_problem();
  problem->logLevel = 1;  // no table
  TreeOwner tree{make_sample_tree()};
  const std::string path = make_temp_dir() + "/test.dat";
  write_file(path, "z z y c0\nz z y c1\n");
  copy_name(problem->psetFile, path.c_str());
  const TestResult result = test_rules(*problem, *tree.root);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.pcc, -1.0f);
  EXPECT_EQ(result.tested, 2);
  EXPECT_EQ(problem->pcc, -1.0f);
  EXPECT_EQ(problem->util, -1.0f);
  EXPECT_EQ(problem->testedCount, 2);
  EXPECT_EQ(read_stream(problem->logStream), "c0:unclassified\nc1:unclassified\n");
}

// When the test file cannot be opened, the status is -1 and the stored PCC and tested count keep
// their earlier values; the log gives the file name and then the system's reason.
TEST(TestRules, UnopenableFileKeepsThePreviousResults) {
  auto problem = make_rules_problem();
  TreeOwner tree{make_sample_tree()};
  copy_name(problem->psetFile, "/nonexistent/test.dat");
  problem->pcc = 0.5f;
  problem->testedCount = 8;
  EXPECT_EQ(test_rules(*problem, *tree.root).status, -1);
  EXPECT_EQ(problem->pcc, 0.5f);
  EXPECT_EQ(problem->testedCount, 8);
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Cannot open /nonexistent/test.dat for testing\n"
            "/nonexistent/test.dat: No such file or directory\n");
}

// A folder opens as an error too, and the reason comes out as "Is a directory".
TEST(TestRules, FolderAsTestFileIsReportedLikeAnUnopenableOne) {
  auto problem = make_rules_problem();
  TreeOwner tree{make_sample_tree()};
  const std::string dir = make_temp_dir();
  copy_name(problem->psetFile, dir.c_str());
  problem->pcc = 0.5f;
  problem->testedCount = 8;
  EXPECT_EQ(test_rules(*problem, *tree.root).status, -1);
  EXPECT_EQ(problem->pcc, 0.5f);
  EXPECT_EQ(problem->testedCount, 8);
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Cannot open " + dir + " for testing\n" + dir + ": Is a directory\n");
}

// The test run loads its rules from disk before testing; a test that cannot open its file makes
// the whole run fail, and the log still holds "PCC -1".
TEST(RunTestOrProduce, TestRunWithoutItsTestFileFails) {
  auto problem = counted_problem();
  problem->processType = PROCESS_TEST;
  problem->logLevel = 0;
  const std::string dir = make_temp_dir();
  write_file(dir + "/r.rul", std::string(HEADER) + RULES_BODY);
  copy_name(problem->finalRulesFile, (dir + "/r.rul").c_str());
  copy_name(problem->psetFile, (dir + "/absent.dat").c_str());
  EXPECT_EQ(run_test_or_produce(*problem), -1);
  const std::string log = read_stream(problem->logStream);
  EXPECT_NE(log.find("Corvela: Cannot open " + dir + "/absent.dat for testing\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  PCC -1\n"), std::string::npos) << log;

  // A test file that classifies nothing is still a test that ran.
  write_file(dir + "/none.dat", "z z y c0\n");
  copy_name(problem->psetFile, (dir + "/none.dat").c_str());
  // The status depends on whether the test ran, not on whether it classified anything.
  EXPECT_EQ(run_test_or_produce(*problem), 0);
}

// A test run from a rules file on disk under each resolution weight: the instance
// (x, y, z) fits (a0=x) {4,1}, 1 condition, and (a1=y)(a2=z) {0,3}, 2 conditions.
TEST(RunTestOrProduce, EachWeightScalesTheVotesOfLongRules) {
  struct Case {
    int weight;
    const char* expected;
  };
  const Case cases[] = {
      {WEIGHT_VOTE, "c0:c0 4 4 0\n"},  // a tie keeps c0
      {WEIGHT_LINE, "c0:c1 4 7 0\n"},   {WEIGHT_QUAD, "c0:c1 4 13 0\n"},
      {WEIGHT_INVL, "c0:c0 4 2.5 0\n"}, {WEIGHT_INVQ, "c0:c0 4 1.75 0\n"},
  };
  for (const Case& c : cases) {
    auto problem = counted_problem();
    problem->processType = PROCESS_TEST;
    problem->resolutionWeight = c.weight;
    problem->logLevel = 0;
    const std::string dir = make_temp_dir();
    write_file(dir + "/r.rul", std::string(HEADER) + RULES_BODY);
    write_file(dir + "/t.dat", "x y z c0\n");
    copy_name(problem->finalRulesFile, (dir + "/r.rul").c_str());
    copy_name(problem->psetFile, (dir + "/t.dat").c_str());
    // A separate stream keeps the result lines apart from the log, so they can be compared in
    // full.
    std::FILE* out = std::tmpfile();
    problem->outputStream = out;
    EXPECT_EQ(run_test_or_produce(*problem), 0);
    EXPECT_EQ(read_stream(out), c.expected) << c.weight;
    std::fclose(out);
  }
}

// A produce run reads lines whose class is "?", skips the blank line and writes for each line only
// its class and a percentage, or "unclassified".
TEST(RunTestOrProduce, ProduceWritesClassesAndPercentages) {
  auto problem = counted_problem();
  problem->processType = PROCESS_PRODUCE;
  problem->logLevel = 4;  // no listings
  const std::string dir = make_temp_dir();
  write_file(dir + "/r.rul", std::string(HEADER) + RULES_BODY);
  write_file(dir + "/p.dat", "x z z ?\n\nz x x ?\nz z y ?\n");
  copy_name(problem->finalRulesFile, (dir + "/r.rul").c_str());
  copy_name(problem->psetFile, (dir + "/p.dat").c_str());
  std::FILE* out = std::tmpfile();
  problem->outputStream = out;
  EXPECT_EQ(run_test_or_produce(*problem), 0);
  EXPECT_EQ(read_stream(out), "c0 0\nc1 37.5\nunclassified\n");
  std::fclose(out);
  // The temporary stream is closed, so later runs must write their output to the log stream
  // instead.
  problem->outputStream = problem->logStream;

  // Neither a missing or unreadable production file nor a missing rules file gives a result.
  copy_name(problem->psetFile, (dir + "/absent.dat").c_str());
  EXPECT_EQ(run_test_or_produce(*problem), -1);
  copy_name(problem->psetFile, dir.c_str());
  EXPECT_EQ(run_test_or_produce(*problem), -1);
  copy_name(problem->finalRulesFile, (dir + "/absent.rul").c_str());
  EXPECT_EQ(run_test_or_produce(*problem), -1);
  const std::string log = read_stream(problem->logStream);
  EXPECT_NE(log.find("Corvela: Cannot open " + dir + "/absent.dat for production\n"),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find("Corvela: Cannot open " + dir + " for production\n" + dir + ": Is a directory\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Corvela: Cannot open input rules file\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace corvela::testing
