#include "learn/priority.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "run/random.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

// The first two numbers of a fresh stream; the first gives the jitter k = 41 % 100 = 41
// (x = 214013 + 2531011 = 2745024, 2745024 >> 16 = 41).
int stream_number(int n) {
  seed_random(1);
  int value = 0;
  for (int i = 0; i < n; ++i) value = next_random();
  return value;
}

float jittered(double d) { return static_cast<float>(d * (1.0 + 41 * 0.0000001)); }

// A node of two classes: counts {6, 2} (T = 8), new counts {2, 2} (N = 4), under a parent with
// counts {10, 10}; priors one half each.
struct Fixture {
  std::unique_ptr<Problem> problem = testing::make_problem();
  SEtreeNode parent{};
  SEtreeNode node{};
  Fixture() {
    problem->numClasses = 2;
    problem->classPriors[0] = 0.5f;
    problem->classPriors[1] = 0.5f;
    parent.classCounts[0] = 10;
    parent.classCounts[1] = 10;
    parent.newCounts = parent.classCounts;
    node.parent = &parent;
    node.classCounts[0] = 6;
    node.classCounts[1] = 2;
    node.newCounts[0] = 2;
    node.newCounts[1] = 2;
  }
};

const double LN2 = std::log(2.0);
const double H62 = -(0.75 * std::log(0.75) + 0.25 * std::log(0.25));  // entropy of {6, 2}

