/*
 * Checks how load_description reads a problem description file into a Problem record, using the
 * status it returns (0 or -1), the Problem fields it sets, and the echo and messages it writes to
 * standard output or to a log file. The Description fixture writes each text into a fresh
 * temporary folder, captures standard output around the load, and closes any file streams the
 * description opened, both in TearDown and whenever a test calls fresh() to load again. Tests that
 * load more than once must call fresh() first, so that every load starts from a new record and no
 * stream from the earlier load stays open. Loads that end the program run under EXPECT_EXIT, which
 * runs them in a child process, and the parent then reads the log file that the child wrote.
 */
#include "run/description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

// Passes when `text` ends with `end`, and shows both otherwise.
::testing::AssertionResult EndsWith(const std::string& text, const std::string& end) {
  // The size check comes first because the offset is unsigned: for text "ab" and end "abc",
  // text.size() - end.size() would wrap to a huge value. An empty end always passes.
  if (text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0) {
    return ::testing::AssertionSuccess();
  }
  // The message prints both strings in full, so that a failing test shows the whole captured
  // output.
  return ::testing::AssertionFailure() << "\n  text: " << text << "\n  does not end with: " << end;
}

// The smallest description that loads: one two-valued class attribute.
const std::string CLASS_ONLY = "attributes\nplay N yes no\nprocess\nclass-attr play\n";

// Loads descriptions written to a fresh folder and keeps what went to standard output.
class Description : public ::testing::Test {
 protected:
  // Each test gets its own fixture, so closing here keeps one test's log or output file from
  // staying open after that test ends.
  void TearDown() override { close_files(); }

  // Closes the streams that the description opened as files; standard output stays open
  // for the test framework.
  void close_files() {
    // Both pointers are read before either is closed, because the log check below compares against
    // the output stream.
    std::FILE* output = problem->outputStream;
    std::FILE* log = problem->logStream;
    // Standard output is never closed, because the test framework still writes to it.
    if (output != nullptr && output != stdout) std::fclose(output);
    // When the log and the output share one FILE*, as SameFileForOutputAndLogIsOneStream sets up,
    // that stream is closed once, through the output branch, and not a second time here.
    if (log != nullptr && log != stdout && log != output) std::fclose(log);
    // Clearing both pointers makes a later call a no-op, for example TearDown after log_file() has
    // already closed the streams.
    problem->outputStream = nullptr;
    problem->logStream = nullptr;
  }

  // Starts again from a fresh record.
  void fresh() {
    // close_files reads the streams from the current record, so it has to run before the record is
    // replaced.
    close_files();
    problem = std::make_unique<Problem>();
  }

  // Every file a test names goes into its own temporary folder, joined with "/".
  std::string path(const std::string& name) const { return dir + "/" + name; }

  int load(const std::string& text) {
    // Each load overwrites the same problem.cvp, so a second load in one test replaces the first
    // text.
    testing::write_file(path("problem.cvp"), text);
    ::testing::internal::CaptureStdout();
    // Everything load_description prints to standard output, including the echo and the banner,
    // ends up in `out`. Text that goes to a log file does not.
    int status = load_description(path("problem.cvp").c_str(), *problem);
    out = ::testing::internal::GetCapturedStdout();
    return status;
  }

  // Text of the log file named "log" in the folder, after the streams are closed.
  std::string log_file() {
    // fclose flushes the buffered log, so the file must be closed before it is read, or its tail
    // could be missing.
    close_files();
    return testing::read_file(path("log"));
  }

  // A files section that sends the log to the file "log" in the folder.
  std::string log_to_file() const { return "files\nlog-file " + path("log") + "\n"; }

  // A new folder is made for each test, so file names such as "log" never clash between tests.
  std::string dir = testing::make_temp_dir();
  std::unique_ptr<Problem> problem = std::make_unique<Problem>();
  std::string out;
};

// The description sets nothing beyond the class attribute, so every value checked here is the
// default that the load leaves.
TEST_F(Description, DefaultsHoldWhenNoEntryGivesThem) {
  ASSERT_EQ(load(CLASS_ONLY), 0) << out;
  const Problem& p = *problem;
  EXPECT_EQ(p.logStream, stdout);
  EXPECT_EQ(p.outputStream, stdout);
  EXPECT_EQ(p.logLevel, 6);
  for (int flag : p.logItems) EXPECT_EQ(flag, 0);
  for (int flag : p.explorationPolicy) EXPECT_EQ(flag, 0);
  EXPECT_EQ(p.processType, 0);
  EXPECT_EQ(p.xValFolds, 10);
  EXPECT_EQ(p.sValStart, 10.0f);
  EXPECT_EQ(p.sValStep, 1.0f);
  EXPECT_EQ(p.minTsetPtrs, 20);
  EXPECT_EQ(p.maxTsetPtrs, 999999999);
  EXPECT_EQ(p.minTsetPtrsReduction, 2);
  EXPECT_EQ(p.maxMemQueueSize, 100000);
  EXPECT_EQ(p.queueReductionFactor, 0.2f);
  EXPECT_EQ(p.queueSaveFactor, 100000);
  EXPECT_EQ(p.breakpointCriterion, 0);
  EXPECT_EQ(p.breakpointLimit, 999999.0f);
  EXPECT_EQ(p.maxConds, 99999);
  EXPECT_EQ(p.maxBeam, 99999);
  EXPECT_EQ(p.reexpandRoot, 0);
  EXPECT_EQ(p.removeSubsumed, 1);
  EXPECT_EQ(p.extendRules, 0);
  EXPECT_EQ(p.generalizeRules, 0);
  EXPECT_EQ(p.significanceMethod, 1);
  EXPECT_EQ(p.focusCount, 0);
  EXPECT_EQ(p.minUtility, -999999.0f);
  EXPECT_EQ(p.minCoverage, -999999.0f);
  EXPECT_EQ(p.classMinUtility, -999999.0f);
  EXPECT_EQ(p.resolutionCriterion, 1);
  EXPECT_EQ(p.resolutionWeight, 1);
  EXPECT_EQ(p.maxPercentMismatches, 100.0f);
  EXPECT_EQ(p.maxResolvents, -1);
  EXPECT_EQ(p.maxNumMismatches, 1);  // the default -1 becomes the number of attributes
  EXPECT_EQ(p.initialSetreeFile[0], '\0');
  for (int c = 0; c < MAX_CLASSES; ++c) {
    EXPECT_EQ(p.minSignificance[c], -1.0f);
    EXPECT_EQ(p.minDiscSupport[c], 1);
    EXPECT_EQ(p.minTsetSupport[c], 1);
    EXPECT_EQ(p.minNewTsetSupport[c], 1);
    EXPECT_EQ(p.minPercentSupport[c], 0.0f);
    // By default the utility table is the identity: 1 on the diagonal and 0 elsewhere, for all
    // MAX_CLASSES rows and columns.
    for (int r = 0; r < MAX_CLASSES; ++r) EXPECT_EQ(p.classUtility[r][c], r == c ? 1.0f : 0.0f);
  }
  for (float priority : p.varPriority) EXPECT_EQ(priority, 1.0f);
}

