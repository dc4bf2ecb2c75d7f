/*
 * Tests load_training_set end to end. Each case writes a data file to a fresh temporary directory,
 * builds a Problem by hand from nominal, static numeric or filler attributes, loads it, and checks
 * the status, the DataSet's sizes, codes and duplicate counts, and the exact text sent to the
 * problem's log stream. Weather data with a statically discretized temperature covers the normal
 * path and the log at several levels. Other cases cover bad fields, unreadable files, a blank
 * file, numeric classes and failing schemes. The last test compares which file line stands for
 * each group of equal rows against a reference merge sort written here.
 */
#include "data/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/statistics.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::make_temp_dir;
using testing::read_stream;
using testing::write_file;

// Value codes follow the list order, so the first name codes as 0, and numValues ends as the list
// length.
void nominal(Attribute& attr, const char* name, std::initializer_list<const char*> values) {
  copy_name(attr.name, name);
  attr.type = 'N';
  attr.numValues = 0;
  for (const char* v : values) copy_name(attr.valueNames[attr.numValues++], v);
}

// Every scheme argument slot is first set to "null", and the given args then overwrite the slots
// from index 0.
void static_numeric(Attribute& attr, const char* name, const char* scheme,
                    std::initializer_list<const char*> args) {
  copy_name(attr.name, name);
  attr.type = 'R';
  attr.discType = 'S';
  attr.isNumeric = 1;
  copy_name(attr.scheme, scheme);
  for (Name& slot : attr.schemeArgs) copy_name(slot, "null");
  int i = 0;
  for (const char* a : args) copy_name(attr.schemeArgs[i++], a);
}

// outlook N (sunny overcast rain), temp R S uniform-count 2, row F, play N (yes no) = class.
std::unique_ptr<Problem> weather_problem() {
  auto problem = make_problem();
  problem->numAttributes = 4;
  nominal(problem->attributes[0], "outlook", {"sunny", "overcast", "rain"});
  static_numeric(problem->attributes[1], "temp", "uniform-count", {"2"});
  copy_name(problem->attributes[2].name, "row");
  // Type 'F' is a filler column: it codes as 0 in every loaded row here, so lines that differ only
  // in this column merge.
  problem->attributes[2].type = 'F';
  nominal(problem->attributes[3], "play", {"yes", "no"});
  problem->classAttr = 3;
  problem->numClasses = 2;
  return problem;
}

// Five lines, a blank one and a CRLF among them; temp splits at 20, so the second "sunny"
// line (20) codes like the first (10) and the fifth.
const char* const WEATHER =
    "sunny 10 a yes\n"
    "rain\t30 b no\r\n"
    "\n"
    "sunny 20 c yes\n"
    "  overcast 30 d yes\n"
    "sunny 10 z yes";

// Each value line shows the yes and no counts and their sum over the five lines; for example,
// sunny has 3 yes and 0 no.
const char* const SECOND_SCAN =
    "Second scan: static discretization\n"
    "\nNominal outlook (3 values)\nValues:\n ( 3 0 | 3) sunny\n ( 1 0 | 1) overcast\n"
    " ( 0 1 | 1) rain\n";
// Temperatures 10, 30, 20, 30 and 10 give Avg 20 and STD sqrt(400/5) = 8.94427, the population
// deviation. The bin up to 20 holds the three sunny lines (3 yes), and the other bin holds
// overcast and rain (1 and 1).
const char* const TEMP_REPORT =
    "Static, Uniform-Count\nMin=10, Max=30, Avg=20, STD=8.94427\n"
    "Separators:\n ( 3 0 | 3) 20\n ( 1 1 | 2)\n"
    "\nFiller row\n";

// The problem is kept beside the set because the log and the attributes written by the load are
// read afterwards.
struct Loaded {
  std::unique_ptr<Problem> problem;
  DataSet set{};
  std::string path;
  int status = 0;
};

// The path is kept so that failure messages naming the file can be matched.
Loaded load(std::unique_ptr<Problem> problem, const std::string& text) {
  Loaded result{std::move(problem), {}, make_temp_dir() + "/train.dat"};
  write_file(result.path, text);
  result.status = load_training_set(*result.problem, result.path.c_str(), result.set);
  return result;
}

std::vector<int> row_codes(const DataSet& set, int row) {
  std::vector<int> codes;
  for (int a = 0; a < set.numAttributes; ++a)
    codes.push_back(static_cast<int>(get_value(set, row, a)));
  return codes;
}