TEST(Priority, EachPolicyContributesItsFactor) {
  const Condition path[3] = {{0, 1}, {2, 0}, {3, 1}};
  const std::int16_t positions[3] = {0, 2, 1};
  // Chi-square significance: {6, 2} expects {4, 4}, X = 1 + 1 = 2, S = 1 / (sqrt(2) + 2);
  // the parent {10, 10} has X = 0 and S = 1/2.
  const double sNode = 1.0 / (std::sqrt(2.0) + 2.0);
  struct Case {
    ExplorationPolicy policy;
    double d;
    const char* why;
  };
  const Case cases[] = {
      {POLICY_CARDINALITY, 3.0, "L = 3"},
      {POLICY_BEAM, 2.0, "P = 2"},
      {POLICY_DT_PLUS, 1.0, "a position is not 0: no factor"},
      {POLICY_BEST_PREFERENCE, 1.75, "2 - 0.25"},
      {POLICY_INFO_GAIN, 1.0 - (LN2 - H62) / (LN2 + H62), "1 - r"},
      {POLICY_SIGNIFICANCE, 10.0 * sNode + 1.0, "10 S + 1"},
      {POLICY_SIGNIFICANCE_GAIN, 10.0 * sNode / 0.5 + 1.0, "10 S / S(parent) + 1"},
      {POLICY_SIGNIFICANCE_CHANGE, 10.0 * (0.5 / sNode) + 1.0, "10 larger / smaller + 1"},
      {POLICY_ENTROPY, H62, "entropy of {6, 2}"},
      {POLICY_NEW_ENTROPY, LN2, "entropy of {2, 2}"},
      {POLICY_SUPPORT, 1.0 / 8, "1 / T"},
      {POLICY_NEW_SUPPORT, 1.0 / 4, "1 / N"},
      {POLICY_PCT_NEW_SUPPORT, 8.0 / 4, "T / N"},
      {POLICY_LOW_SUPPORT, 8.0, "T"},
      {POLICY_UTILITY, 1.0 / 7, "M = 6"},
      {POLICY_AVG_UTILITY, 1.0 / 1.75, "M / T = 0.75"},
      {POLICY_NEW_UTILITY, 1.0 / 3, "M = 2"},
      {POLICY_NEW_AVG_UTILITY, 1.0 / 1.5, "M / N = 0.5"},
      {POLICY_COVERAGE, 1.0 / 4, "coverage 4"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->significanceMethod = SIGNIFICANCE_CHI_SQUARE;
    f.problem->explorationPolicy[c.policy] = 1;
    seed_random(1);
    const float p = node_priority(*f.problem, f.node, 3, path, positions, 2, 0.25f);
    EXPECT_FLOAT_EQ(p, jittered(c.d)) << c.why;
    const int after = next_random();  // before the reference reseeds the stream
    EXPECT_EQ(after, stream_number(2)) << c.why << ": one draw";
  }
}

TEST(Priority, NoPolicyGivesOnlyTheJitterAndPoliciesMultiply) {
  const Condition path[2] = {{0, 1}, {2, 0}};
  const std::int16_t positions[2] = {1, 0};
  Fixture f;
  seed_random(1);
  EXPECT_EQ(node_priority(*f.problem, f.node, 2, path, positions, 1, 1.0f), jittered(1.0));
  f.problem->explorationPolicy[POLICY_CARDINALITY] = 1;
  f.problem->explorationPolicy[POLICY_SUPPORT] = 1;
  f.problem->explorationPolicy[POLICY_BEAM] = 1;
  seed_random(1);
  EXPECT_FLOAT_EQ(node_priority(*f.problem, f.node, 2, path, positions, 1, 1.0f),
                  jittered(2.0 * 1 / 8));
}

// d is a float rounded after every factor. Under "support", "new-support" and
// "low-support" a node with T = 10 and N = 5 has d = ((1/10) / 5) x 10, which is 1/5 in
// exact arithmetic but one float step below 0.2f in float steps; with T = 6 it is one step
// above. A product formed in double and rounded once gives both nodes the same priority
// and leaves the order to the jitter; in float steps the first node comes first.
TEST(Priority, TheRunningProductIsRoundedToFloatAfterEachFactor) {
  const Condition path[1] = {{0, 1}};
  const std::int16_t positions[1] = {0};
  struct Case {
    int total;
    float d;
  };
  const Case cases[] = {
      {10, 1.0f / 10.0f / 5.0f * 10.0f},
      {6, 1.0f / 6.0f / 5.0f * 6.0f},
  };
  float priorities[2] = {};
  for (int i = 0; i < 2; ++i) {
    Fixture f;
    for (ExplorationPolicy p : {POLICY_SUPPORT, POLICY_NEW_SUPPORT, POLICY_LOW_SUPPORT}) {
      f.problem->explorationPolicy[p] = 1;
    }
    f.node.classCounts = {cases[i].total - 2, 2};
    f.node.newCounts = {3, 2};
    seed_random(1);
    priorities[i] = node_priority(*f.problem, f.node, 1, path, positions, 0, 1.0f);
    EXPECT_EQ(priorities[i], jittered(cases[i].d)) << cases[i].total;
  }
  EXPECT_LT(cases[0].d, 0.2f);
  EXPECT_GT(cases[1].d, 0.2f);
  EXPECT_LT(priorities[0], priorities[1]);
}

// A child that will not be queued only moves the random stream on: exactly as far as the
// full priority would, with or without a draw.
TEST(Priority, SkippingAPriorityDrawsWhatComputingItDraws) {
  const Condition path[2] = {{0, 1}, {2, 0}};
  struct Case {
    std::vector<ExplorationPolicy> policies;
    std::int16_t positions[2];
    int greatest;
    float focusWeight;  // of a focus subtree that the path starts with; 0: none
    const char* why;
  };
  const Case cases[] = {
      {{}, {1, 0}, 1, 0.0f, "no policy: one draw"},
      {{POLICY_DT_PLUS, POLICY_SUPPORT}, {0, 0}, 0, 0.0f, "dt+ on the best path: none"},
      {{POLICY_DT_PLUS, POLICY_SUPPORT}, {0, 1}, 1, 0.0f, "dt+ off the best path: one"},
      {{POLICY_BEAM, POLICY_SIGNIFICANCE}, {0, 0}, 0, 0.0f, "beam at position 0: none"},
      {{POLICY_BEAM, POLICY_CARDINALITY}, {2, 1}, 2, 0.0f, "beam elsewhere: one"},
      {{POLICY_BEAM}, {2, 1}, 2, 3.0e38f, "a focus weight leaving d tiny but not 0: one"},
      {{POLICY_PCT_NEW_SUPPORT, POLICY_ENTROPY}, {1, 1}, 1, 2.0f, "sorted last: one"},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (ExplorationPolicy p : c.policies) f.problem->explorationPolicy[p] = 1;
    f.node.newCounts = {0, 0};
    if (c.focusWeight != 0.0f) {
      f.problem->focusCount = 1;
      f.problem->focusWeight[0] = c.focusWeight;
      f.problem->focusConditionCount[0] = 1;
      f.problem->focusConditions[0][0] = {0, 1};
    }
    seed_random(1);
    (void)node_priority(*f.problem, f.node, 2, path, c.positions, c.greatest, 0.5f);
    const int afterComputing = next_random();
    seed_random(1);
    skip_priority(*f.problem, 2, path, c.positions, c.greatest);
    EXPECT_EQ(next_random(), afterComputing) << c.why;
  }
}

// The entropy of a pure node is a sum from zero: +0, printed "0", never "-0".
TEST(Priority, EntropyOfAPureNodeIsPositiveZero) {
  const Condition path[1] = {{0, 1}};
  const std::int16_t positions[1] = {0};
  Fixture f;
  f.problem->explorationPolicy[POLICY_ENTROPY] = 1;
  f.node.classCounts = {8, 0};
  seed_random(1);
  const float p = node_priority(*f.problem, f.node, 1, path, positions, 0, 1.0f);
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(p));
  EXPECT_STREQ(text, "0");
}