TEST_F(Description, EchoesEveryLineWithSingleSpacesThenTheBanner) {
  ASSERT_EQ(load("* a\tcomment\n\nattributes\n  play\tN   yes no  \nprocess\nclass-attr play\n"),
            0);
  // Leading blanks are dropped, each run of tabs and spaces becomes a single space, and each
  // non-empty line is echoed with one trailing space. The empty line comes back as a bare newline.
  // For example, "  play\tN   yes no  " becomes "play N yes no ".
  const std::string echo =
      "* a comment \n\nattributes \nplay N yes no \nprocess \nclass-attr play \n";
  ASSERT_GE(out.size(), echo.size());
  EXPECT_EQ(out.substr(0, echo.size()), echo);
  // The banner follows, framed by dashed lines and naming the description.
  std::string banner = out.substr(echo.size());
  // The banner begins with ten dashes, names the description's path, and ends with a dashed line.
  EXPECT_EQ(banner.substr(0, 10), "----------");
  EXPECT_NE(banner.find(path("problem.cvp")), std::string::npos);
  EXPECT_TRUE(EndsWith(banner, "----------\n"));
}

TEST_F(Description, LinesAfterTheLogFileLineGoToTheLogFile) {
  ASSERT_EQ(load("files\nlog-file " + path("log") + "\nlog-level 3\n" + CLASS_ONLY), 0);
  // The log-file line itself is still echoed to standard output. Only the lines after it are
  // echoed to the new file.
  EXPECT_EQ(out, "files \nlog-file " + path("log") + " \n");
  std::string log = log_file();
  // The trailing "-" is the first dash of the banner, which shows that the banner follows the echo
  // into the log file.
  const std::string echo =
      "log-level 3 \nattributes \nplay N yes no \nprocess \nclass-attr play \n-";
  EXPECT_EQ(log.substr(0, echo.size()), echo);
}

TEST_F(Description, HeadersMatchInAnyCaseAndCommentsAndEarlyEntriesAreSkipped) {
  // "max-conds 7" comes before any section header and is skipped. Lines starting with "*" are
  // comments, with or without a space after the star. Headers match in any case. maxConds ending
  // at 5 shows that none of the earlier lines set it.
  ASSERT_EQ(load("max-conds 7\n*max-conds 8\n* max-conds 9\nATTRIBUTES\nplay N yes no\n"
                 "Process\nclass-attr play\nLeArNiNg\nmax-conds 5\nfinal-rules-file a*b\n"),
            0);
  EXPECT_EQ(problem->maxConds, 5);
  // A "*" inside a value is kept, so only a leading star marks a comment.
  EXPECT_STREQ(problem->finalRulesFile.data(), "a*b");
}

TEST_F(Description, UnknownSectionWordsFailTheLoadOnStandardOutput) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {.line = "file", .message = "Unknown section in problem description (file)"},
      {.line = "reexpand-root",
       .message = "Unknown section in problem description (reexpand-root)"},
      {.line = "Processes", .message = "Unknown section in problem description (Processes)"},
  };
  for (const Case& c : cases) {
    fresh();
    // The unknown word stops the load at that line, so the later "max-conds 3" is never applied,
    // and maxConds keeps its default of 99999.
    ASSERT_EQ(load(CLASS_ONLY + c.line + "\nlearning\nmax-conds 3\n"), -1) << c.line;
    // The message is printed on standard output, right after the echo of the offending line.
    const std::string expected = std::string(c.line) + " \n" + c.message;
    EXPECT_TRUE(EndsWith(out, expected));
    EXPECT_EQ(problem->maxConds, 99999);
  }
}

TEST_F(Description, LineOfMoreThan46WordsEndsTheReadingSilently) {
  std::string longLine = "var-priority 2";
  // "var-priority", "2" and 45 copies of "play" make 47 words, one more than a line may hold.
  for (int i = 0; i < 45; ++i) longLine += " play";  // 47 words
  // The status is still 0: the long line ends the reading without any message, so the later
  // max-beam line is never read.
  ASSERT_EQ(load(CLASS_ONLY + "learning\nmax-conds 4\n" + longLine + "\nmax-beam 3\n"), 0);
  EXPECT_EQ(problem->maxConds, 4);
  EXPECT_EQ(problem->maxBeam, 99999);
  // The overlong line is neither applied nor echoed.
  EXPECT_EQ(problem->varPriority[0], 1.0f);
  EXPECT_EQ(out.find("var-priority"), std::string::npos);
  EXPECT_NE(out.find("----------"), std::string::npos);  // the banner and checks still come

  // 46 words is still a line.
  fresh();
  std::string fullLine = "var-priority 2";
  // "var-priority", "2" and 44 copies of "play" make exactly 46 words, which is still read and
  // applied.
  for (int i = 0; i < 44; ++i) fullLine += " play";
  ASSERT_EQ(load(CLASS_ONLY + "learning\n" + fullLine + "\n"), 0);
  EXPECT_EQ(problem->varPriority[0], 2.0f);
}

TEST_F(Description, LineEndingAtTheLongLineStillGetsTheEndChecks) {
  std::string longLine = "a";
  // "a" followed by 46 more words gives 47. Because reading stops here, the process section and
  // its class-attr line are never reached.
  for (int i = 0; i < 46; ++i) longLine += " a";
  ASSERT_EQ(load("attributes\nplay N yes no\n" + longLine + "\nprocess\nclass-attr play\n"), -1);
  EXPECT_NE(out.find("Corvela: "), std::string::npos);  // the missing class attribute
}

