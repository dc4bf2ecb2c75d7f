/*
 * Tests discretization of a numeric attribute on small raw data. Each test builds rows with
 * raw_data from x values and class indices, picks a scheme with set_scheme and runs
 * discretize_attributes, discretize_attribute or discretize_class. It then compares numValues,
 * separators, value names and the log read back with read_stream. The covered ground is
 * statistics, distribution printing, the static schemes, bad arguments, class discretization and
 * agreement with documented_sort. Death tests send the log to stderr so that EXPECT_EXIT can match
 * the message against exit status 255.
 */
#include "data/discretize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/data/raw_data.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::documented_sort;
using testing::make_problem;
using testing::raw_data;
using testing::RawData;
using testing::read_stream;

// Marks the attribute static ('S') and names its scheme.
void set_scheme(Attribute& attr, const char* scheme, std::initializer_list<const char*> args) {
  attr.discType = 'S';
  copy_name(attr.scheme, scheme);
  // Every argument slot is first set to the word "null" and then the leading ones are overwritten.
  // A missing argument therefore reads as null, which is what the "not null" death messages
  // report.
  for (Name& slot : attr.schemeArgs) copy_name(slot, "null");
  int i = 0;
  for (const char* arg : args) copy_name(attr.schemeArgs[i++], arg);
}

// x = 1 .. 10; class lo for x <= 5, hi above.
RawData one_to_ten() {
  return raw_data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
}

// For 1 .. 10: the mean is 55 / 10 = 5.5. STD = sqrt(385 / 10 - 5.5^2) = sqrt(8.25) = 2.87228, a
// population deviation.
const char* const ONE_TO_TEN_STATS = "Min=1, Max=10, Avg=5.5, STD=2.87228\n";

TEST(Statistics, MeanAndStandardDeviationWeightedByCount) {
  RawData data = raw_data({1, 3, 2}, {0, 0, 0});
  data.set.counts = {1, 1, 0};  // a row of count 0 weighs nothing, but is seen by min/max
  compute_statistics(*data.problem, data.set, 0);
  const Attribute& x = data.problem->attributes[0];
  EXPECT_EQ(x.minValue, 1.0f);
  EXPECT_EQ(x.maxValue, 3.0f);
  // The counts 1, 1, 0 weigh the values 1 and 3 equally and drop 2, so the mean is (1 + 3) / 2 =
  // 2.
  EXPECT_EQ(x.mean, 2.0f);
  EXPECT_EQ(x.stdDev, 1.0f);  // sqrt((1 + 9) / 2 - 4)
  print_statistics(*data.problem, 0);
  EXPECT_EQ(read_stream(data.problem->logStream), "Min=1, Max=3, Avg=2, STD=1\n");
}

TEST(Statistics, ConstantColumnsHaveNoSpreadEvenWhenRoundingGoesNegative) {
  // Values such as 0.1 and 1.1 are inexact in float. The mean of the squares minus the squared
  // mean can therefore come out slightly below zero, and the deviation must still be a number of 0
  // or more.
  for (float value : {0.1f, 0.3f, 0.7f, 1.1f, 3.3f, 1234.567f, -999999.0f}) {
    for (int n : {3, 5, 7, 10}) {
      RawData data = raw_data(std::vector<float>(static_cast<std::size_t>(n), value),
                              std::vector<int>(static_cast<std::size_t>(n), 0));
      compute_statistics(*data.problem, data.set, 0);
      const float sd = data.problem->attributes[0].stdDev;
      EXPECT_FALSE(std::isnan(sd)) << value << " x" << n;
      EXPECT_GE(sd, 0.0f) << value << " x" << n;
    }
  }
}

TEST(Statistics, EmptySetGivesZeros) {
  RawData data = raw_data({}, {});
  // The mean is preset to 5 to show that an empty set resets it to 0 rather than leaving the old
  // value.
  data.problem->attributes[0].mean = 5.0f;
  compute_statistics(*data.problem, data.set, 0);
  const Attribute& x = data.problem->attributes[0];
  EXPECT_EQ(x.minValue, 0.0f);
  EXPECT_EQ(x.maxValue, 0.0f);
  EXPECT_EQ(x.mean, 0.0f);
  EXPECT_EQ(x.stdDev, 0.0f);
}