TEST(LoadTrainingSet, DiscretizesCodesAndMergesDuplicates) {
  Loaded loaded = load(weather_problem(), WEATHER);
  ASSERT_EQ(loaded.status, 0);
  const DataSet& set = loaded.set;
  // Five lines collapse to three rows. The three sunny-yes lines (temperatures 10, 20 and 10) code
  // alike because 20 falls in the lower bin, which gives counts 3, 1 and 1 in the file order
  // sunny, rain, overcast. Capacity is one more than the row count, so there are 4 x 4 = 16 codes.
  // No real columns remain, because temp is coded.
  EXPECT_EQ(set.numInstances, 3);
  EXPECT_EQ(set.capacity, 4);
  EXPECT_EQ(loaded.problem->numDistinct, 3);
  EXPECT_EQ(set.realWidth, 0);
  EXPECT_EQ(set.codeWidth, 4);
  EXPECT_EQ(set.codes.size(), 16u);
  EXPECT_EQ(set.counts, (std::vector<int>{3, 1, 1, 0}));
  EXPECT_EQ(set.balance, (std::vector<std::int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(row_codes(set, 0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(row_codes(set, 1), (std::vector<int>{2, 1, 0, 1}));
  EXPECT_EQ(row_codes(set, 2), (std::vector<int>{1, 1, 0, 0}));
  const Attribute& temp = loaded.problem->attributes[1];
  EXPECT_EQ(temp.numValues, 2);
  EXPECT_EQ(temp.separators[0], 20.0f);
  EXPECT_STREQ(temp.valueNames[1].data(), "2");
}

TEST(LoadTrainingSet, LogFollowsTheLevelAndTheMemoryItem) {
  const std::string head = "Corvela: Loading training set\n\n";
  // Level 0 still prints the outlook and temp reports. Level 2 adds the Discretizing heading, and
  // levels 6 and 9 add the scan and done lines. Level 9 also dumps each row as its count followed
  // by its codes. The memory lines depend only on LOG_MEM_ALLOC, and the 5 in them is the line
  // count from the first scan.
  const struct {
    int level;
    bool memAlloc;
    std::string log;
  } cases[] = {
      {6, false,
       head + "First scan: determine sizes-->5\n" + SECOND_SCAN + "\nDiscretizing temp\n" +
           TEMP_REPORT +
           "Corvela: Third scan: removing duplicates\n"
           "Found 3 distinct instances (out of 5)\n"
           "Corvela: Done loading training set\n"},
      {0, false, head + SECOND_SCAN + TEMP_REPORT},
      {2, true,
       head + SECOND_SCAN + "\nDiscretizing temp\n" + TEMP_REPORT +
           "Allocating memory (5)...Done\nAllocating memory for sorting...Done\n"
           "Found 3 distinct instances (out of 5)\nRe-allocating memory...Done\n"},
      {9, true,
       head + "First scan: determine sizes-->5\n" + SECOND_SCAN + "\nDiscretizing temp\n" +
           TEMP_REPORT +
           "Corvela: Third scan: removing duplicates\n"
           "Allocating memory (5)...Done\nAllocating memory for sorting...Done\n"
           "Found 3 distinct instances (out of 5)\nRe-allocating memory...Done\n"
           "Corvela: Done loading training set\n"
           "Training Set:\n3: 0.0 0.0 0.0 0.0 \n1: 2.0 1.0 0.0 1.0 \n1: 1.0 1.0 0.0 0.0 \n"},
  };
  for (const auto& c : cases) {
    auto problem = weather_problem();
    problem->logLevel = c.level;
    problem->logItems[LOG_MEM_ALLOC] = c.memAlloc ? 1 : 0;
    Loaded loaded = load(std::move(problem), WEATHER);
    ASSERT_EQ(loaded.status, 0);
    EXPECT_EQ(read_stream(loaded.problem->logStream), c.log) << "level " << c.level;
  }
}

TEST(LoadTrainingSet, CorrelationItemsReportBeforeAndAfterDiscretization) {
  auto problem = weather_problem();
  problem->logLevel = 0;
  problem->logItems[LOG_CORRELATION] = 1;
  problem->logItems[LOG_DISCRETE_CORRELATION] = 1;
  Loaded loaded = load(std::move(problem), WEATHER);
  ASSERT_EQ(loaded.status, 0);
  const std::string headings =
      "Correlations for outlook\nCorrelations for temp\nCorrelations for row\n"
      "Correlations for play\n";
  // Adding the offset just past SECOND_SCAN's first newline skips its heading, which is printed
  // here before the correlation lines. Each of the four attributes gets a heading both before and
  // after discretization.
  EXPECT_EQ(read_stream(loaded.problem->logStream),
            std::string("Corvela: Loading training set\n\nSecond scan: static discretization\n"
                        "Testing correlations\nTesting correlations before discretization\n") +
                headings + (SECOND_SCAN + std::string(SECOND_SCAN).find('\n') + 1) + TEMP_REPORT +
                "Testing correlations after discretization\n" + headings);
}

TEST(LoadTrainingSet, FailuresNameTheLineAndTheFile) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"sunny 10 a yes\n\n \t \nrain 30 b\nsunny 1 a yes\n",
       "Corvela: Too few fields in data set (line=2)\n"},
      {"sunny 10 a yes\n\nrain 30 b no extra", "Corvela: Too many fields in data set (line=2)\n"},
      {"sunny 10 a yes\nrain hot b no\n", "Corvela: Not a number hot for temp (2) line=1\n"},
      // No finite float: the statistics and separators would all be NaN or infinite.
      {"sunny 10 a yes\nrain 3 b no\nrain -Infinity b no\n",
       "Corvela: Not a number -Infinity for temp (2) line=2\n"},
      {"sunny NaN a yes\n", "Corvela: Not a number NaN for temp (2) line=0\n"},
  };
  for (const auto& c : cases) {
    auto problem = weather_problem();
    problem->logLevel = 0;
    Loaded loaded = load(std::move(problem), c.text);
    EXPECT_EQ(loaded.status, -1) << c.text;
    const std::string log = read_stream(loaded.problem->logStream);
    const std::string tail = std::string(c.message) + "Data set: " + loaded.path + "\n";
    ASSERT_GE(log.size(), tail.size()) << log;
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << c.text;
    EXPECT_TRUE(loaded.set.codes.empty() && loaded.set.reals.empty() && loaded.set.counts.empty());
  }
}

TEST(LoadTrainingSet, MissingFileFailsNamingIt) {
  auto problem = weather_problem();
  DataSet set{};
  const std::string path = make_temp_dir() + "/absent.dat";
  EXPECT_EQ(load_training_set(*problem, path.c_str(), set), -1);
  // With no log level set here, the first-scan heading is printed with no newline before the open
  // error. The text after the path is the system's error message.
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Loading training set\n\nFirst scan: determine sizes"
            "Corvela: Cannot open data set\nData set: " +
                path + ": No such file or directory\n");
}