// Read in pieces, the tail of a 10,000-character word would pass for a section of its own.
TEST_F(Description, LineLongerThanTheBufferFailsTheLoadNamingItsLine) {
  ASSERT_EQ(load(CLASS_ONLY + "* " + std::string(10000, 'w') + "\nlearning\n"), -1);
  EXPECT_TRUE(EndsWith(out,
                       "Corvela: Line of more than 4999 characters in problem description "
                       "file\n" +
                           path("problem.cvp") + ", line 5\n"))
      << out;
  // The tail of the long line must not be read as a line of its own, which would raise a second
  // error.
  EXPECT_EQ(out.find("Unknown section"), std::string::npos);
}

TEST_F(Description, MissingDescriptionFailsThroughTheLogOnStandardOutput) {
  ::testing::internal::CaptureStdout();
  // load_description is called directly, because load() would first create the file.
  EXPECT_EQ(load_description(path("absent.cvp").c_str(), *problem), -1);
  // The message names the path and the system's error text for the failed open.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Corvela: Cannot open Problem Description file\n" + path("absent.cvp") +
                ": No such file or directory\n");
}

TEST_F(Description, DescriptionThatCannotBeReadFailsTheLoad) {
  ::testing::internal::CaptureStdout();
  // The folder itself is passed as the path, so the open is refused with "Is a directory".
  EXPECT_EQ(load_description(dir.c_str(), *problem), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Corvela: Cannot open Problem Description file\n" + dir + ": Is a directory\n");
}

TEST_F(Description, LongPathIsOpenedAsGivenAndKeptCut) {
  // 90 characters plus ".cvp", joined to the folder path, make a path longer than 63 characters.
  std::string name(90, 'd');
  name += ".cvp";
  testing::write_file(path(name), CLASS_ONLY);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(load_description(path(name).c_str(), *problem), 0);
  out = ::testing::internal::GetCapturedStdout();
  // The load succeeds from the full path, while descriptionFile keeps only its first 63
  // characters.
  EXPECT_EQ(std::string(problem->descriptionFile.data()), path(name).substr(0, 63));
}

TEST_F(Description, AttributesAreStoredAndNumberedByKind) {
  // "Real" and "Nominal" are accepted as the types R and N. "-" serves as the third word that an F
  // line needs. The scheme name and its arguments are given in mixed case.
  ASSERT_EQ(load("attributes\n"
                 "outlook N sunny overcast rain\n"
                 "temperature R M 15.0 25.5\n"
                 "humidity Real M\n"
                 "row F -\n"
                 "wind R S Equal-Width 4 Abc\n"
                 "play Nominal yes no\n"
                 "process\nclass-attr play\n"),
            0)
      << out;
  const Problem& p = *problem;
  ASSERT_EQ(p.numAttributes, 6);
  const Attribute& outlook = p.attributes[0];
  EXPECT_EQ(outlook.type, 'N');
  EXPECT_EQ(outlook.numValues, 3);
  EXPECT_STREQ(outlook.valueNames[2].data(), "rain");
  const Attribute& temperature = p.attributes[1];
  EXPECT_EQ(temperature.type, 'R');
  EXPECT_EQ(temperature.discType, 'M');
  // Two cut points split the range into three values, named "1", "2" and "3".
  EXPECT_EQ(temperature.numValues, 3);
  EXPECT_EQ(temperature.separators[0], 15.0f);
  EXPECT_EQ(temperature.separators[1], 25.5f);
  EXPECT_STREQ(temperature.valueNames[0].data(), "1");
  EXPECT_STREQ(temperature.valueNames[2].data(), "3");
  EXPECT_EQ(p.attributes[2].numValues, 1);  // no cut point: one value named "1"
  EXPECT_STREQ(p.attributes[2].valueNames[0].data(), "1");
  EXPECT_EQ(p.attributes[3].type, 'F');
  const Attribute& wind = p.attributes[4];
  EXPECT_EQ(wind.discType, 'S');
  // The scheme name and its arguments are stored in lower case. Unused argument slots hold "null".
  EXPECT_STREQ(wind.scheme.data(), "equal-width");
  EXPECT_STREQ(wind.schemeArgs[0].data(), "4");
  EXPECT_STREQ(wind.schemeArgs[1].data(), "abc");
  for (int i = 2; i < MAX_VALUES; ++i) EXPECT_STREQ(wind.schemeArgs[i].data(), "null");
  EXPECT_EQ(p.attributes[5].type, 'N');
  EXPECT_EQ(p.classAttr, 5);
  EXPECT_EQ(p.numClasses, 2);
  EXPECT_STREQ(p.classAttrName.data(), "play");

  // Numeric attributes (R) and the others (N and F) are counted separately. Tracing the six lines:
  // outlook N→0, temperature R→0, humidity R→1, row F→1, wind R→2, play N→2.
  const int isNumeric[] = {0, 1, 1, 0, 1, 0};
  const int column[] = {0, 0, 1, 1, 2, 2};
  for (int a = 0; a < 6; ++a) {
    EXPECT_EQ(p.attributes[a].isNumeric, isNumeric[a]) << a;
    EXPECT_EQ(p.attributes[a].column, column[a]) << a;
  }
  EXPECT_EQ(p.numNumericAttrs, 3);
  EXPECT_EQ(p.numOtherAttrs, 3);
  // maxNumMismatches starts at -1 and ends as the attribute count, which is 6 here.
  EXPECT_EQ(p.maxNumMismatches, 6);
}

TEST_F(Description, SchemeArgumentsBeyondSixteenAreIgnored) {
  std::string line = "x R S scheme";
  // The line carries the arguments "1" to "18", two more than the sixteen slots.
  for (int i = 1; i <= 18; ++i) line += " " + std::to_string(i);
  ASSERT_EQ(load("attributes\n" + line + "\nplay N yes no\nprocess\nclass-attr play\n"), 0);
  // The sixteenth slot holds "16". The extra two arguments are dropped, and the load still returns
  // 0.
  EXPECT_STREQ(problem->attributes[0].schemeArgs[15].data(), "16");
}

TEST_F(Description, BadAttributeLinesFailTheLoad) {
  struct Case {
    const char* line;
    const char* message;  // the end of what the log received
  };
  const Case cases[] = {
      {.line = "x n a b", .message = "Unknown attribute type n (2)"},
      {.line = "x Q a b", .message = "Unknown attribute type Q (2)"},
      {.line = "x N a", .message = "Corvela: Error in attribute specification (2)\n"},
      {.line = "x F", .message = "Corvela: Error in attribute specification (2)\n"},
      {.line = "x R", .message = "Corvela: Error in attribute specification (2)\n"},
      {.line = "x R m 1", .message = "Discretization type should be M, S (attr=2)"},
      {.line = "x R Z", .message = "Discretization type should be M, S (attr=2)"},
  };
  for (const Case& c : cases) {
    fresh();
    ASSERT_EQ(
        load(std::string("attributes\nplay N yes no\n") + c.line + "\nprocess\nclass-attr play\n"),
        -1)
        << c.line;
    const std::string expected = std::string(c.line) + " \n" + c.message;
    EXPECT_TRUE(EndsWith(out, expected));
  }
}

TEST_F(Description, FillerLineNeedsAThirdWordOfAnyKind) {
  ASSERT_EQ(load("attributes\nrow F anything\nplay N yes no\nprocess\nclass-attr play\n"), 0);
}

TEST_F(Description, FiftyFirstAttributeIsRefused) {
  std::string text = "attributes\n";
  // Exactly 50 attributes load. Adding one more fails the load.
  for (int a = 0; a < 50; ++a) text += "a" + std::to_string(a) + " N x y\n";
  ASSERT_EQ(load(text + "process\nclass-attr a0\n"), 0);
  fresh();
  ASSERT_EQ(load(text + "extra N x y\nprocess\nclass-attr a0\n"), -1);
  EXPECT_TRUE(EndsWith(out, "Corvela: Too many attributes (more than configured)\n"));
}

TEST_F(Description, AttributeOfMoreThanSixteenValuesIsRefusedAfterReading) {
  struct Case {
    std::string line;
    int numValues;
  };
  std::string names = "big N";
  // 17 value names, one more than the 16 slots.
  for (int v = 1; v <= 17; ++v) names += " v" + std::to_string(v);
  std::string cuts = "big R M";
  // 16 cut points give 17 values, while the 15 in `fitting` give exactly 16.
  for (int v = 1; v <= 16; ++v) cuts += " " + std::to_string(v);
  std::string fitting = "big R M";
  for (int v = 1; v <= 15; ++v) fitting += " " + std::to_string(v);
  const Case cases[] = {{names, 17}, {cuts, 17}, {fitting, 16}};
  for (const Case& c : cases) {
    fresh();
    int status = load("attributes\n" + c.line + "\nplay N yes no\nprocess\nclass-attr play\n");
    // numValues counts every name or cut point, even beyond the slots, before the limit is
    // checked.
    EXPECT_EQ(problem->attributes[0].numValues, c.numValues) << c.line;
    // Names and cut points beyond the attribute's 16 slots are not kept anywhere.
    EXPECT_STREQ(problem->attributes[0].valueNames[15].data(), c.line == names ? "v16" : "16");
    // The next attribute is still read into its own slot, so reading goes on past the oversized
    // one.
    EXPECT_STREQ(problem->attributes[1].name.data(), "play");
    if (c.numValues <= MAX_VALUES) {
      EXPECT_EQ(status, 0) << c.line;
      EXPECT_EQ(problem->attributes[0].separators[14], 15.0f);
      continue;
    }
    EXPECT_EQ(status, -1) << c.line;
    // The limit is checked only after the banner, so the message follows the dashed line.
    EXPECT_NE(out.find("----------\nCorvela: Configured to use a maximum of 16 values\n"),
              std::string::npos)
        << out;
  }
}

TEST_F(Description, ClassAttributeOfMoreThanTenValuesIsRefusedAfterReading) {
  // The 11 class values a to k exceed the limit of 10 classes.
  ASSERT_EQ(load("attributes\nc N a b c d e f g h i j k\nprocess\nclass-attr c\n"), -1);
  // numClasses keeps the full count of 11, even though the load fails.
  EXPECT_EQ(problem->numClasses, 11);
  EXPECT_TRUE(EndsWith(out, "Corvela: Configured to use a maximum of 10 classes\n"));
}

TEST_F(Description, ClassLimitIsReportedInsteadOfMissingUtilityRows) {
  ASSERT_EQ(load("attributes\nc N a b c d e f g h i j k\nprocess\nclass-attr c\nlearning\n"
                 "classification\n"),
            -1);
  // No utility table is given, yet the class limit is the only error reported.
  EXPECT_EQ(out.find("Utility table"), std::string::npos);
  EXPECT_TRUE(EndsWith(out, "Corvela: Configured to use a maximum of 10 classes\n"));
}

TEST_F(Description, ClassAttributeIsRequiredAndMatchedExactly) {
  // Without a class-attr entry, the error comes after the banner.
  ASSERT_EQ(load("attributes\nplay N yes no\n"), -1);
  EXPECT_TRUE(EndsWith(
      out,
      "----------\nCorvela: No class attribute: the description needs a \"class-attr\" entry\n"));

  fresh();
  // The class attribute's name must match exactly, so "Play" does not match "play".
  ASSERT_EQ(load("attributes\nplay N yes no\nprocess\nclass-attr Play\n"), -1);
  EXPECT_TRUE(EndsWith(out, "Corvela: Unrecognized class attribute\n"));
}

TEST_F(Description, ProcessTypeAndScope) {
  struct Case {
    const char* lines;
    int processType;
    int scope;
  };
  const Case cases[] = {
      {.lines = "process-type learn\n", .processType = 1, .scope = 0},
      {.lines = "process-type Learn+Test\n", .processType = 2, .scope = 0},
      {.lines = "process-type produce\n", .processType = 3, .scope = 0},
      {.lines = "process-type TEST scope\n", .processType = 4, .scope = 0},
      {.lines = "process-type x-validation\n", .processType = 5, .scope = 0},
      {.lines = "process-type learn scope\n", .processType = 1, .scope = 0},
      {.lines = "process-type learn+test SCOPE\n", .processType = 2, .scope = 1},
      {.lines = "process-type x-validation scope\n", .processType = 5, .scope = 1},
      {.lines = "process-type learn+test scope\nprocess-type learn+test\n",
       .processType = 2,
       .scope = 0},
  };
  for (const Case& c : cases) {
    fresh();
    ASSERT_EQ(load(CLASS_ONLY + c.lines), 0) << c.lines;
    EXPECT_EQ(problem->processType, c.processType) << c.lines;
    EXPECT_EQ(problem->scope, c.scope) << c.lines;
  }
  fresh();
  // "learning" is a section name, not a process type, so the load fails.
  ASSERT_EQ(load(CLASS_ONLY + "process-type learning\n"), -1);
  EXPECT_TRUE(EndsWith(out, "Corvela: Unknown Process Type"));
}

TEST_F(Description, ProcessSettings) {
  struct Case {
    const char* line;
    int status;
    int xValFolds;
  };
  const Case cases[] = {
      {.line = "x-val-nfold 1", .status = -1, .xValFolds = 1},
      {.line = "x-val-nfold 101", .status = -1, .xValFolds = 101},
      {.line = "x-val-nfold 2", .status = 0, .xValFolds = 2},
      {.line = "x-val-nfold 100", .status = 0, .xValFolds = 100},
      {.line = "x-val-nfold ten", .status = 0, .xValFolds = 10},
      {.line = "x-val-nfold 5folds", .status = 0, .xValFolds = 5},
  };
  for (const Case& c : cases) {
    fresh();
    EXPECT_EQ(load(CLASS_ONLY + c.line + "\n"), c.status) << c.line;
    EXPECT_EQ(problem->xValFolds, c.xValFolds) << c.line;
    if (c.status < 0) {
      EXPECT_TRUE(EndsWith(out, "Corvela: Cross validation can be 2-fold to 100-fold"));
    }
  }

  fresh();
  ASSERT_EQ(
      load(CLASS_ONLY + "min-tset-ptrs 5\nmax-tset-ptrs 600\nmin-tset-ptrs-reduction 3\n"
                        "max-mem-queue-size 70\nqueue-save-factor 9\nqueue-reduction-factor 0.5\n"
                        "s-val-procession count 2.5 0.25\n"),
      0);
  EXPECT_EQ(problem->minTsetPtrs, 5);
  EXPECT_EQ(problem->maxTsetPtrs, 600);
  EXPECT_EQ(problem->minTsetPtrsReduction, 3);
  EXPECT_EQ(problem->maxMemQueueSize, 70);
  EXPECT_EQ(problem->queueSaveFactor, 9);
  EXPECT_EQ(problem->queueReductionFactor, 0.5f);
  EXPECT_EQ(problem->sValStart, 2.5f);
  EXPECT_EQ(problem->sValStep, 0.25f);
  EXPECT_EQ(out.find("Queue reduction"), std::string::npos);

  // A factor of 0 or 1 prints a warning after the echo of its line but is still stored, and the
  // load still succeeds.
  for (const char* factor : {"0", "1"}) {
    fresh();
    ASSERT_EQ(load(CLASS_ONLY + "queue-reduction-factor " + factor + "\n"), 0);
    EXPECT_EQ(problem->queueReductionFactor, std::stof(factor));
    EXPECT_NE(out.find("queue-reduction-factor " + std::string(factor) +
                       " \nQueue reduction factor between 0 and 1 (exclusive)\n"),
              std::string::npos);
  }

  fresh();
  ASSERT_EQ(load(CLASS_ONLY + "max-queue 7\n"), -1);
  EXPECT_TRUE(EndsWith(out, "Corvela: Unknown entry in PROCESS section max-queue"));
}

TEST_F(Description, SequentialValidationAttributeIsResolvedAtTheEnd) {
  const std::string attrs = "attributes\nday R M 10\nplay N yes no\nprocess\nclass-attr play\n";
  struct Case {
    const char* lines;
    int status;
    int sValAttr;
    const char* message;
  };
  // The s-val-procession name is looked up only at the end of loading, and only for the
  // s-validation process type. "count" gives -1, "day" gives its index 0, and under learn even an
  // unknown name leaves sValAttr at 0.
  const Case cases[] = {
      {.lines = "process-type s-validation\ns-val-procession day 1 1\n",
       .status = 0,
       .sValAttr = 0,
       .message = ""},
      {.lines = "process-type s-validation\ns-val-procession count 1 1\n",
       .status = 0,
       .sValAttr = -1,
       .message = ""},
      {.lines = "process-type learn\ns-val-procession nothing 1 1\n",
       .status = 0,
       .sValAttr = 0,
       .message = ""},
      {.lines = "process-type s-validation\ns-val-procession play 1 1\n",
       .status = -1,
       .sValAttr = 0,
       .message = "Corvela: Attribute for sequential validation must be numeric\n"},
      {.lines = "process-type s-validation\ns-val-procession Day 1 1\n",
       .status = -1,
       .sValAttr = 0,
       .message = "Corvela: Unknown attribute specified for sequential validation\n"},
      {.lines = "process-type s-validation\n",
       .status = -1,
       .sValAttr = 0,
       .message = "Corvela: Unknown attribute specified for sequential validation\n"},
      // A step of 0 or less would test one slice forever; only s-validation checks it.
      {.lines = "process-type s-validation\ns-val-procession count 1 0\n",
       .status = -1,
       .sValAttr = -1,
       .message = "Corvela: Step for sequential validation must be above 0\n"
                  "s-val-procession step: 0\n"},
      {.lines = "process-type s-validation\ns-val-procession day 1 -0.5\n",
       .status = -1,
       .sValAttr = 0,
       .message = "Corvela: Step for sequential validation must be above 0\n"
                  "s-val-procession step: -0.5\n"},
      {.lines = "process-type learn\ns-val-procession count 1 0\n",
       .status = 0,
       .sValAttr = 0,
       .message = ""},
  };
  for (const Case& c : cases) {
    fresh();
    EXPECT_EQ(load(attrs + c.lines), c.status) << c.lines;
    EXPECT_EQ(problem->sValAttr, c.sValAttr) << c.lines;
    const std::string message = c.message;
    EXPECT_TRUE(EndsWith(out, message)) << c.lines;
  }
}

TEST_F(Description, FilesSection) {
  // File names keep their case. Naming an output file creates it, while the log stays on standard
  // output.
  ASSERT_EQ(load("files\ntset-file Train.Data\npset-file test.data\noutput-file " + path("out") +
                 "\nlog-level 2\n" + CLASS_ONLY),
            0);
  EXPECT_STREQ(problem->tsetFile.data(), "Train.Data");
  EXPECT_STREQ(problem->psetFile.data(), "test.data");
  EXPECT_STREQ(problem->outputFile.data(), path("out").c_str());
  EXPECT_NE(problem->outputStream, stdout);
  EXPECT_EQ(problem->logStream, stdout);
  EXPECT_EQ(problem->logLevel, 2);
  EXPECT_TRUE(testing::file_exists(path("out")));
}

TEST_F(Description, UnknownFilesEntryIsReportedOnStandardOutputEvenWithALogFile) {
  // The echo of the unknown line goes to the log file, but the error goes to standard output, with
  // the key in lower case.
  ASSERT_EQ(load(log_to_file() + "Trace-File x\n" + CLASS_ONLY), -1);
  EXPECT_TRUE(EndsWith(out, "Unknown entry in FILES section: trace-file"));
  EXPECT_EQ(log_file(), "Trace-File x \n");
}

TEST_F(Description, StreamFileThatCannotBeCreatedFailsTheLoadAndKeepsTheStream) {
  for (const char* key : {"log-file", "output-file"}) {
    fresh();
    // A path inside a folder that does not exist, so the file cannot be created.
    const std::string bad = path("no/such/folder");
    ASSERT_EQ(load(std::string("files\n") + key + " " + bad + "\n" + CLASS_ONLY), -1) << key;
    // After the failure, both streams still point to standard output.
    EXPECT_EQ(problem->logStream, stdout);
    EXPECT_EQ(problem->outputStream, stdout);
    EXPECT_NE(out.find(bad + " \nCorvela: Cannot create"), std::string::npos) << out;
    EXPECT_TRUE(EndsWith(out, bad + "\n" + bad + ": No such file or directory\n"));
  }
}

TEST_F(Description, SameFileForOutputAndLogIsOneStream) {
  ASSERT_EQ(
      load("files\nlog-file " + path("both") + "\noutput-file " + path("both") + "\n" + CLASS_ONLY),
      0);
  // Naming one path for both the log and the output gives a single FILE*, which close_files closes
  // once.
  EXPECT_EQ(problem->outputStream, problem->logStream);
  std::fprintf(problem->outputStream, "result\n");
  close_files();
  std::string both = testing::read_file(path("both"));
  // The log-file line went to standard output. From the output-file line on, the echo goes into
  // the shared file, and the later "result" lands after it.
  const std::string echo = "output-file " + path("both") + " \nattributes \n";
  EXPECT_EQ(both.substr(0, echo.size()), echo);
  EXPECT_TRUE(EndsWith(both, "result\n"));
}

TEST_F(Description, LogFileNamedAgainHoldsOnlyWhatCameAfter) {
  std::string text = log_to_file();
  // About 3,000 characters of comments, written to the first log before it is named again.
  for (int i = 0; i < 60; ++i) text += "* a comment long enough to fill the stream's buffer\n";
  ASSERT_EQ(load(text + "log-file " + path("log") + "\n" + CLASS_ONLY), 0);
  const std::string log = log_file();
  // Naming the log file again starts it over, so it holds only what came after the second naming.
  // The second log-file line itself is not in it.
  EXPECT_EQ(log.substr(0, 12), "attributes \n");
  EXPECT_EQ(log.find("comment"), std::string::npos) << log;
}

TEST_F(Description, LogItemsAddUpAndNoneClearsThem) {
  // Items from separate log lines add up.
  ASSERT_EQ(load("files\nlog NEW_RULES\nlog CLASSIFICATION MEM_ALLOC\n" + CLASS_ONLY), 0);
  EXPECT_EQ(problem->logItems[LOG_NEW_RULES], 1);
  EXPECT_EQ(problem->logItems[LOG_CLASSIFICATION], 1);
  EXPECT_EQ(problem->logItems[LOG_MEM_ALLOC], 1);
  EXPECT_EQ(problem->logItems[LOG_CORRELATION], 0);

  fresh();
  // NONE clears the items set before it, even on the same line, and CLASSIFICATION after it is
  // still set.
  ASSERT_EQ(load("files\nlog NEW_RULES NONE CLASSIFICATION\n" + CLASS_ONLY), 0);
  for (int item = 0; item < NUM_LOG_ITEMS; ++item) {
    EXPECT_EQ(problem->logItems[item], item == LOG_CLASSIFICATION ? 1 : 0) << item;
  }
}

TEST_F(Description, UnfamiliarLogItemEndsTheProgram) {
  // Item names are case-sensitive, so "new_rules" is unfamiliar and ends the process with exit
  // code 255.
  EXPECT_EXIT((void)load(log_to_file() + "log NEW_RULES new_rules\n" + CLASS_ONLY),
              ::testing::ExitedWithCode(255), "");
  // The process that exited wrote its message into the log file, which the test reads afterwards.
  EXPECT_EQ(testing::read_file(path("log")),
            "log NEW_RULES new_rules \nCorvela: Unfamiliar logging item: new_rules\n");
}

TEST_F(Description, UtilityTableRowsAreReadInClassOrder) {
  // A second table starts again at row 0; a word that is not a number keeps its entry.
  ASSERT_EQ(load("attributes\nc N a b c\nprocess\nclass-attr c\nclass-utility-table\n"
                 "1 -2 0.5\n0 1 x\n0 0 1\nlearning\nclassification\n"
                 "class-utility-table\n2 x 2\n"),
            0)
      << out;
  const float expected[3][3] = {{2, -2, 2}, {0, 1, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(problem->classUtility[r][c], expected[r][c]) << r << c;
  }
  // Rows and columns beyond the three classes keep the identity default.
  EXPECT_EQ(problem->classUtility[3][3], 1.0f);
}

TEST_F(Description, UtilityTableOfTheWrongShapeEndsTheProgram) {
  const std::string head = log_to_file() + "attributes\nc N a b c\nprocess\nclass-attr c\n";
  struct Case {
    const char* table;
    const char* message;
  };
  const Case cases[] = {
      {.table = "class-utility-table\n1 0 0\n0 1\n",
       .message = "0 1 \nCorvela: Utility table must have exactly 3 columns"},
      {.table = "class-utility-table\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n",
       .message = "1 1 1 \nCorvela: Utility table must have exactly 3 rows"},
      {.table = "class-utility-table\n1 0 0\n0 1 0\nlearning\n",
       .message = "learning \nCorvela: Utility table must have exactly 3 rows"},
      {.table = "class-utility-table\n1 0 0\n0 1 0\nClassification\n",
       .message = "Classification \nCorvela: Utility table must have exactly 3 rows"},
  };
  for (const Case& c : cases) {
    fresh();
    EXPECT_EXIT((void)load(head + c.table), ::testing::ExitedWithCode(255), "") << c.table;
    const std::string log = testing::read_file(path("log"));
    const std::string message = c.message;
    ASSERT_GE(log.size(), message.size());
    EXPECT_TRUE(EndsWith(log, message)) << c.table;
  }
}

TEST_F(Description, UtilityTableLastInTheFileIsNotCheckedForRows) {
  // A table cut short by the end of the file is accepted, and its one row is still stored.
  ASSERT_EQ(load("attributes\nc N a b c\nprocess\nclass-attr c\nclass-utility-table\n3 0 0\n"), 0);
  EXPECT_EQ(problem->classUtility[0][0], 3.0f);
}

TEST_F(Description, UtilityTableForMoreThanTenClassesIsRefused) {
  ASSERT_EQ(load("attributes\nc N a b c d e f g h i j k\nprocess\nclass-attr c\n"
                 "class-utility-table\n1 0 0 0 0 0 0 0 0 0 0\n"),
            -1);
  EXPECT_TRUE(EndsWith(out, "Corvela: Configured to use a maximum of 10 classes\n"));
  for (int c = 0; c < MAX_CLASSES; ++c)
    EXPECT_EQ(problem->classUtility[0][c], c == 0 ? 1.0f : 0.0f);
}

TEST_F(Description, LearningSettings) {
  ASSERT_EQ(load("attributes\noutlook N sunny rain\nplay N yes no\nprocess\nclass-attr play\n"
                 "learning\n"
                 "initial-setree-file tree.save\ninitial-setree-file NONE\n"
                 "intermediate-rules-files Inter\nfinal-rules-file Final.rul\n"
                 "exploration-policy support BEAM\nexploration-policy info-gain\n"
                 "attr-selection-measure Gain-Ratio\nsignificance-method chi-square\n"
                 "max-conds 3\nmax-beam 40\nreexpand-root ON\n"
                 "remove-subsumed off\nextend-rules on\ngeneralize-rules yes\n"
                 "min-coverage 0.5\nmin-utility 2\nmin-avg-utility 3\nmin-new-utility 4\n"
                 "min-gen-utility 5\n"
                 "var-priority 0.5 nothing play outlook\nvar-priority 7\n"
                 "breakpoint rules* 1 2 30\n"),
            0)
      << out;
  const Problem& p = *problem;
  EXPECT_STREQ(p.initialSetreeFile.data(), "tree.save");
  EXPECT_STREQ(p.intermediateRulesFiles.data(), "Inter");
  EXPECT_STREQ(p.finalRulesFile.data(), "Final.rul");
  for (int slot = 0; slot < NUM_POLICIES; ++slot) {
    bool on = slot == POLICY_SUPPORT || slot == POLICY_BEAM || slot == POLICY_INFO_GAIN;
    EXPECT_EQ(p.explorationPolicy[slot], on ? 1 : 0) << slot;
  }
  EXPECT_EQ(p.scoreMeasure, SCORE_GAIN_RATIO);
  EXPECT_EQ(p.significanceMethod, SIGNIFICANCE_CHI_SQUARE);
  EXPECT_EQ(p.maxConds, 3);
  EXPECT_EQ(p.maxBeam, 40);
  EXPECT_EQ(p.reexpandRoot, 1);
  EXPECT_EQ(p.removeSubsumed, 0);
  EXPECT_EQ(p.extendRules, 1);
  EXPECT_EQ(p.generalizeRules, 0);
  EXPECT_EQ(p.minCoverage, 0.5f);
  EXPECT_EQ(p.minUtility, 2.0f);
  EXPECT_EQ(p.minAvgUtility, 3.0f);
  EXPECT_EQ(p.minNewUtility, 4.0f);
  EXPECT_EQ(p.minGenUtility, 5.0f);
  // min-utility in the LEARNING section sets minUtility, not classMinUtility.
  EXPECT_EQ(p.classMinUtility, -999999.0f);
  EXPECT_EQ(p.varPriority[0], 0.5f);
  EXPECT_EQ(p.varPriority[1], 0.5f);
  EXPECT_EQ(p.varPriority[2], 1.0f);
  EXPECT_EQ(p.breakpointCriterion, BREAKPOINT_RULES_TIMES);
  EXPECT_EQ(p.breakpointStart, 1.0f);
  EXPECT_EQ(p.breakpointStep, 2.0f);
  EXPECT_EQ(p.breakpointLimit, 30.0f);
}

TEST_F(Description, BadLearningEntriesFailTheLoad) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {.line = "breakpoint rules+ 1 2",
       .message = "Corvela: For breakpoint, specify start point, step, and limit\n"},
      {.line = "breakpoint rules+ 1 2 3 4",
       .message = "Corvela: For breakpoint, specify start point, step, and limit\n"},
      {.line = "breakpoint often", .message = "Corvela: Unknown breakpoint criterion\n"},
      {.line = "exploration-policy support Random",
       .message = "Unrecognized exploration policy random\n"},
      {.line = "attr-selection-measure gain",
       .message = "Corvela: Unknown attribute selection measure\n"},
      {.line = "significance-method binomial", .message = "Corvela: Unknown significance method\n"},
      {.line = "Max-Depth 3",
       .message = "Corvela: illegal entry in LEARNING section (max-depth)\n"},
      {.line = "var-priority high play",
       .message = "Corvela: The priority of var-priority is not a number: high\n"},
      {.line = "focus-subtree heavy (play=yes)",
       .message = "Corvela: The weight of focus-subtree is not a number: heavy\n"},
      {.line = "min-tset-support 1 2 3 4 5 6 7 8 9 10 11",
       .message = "Corvela: Too many values for min-tset-support (at most 10 classes)\n"},
  };
  for (const Case& c : cases) {
    fresh();
    ASSERT_EQ(load(CLASS_ONLY + "learning\n" + c.line + "\n"), -1) << c.line;
    const std::string message = c.message;
    ASSERT_GE(out.size(), message.size());
    EXPECT_TRUE(EndsWith(out, message)) << c.line;
  }
  // The list that was refused in the last case leaves the default of 1 in place.
  EXPECT_EQ(problem->minTsetSupport[0], 1);
}