TEST(Distribution, NominalRowsListValueNames) {
  RawData data = raw_data({0, 0, 0, 0}, {0, 1, 0, 0});
  Attribute& colour = data.problem->attributes[0];
  colour.type = 'N';
  colour.numValues = 2;
  copy_name(colour.valueNames[0], "a");
  copy_name(colour.valueNames[1], "b");
  data.set.isReal[0] = 0;
  data.set.codeWidth = 2;
  data.set.realWidth = 0;
  data.set.column[1] = 1;
  data.set.codes = {0, 0, 0, 1, 1, 0, 0, 0};  // (a lo) (a hi) (b lo) (a lo)
  print_distribution(*data.problem, data.set, 0);
  // Value a has two lo rows and one hi row, b one lo row. Each line gives the lo count, the hi
  // count, the total and the value name.
  EXPECT_EQ(read_stream(data.problem->logStream), "Values:\n ( 2 1 | 3) a\n ( 1 0 | 1) b\n");
}

TEST(Distribution, NumericRowsListSeparatorsAndNothingAfterTheLast) {
  RawData data = raw_data({1, 1.5f, 2, 3, 4}, {0, 1, 0, 1, 1});
  Attribute& x = data.problem->attributes[0];
  x.numValues = 3;
  x.separators[0] = 1.5f;
  x.separators[1] = 3.0f;
  // 1.5 (hi) lands with 1 (lo) below the separator 1.5, and 3 (hi) with 2 (lo) below 3. So a value
  // equal to a separator counts in the lower interval, and the last interval has no separator
  // printed.
  print_distribution(*data.problem, data.set, 0);
  EXPECT_EQ(read_stream(data.problem->logStream),
            "Separators:\n ( 1 1 | 2) 1.5\n ( 1 1 | 2) 3\n ( 0 1 | 1)\n");
}

struct SchemeCase {
  const char* scheme;
  std::initializer_list<const char*> args;
  std::vector<float> separators;
  std::string log;  // after "\nDiscretizing x\n"
};

