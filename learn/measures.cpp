// The numbers by which the learner judges a candidate rule or a candidate
// attribute: class utility, entropy, the significance methods with their
// binomial and normal tails, the rule acceptance test and the attribute scores.
// All are pure functions of count arrays and settings; the utility sums run in
// 32-bit floats like the utility table they weigh with, the other sums in double,
// and results are kept as 32-bit floats.
//
// Every measure is defined on every count array a node can hold, empty ones
// included: where a ratio has a zero denominator the measure takes its limit (a
// zero contribution, or the neutral value named with the function) instead of
// dividing.

#include "learn/measures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "learn/setree.h"

namespace corvela {

namespace {

// The exact binomial sum is used up to this many trials; the normal
// approximation above.
constexpr int MAX_EXACT_TRIALS = 30;
// Degrees of freedom beyond these caps change the F distribution by less than
// it matters.
constexpr double MAX_F_NUMERATOR = 300.0;
constexpr double MAX_F_DENOMINATOR = 5000.0;
// The entropy significance ignores class deviations up to this size.
constexpr double MIN_DEVIATION = 0.001;

int class_slots(const Problem &problem) { return std::clamp(problem.numClasses, 0, MAX_CLASSES); }

bool is_set(float threshold) { return threshold > UNSET_VALUE; }

double entropy_of(const int *counts, int n, int total) {
  if (total <= 0) return 0.0;
  // The sum runs down from zero, so a pure count array has entropy +0, not -0.
  double sum = 0.0;
  for (int c = 0; c < n; ++c) {
    if (counts[c] > 0) {
      sum -= counts[c] * std::log(static_cast<double>(counts[c]) / total);
    }
  }
  return sum / total;
}

// The continued fraction of the incomplete beta function,
//   I_x(a, b) = x^a (1-x)^b / (a B(a, b)) * 1 / (1 + d1 / (1 + d2 / (1 +
//   ...))), d(2j+1) = -(a + j)(a + b + j) x / ((a + 2j)(a + 2j + 1)), d(2j)   =
//   j (b - j) x / ((a + 2j - 1)(a + 2j)),
// evaluated by the modified Lentz method. It converges quickly for x < (a + 1)
// / (a + b + 2).
double beta_continued_fraction(double a, double b, double x) {
  constexpr double TINY = 1e-300;
  constexpr double EPSILON = 1e-15;
  constexpr int MAX_TERMS = 20000;
  double c = 1.0;
  double d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < TINY) d = TINY;
  d = 1.0 / d;
  double h = d;
  for (int j = 1; j <= MAX_TERMS; ++j) {
    const double jj = j;
    // Even step.
    double term = jj * (b - jj) * x / ((a + 2.0 * jj - 1.0) * (a + 2.0 * jj));
    d = 1.0 + term * d;
    if (std::fabs(d) < TINY) d = TINY;
    c = 1.0 + term / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1.0 / d;
    h *= d * c;
    // Odd step.
    term = -(a + jj) * (a + b + jj) * x / ((a + 2.0 * jj) * (a + 2.0 * jj + 1.0));
    d = 1.0 + term * d;
    if (std::fabs(d) < TINY) d = TINY;
    c = 1.0 + term / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < EPSILON) break;
  }
  return h;
}

// The regularised incomplete beta function I_x(a, b) for a, b > 0.
double regularized_beta(double a, double b, double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // x^a (1-x)^b / B(a, b), in logarithms so that large parameters do not
  // overflow.
  const double logFront =
      std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
  const double front = std::exp(logFront);
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_continued_fraction(a, b, x) / a;
  return 1.0 - front * beta_continued_fraction(b, a, 1.0 - x) / b;
}