TEST(LoadTrainingSet, FileThatCannotBeReadFailsNamingItAndTheReason) {
  // A directory opens for reading like a file; only its first read fails.
  auto problem = weather_problem();
  problem->logLevel = 0;
  DataSet set{};
  const std::string path = make_temp_dir();
  EXPECT_EQ(load_training_set(*problem, path.c_str(), set), -1);
  // A directory fails with the same "Cannot open" message as a missing file, followed by the
  // system's text for reading a directory.
  EXPECT_EQ(read_stream(problem->logStream),
            "Corvela: Loading training set\n\nCorvela: Cannot open data set\nData set: " + path +
                ": Is a directory\n");
  EXPECT_TRUE(set.codes.empty() && set.reals.empty() && set.counts.empty());
}

TEST(LoadTrainingSetDeathTest, UnknownNominalValueStopsTheProgram) {
  auto problem = weather_problem();
  // EXPECT_EXIT matches its pattern against the child's standard error, so the log goes there.
  // "cloudy" is not one of outlook's values, and the load ends the process with code 255 instead
  // of returning. Outlook is (1) by 1-based position, and line=1 is the second line counted from
  // 0.
  problem->logStream = stderr;
  const std::string path = make_temp_dir() + "/train.dat";
  write_file(path, "sunny 10 a yes\ncloudy 10 a yes\n");
  DataSet set{};
  EXPECT_EXIT((void)load_training_set(*problem, path.c_str(), set), ::testing::ExitedWithCode(255),
              "Unrecognized value cloudy for outlook \\(1\\) line=1\n$");
}

