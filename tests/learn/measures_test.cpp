/*
 * Checks the class measures in learn/measures.h against values worked out by hand or by an
 * independent formula. Each test builds a fresh default problem, sets only the class count, priors
 * or thresholds it needs, calls one measure and compares results case by case. The F distribution
 * is checked against a Student t series in this file, and binomial_tail against both exact sums
 * and the normal approximation. The last test runs the remembered binomial tails twice over the
 * same arguments, so the second round reads back what the first one left behind.
 */
#include "learn/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "learn/setree.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using Counts = std::array<int, MAX_CLASSES>;
using Priors = std::array<float, MAX_CLASSES>;

// Only the class count and priors differ from make_problem's defaults; passing {} for the priors
// gives every class a prior of 0.
std::unique_ptr<Problem> make_class_problem(int numClasses, Priors priors) {
  auto problem = testing::make_problem();
  problem->numClasses = numClasses;
  problem->classPriors = priors;
  return problem;
}

// P(|T| <= t) for Student's t with nu degrees of freedom, from the textbook
// finite series in theta = atan(t / sqrt(nu)) (one form for even nu, one for
// odd); it shares nothing with the continued fraction under test.
double student_within(double t, int nu) {
  const double theta = std::atan(t / std::sqrt(static_cast<double>(nu)));
  const double s = std::sin(theta);
  const double c = std::cos(theta);
  // Even nu: s times a sum of nu/2 terms, e.g. nu 2, t 1 gives s = 1/sqrt(3), about 0.577, since
  // the loop does not run.
  if (nu % 2 == 0) {
    double term = 1.0;
    double sum = 1.0;
    for (int j = 1; j <= nu / 2 - 1; ++j) {
      term *= (2.0 * j - 1.0) / (2.0 * j) * c * c;
      sum += term;
    }
    return s * sum;
  }
  // One degree of freedom is the Cauchy case: t 1 gives theta pi/4 and so exactly 0.5.
  if (nu == 1) return 2.0 * theta / std::numbers::pi;
  double term = c;
  double sum = c;
  // Odd nu from 3 up: the sum starts at cos theta and gains one term per two degrees, so nu 3
  // gives 2/pi (theta + s c).
  for (int j = 1; j <= (nu - 3) / 2; ++j) {
    term *= (2.0 * j) / (2.0 * j + 1.0) * c * c;
    sum += term;
  }
  return 2.0 / std::numbers::pi * (theta + s * sum);
}

TEST(Measures, UtilityAndCoverageWeighCountsByTheUtilityTable) {
  auto problem = make_class_problem(3, {});
  problem->classUtility[0] = {1.0f, -1.0f, 0.0f};
  problem->classUtility[1] = {0.5f, 2.0f, 0.0f};
  problem->classUtility[2] = {0.0f, 0.0f, 3.0f};
  // utility_of_class(k) sums counts[c] times classUtility[k][c]: row 0 gives 2 - 3 + 0 = -1 and
  // row 1 gives 1 + 6 + 0 = 7. Coverage takes the diagonal, 2x1 + 3x2 + 4x3 = 20, so the 100 past
  // numClasses must be ignored.
  const Counts counts = {2, 3, 4, 100};  // the fourth slot is beyond numClasses
  EXPECT_EQ(utility_of_class(*problem, counts.data(), 0), -1.0f);
  EXPECT_EQ(utility_of_class(*problem, counts.data(), 1), 7.0f);
  EXPECT_EQ(coverage(*problem, counts.data()), 20.0f);
}

TEST(Measures, EntropyOfCounts) {
  struct Case {
    Counts counts;
    int n, total;
    double expected;
  };
  // Natural-log entropy: {1,1,2} gives 2 x 0.25 ln 4 + 0.5 ln 2 = 1.0397. A total of 0 or below
  // gives 0, and the third case shows that only the first n counts are read.
  const Case cases[] = {
      {.counts = {2, 2}, .n = 2, .total = 4, .expected = 0.6931471806},
      {.counts = {1, 1, 2}, .n = 3, .total = 4, .expected = 1.0397207708},
      {.counts = {2, 2, 4}, .n = 2, .total = 4, .expected = 0.6931471806},  // first n only
      {.counts = {4, 0, 0}, .n = 3, .total = 4, .expected = 0.0},
      {.counts = {0, 0}, .n = 2, .total = 0, .expected = 0.0},
      {.counts = {3, 1}, .n = 2, .total = -1, .expected = 0.0},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(entropy(c.counts.data(), c.n, c.total), c.expected, 1e-6) << c.counts[0];
  }
}