float significance_of(const Problem &problem, const int *counts, int total, int k) {
  const auto &priors = problem.classPriors;
  switch (problem.significanceMethod) {
    case SIGNIFICANCE_BINOMIAL_EACH:
      return static_cast<float>(binomial_tail(counts[k], total, priors[k]));
    case SIGNIFICANCE_BINOMIAL_ALL: {
      double worst = 0.0;
      for (int i = 0; i < class_slots(problem); ++i) {
        if (i == k || counts[i] <= 0) continue;
        const double pair = static_cast<double>(priors[k]) + static_cast<double>(priors[i]);
        // Two classes without prior weight are taken as equally likely.
        const double rate = pair > 0.0 ? priors[k] / pair : 0.5;
        worst = std::max(worst, binomial_tail(counts[k], counts[k] + counts[i], rate));
      }
      return static_cast<float>(worst);
    }
    case SIGNIFICANCE_ENTROPY: {
      double s = 0.0;
      if (total > 0) {
        for (int i = 0; i < MAX_CLASSES; ++i) {
          const double b =
              std::fabs(static_cast<double>(counts[i]) / total - static_cast<double>(priors[i]));
          if (b > MIN_DEVIATION) s -= b * std::log(b);
        }
      }
      return static_cast<float>(1.0 / (std::exp(s) + 1.0));
    }
    case SIGNIFICANCE_CHI_SQUARE: {
      double x = 0.0;
      for (int i = 0; i < MAX_CLASSES; ++i) {
        const double e = static_cast<double>(total) * static_cast<double>(priors[i]);
        if (e > 0.0) x += (counts[i] - e) * (counts[i] - e) / e;
      }
      return static_cast<float>(1.0 / (std::sqrt(x) + 2.0));
    }
    default:
      return 1.0f;
  }
}

}  // namespace

float utility_of_class(const Problem &problem, const int *counts, int r) {
  if (r < 0 || r >= MAX_CLASSES) return 0.0f;
  float sum = 0.0f;
  for (int c = 0; c < class_slots(problem); ++c) {
    sum += static_cast<float>(counts[c]) * problem.classUtility[r][c];
  }
  return sum;
}

float coverage(const Problem &problem, const int *counts) {
  float sum = 0.0f;
  for (int c = 0; c < class_slots(problem); ++c) {
    sum += static_cast<float>(counts[c]) * problem.classUtility[c][c];
  }
  return sum;
}

float entropy(const int *counts, int n, int total) {
  return static_cast<float>(entropy_of(counts, n, total));
}

// A class index outside the class table has no significance: 1.0, as for an
// unknown method.
float significance(const Problem &problem, const int *counts, int total, int k) {
  if (k < 0 || k >= MAX_CLASSES) return 1.0f;
  return significance_of(problem, counts, total, k);
}

// An empty total scales every count to 0 (the limit of counts[c] * s / T with s
// = T).
float scaled_significance(const Problem &problem, const int *counts, int total) {
  const int s = std::min(MAX_EXACT_TRIALS, total);
  int scaled[MAX_CLASSES] = {};
  int sum = 0;
  for (int c = 0; c < MAX_CLASSES; ++c) {
    if (total > 0) {
      scaled[c] = static_cast<int>(static_cast<long long>(counts[c]) * s / total);
    }
    sum += scaled[c];
  }
  float best = 1.0f;
  for (int k = 0; k < class_slots(problem); ++k) {
    best = std::min(best, significance(problem, scaled, sum, k));
  }
  return best;
}

// The steps run in a fixed order and the first failure ends the test. Both
// outputs start at -1: the utility is computed only when a utility minimum is
// in force, the significance only when the class has a minimum significance,
// and a test that fails earlier leaves -1.
int acceptance_test(const Problem &problem, const int *classCounts, const int *newCounts,
                    float &significanceOut, float &utilityOut) {
  significanceOut = -1.0f;
  utilityOut = -1.0f;
  const int k = majority_class(problem, classCounts);

  if (is_set(problem.minCoverage) && coverage(problem, newCounts) < problem.minCoverage) {
    return -1;
  }

  int total = 0;
  for (int c = 0; c < class_slots(problem); ++c) total += classCounts[c];
  if (classCounts[k] < problem.minTsetSupport[k]) return -1;
  if (newCounts[k] < problem.minNewTsetSupport[k]) return -1;
  if (classCounts[k] < static_cast<double>(problem.minPercentSupport[k]) * 0.01 * total) {
    return -1;
  }

  if (problem.minUtility != UNSET_VALUE || problem.minAvgUtility != UNSET_VALUE) {
    const float u = utility_of_class(problem, classCounts, k);
    utilityOut = u;
    if (u < problem.minUtility) return -1;
    // A node without rows has no utility to average: its average is taken as 0.
    const float average = total > 0 ? u / static_cast<float>(total) : 0.0f;
    if (average < problem.minAvgUtility) return -1;
  }

  if (is_set(problem.minNewUtility) &&
      utility_of_class(problem, newCounts, k) < problem.minNewUtility) {
    return -1;
  }

  const float threshold = problem.minSignificance[k];
  if (threshold <= 0.0f) return k;
  const float g = significance(problem, classCounts, total, k);
  significanceOut = g;
  return g <= threshold ? k : -1;
}