TEST_F(Description, BreakpointNoneIgnoresTheNumbers) {
  // "none" sets the criterion to 0 but keeps the start and limit from the earlier line.
  ASSERT_EQ(load(CLASS_ONLY + "learning\nbreakpoint rules+ 1 2 3\nbreakpoint none 4 5\n"), 0);
  EXPECT_EQ(problem->breakpointCriterion, 0);
  EXPECT_EQ(problem->breakpointStart, 1.0f);
  EXPECT_EQ(problem->breakpointLimit, 3.0f);
}

TEST_F(Description, PerClassLists) {
  struct Case {
    const char* line;
    float expected[MAX_CLASSES];
  };
  const Case cases[] = {
      {.line = "minimum-significance NONE", .expected = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
      {.line = "minimum-significance 0.9",
       .expected = {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f}},
      {.line = "minimum-significance 0.5 0.25", .expected = {0.5f, 0.25f, 3, 3, 3, 3, 3, 3, 3, 3}},
      {.line = "minimum-significance x", .expected = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {.line = "minimum-significance 1 x 2", .expected = {1, 3, 2, 3, 3, 3, 3, 3, 3, 3}},
      {.line = "minimum-significance 1 2 3 4 5 6 7 8 9 10",
       .expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    fresh();
    // Start every class at 3 so that kept values show.
    ASSERT_EQ(load(CLASS_ONLY + "learning\nminimum-significance 3\n" + c.line + "\n"), 0) << c.line;
    for (int k = 0; k < MAX_CLASSES; ++k) {
      EXPECT_EQ(problem->minSignificance[k], c.expected[k]) << c.line << " class " << k;
    }
  }

  fresh();
  ASSERT_EQ(load(CLASS_ONLY +
                 "learning\nminimum-disc-support 4\nmin-tset-support 5 6\n"
                 "min-new-tset-support 7\nmin-new-tset-support none\nmin-percent-support 12.5\n"
                 "classification\nminimum-significance 0.75\n"),
            0);
  EXPECT_EQ(problem->minDiscSupport[9], 4);
  EXPECT_EQ(problem->minTsetSupport[0], 5);
  EXPECT_EQ(problem->minTsetSupport[1], 6);
  EXPECT_EQ(problem->minTsetSupport[2], 1);
  EXPECT_EQ(problem->minNewTsetSupport[3], 1);
  EXPECT_EQ(problem->minPercentSupport[5], 12.5f);
  // In the CLASSIFICATION section, minimum-significance sets classMinSignificance and leaves
  // minSignificance alone.
  EXPECT_EQ(problem->classMinSignificance[9], 0.75f);
  EXPECT_EQ(problem->minSignificance[9], -1.0f);
}

TEST_F(Description, FocusSubtreesAreStoredAsTextAndAtMostFive) {
  std::string lines = "learning\n";
  // Each focus-subtree line gives a weight and then the subtree text, stored as written. The
  // weight of the fifth is 5.
  for (int f = 1; f <= 5; ++f) lines += "focus-subtree " + std::to_string(f) + " (play=yes)\n";
  ASSERT_EQ(load(CLASS_ONLY + lines), 0);
  EXPECT_EQ(problem->focusCount, 5);
  EXPECT_EQ(problem->focusWeight[4], 5.0f);
  EXPECT_STREQ(problem->focusText[0].data(), "(play=yes)");

  fresh();
  ASSERT_EQ(load(CLASS_ONLY + lines + "focus-subtree 6 (play=no)\n"), -1);
  // The sixth subtree is refused, and the count stays at 5.
  EXPECT_EQ(problem->focusCount, 5);
  EXPECT_TRUE(EndsWith(out, "Corvela: Too many focus subtrees (at most 5)\n"));

  fresh();
  std::string many = "focus-subtree 1 ";
  // 21 conditions, one more than a focus subtree allows.
  for (int k = 0; k < 21; ++k) many += "(a)";
  ASSERT_EQ(load(CLASS_ONLY + "learning\n" + many + "\n"), -1);
  EXPECT_NE(out.find("Corvela: A focus subtree has at most 20 conditions"), std::string::npos);
}

TEST_F(Description, ClassificationSettings) {
  // The criterion and weight words match in any case. min-utility here sets classMinUtility. The
  // negative max-num-mismatches becomes the attribute count, which is 3 (a, b and play).
  ASSERT_EQ(load("attributes\na N x y\nb N x y\nplay N yes no\nprocess\nclass-attr play\n"
                 "learning\nmin-utility 4\nclassification\nresolution-criterion Utility INVQ\n"
                 "min-utility 0.5\nmax-num-mismatches -5\nmax-percent-mismatches 20\n"
                 "max-resolvents 3\n"),
            0);
  EXPECT_EQ(problem->resolutionCriterion, RESOLUTION_UTILITY);
  EXPECT_EQ(problem->resolutionWeight, WEIGHT_INVQ);
  EXPECT_EQ(problem->classMinUtility, 0.5f);
  EXPECT_EQ(problem->minUtility, 4.0f);
  EXPECT_EQ(problem->maxNumMismatches, 3);
  EXPECT_EQ(problem->maxPercentMismatches, 20.0f);
  EXPECT_EQ(problem->maxResolvents, 3);

  fresh();
  ASSERT_EQ(load(CLASS_ONLY + "classification\nmax-num-mismatches 2\nmax-percent-mismatches 20\n"
                              "max-resolvents 3\nmax-num-mismatches all\n"
                              "max-percent-mismatches all\nmax-resolvents all\n"),
            0);
  // "all" is not a number for any of the three entries. The percentage returns to 100 and the
  // resolvent limit to -1.
  EXPECT_EQ(problem->maxNumMismatches, 1);  // not a number: -1, then the attribute count
  EXPECT_EQ(problem->maxPercentMismatches, 100.0f);
  EXPECT_EQ(problem->maxResolvents, -1);

  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {.line = "resolution-criterion best vote",
       .message = "Corvela: Unknown resolution criterion\n"},
      {.line = "resolution-criterion utility", .message = "Corvela: Unknown resolution weight\n"},
      {.line = "resolution-criterion utility most",
       .message = "Corvela: Unknown resolution weight\n"},
      {.line = "min-support 2",
       .message = "Corvela: illegal entry in CLASSIFICATION section (min-support)\n"},
  };
  for (const Case& c : cases) {
    fresh();
    ASSERT_EQ(load(CLASS_ONLY + "classification\n" + c.line + "\n"), -1) << c.line;
    const std::string message = c.message;
    EXPECT_TRUE(EndsWith(out, message)) << c.line;
  }
  // The last case failed on an unknown entry before any criterion was set, so the default
  // RESOLUTION_ACCURACY remains.
  EXPECT_EQ(problem->resolutionCriterion, RESOLUTION_ACCURACY);
  // The criterion is stored before the weight is checked.
  fresh();
  ASSERT_EQ(load(CLASS_ONLY + "classification\nresolution-criterion utility\n"), -1);
  EXPECT_EQ(problem->resolutionCriterion, RESOLUTION_UTILITY);
}

}  // namespace
}  // namespace corvela