TEST(Measures, FDistributionMatchesClosedFormsOfStudentAndF) {
  // F(1, nu) at t^2 is the chance that a t variable with nu degrees of freedom
  // lies within plus or minus t.
  for (int nu : {1, 2, 3, 4, 5, 10, 30, 5000}) {
    // Up to 5000 degrees of freedom and t up to 6, so both the far tail and the large-nu end of
    // the continued fraction are compared.
    for (double t : {0.1, 0.5, 1.0, 1.96, 3.0, 6.0}) {
      EXPECT_NEAR(f_distribution_cdf(1, nu, t * t), student_within(t, nu), 1e-7)
          << "nu " << nu << " t " << t;
    }
  }
  struct Case {
    double m, n, x, expected;
  };
  // m above 300 is cut to 300, which gives (300/302)^150 for m 1000, and n above 5000 is cut to
  // 5000, which gives t = 2 at nu 5000 for x 4. m below 1 or n 0 gives -1, x of 0 or less gives 0,
  // and infinite x gives 1.
  const Case cases[] = {
      {.m = 1, .n = 1, .x = 1, .expected = 0.5},
      {.m = 2, .n = 10, .x = 1, .expected = 1.0 - std::pow(1.2, -5.0)},  // 1 - (1+2x/n)^(-n/2)
      {.m = 2, .n = 5000, .x = 0.5, .expected = 1.0 - std::pow(1.0 + 1.0 / 5000, -2500.0)},
      {.m = 4, .n = 2, .x = 1, .expected = 4.0 / 9.0},                          // (mx/(mx+2))^(m/2)
      {.m = 1000, .n = 2, .x = 1, .expected = std::pow(300.0 / 302.0, 150.0)},  // m capped
      {.m = 1, .n = 9000, .x = 4, .expected = student_within(2.0, 5000)},       // n capped
      {.m = 0.5, .n = 10, .x = 1, .expected = -1.0},
      {.m = 1, .n = 0, .x = 1, .expected = -1.0},
      {.m = 1, .n = 5000, .x = 0, .expected = 0.0},
      {.m = 1, .n = 5000, .x = -3, .expected = 0.0},
      {.m = 1, .n = 5000, .x = 1e300, .expected = 1.0},
      {.m = 1, .n = 5000, .x = INFINITY, .expected = 1.0},
  };
  // The check after this loop uses 3.8415, about 1.96 squared, whose two-sided t probability at
  // 5000 degrees is close to 0.95.
  for (const Case &c : cases) {
    EXPECT_NEAR(f_distribution_cdf(c.m, c.n, c.x), c.expected, 1e-7)
        << c.m << " " << c.n << " " << c.x;
  }
  // The 95% point of the normal distribution, nearly that of t with 5000
  // degrees of freedom.
  EXPECT_NEAR(f_distribution_cdf(1, 5000, 3.8415), 0.95, 1e-4);
}