TEST(Schemes, SeparatorsAndReportsOnOneToTen) {
  const std::string stats = ONE_TO_TEN_STATS;
  // On 1 .. 10, uniform with 3 values spaces separators (10 - 1) / 3 = 3 apart from the minimum: 4
  // and 7. Uniform-count with 4 values steps 10 / 4 = 2 rows, taking the sorted values at
  // positions 2, 4 and 6: 3, 5 and 7. Sigma with k = 1 and a width of 1 gives 2k + 1 = 3 intervals
  // centred on the mean: 5.5 -/+ 0.5 * 2.87228. Percentage 30 and 30 reads positions 3 and 6
  // (values 4 and 7). A sum below 100 is logged as adjusted, and the rest forms the last interval.
  // Percentage-class 1 20 20 60 ends intervals after more than 1 and then more than 2 of the 5 hi
  // rows, at 7 and 8.
  const SchemeCase cases[] = {
      {"uniform",
       {"3"},
       {4, 7},
       "Static, Uniform\n" + stats + "Separators:\n ( 4 0 | 4) 4\n ( 1 2 | 3) 7\n ( 0 3 | 3)\n"},
      {"uniform-count",
       {"4"},
       {3, 5, 7},
       "Static, Uniform-Count\n" + stats +
           "Separators:\n ( 3 0 | 3) 3\n ( 2 0 | 2) 5\n ( 0 2 | 2) 7\n ( 0 3 | 3)\n"},
      {"sigma",
       {"1", "1"},
       {4.063859f, 6.936141f},
       "Static, Normal (STD-based)\nDiscretizing into 3 intervals, each 1 STDs wide\n" + stats +
           "Separators:\n ( 4 0 | 4) 4.06386\n ( 1 1 | 2) 6.93614\n ( 0 4 | 4)\n"},
      {"sigma",
       {"0", "2.5"},
       {},
       "Static, Normal (STD-based)\nDiscretizing into 1 intervals, each 2.5 STDs wide\n" + stats +
           "Separators:\n ( 5 5 | 10)\n"},
      {"percentage",
       {"30", "30"},
       {4, 7},
       "Static, Percentage\n" + stats +
           "Percentages sum to 60, adjusting\nSeparators:\n ( 4 0 | 4) 4\n ( 1 2 | 3) 7\n"
           " ( 0 3 | 3)\n"},
      {"percentage", {"100"}, {}, "Static, Percentage\n" + stats + "Separators:\n ( 5 5 | 10)\n"},
      // A percentage of 0 puts its separator at the row of position 0, the minimum; a 0
      // after 20 repeats the separator of 20, leaving an empty interval.
      {"percentage",
       {"0", "50"},
       {1, 6},
       "Static, Percentage\n" + stats +
           "Percentages sum to 50, adjusting\nSeparators:\n ( 1 0 | 1) 1\n ( 4 1 | 5) 6\n"
           " ( 0 4 | 4)\n"},
      {"percentage",
       {"20", "0", "100"},
       {3, 3},
       "Static, Percentage\n" + stats + "Separators:\n ( 3 0 | 3) 3\n ( 0 0 | 0) 3\n ( 2 5 | 7)\n"},
      {"percentage",
       {"50", "50", "20"},
       {6},
       "Static, Percentage\n" + stats + "Separators:\n ( 5 1 | 6) 6\n ( 0 4 | 4)\n"},
      // Class hi has 5 rows; the first interval ends once 3 of them (> 2.5) are passed.
      {"percentage-class",
       {"1", "50"},
       {8},
       "Static, Percentage-Class\n" + stats +
           "Percentages sum to 50, adjusting\nSeparators:\n ( 5 3 | 8) 8\n ( 0 2 | 2)\n"},
      {"percentage-class",
       {"1", "20", "20", "60"},
       {7, 8},
       "Static, Percentage-Class\n" + stats +
           "Separators:\n ( 5 2 | 7) 7\n ( 0 1 | 1) 8\n ( 0 2 | 2)\n"},
  };
  for (const SchemeCase& c : cases) {
    RawData data = one_to_ten();
    set_scheme(data.problem->attributes[0], c.scheme, c.args);
    ASSERT_EQ(discretize_attributes(*data.problem, data.set), 0) << c.scheme;
    const Attribute& x = data.problem->attributes[0];
    // Each scheme yields one value more than it has separators.
    ASSERT_EQ(x.numValues, static_cast<int>(c.separators.size()) + 1) << c.scheme;
    for (std::size_t j = 0; j < c.separators.size(); ++j) {
      EXPECT_FLOAT_EQ(x.separators[j], c.separators[j]) << c.scheme << " " << j;
    }
    // The intervals are named "1", "2", ... in order, whatever the scheme.
    for (int j = 0; j < x.numValues; ++j) {
      EXPECT_EQ(std::string(x.valueNames[static_cast<std::size_t>(j)].data()),
                std::to_string(j + 1));
    }
    EXPECT_EQ(read_stream(data.problem->logStream), "\nDiscretizing x\n" + c.log) << c.scheme;
  }
}

TEST(Schemes, SigmaSeparatorsAreComputedInDoubleAndStoredAsFloat) {
  RawData data = one_to_ten();
  set_scheme(data.problem->attributes[0], "sigma", {"9", "0.5"});
  ASSERT_EQ(discretize_attributes(*data.problem, data.set), 0);
  const Attribute& x = data.problem->attributes[0];
  ASSERT_EQ(x.numValues, 15);  // k is held to 7
  // The deviation is the float sqrt(8.25) widened to double. Each separator, ((j - 7) + 0.5) * sd
  // * width + mean, is computed in double and narrowed once, so an exact comparison holds. For j =
  // 0: -6.5 * 2.87228 * 0.5 + 5.5 = -3.83491.
  const double sd = static_cast<double>(std::sqrt(8.25f));
  for (int j = 0; j < 14; ++j) {
    EXPECT_EQ(x.separators[static_cast<std::size_t>(j)],
              static_cast<float>(((j - 7) + 0.5) * sd * 0.5 + 5.5))
        << j;
  }
}