TEST(LoadTrainingSet, BlankFileLoadsAnEmptySetAndPriorsStayZero) {
  auto problem = weather_problem();
  problem->logLevel = 2;
  // Whitespace-only lines leave no rows. The set still gets one slot of counts and balance, the
  // statistics print as zeros, and compute_priors with n=0 is expected to leave the first prior at
  // 0.
  Loaded loaded = load(std::move(problem), "\n  \n\t\n");
  ASSERT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.set.numInstances, 0);
  EXPECT_EQ(loaded.set.capacity, 1);
  EXPECT_EQ(loaded.set.counts.size(), 1u);
  EXPECT_EQ(loaded.set.balance.size(), 1u);
  const std::string log = read_stream(loaded.problem->logStream);
  EXPECT_NE(log.find("Min=0, Max=0, Avg=0, STD=0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Found 0 distinct instances (out of 0)\n"), std::string::npos) << log;
  compute_priors(*loaded.problem, loaded.set);
  EXPECT_EQ(read_stream(loaded.problem->logStream), log + "Computing Priors, n=0 :0 0 \n");
  EXPECT_EQ(loaded.problem->classPriors[0], 0.0f);
}

TEST(LoadTrainingSet, IdenticalLinesBecomeOneRowCountingThem) {
  auto problem = weather_problem();
  problem->logLevel = 0;
  // x and y sit in the filler column, so all four lines code alike and become one row with count
  // 4.
  Loaded loaded = load(std::move(problem), "rain 5 x no\nrain 5 y no\nrain 5 x no\nrain 5 x no\n");
  ASSERT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.set.numInstances, 1);
  EXPECT_EQ(loaded.set.counts[0], 4);
}

// One nominal attribute v (x y z) and a class of one value: the file order of the lines
// decides which line stands for each group.
std::unique_ptr<Problem> one_column_problem() {
  auto problem = make_problem();
  problem->logLevel = 0;
  problem->numAttributes = 2;
  nominal(problem->attributes[0], "v", {"x", "y", "z"});
  nominal(problem->attributes[1], "c", {"a"});
  problem->classAttr = 1;
  problem->numClasses = 1;
  return problem;
}

TEST(SortRows, OrderAmongEqualRowsDecidesTheRepresentatives) {
  struct Case {
    std::vector<const char*> lines;
    std::vector<int> codes;  // value of v in each distinct row, in TSet order
    std::vector<int> counts;
  };
  std::vector<const char*> twenty = {"x", "z", "z", "z", "z", "z", "z", "z", "z", "z",
                                     "y", "x", "z", "z", "z", "z", "z", "z", "z", "z"};
  const Case cases[] = {
      // Exchange sort: the first x line stands for both x lines.
      {{"x", "y", "x"}, {0, 1}, {2, 1}},
      // Merge of two halves of ten: equal rows take the second half's first, so line 11
      // stands for the x lines, and line 10 (y) comes before it.
      {twenty, {1, 0, 2}, {1, 2, 17}},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const char* v : c.lines) text += std::string(v) + " a\n";
    Loaded loaded = load(one_column_problem(), text);
    ASSERT_EQ(loaded.status, 0);
    ASSERT_EQ(loaded.set.numInstances, static_cast<int>(c.codes.size()));
    for (std::size_t r = 0; r < c.codes.size(); ++r) {
      EXPECT_EQ(get_value(loaded.set, static_cast<int>(r), 0), static_cast<float>(c.codes[r]));
      EXPECT_EQ(loaded.set.counts[r], c.counts[r]);
    }
  }
}