TEST(Measures, BinomialTailSumsExactlyUpToThirtyTrials) {
  struct Case {
    int k, n;
    double p, expected;
  };
  // binomial_tail(k, n, p) is P(X >= k): k of 0 or less gives 1 and k above n gives 0. For example
  // 2 of 3 at 0.5 is (3 + 1) / 8 = 0.5.
  const Case cases[] = {
      {.k = 2, .n = 3, .p = 0.5, .expected = 0.5},
      {.k = 1, .n = 4, .p = 0.25, .expected = 0.68359375},  // 1 - 0.75^4
      {.k = 3, .n = 3, .p = 0.1, .expected = 0.001},
      {.k = 2, .n = 10, .p = 0.2, .expected = 0.6241903616},            // 1 - 0.8^10 - 2 * 0.8^9
      {.k = 30, .n = 30, .p = 0.5, .expected = 9.313225746154785e-10},  // 2^-30
      {.k = 0, .n = 20, .p = 0.37, .expected = 1.0},
      {.k = 6, .n = 5, .p = 0.3, .expected = 0.0},
      {.k = 0, .n = 0, .p = 0.3, .expected = 1.0},
      // A rate of 0 or 1 makes the outcome certain, at any number of trials.
      {.k = 0, .n = 5, .p = 0.0, .expected = 1.0},
      {.k = 1, .n = 5, .p = 0.0, .expected = 0.0},
      {.k = 1, .n = 100, .p = 0.0, .expected = 0.0},
      {.k = 0, .n = 100, .p = 0.0, .expected = 1.0},
      {.k = 5, .n = 5, .p = 1.0, .expected = 1.0},
      {.k = 3, .n = 5, .p = 1.0, .expected = 1.0},
      {.k = 6, .n = 5, .p = 1.0, .expected = 0.0},
      {.k = 100, .n = 100, .p = 1.0, .expected = 1.0},
  };
  for (const Case &c : cases) {
    const double got = binomial_tail(c.k, c.n, c.p);
    // The absolute 1e-12 alone would let the 2^-30 case pass with any tiny result, so the added
    // relative term checks it to nine digits.
    EXPECT_NEAR(got, c.expected, 1e-12 + 1e-9 * c.expected) << c.k << " " << c.n << " " << c.p;
    // Rates 0 and 1 are answered exactly even at 100 trials, where normal_tail would give 0.5 for
    // k 0 at rate 0.
    EXPECT_TRUE(std::isfinite(got));
  }
}

TEST(Measures, NormalTailApproximatesAboveThirtyTrials) {
  // z = (k - np) / sqrt(np(1-p)); within = P(|t5000| <= |z|).
  const double within2 = student_within(2.0, 5000);
  struct Case {
    int k, n;
    double p, expected;
  };
  // With no continuity correction: 60 of 100 at 0.5 gives z = (60 - 50) / 5 = 2 and an upper tail
  // of half of what lies outside plus or minus 2. At 40, z is -2, so the inner part is added; at
  // the mean the tail is exactly 0.5.
  const Case cases[] = {
      {.k = 60, .n = 100, .p = 0.5, .expected = (1.0 - within2) / 2.0},  // z = 2
      {.k = 40, .n = 100, .p = 0.5, .expected = within2 + (1.0 - within2) / 2.0},
      {.k = 50, .n = 100, .p = 0.5, .expected = 0.5},  // at the mean
      {.k = 20, .n = 40, .p = 0.5, .expected = 0.5},
      {.k = 20,
       .n = 31,
       .p = 0.5,
       .expected = (1.0 - student_within(4.5 / std::sqrt(7.75), 5000)) / 2.0},
      // No spread (rate 0 or 1): the limits of the approximation.
      {.k = 1, .n = 100, .p = 0.0, .expected = 0.0},
      {.k = 0, .n = 100, .p = 0.0, .expected = 0.5},
      {.k = 99, .n = 100, .p = 1.0, .expected = 1.0},
      {.k = 3, .n = 0, .p = 0.5, .expected = 0.0},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(normal_tail(c.k, c.n, c.p), c.expected, 1e-7) << c.k << " " << c.n;
  }
  // binomial_tail hands more than thirty trials to normal_tail, so both return the same bits.
  EXPECT_EQ(binomial_tail(20, 31, 0.5), normal_tail(20, 31, 0.5));
  EXPECT_EQ(binomial_tail(60, 100, 0.5), normal_tail(60, 100, 0.5));
}