TEST(Priority, DtPlusAndBeamGiveExactlyZeroWithoutADraw) {
  const Condition path[2] = {{0, 1}, {2, 0}};
  const std::int16_t best[2] = {0, 0};
  for (ExplorationPolicy policy : {POLICY_DT_PLUS, POLICY_BEAM}) {
    Fixture f;
    f.problem->explorationPolicy[policy] = 1;
    f.problem->explorationPolicy[POLICY_SUPPORT] = 1;
    seed_random(1);
    EXPECT_EQ(node_priority(*f.problem, f.node, 2, path, best, 0, 1.0f), 0.0f) << policy;
    const int after = next_random();  // before the reference reseeds the stream
    EXPECT_EQ(after, stream_number(1)) << "nothing drawn";
  }
}

TEST(Priority, InfoGainGuardsItsRatio) {
  const Condition path[1] = {{0, 1}};
  const std::int16_t positions[1] = {0};
  struct Case {
    int parent0, parent1, node0, node1;
    double d;
  };
  const Case cases[] = {
      {.parent0 = 9, .parent1 = 1, .node0 = 1, .node1 = 1, .d = 0.999},  // r < 0: 0.001
      {.parent0 = 5, .parent1 = 0, .node0 = 2, .node1 = 0, .d = 1.0},    // H(parent) 0: r = 0
      {.parent0 = 4, .parent1 = 4, .node0 = 3, .node1 = 0, .d = 0.0},    // r = 1
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->explorationPolicy[POLICY_INFO_GAIN] = 1;
    f.parent.classCounts = {c.parent0, c.parent1};
    f.node.classCounts = {c.node0, c.node1};
    seed_random(1);
    EXPECT_FLOAT_EQ(node_priority(*f.problem, f.node, 1, path, positions, 0, 1.0f), jittered(c.d));
  }
  // The root has no parent: no factor.
  Fixture f;
  f.problem->explorationPolicy[POLICY_INFO_GAIN] = 1;
  f.node.parent = nullptr;
  seed_random(1);
  EXPECT_EQ(node_priority(*f.problem, f.node, 0, path, positions, 0, 1.0f), jittered(1.0));
}