TEST(LoadTrainingSet, NumericClassIsDiscretizedFirstAndCoded) {
  auto problem = make_problem();
  problem->numAttributes = 2;
  nominal(problem->attributes[0], "colour", {"red", "blue"});
  static_numeric(problem->attributes[1], "y", "uniform", {"2"});
  problem->classAttr = 1;
  // Uniform 2 over 1, 2, 9, 10 and 1 splits at (1 + 10) / 2 = 5.5, with Avg 23/5 = 4.6 and STD
  // sqrt(81.2/5) = 4.02989. The load sets numClasses to 2. The three red lines form row 0 with
  // count 3, and the two blue lines form row 1 with count 2.
  Loaded loaded = load(std::move(problem), "red 1\nred 2\nblue 9\nblue 10\nred 1\n");
  ASSERT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.problem->numClasses, 2);
  EXPECT_EQ(loaded.problem->attributes[1].separators[0], 5.5f);
  EXPECT_EQ(loaded.set.counts, (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(row_codes(loaded.set, 0), (std::vector<int>{0, 0}));
  EXPECT_EQ(row_codes(loaded.set, 1), (std::vector<int>{1, 1}));
  const std::string log = read_stream(loaded.problem->logStream);
  EXPECT_NE(log.find("Second scan: static discretization\n"
                     "\nDiscretizing Class Attribute (y)\nStatic, Uniform\n"
                     "Min=1, Max=10, Avg=4.6, STD=4.02989\n"
                     "Separators:\n ( 3 0 | 3) 5.5\n ( 0 2 | 2)\n"
                     "\nNominal colour (2 values)\nValues:\n ( 3 0 | 3) red\n ( 0 2 | 2) blue\n"),
            std::string::npos)
      << log;
}

TEST(LoadTrainingSet, ManualNumericClassIsCodedByItsSeparators) {
  auto problem = make_problem();
  problem->logLevel = 0;
  problem->numAttributes = 2;
  nominal(problem->attributes[0], "colour", {"red", "blue"});
  Attribute& y = problem->attributes[1];
  copy_name(y.name, "y");
  y.type = 'R';
  y.discType = 'M';
  y.numValues = 2;
  y.separators[0] = 3.0f;
  problem->classAttr = 1;
  problem->numClasses = 2;
  // The given separator decides the class: 3 itself codes as 0 and 5 codes as 1. Their statistics
  // are Avg 4 and STD 1, and no scheme line is printed.
  Loaded loaded = load(std::move(problem), "red 3\nblue 5\n");
  ASSERT_EQ(loaded.status, 0);
  EXPECT_EQ(row_codes(loaded.set, 0), (std::vector<int>{0, 0}));
  EXPECT_EQ(row_codes(loaded.set, 1), (std::vector<int>{1, 1}));
  EXPECT_EQ(read_stream(loaded.problem->logStream),
            "Corvela: Loading training set\n\nSecond scan: static discretization\n"
            "\nDiscretizing Class Variable y manually (2 values)\nMin=3, Max=5, Avg=4, STD=1\n"
            "\nNominal colour (2 values)\nValues:\n ( 1 0 | 1) red\n ( 0 1 | 1) blue\n");
}

TEST(LoadTrainingSet, SchemeFailuresFailTheLoad) {
  // top-down is rejected with only the generic failure message, while an unrecognised name first
  // reports that the scheme is unknown. The class case below ends without a newline.
  const struct {
    int attribute;
    const char* scheme;
    const char* tail;
  } cases[] = {
      {1, "top-down", "Corvela: Discretization failed\n"},
      {1, "median",
       "Corvela: Unknown static discretization scheme\nCorvela: Discretization failed\n"},
  };
  for (const auto& c : cases) {
    auto problem = weather_problem();
    problem->logLevel = 0;
    static_numeric(problem->attributes[c.attribute], "temp", c.scheme, {"2"});
    Loaded loaded = load(std::move(problem), WEATHER);
    EXPECT_EQ(loaded.status, -1);
    const std::string log = read_stream(loaded.problem->logStream);
    EXPECT_EQ(log.substr(log.size() - std::string(c.tail).size()), c.tail) << log;
  }

  // A percentage scheme on the class attribute fails through the class path with its own messages.
  auto problem = make_problem();
  problem->logLevel = 0;
  problem->numAttributes = 2;
  nominal(problem->attributes[0], "colour", {"red", "blue"});
  static_numeric(problem->attributes[1], "y", "percentage", {"50"});
  problem->classAttr = 1;
  Loaded loaded = load(std::move(problem), "red 1\nblue 2\n");
  EXPECT_EQ(loaded.status, -1);
  const std::string log = read_stream(loaded.problem->logStream);
  const std::string tail =
      "Corvela: Unknown static discretization scheme for class\nClass discretization failed";
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

}  // namespace
}  // namespace corvela