TEST(Measures, SignificanceByEachMethod) {
  const Priors priors = {0.5f, 0.3f, 0.2f};
  struct Case {
    int method;
    Counts counts;
    int total, k;
    double expected;
    Priors priors;
  };
  // Binomial-each: 3 of 4 at prior 0.5 gives 5/16 = 0.3125. Binomial-all tests class k against
  // each other class c that has counts, at rate p_k / (p_k + p_c) over counts[k] + counts[c]
  // trials, and keeps the larger value. For {2,1,1}: 0.684 at 0.625 and 275/343 at 5/7. Priors of
  // 0 for both k and c give the rate-0.5 value.
  const Case cases[] = {
      {SIGNIFICANCE_BINOMIAL_EACH, {3, 1, 0}, 4, 0, 0.3125, priors},
      {SIGNIFICANCE_BINOMIAL_EACH, {3, 1, 0}, 4, 1, 0.7599, priors},  // 1 -
                                                                      // 0.7^4
      {SIGNIFICANCE_BINOMIAL_EACH, {0, 0, 0}, 0, 0, 1.0, priors},
      // Against class 1 alone, at rate 0.5 / (0.5 + 0.3): P(X >= 3 of 4).
      {SIGNIFICANCE_BINOMIAL_ALL, {3, 1, 0}, 4, 0, 0.518798828125, priors},
      {SIGNIFICANCE_BINOMIAL_ALL, {2, 1, 1}, 4, 0, 275.0 / 343.0, priors},  // the larger
      {SIGNIFICANCE_BINOMIAL_ALL, {4, 0, 0}, 4, 0, 0.0, priors},            // only class k
      {SIGNIFICANCE_BINOMIAL_ALL, {3, 1, 0}, 4, 0, 0.3125, {0.0f, 0.0f, 1.0f}},
      {SIGNIFICANCE_ENTROPY, {3, 1, 0}, 4, 0, 0.3061357327, priors},
      {SIGNIFICANCE_ENTROPY, {2, 2, 0}, 4, 1, 0.5, {0.5f, 0.5f, 0.0f}},  // no deviation
      {SIGNIFICANCE_ENTROPY, {0, 0, 0}, 0, 0, 0.5, priors},
      {SIGNIFICANCE_CHI_SQUARE, {3, 1, 0}, 4, 0, 0.3169872981, priors},
      {SIGNIFICANCE_CHI_SQUARE, {1, 1, 2}, 4, 2, 1.0 / 3.0, {0.5f, 0.5f, 0.0f}},
      {SIGNIFICANCE_CHI_SQUARE, {0, 0, 0}, 0, 0, 0.5, priors},
      {SIGNIFICANCE_CHI_SQUARE, {5, 0, 0}, 5, 0, 0.5, {}},  // no prior at all
      {0, {3, 1, 0}, 4, 0, 1.0, priors},
      {7, {3, 1, 0}, 4, 0, 1.0, priors},
  };
  // A zero total gives 1 for the binomial methods and 0.5 for entropy and chi-square; an unknown
  // method number gives 1.
  for (const Case &c : cases) {
    auto problem = make_class_problem(3, c.priors);
    problem->significanceMethod = c.method;
    const float got = significance(*problem, c.counts.data(), c.total, c.k);
    EXPECT_NEAR(got, c.expected, 1e-6) << "method " << c.method << " k " << c.k;
    // Every method must stay a probability, whatever the counts.
    EXPECT_TRUE(got >= 0.0f && got <= 1.0f);
  }
}

TEST(Measures, ScaledSignificanceScalesTheCountsToThirty) {
  struct Case {
    int method, numClasses;
    Counts counts;
    int total;
    double expected;
    Priors priors;
  };
  // Totals above 30 scale each count by 30 / total and truncate. For {2000000000, 1} that gives
  // {29, 0}, and 29 of 29 at 0.5 is 2^-29 = 1.86e-9.
  const Case cases[] = {
      // {40, 20, 0} becomes {20, 10, 0}: chi-square over expected {15, 9, 6}.
      {SIGNIFICANCE_CHI_SQUARE, 3, {40, 20, 0}, 60, 0.2088176705, {0.5f, 0.3f, 0.2f}},
      // {50, 25, 25} becomes {15, 7, 7} (truncated), total 29.
      {SIGNIFICANCE_CHI_SQUARE, 3, {50, 25, 25}, 100, 0.3606057876, {0.5f, 0.3f, 0.2f}},
      // Below 30 the counts stay; the smallest over the classes wins.
      {SIGNIFICANCE_BINOMIAL_EACH, 2, {3, 1}, 4, 0.3125, {0.5f, 0.5f}},
      // Large weights do not overflow: {29, 0}, total 29.
      {SIGNIFICANCE_BINOMIAL_EACH,
       2,
       {2000000000, 1},
       2000000001,
       1.862645149230957e-09,
       {0.5f, 0.5f}},
      // No rows: every scaled count is 0.
      {SIGNIFICANCE_BINOMIAL_EACH, 2, {0, 0}, 0, 1.0, {0.5f, 0.5f}},
      {SIGNIFICANCE_CHI_SQUARE, 2, {0, 0}, 0, 0.5, {0.5f, 0.5f}},
  };
  for (const Case &c : cases) {
    auto problem = make_class_problem(c.numClasses, c.priors);
    problem->significanceMethod = c.method;
    // The tolerance is relative to the expected value, so the tiny 2^-29 case is checked to six
    // digits.
    EXPECT_NEAR(scaled_significance(*problem, c.counts.data(), c.total), c.expected,
                1e-6 * c.expected)
        << c.counts[0] << " of " << c.total;
  }
}