float attribute_score(const Problem &problem, const CountTable &table, int numValues) {
  const int classes = class_slots(problem);
  const int values = std::clamp(numValues, 0, MAX_VALUES);
  const int total = table.total;

  auto information_gain = [&]() {
    if (total <= 0) return 0.0;
    double conditional = 0.0;
    for (int v = 0; v < values; ++v) {
      conditional +=
          table.valueTotals[v] * entropy_of(table.counts[v].data(), classes, table.valueTotals[v]);
    }
    return entropy_of(table.classTotals.data(), classes, total) - conditional / total;
  };

  switch (problem.scoreMeasure) {
    case SCORE_NONE:
      return 1.0f;
    case SCORE_ID3:
      return static_cast<float>(information_gain());
    case SCORE_GINI: {
      // With no rows both impurities are 0 and the score is e^0.
      if (total <= 0) return 1.0f;
      double before = 1.0;
      for (int c = 0; c < classes; ++c) {
        const double share = static_cast<double>(table.classTotals[c]) / total;
        before -= share * share;
      }
      double after = 0.0;
      for (int v = 0; v < values; ++v) {
        const int tv = table.valueTotals[v];
        if (tv <= 0) continue;
        double impurity = 1.0;
        for (int c = 0; c < classes; ++c) {
          const double share = static_cast<double>(table.counts[v][c]) / tv;
          impurity -= share * share;
        }
        after += static_cast<double>(tv) / total * impurity;
      }
      return static_cast<float>(std::exp(before - after));
    }
    case SCORE_GAIN_RATIO: {
      const double split = entropy_of(table.valueTotals.data(), values, total);
      if (split <= 0.0) return 0.0f;
      return static_cast<float>(information_gain() / split);
    }
    case SCORE_CHI_SQUARE: {
      if (total <= 0) return 0.0f;
      double x = 0.0;
      for (int v = 0; v < values; ++v) {
        for (int c = 0; c < classes; ++c) {
          const double e = static_cast<double>(table.valueTotals[v]) / total * table.classTotals[c];
          if (e > 0.0) x += (table.counts[v][c] - e) * (table.counts[v][c] - e) / e;
        }
      }
      return static_cast<float>(x);
    }
    case SCORE_UTILITY_GAIN: {
      double w = 0.0;
      for (int v = 0; v < values; ++v) {
        const int *counts = table.counts[v].data();
        int best = 0;
        for (int c = 1; c < classes; ++c) {
          if (counts[c] > counts[best]) best = c;
        }
        if (classes == 0 || counts[best] <= 0 || table.valueTotals[v] <= 0) continue;
        w += static_cast<double>(utility_of_class(problem, counts, best)) / table.valueTotals[v];
      }
      return static_cast<float>(std::exp(w));
    }
    default:
      return 0.0f;
  }
}