namespace corvela {
namespace {

// The merge sort of line numbers by their rows of codes, as the loader documents it, on
// plain vectors: exchange sort below 20 entries; otherwise the halves at n/2 are sorted,
// merged into a new array (the first half's head only when it is smaller), and copied back.
void merge_sort_lines(const std::vector<std::vector<int>>& rows, std::vector<int>& lines,
                      std::size_t from, std::size_t n) {
  // Below 20 entries, each position i is swapped with any later, greater row, which leaves the
  // smallest remaining row at i. Rows compare lexicographically as vectors.
  if (n < 20) {
    for (std::size_t i = from; i + 1 < from + n; ++i) {
      for (std::size_t p = i + 1; p < from + n; ++p) {
        if (rows[lines[i]] > rows[lines[p]]) std::swap(lines[i], lines[p]);
      }
    }
    return;
  }
  // For n = 21 the halves hold 10 and 11 entries. For n = 40 each half of 20 splits again into 10
  // and 10, so the test sizes straddle the points where recursion starts.
  const std::size_t h = n / 2;
  merge_sort_lines(rows, lines, from, h);
  merge_sort_lines(rows, lines, from + h, n - h);
  std::vector<int> merged(n);
  std::size_t first = from;
  std::size_t second = from + h;
  for (std::size_t k = 0; k < n; ++k) {
    const bool secondDone = second == from + n;
    // Ties go to the second half: the first half's entry is taken only when it is strictly smaller
    // or when the second half is used up.
    if (first < from + h && (secondDone || rows[lines[first]] < rows[lines[second]])) {
      merged[k] = lines[first++];
    } else {
      merged[k] = lines[second++];
    }
  }
  std::copy(merged.begin(), merged.end(), lines.begin() + static_cast<std::ptrdiff_t>(from));
}

TEST(LoadTrainingSet, DistinctRowsFollowTheFileOrderOfTheDocumentedRepresentatives) {
  // A fixed seed and a linear congruential step give the same pseudo-random lines on every run,
  // using bits 16 to 30 of the state.
  std::uint32_t state = 2026;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 32767u);
  };
  const char* const names[] = {"a", "b", "c"};
  // Few attributes of few values give many equal lines; 17 attributes take the plain sort.
  const struct {
    int width;
    int values;
  } shapes[] = {{1, 2}, {2, 2}, {3, 3}, {17, 2}};
  for (const auto& shape : shapes) {
    // Sizes around 20 and 40 sit at the exchange-sort boundary and its doubling, and 1000
    // exercises deep merging.
    for (int n : {19, 20, 21, 39, 40, 41, 1000}) {
      auto problem = make_problem();
      problem->logLevel = 0;
      problem->numAttributes = shape.width;
      for (int a = 0; a < shape.width; ++a) {
        const std::string name = "n" + std::to_string(a);
        if (shape.values == 2) {
          nominal(problem->attributes[a], name.c_str(), {"a", "b"});
        } else {
          nominal(problem->attributes[a], name.c_str(), {"a", "b", "c"});
        }
      }
      // The last attribute is the class, so with width 1 the class is the only column.
      problem->classAttr = shape.width - 1;
      problem->numClasses = shape.values;

      std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
      std::string text;
      for (auto& row : rows) {
        for (int a = 0; a < shape.width; ++a) {
          row.push_back(next() % shape.values);
          text += std::string(names[row.back()]) + (a + 1 < shape.width ? " " : "\n");
        }
      }
      std::vector<int> lines(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) lines[static_cast<std::size_t>(i)] = i;
      merge_sort_lines(rows, lines, 0, lines.size());
      // Each run of equal rows in sorted order is stood for by its first line, which takes
      // the run's count; the groups then appear in the file order of those lines.
      std::vector<int> groupCount(static_cast<std::size_t>(n), 0);
      // representative tracks the first line of the current run of equal rows. Each line in the
      // run adds one to that line's count, so only first lines end with a nonzero count.
      int representative = lines[0];
      for (const int line : lines) {
        if (rows[line] != rows[representative]) representative = line;
        ++groupCount[static_cast<std::size_t>(representative)];
      }

      Loaded loaded = load(std::move(problem), text);
      ASSERT_EQ(loaded.status, 0);
      int row = 0;
      // Walking the lines in file order, each nonzero count marks the next distinct row the loader
      // should store, with its codes and count.
      for (int line = 0; line < n; ++line) {
        if (groupCount[static_cast<std::size_t>(line)] == 0) continue;
        ASSERT_LT(row, loaded.set.numInstances);
        EXPECT_EQ(row_codes(loaded.set, row), rows[static_cast<std::size_t>(line)])
            << "width=" << shape.width << " n=" << n << " row=" << row;
        EXPECT_EQ(loaded.set.counts[static_cast<std::size_t>(row)],
                  groupCount[static_cast<std::size_t>(line)])
            << "width=" << shape.width << " n=" << n << " row=" << row;
        ++row;
      }
      EXPECT_EQ(loaded.set.numInstances, row) << "width=" << shape.width << " n=" << n;
    }
  }
}

}  // namespace
}  // namespace corvela