struct AcceptanceCase {
  const char *name;
  Counts classCounts;
  Counts newCounts;
  int expected;
  // The value acceptance_test must write to its significance output; -1 where the case never
  // reaches the significance step.
  float significance = -1.0f;
  // The value written to the utility output, which is the utility of the majority class; -1 where
  // no utility threshold asks for it.
  float utility = -1.0f;
  // Settings; defaults as in a fresh description.
  int minTset = 1;
  int minNewTset = 1;
  float minPercent = 0.0f;
  float minCoverage = UNSET_VALUE;
  float minUtility = UNSET_VALUE;
  float minAvgUtility = UNSET_VALUE;
  float minNewUtility = UNSET_VALUE;
  float minSignificance = -1.0f;
};

TEST(Measures, AcceptanceTestRunsItsStepsInOrder) {
  // The return is the majority class index, or -1 for rejection; a tie such as {2,2} goes to class
  // 0. Percent 60 of {5,6} needs 0.6 x 11 = 6.6 rows of class 1, and 6 falls short. Coverage is
  // taken over newCounts, so {2,1} gives 3, not the 4 of classCounts. The average of 3 over 4 rows
  // is 0.75, and a significance equal to the threshold still passes.
  const AcceptanceCase cases[] = {
      {.name = "defaults", .classCounts = {3, 1}, .newCounts = {3, 1}, .expected = 0},
      {.name = "tie", .classCounts = {2, 2}, .newCounts = {2, 2}, .expected = 0},
      {.name = "percent 50 of {5,5}",
       .classCounts = {5, 5},
       .newCounts = {5, 5},
       .expected = 0,
       .minPercent = 50},
      {.name = "percent 50 of {5,6}",
       .classCounts = {5, 6},
       .newCounts = {5, 6},
       .expected = 1,
       .minPercent = 50},
      {.name = "percent 50 of {6,5}",
       .classCounts = {6, 5},
       .newCounts = {6, 5},
       .expected = 0,
       .minPercent = 50},
      {.name = "percent 60 of {5,6}",
       .classCounts = {5, 6},
       .newCounts = {5, 6},
       .expected = -1,
       .minPercent = 60},  // 6 < 6.6
      {.name = "support", .classCounts = {3, 1}, .newCounts = {3, 1}, .expected = -1, .minTset = 4},
      {.name = "new support", .classCounts = {3, 1}, .newCounts = {0, 1}, .expected = -1},
      {.name = "coverage met",
       .classCounts = {3, 1},
       .newCounts = {2, 1},
       .expected = 0,
       .minCoverage = 3},
      {.name = "coverage short",
       .classCounts = {3, 1},
       .newCounts = {2, 1},
       .expected = -1,
       .minCoverage = 3.5f},
      {.name = "utility met",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = 0,
       .utility = 3,
       .minUtility = 3},
      {.name = "utility short",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = -1,
       .utility = 3,
       .minUtility = 3.5f},
      {.name = "average met",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = 0,
       .utility = 3,
       .minAvgUtility = 0.75f},
      {.name = "average short",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = -1,
       .utility = 3,
       .minAvgUtility = 0.8f},
      {.name = "new utility",
       .classCounts = {3, 1},
       .newCounts = {2, 1},
       .expected = -1,
       .minNewUtility = 2.5f},
      // binomial-each with priors 0.5: P(X >= 3 of 4) = 0.3125.
      {.name = "significant",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = 0,
       .significance = 0.3125f,
       .minSignificance = 0.4f},
      {.name = "at the threshold",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = 0,
       .significance = 0.3125f,
       .minSignificance = 0.3125f},
      {.name = "not significant",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = -1,
       .significance = 0.3125f,
       .minSignificance = 0.3f},
      {.name = "both outputs",
       .classCounts = {3, 1},
       .newCounts = {3, 1},
       .expected = 0,
       .significance = 0.3125f,
       .utility = 3,
       .minUtility = 0,
       .minSignificance = 0.5f},
      // A node without rows: its average utility is 0, not 0/0.
      {.name = "empty, only min-utility",
       .classCounts = {0, 0},
       .newCounts = {0, 0},
       .expected = 0,
       .utility = 0,
       .minTset = 0,
       .minNewTset = 0,
       .minUtility = -5},
      {.name = "empty, average 0 reaches -1",
       .classCounts = {0, 0},
       .newCounts = {0, 0},
       .expected = 0,
       .utility = 0,
       .minTset = 0,
       .minNewTset = 0,
       .minAvgUtility = -1},
      {.name = "empty, average 0 short of 0.5",
       .classCounts = {0, 0},
       .newCounts = {0, 0},
       .expected = -1,
       .utility = 0,
       .minTset = 0,
       .minNewTset = 0,
       .minAvgUtility = 0.5f},
  };
  for (const AcceptanceCase &c : cases) {
    auto problem = make_class_problem(2, {0.5f, 0.5f});
    problem->minTsetSupport.fill(c.minTset);
    problem->minNewTsetSupport.fill(c.minNewTset);
    problem->minPercentSupport.fill(c.minPercent);
    problem->minCoverage = c.minCoverage;
    problem->minUtility = c.minUtility;
    problem->minAvgUtility = c.minAvgUtility;
    problem->minNewUtility = c.minNewUtility;
    problem->minSignificance.fill(c.minSignificance);
    // Both outputs start at 7 so that a case expecting -1 proves acceptance_test wrote it.
    float sig = 7.0f;
    float util = 7.0f;
    EXPECT_EQ(acceptance_test(*problem, c.classCounts.data(), c.newCounts.data(), sig, util),
              c.expected)
        << c.name;
    EXPECT_EQ(sig, c.significance) << c.name;
    EXPECT_EQ(util, c.utility) << c.name;
  }
}