// With a rate of 0 or 1 the variable is certain (always 0 or always n
// successes), and the tail is 0 or 1 at any n; the product form would divide by
// 1 - p = 0 there, and the normal approximation by a deviation of 0.
namespace {

// The exact binomial sum, term by term.
double exact_binomial_tail(int k, int n, double p) {
  const double q = 1.0 - p;
  double a = std::pow(p, k);
  double b = std::pow(q, n - k);
  double coefficient = 1.0;
  for (int j = 1; j <= k; ++j) coefficient = coefficient * (n - j + 1) / j;
  double sum = 0.0;
  for (int i = k; i <= n; ++i) {
    sum += a * b * coefficient;
    b = b / q;
    a = a * p;
    coefficient = coefficient * (n - i) / (i + 1);
  }
  return sum;
}

// The search asks for the same few tails over and over: the rates are the class priors (or
// ratios of two of them) and k, n stay within the exact range. Each rate met gets a table of
// its tails, filled as they are asked for; a table hands back the very double the sum gave,
// so results do not change. The number of tables is bounded; rates beyond it are summed
// every time.
constexpr int MAX_TAIL_TABLES = 128;
constexpr int TAIL_SIDE = MAX_EXACT_TRIALS + 1;

struct TailTable {
  double rate;
  std::array<double, TAIL_SIDE * TAIL_SIDE> tails;  // [n][k]; NaN until computed
};

std::vector<TailTable> &tail_tables() {
  static std::vector<TailTable> tables;
  return tables;
}

TailTable *tail_table_for(double p) {
  std::vector<TailTable> &tables = tail_tables();
  static std::size_t last = 0;
  if (last < tables.size() && tables[last].rate == p) return &tables[last];
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (tables[i].rate == p) {
      last = i;
      return &tables[i];
    }
  }
  if (tables.size() >= MAX_TAIL_TABLES) return nullptr;
  if (tables.capacity() == 0) tables.reserve(MAX_TAIL_TABLES);
  TailTable &table = tables.emplace_back();
  table.rate = p;
  table.tails.fill(std::numeric_limits<double>::quiet_NaN());
  last = tables.size() - 1;
  return &table;
}

}  // namespace

double binomial_tail(int k, int n, double p) {
  if (p <= 0.0) return k <= 0 ? 1.0 : 0.0;
  if (p >= 1.0) return k <= n ? 1.0 : 0.0;
  if (n > MAX_EXACT_TRIALS) return normal_tail(k, n, p);
  k = std::max(k, 0);
  if (k > n) return 0.0;
  // A rate that is not a number never matches a table: it is summed directly.
  TailTable *table = (p > 0.0 && n >= 0) ? tail_table_for(p) : nullptr;
  if (table == nullptr) return exact_binomial_tail(k, n, p);
  double &tail = table->tails[static_cast<std::size_t>(n * TAIL_SIDE + k)];
  if (std::isnan(tail)) tail = exact_binomial_tail(k, n, p);
  return tail;
}

double plain_binomial_tail(int k, int n, double p) {
  if (p <= 0.0) return k <= 0 ? 1.0 : 0.0;
  if (p >= 1.0) return k <= n ? 1.0 : 0.0;
  if (n > MAX_EXACT_TRIALS) return normal_tail(k, n, p);
  k = std::max(k, 0);
  if (k > n) return 0.0;
  return exact_binomial_tail(k, n, p);
}

// A deviation of 0 (rate 0 or 1, or no trials) is the limit of the
// approximation as the spread vanishes: 0 above the mean, 1 below it, 0.5 at
// it.
double normal_tail(int k, int n, double p) {
  const double mean = n * p;
  const double deviation = std::sqrt((1.0 - p) * mean);
  if (!(deviation > 0.0)) {
    if (k > mean) return 0.0;
    if (k < mean) return 1.0;
    return 0.5;
  }
  const double z = (k - mean) / deviation;
  if (z == 0.0) return 0.5;
  const double within = f_distribution_cdf(1.0, 5000.0, z * z);
  const double beyond = (1.0 - within) / 2.0;
  return k > mean ? beyond : within + beyond;
}

double f_distribution_cdf(double m, double n, double x) {
  m = std::min(m, MAX_F_NUMERATOR);
  n = std::min(n, MAX_F_DENOMINATOR);
  if (m < 1.0 || n < 1.0) return -1.0;
  if (!(x > 0.0)) return 0.0;
  if (std::isinf(x)) return 1.0;
  const double result = regularized_beta(m / 2.0, n / 2.0, m * x / (m * x + n));
  return std::clamp(result, 0.0, 1.0);
}

}  // namespace corvela