TEST(Priority, NegativeUtilityDividesByItsExponential) {
  // U = {{-1, -2}, {-2, -1}}: class 0 over {6, 2} is -10, class 1 is -14, so M = -10.
  const Condition path[1] = {{0, 1}};
  const std::int16_t positions[1] = {0};
  Fixture f;
  f.problem->classUtility[0][0] = -1;
  f.problem->classUtility[0][1] = -2;
  f.problem->classUtility[1][0] = -2;
  f.problem->classUtility[1][1] = -1;
  f.problem->explorationPolicy[POLICY_UTILITY] = 1;
  seed_random(1);
  EXPECT_FLOAT_EQ(node_priority(*f.problem, f.node, 1, path, positions, 0, 1.0f),
                  jittered(std::exp(10.0)));
}

TEST(Priority, FocusSubtreesDivideByTheirWeightWhenThePathStartsWithThem) {
  const std::int16_t positions[3] = {0, 0, 0};
  struct Case {
    std::vector<Condition> path;
    double d;
  };
  // Focus 0: (0=1) weight 4; focus 1: (0=1)(2=0) weight 2.
  const Case cases[] = {
      {.path = {{0, 1}, {2, 0}, {3, 3}}, .d = 1.0 / 8},
      {.path = {{0, 1}}, .d = 1.0 / 4},
      {.path = {{2, 0}, {0, 1}}, .d = 1.0},  // the conditions must come first and in order
      {.path = {{0, 2}, {2, 0}}, .d = 1.0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->focusCount = 2;
    f.problem->focusWeight = {4.0f, 2.0f};
    f.problem->focusConditionCount = {1, 2};
    f.problem->focusConditions[0][0] = {0, 1};
    f.problem->focusConditions[1][0] = {0, 1};
    f.problem->focusConditions[1][1] = {2, 0};
    seed_random(1);
    const int length = static_cast<int>(c.path.size());
    EXPECT_FLOAT_EQ(node_priority(*f.problem, f.node, length, c.path.data(), positions, 0, 1.0f),
                    jittered(c.d))
        << length;
  }
}

// Where a factor would divide by zero the node sorts last with the largest float, never an
// infinity or a NaN, and the jitter is still drawn.
TEST(Priority, AZeroDivisorSortsTheNodeLastWithAFiniteValue) {
  const Condition path[1] = {{0, 1}};
  const std::int16_t positions[1] = {1};
  struct Case {
    std::vector<ExplorationPolicy> policies;
    int node0, node1, new0, new1;
    float focusWeight;
    const char* why;
  };
  const Case cases[] = {
      {{POLICY_PCT_NEW_SUPPORT}, 6, 2, 0, 0, 1.0f, "N = 0"},
      {{POLICY_ENTROPY, POLICY_PCT_NEW_SUPPORT}, 8, 0, 0, 0, 1.0f, "0 x T / 0"},
      // binomial-all: a node of one class has significance 0; the parent {10, 10} does not.
      {{POLICY_SIGNIFICANCE_CHANGE}, 8, 0, 8, 0, 1.0f, "S(node) = 0"},
      {{POLICY_SUPPORT}, 6, 2, 2, 2, 0.0f, "focus weight 0"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->significanceMethod = SIGNIFICANCE_BINOMIAL_ALL;
    for (ExplorationPolicy p : c.policies) f.problem->explorationPolicy[p] = 1;
    f.node.classCounts = {c.node0, c.node1};
    f.node.newCounts = {c.new0, c.new1};
    f.problem->focusCount = 1;
    f.problem->focusWeight[0] = c.focusWeight;
    f.problem->focusConditionCount[0] = 0;
    seed_random(1);
    EXPECT_EQ(node_priority(*f.problem, f.node, 1, path, positions, 1, 1.0f), FLT_MAX) << c.why;
    const int after = next_random();  // before the reference reseeds the stream
    EXPECT_EQ(after, stream_number(2)) << c.why;
  }
  // Without new rows the average new utility counts as 0: no factor, instead of 0 / 0.
  Fixture f;
  f.problem->explorationPolicy[POLICY_NEW_AVG_UTILITY] = 1;
  f.node.newCounts = {0, 0};
  seed_random(1);
  EXPECT_EQ(node_priority(*f.problem, f.node, 1, path, positions, 1, 1.0f), jittered(1.0));
}

}  // namespace
}  // namespace corvela