TEST(Schemes, EqualValuesGiveEqualOrRepeatedSeparatorsWithoutLooping) {
  // uniform over a constant column: every separator at the value.
  RawData flat = raw_data({2, 2, 2}, {0, 1, 0});
  set_scheme(flat.problem->attributes[0], "uniform", {"3"});
  ASSERT_EQ(discretize_attributes(*flat.problem, flat.set), 0);
  // The width is (2 - 2) / 3 = 0, so both separators sit on the value 2.
  EXPECT_EQ(flat.problem->attributes[0].separators[0], 2.0f);
  EXPECT_EQ(flat.problem->attributes[0].separators[1], 2.0f);

  // uniform-count with fewer rows than values: a step of 0, every separator the smallest.
  RawData few = raw_data({5, 3}, {0, 1});
  set_scheme(few.problem->attributes[0], "uniform-count", {"4"});
  ASSERT_EQ(discretize_attributes(*few.problem, few.set), 0);
  // The step is 2 / 4 = 0 rows, so every separator reads sorted position 0, the smallest value 3.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(few.problem->attributes[0].separators[j], 3.0f);

  // percentage-class on a plateau: the separator 6 repeats, so the same percentage is read
  // again until the sum reaches 100 and one interval remains.
  RawData plateau = raw_data({1, 2, 3, 4, 5, 6, 6, 6, 6, 6}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1});
  set_scheme(plateau.problem->attributes[0], "percentage-class", {"1", "10", "10"});
  ASSERT_EQ(discretize_attributes(*plateau.problem, plateau.set), 0);
  EXPECT_EQ(plateau.problem->attributes[0].numValues, 1);
}

TEST(Schemes, EmptyTrainingSetDiscretizesWithoutReadingRows) {
  for (const char* scheme : {"uniform-count", "percentage", "percentage-class", "sigma"}) {
    RawData data = raw_data({}, {});
    if (std::string(scheme) == "percentage-class") {
      // Percentage-class takes a class index first, so its percentage is the second argument.
      set_scheme(data.problem->attributes[0], scheme, {"0", "50"});
    } else if (std::string(scheme) == "sigma") {
      set_scheme(data.problem->attributes[0], scheme, {"1", "1"});
    } else {
      set_scheme(data.problem->attributes[0], scheme, {"2"});
    }
    compute_statistics(*data.problem, data.set, 0);
    // Statistics are computed before the single-attribute call. With no rows they are all 0, and
    // the first separator must come out 0 without any row being read.
    ASSERT_EQ(discretize_attribute(*data.problem, data.set, 0), 0) << scheme;
    EXPECT_EQ(data.problem->attributes[0].separators[0], 0.0f) << scheme;
  }
}

TEST(Schemes, UnknownSchemesFailAndSearchingSchemesRun) {
  const struct {
    const char* scheme;
    const char* log;
  } cases[] = {
      {"gaussian", "\nDiscretizing x\nCorvela: Unknown static discretization scheme\n"},
      {"Uniform", "\nDiscretizing x\nCorvela: Unknown static discretization scheme\n"},
  };
  // Scheme names are matched exactly when set directly, so the capitalised "Uniform" is refused
  // like an unknown name, and the load returns -1.
  for (const auto& c : cases) {
    RawData data = one_to_ten();
    set_scheme(data.problem->attributes[0], c.scheme, {"3"});
    EXPECT_EQ(discretize_attributes(*data.problem, data.set), -1);
    EXPECT_EQ(read_stream(data.problem->logStream), c.log);
  }
  // Two pure blocks, already at the lowest number of values: nothing to merge.
  RawData data = one_to_ten();
  set_scheme(data.problem->attributes[0], "chi-merge", {"2", "6", "0.9"});
  // 1 .. 5 are all lo and 6 .. 10 all hi, so the two pure blocks already meet the lower bound of
  // 2. The separator falls midway, at 5.5.
  EXPECT_EQ(discretize_attributes(*data.problem, data.set), 0);
  EXPECT_EQ(read_stream(data.problem->logStream),
            std::string("\nDiscretizing x\nStatic, Chi-Merge (2 to 6 values)\n") +
                ONE_TO_TEN_STATS +
                "Found 2 pure intervals.\n"
                "Separators:\n"
                " ( 5 0 | 5) 5.5\n"
                " ( 0 5 | 5)\n");
  EXPECT_EQ(data.problem->attributes[0].numValues, 2);
  EXPECT_STREQ(data.problem->attributes[0].valueNames[1].data(), "2");
}

// The expected messages are regular expressions searched within the child's stderr, so a fragment
// suffices. In the case of sixteen ones, the sum 16 is adjusted, and 17 intervals then exceed the
// 16-value limit.
TEST(SchemesDeathTest, BadArgumentsStopTheProgram) {
  const struct {
    const char* scheme;
    std::initializer_list<const char*> args;
    const char* message;
  } cases[] = {
      {"uniform", {}, "Corvela: Scheme uniform of x needs a whole number as argument 1, not null"},
      {"uniform", {"many"}, "needs a whole number as argument 1, not many"},
      {"uniform", {"17"}, "Corvela configured to use variables with 2 to 16 values\n"},
      {"uniform", {"1"}, "Corvela configured to use variables with 2 to 16 values\n"},
      {"uniform-count", {"null"}, "needs a whole number as argument 1, not null"},
      {"uniform-count", {"0"}, "Corvela configured to use variables with 2 to 16 values\n"},
      {"sigma", {"2"}, "Corvela: Scheme sigma of x needs a number as argument 2, not null"},
      {"sigma", {"2", "0"}, "Interval size in STDs must be positive number\n"},
      {"sigma", {"2", "-1"}, "Interval size in STDs must be positive number\n"},
      {"sigma", {"-1", "1"}, "needs a number of 0 or more as argument 1"},
      {"percentage", {"20", "-5"}, "needs a percentage of 0 or more as argument 2, not -5"},
      {"percentage", {"20", "ten"}, "needs a number as argument 2, not ten"},
      {"percentage",
       {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"},
       "Percentages sum to 16, adjusting\nCorvela configured to use variables with 2 to 16"},
      {"percentage-class", {"null", "50"}, "needs a whole number as argument 1, not null"},
      {"percentage-class", {"1", "20", "0"}, "needs a percentage above 0 as argument 3, not 0"},
      {"percentage-class", {"1", "50", "1e-9"}, "percentage above 0 as argument 3, not 1e-9"},
  };
  for (const auto& c : cases) {
    RawData data = one_to_ten();
    set_scheme(data.problem->attributes[0], c.scheme, c.args);
    // EXPECT_EXIT sees only the child process's stderr, so the log is routed there.
    data.problem->logStream = stderr;
    EXPECT_EXIT((void)discretize_attributes(*data.problem, data.set),
                ::testing::ExitedWithCode(255), c.message)
        << c.scheme;
  }
}

// The class attribute y = 1 .. 10 in a float column, the extra code column still empty.
RawData numeric_class() {
  RawData data = one_to_ten();
  Attribute& y = data.problem->attributes[1];
  copy_name(y.name, "y");
  y.type = 'R';
  y.isNumeric = 1;
  y.numValues = 0;
  // numValues and numClasses start at 0 and are set by discretize_class: the first test expects 2
  // after uniform with 2 values.
  data.problem->numClasses = 0;
  // y now reads float column 0, which holds 1 .. 10, while x moves to code column 0 of the zeroed
  // codes.
  data.set.isReal[1] = 1;
  data.set.isReal[0] = 0;
  data.set.column[0] = 0;
  data.set.column[1] = 0;
  data.set.codes.assign(10, 0);
  return data;
}

TEST(ClassScheme, NumericClassUsesItsOwnIntervalsAsColumns) {
  RawData data = numeric_class();
  set_scheme(data.problem->attributes[1], "uniform", {"2"});
  compute_statistics(*data.problem, data.set, 1);
  // Uniform with 2 values on 1 .. 10 puts the separator at 1 + 9 / 2 = 5.5.
  ASSERT_EQ(discretize_class(*data.problem, data.set), 0);
  const Attribute& y = data.problem->attributes[1];
  EXPECT_EQ(y.numValues, 2);
  EXPECT_EQ(y.separators[0], 5.5f);
  EXPECT_STREQ(y.valueNames[1].data(), "2");
  EXPECT_EQ(read_stream(data.problem->logStream),
            std::string("\nDiscretizing Class Attribute (y)\nStatic, Uniform\n") +
                ONE_TO_TEN_STATS + "Separators:\n ( 5 0 | 5) 5.5\n ( 0 5 | 5)\n");
}

TEST(ClassScheme, OnlyThreeSchemesMayDiscretizeTheClass) {
  RawData data = numeric_class();
  set_scheme(data.problem->attributes[1], "percentage", {"50"});
  // Percentage is refused for the class with -1, unlike sigma, uniform and uniform-count, which
  // the next test runs on it.
  EXPECT_EQ(discretize_class(*data.problem, data.set), -1);
  EXPECT_EQ(read_stream(data.problem->logStream),
            "\nDiscretizing Class Attribute (y)\n"
            "Corvela: Unknown static discretization scheme for class\n");
}

TEST(ClassSchemeDeathTest, MoreThanTenClassesStopTheProgram) {
  const struct {
    const char* scheme;
    std::initializer_list<const char*> args;
  } cases[] = {{"sigma", {"5", "1"}}, {"uniform", {"11"}}, {"uniform-count", {"16"}}};
  // Each case asks for more than 10 intervals: sigma with k = 5 gives 2 * 5 + 1 = 11, uniform 11,
  // and uniform-count 16.
  for (const auto& c : cases) {
    RawData data = numeric_class();
    set_scheme(data.problem->attributes[1], c.scheme, c.args);
    data.problem->logStream = stderr;
    EXPECT_EXIT((void)discretize_class(*data.problem, data.set), ::testing::ExitedWithCode(255),
                "Corvela: Configured to use a maximum of 10 classes\n")
        << c.scheme;
  }
}

}  // namespace
}  // namespace corvela