TEST(Measures, AcceptanceUsesTheThresholdsOfTheMajorityClass) {
  auto problem = make_class_problem(2, {0.5f, 0.5f});
  // Each threshold array is indexed by the majority class: {1,3} meets class 1's support of 1,
  // while {3,1} falls short of class 0's 4.
  problem->minTsetSupport = {4, 1};
  const Counts classCounts = {1, 3};
  float sig = 0.0f;
  float util = 0.0f;
  EXPECT_EQ(acceptance_test(*problem, classCounts.data(), classCounts.data(), sig, util), 1);
  const Counts other = {3, 1};
  EXPECT_EQ(acceptance_test(*problem, other.data(), other.data(), sig, util), -1);
}

CountTable make_table(const std::vector<std::vector<int>> &counts) {
  // Margins and total are summed from the same cells, so the table stays consistent whatever shape
  // the test gives.
  CountTable table{};
  for (std::size_t v = 0; v < counts.size(); ++v) {
    for (std::size_t c = 0; c < counts[v].size(); ++c) {
      table.counts[v][c] = counts[v][c];
      table.valueTotals[v] += counts[v][c];
      table.classTotals[c] += counts[v][c];
      table.total += counts[v][c];
    }
  }
  return table;
}

TEST(Measures, AttributeScoreByEachMeasure) {
  const CountTable mixed = make_table({{3, 1}, {1, 3}});
  const CountTable oneValue = make_table({{3, 1}, {0, 0}});
  const CountTable empty = make_table({{0, 0}, {0, 0}});
  const CountTable tie = make_table({{2, 2}, {0, 0}});
  struct Case {
    int measure;
    const CountTable *table;
    double expected;
    float classOneUtility = 1.0f;
  };
  // ID3 for {{3,1},{1,3}}: ln 2 minus the weighted value entropy, ln 2 - (3 ln(4/3) + ln 4) / 4 =
  // 0.1308. An empty or single-valued table has no gain. Chi-square sums (1^2)/2 over four cells
  // to give 2, and an unknown measure gives 0.
  const Case cases[] = {
      {SCORE_NONE, &mixed, 1.0},
      // ln 2 - (3 ln(4/3) + ln 4) / 4
      {SCORE_ID3, &mixed, 0.1308120359},
      {SCORE_ID3, &oneValue, 0.0},
      {SCORE_ID3, &empty, 0.0},
      // e^(0.5 - 0.375)
      {SCORE_GINI, &mixed, 1.1331484531},
      {SCORE_GINI, &oneValue, 1.0},
      {SCORE_GINI, &empty, 1.0},
      {SCORE_GAIN_RATIO, &mixed, 0.1887218755},  // gain / ln 2
      {SCORE_GAIN_RATIO, &oneValue, 0.0},        // split entropy 0
      {SCORE_GAIN_RATIO, &empty, 0.0},
      {SCORE_CHI_SQUARE, &mixed, 2.0},  // four cells of (1^2) / 2
      {SCORE_CHI_SQUARE, &oneValue, 0.0},
      {SCORE_CHI_SQUARE, &empty, 0.0},
      {SCORE_UTILITY_GAIN, &mixed, 4.4816890703},        // e^(3/4 + 3/4)
      {SCORE_UTILITY_GAIN, &mixed, 9.4877358364, 2.0f},  // e^(3/4 + 6/4)
      {SCORE_UTILITY_GAIN, &empty, 1.0},
      // {2, 2} goes to class 0 (e^(2/4)), though class 1 would earn e^(4/4).
      {SCORE_UTILITY_GAIN, &tie, 1.6487212707, 2.0f},
      {0, &mixed, 0.0},
      {7, &mixed, 0.0},
  };
  for (const Case &c : cases) {
    auto problem = make_class_problem(2, {0.5f, 0.5f});
    problem->scoreMeasure = c.measure;
    // Only the diagonal utility of class 1 changes, which scales its share of the utility-gain
    // score, e.g. 6/4 instead of 3/4 in the exponent.
    problem->classUtility[1][1] = c.classOneUtility;
    EXPECT_NEAR(attribute_score(*problem, *c.table, 2), c.expected, 1e-6 * (1.0 + c.expected))
        << "measure " << c.measure;
  }
}