namespace corvela {
namespace {

TEST(Schemes, PositionSeparatorsAreTheValuesOfTheDocumentedSort) {
  std::uint32_t state = 3;
  const auto next = [&state] {
    // A fixed seed and a fixed linear congruential step make the pseudo-random rows the same on
    // every run. Bits 16 to 30 of the state give a number from 0 to 32767.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  };
  // With -0 among the values, which of -0 and 0 sits at a position depends on the sort.
  const float plain[] = {0.0f, 1.5f, -2.0f, 3.0f, 1e30f, -999999.0f, 7.25f, -1e-30f};
  const float signed_zero[] = {-0.0f, 0.0f, -0.0f, 0.0f, 2.0f};
  // Each pool is drawn from with a modulus equal to its length, which is 8 or 5.
  for (const float* pool : {plain, signed_zero}) {
    const int spread = pool == plain ? 8 : 5;
    for (int n : {7, 50, 1000}) {
      std::vector<float> xs(static_cast<std::size_t>(n));
      std::vector<int> classes(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        xs[static_cast<std::size_t>(i)] = pool[next() % spread];
        classes[static_cast<std::size_t>(i)] = next() % 2;
      }
      RawData reference = raw_data(xs, classes);
      std::vector<int> index(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i;
      documented_sort(*reference.problem, reference.set, index.data(), n, 0);
      const auto at = [&](int pos) {
        return xs[static_cast<std::size_t>(index[static_cast<std::size_t>(pos)])];
      };

      RawData count = raw_data(xs, classes);
      set_scheme(count.problem->attributes[0], "uniform-count", {"16"});
      ASSERT_EQ(discretize_attributes(*count.problem, count.set), 0);
      for (int j = 0; j < 15; ++j) {
        // Separator j of uniform-count with 16 values sits at sorted position (j + 1) * (n / 16),
        // with integer division. For n = 50 the step is 3, giving positions 3, 6, ..., 45.
        const float want = at((j + 1) * (n / 16));
        // memcmp compares the bits, so -0 and 0 count as different, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&count.problem->attributes[0].separators[j], &want, sizeof want), 0)
            << "n=" << n << " j=" << j;
      }

      RawData share = raw_data(xs, classes);
      set_scheme(share.problem->attributes[0], "percentage", {"10", "15", "50"});
      ASSERT_EQ(discretize_attributes(*share.problem, share.set), 0);
      // The percentages add up to 10, 25 and 75, and each position is truncated. For n = 50 they
      // are 5, 12 and 37; for n = 7 they are 0, 1 and 5.
      const int positions[] = {n / 10, n / 4, n * 3 / 4};
      for (int j = 0; j < 3; ++j) {
        const float want = at(positions[j]);
        EXPECT_EQ(std::memcmp(&share.problem->attributes[0].separators[j], &want, sizeof want), 0)
            << "n=" << n << " j=" << j;
      }
    }
  }
}

}  // namespace
}  // namespace corvela