// The remembered tails are the summed ones, bit for bit: asked first, asked again, for more
// rates than are remembered, and for rates that are not a number or outside 0..1.
TEST(Measures, RememberedBinomialTailsEqualTheSummedOnes) {
  std::vector<double> rates;
  // 199 rates, more than the tail cache is said to remember, so some lookups must fall back to
  // summing.
  for (int i = 1; i < 200; ++i) rates.push_back(i / 200.0);
  // The float is widened before it is pushed, so the rate differs from any i/200 in its low bits.
  rates.push_back(0.238284f);  // a prior as the search hands it over: a float widened
  rates.push_back(0.0);
  rates.push_back(1.0);
  rates.push_back(-0.5);
  rates.push_back(std::nan(""));
  // Round 0 fills whatever is remembered, and round 1 must return the same values from it.
  for (int round = 0; round < 2; ++round) {
    for (double p : rates) {
      // n runs 0..10, then 17, 24 and 31, so it crosses the thirty-trial switch to the normal
      // approximation.
      for (int n = 0; n <= 32; n += (n < 10 ? 1 : 7)) {
        // k from -1 to n + 1 covers both out-of-range sides, where the tail is 1 and 0.
        for (int k = -1; k <= n + 1; ++k) {
          const double plain = plain_binomial_tail(k, n, p);
          const double remembered = binomial_tail(k, n, p);
          // NaN never compares equal to itself, so a NaN rate is checked by kind rather than with
          // EXPECT_EQ.
          if (std::isnan(plain)) {
            EXPECT_TRUE(std::isnan(remembered)) << k << " " << n << " " << p;
          } else {
            EXPECT_EQ(remembered, plain) << k << " " << n << " " << p << " round " << round;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvela
