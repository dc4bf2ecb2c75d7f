// Classification on hand-built rule trees: which rules fire at a tolerance, how votes are
// weighted and resolved, and which tolerances the bisection tries.

#include "rules/classify.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "rules/rules_file.h"
#include "tests/rules/tree_builder.h"

namespace corvela::testing {
namespace {

InstanceVector instance_of(float a0, float a1, float a2) {
  InstanceVector v{};
  v[0] = a0;
  v[1] = a1;
  v[2] = a2;
  v[3] = 0.0f;
  return v;
}

TEST(RuleWeight, FourConditionsUnderEachWeight) {
  auto problem = make_rules_problem();
  struct Case {
    int weight;
    float expected;
  };
  const Case cases[] = {{WEIGHT_VOTE, 1.0f},
                        {WEIGHT_INVL, 0.25f},
                        {WEIGHT_LINE, 4.0f},
                        {WEIGHT_INVQ, 0.0625f},
                        {WEIGHT_QUAD, 16.0f},
                        {0, 1.0f},
                        {9, 1.0f}};
  for (const Case& c : cases) {
    problem->resolutionWeight = c.weight;
    EXPECT_EQ(rule_weight(*problem, 4), c.expected) << c.weight;
  }
}

TEST(CollectVotes, FiresRulesWithinTheTolerance) {
  auto problem = make_rules_problem();
  TreeOwner tree{make_sample_tree()};
  struct Case {
    const char* what;
    InstanceVector instance;
    double q;
    int maxMismatches;
    int fired;
    float score0;
    float score1;
  };
  const Case cases[] = {
      {"two exact rules", instance_of(0, 1, 2), 0.0, 4, 2, 4.0f, 4.0f},
      {"one miss of three conditions at 34 %", instance_of(2, 0, 0), 34.0, 4, 1, 1.0f, 5.0f},
      {"33.33 % is above 33", instance_of(2, 0, 0), 33.0, 4, 0, 0.0f, 0.0f},
      {"no miss admitted with a budget of 0", instance_of(2, 0, 0), 100.0, 0, 0, 0.0f, 0.0f},
      {"two misses of three conditions at 66 %", instance_of(2, 1, 0), 66.0, 4, 0, 0.0f, 0.0f},
      {"two misses of three conditions at 67 %", instance_of(2, 1, 0), 67.0, 4, 1, 1.0f, 5.0f},
      {"two misses with a budget of 1", instance_of(2, 1, 0), 100.0, 1, 0, 0.0f, 0.0f},
      // (a2=z) is the rule's own condition: missing it never fires the rule.
      {"the rule's own condition missed", instance_of(0, 1, 1), 100.0, 4, 1, 4.0f, 1.0f},
      {"unknown values match nothing", instance_of(-1, -1, -1), 0.0, 4, 0, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    problem->maxNumMismatches = c.maxMismatches;
    ScoreVector scores{};
    EXPECT_EQ(collect_votes(*problem, c.instance, *tree.root, c.q, 0, 0, scores), c.fired)
        << c.what;
    EXPECT_EQ(scores[0], c.score0) << c.what;
    EXPECT_EQ(scores[1], c.score1) << c.what;
  }
}

TEST(CollectVotes, WeightsEachRuleByItsLength) {
  auto problem = make_rules_problem();
  TreeOwner tree{make_sample_tree()};
  // At 100 % the instance (x, y, x) fires (a0=x) {4,1}, 1 condition, exactly, and
  // (a0=y)(a1=x)(a2=x) {1,5}, 3 conditions, with 2 misses; (a1=y)(a2=z) misses its own
  // condition and stays silent.
  struct Case {
    int weight;
    float score0;
    float score1;
  };
  const Case cases[] = {
      {WEIGHT_VOTE, 4.0f + 1.0f, 1.0f + 5.0f},
      {WEIGHT_LINE, 4.0f + 3.0f, 1.0f + 15.0f},
      {WEIGHT_QUAD, 4.0f + 9.0f, 1.0f + 45.0f},
      {WEIGHT_INVL, 4.0f + 1.0f / 3.0f, 1.0f + 5.0f * (1.0f / 3.0f)},
      {WEIGHT_INVQ, 4.0f + 1.0f / 9.0f, 1.0f + 5.0f * (1.0f / 9.0f)},
  };
  for (const Case& c : cases) {
    problem->resolutionWeight = c.weight;
    ScoreVector scores{};
    EXPECT_EQ(collect_votes(*problem, instance_of(0, 1, 0), *tree.root, 100.0, 0, 0, scores), 2);
    EXPECT_FLOAT_EQ(scores[0], c.score0) << c.weight;
    EXPECT_FLOAT_EQ(scores[1], c.score1) << c.weight;
  }
}

TEST(ResolveVotes, CriteriaTiesAndThresholds) {
  struct Case {
    const char* what;
    int classes;
    ScoreVector scores;
    int criterion;
    float utility01;  // U[0][1]
    float minUtility;
    float minSignificance;
    int expected;
  };
  const Case cases[] = {
      {"accuracy tie keeps the lower class", 2, {5, 5}, RESOLUTION_ACCURACY, 0, UNSET_VALUE, 0, 0},
      {"accuracy takes the largest", 3, {1, 5, 4}, RESOLUTION_ACCURACY, 0, UNSET_VALUE, 0, 1},
      {"identity utility acts like accuracy",
       3,
       {2, 7, 7},
       RESOLUTION_UTILITY,
       0,
       UNSET_VALUE,
       0,
       1},
      // E(0) = 6 - 2 x 4 = -2, E(1) = 4: utility turns the decision.
      {"utility table turns the decision", 2, {6, 4}, RESOLUTION_UTILITY, -2, UNSET_VALUE, 0, 1},
      {"same votes under accuracy", 2, {6, 4}, RESOLUTION_ACCURACY, -2, UNSET_VALUE, 0, 0},
      // Rounded {6,4}: utility of class 0 is 6 / 10.
      {"average utility at the minimum", 2, {6, 4}, RESOLUTION_ACCURACY, 0, 0.6f, 0, 0},
      {"average utility below the minimum", 2, {6, 4}, RESOLUTION_ACCURACY, 0, 0.61f, 0, -1},
      {"votes round half up", 2, {5.6f, 4.4f}, RESOLUTION_ACCURACY, 0, 0.6f, 0, 0},
      {"every rounded vote 0 refuses", 2, {0.2f, 0.4f}, RESOLUTION_ACCURACY, 0, 0, 0, -1},
      {"every rounded vote 0 without a minimum",
       2,
       {0.2f, 0.4f},
       RESOLUTION_ACCURACY,
       0,
       UNSET_VALUE,
       0,
       1},
      // Binomial tail of 4 of 4 at a prior of 0.5: 1/16 = 0.0625.
      {"significance below the minimum", 2, {4, 0}, RESOLUTION_ACCURACY, 0, UNSET_VALUE, 0.1f, 0},
      {"significance equal to the minimum",
       2,
       {4, 0},
       RESOLUTION_ACCURACY,
       0,
       UNSET_VALUE,
       0.0625f,
       -1},
      {"significance above the minimum", 2, {4, 0}, RESOLUTION_ACCURACY, 0, UNSET_VALUE, 0.05f, -1},
  };
  for (const Case& c : cases) {
    auto problem = make_rules_problem();
    problem->numClasses = c.classes;
    problem->resolutionCriterion = c.criterion;
    problem->classUtility[0][1] = c.utility01;
    problem->classMinUtility = c.minUtility;
    problem->classMinSignificance.fill(c.minSignificance);
    EXPECT_EQ(resolve_votes(*problem, c.scores), c.expected) << c.what;
  }
}

TEST(ClassifyInstance, BisectsTowardsTheSmallestTolerance) {
  struct Case {
    const char* what;
    InstanceVector instance;
    float maxPercent;
    int expected;
    float percentage;
    const char* trace;
  };
  // Four attributes: the bisection step is 100 / 16 = 6.25.
  const Case cases[] = {
      {"exact match at the first attempt", instance_of(0, 2, 2), 100.0f, 0, 0.0f,
       "R=1  ( 4.0 1.0 )\n=> c0\n"},
      {"one miss of three conditions", instance_of(2, 0, 0), 100.0f, 1, 37.5f,
       "R=0 => nomatch\n"
       "R=1  ( 1.0 5.0 )\n=> c1\n"
       "R=0 => nomatch\n"
       "R=1  ( 1.0 5.0 )\n=> c1\n"
       "R=0 => nomatch\n"},
      {"one miss of two conditions", instance_of(2, 0, 2), 100.0f, 1, 50.0f,
       "R=0 => nomatch\n"
       "R=1  ( 0.0 3.0 )\n=> c1\n"
       "R=0 => nomatch\n"
       "R=0 => nomatch\n"
       "R=0 => nomatch\n"},
      {"no tolerance beyond exact", instance_of(2, 0, 0), 0.0f, -1, -7.0f, "R=0 => nomatch\n"},
      // Tolerances 0, 50, 75, 87.5 and 93.75; then 100 - 93.75 = 6.25 ends the search.
      {"nothing fires at any tolerance", instance_of(2, 2, 1), 100.0f, -1, -7.0f,
       "R=0 => nomatch\nR=0 => nomatch\nR=0 => nomatch\nR=0 => nomatch\nR=0 => nomatch\n"},
  };
  for (const Case& c : cases) {
    auto problem = make_rules_problem();
    problem->logItems[LOG_CLASSIFICATION] = 1;
    problem->maxPercentMismatches = c.maxPercent;
    TreeOwner tree{make_sample_tree()};
    RuleIndex index{};
    prepare_rule_index(*tree.root, index);
    ScoreVector scores{};
    scores.fill(-7.0f);
    float percentage = -7.0f;
    EXPECT_EQ(classify_indexed(*problem, c.instance, index, scores, percentage), c.expected)
        << c.what;
    EXPECT_EQ(percentage, c.percentage) << c.what;
    if (c.expected < 0) {
      EXPECT_EQ(scores[0], -7.0f) << c.what;
    }
    EXPECT_EQ(read_stream(problem->logStream), c.trace) << c.what;
  }
}

TEST(ClassifyInstance, HugeOrInfiniteLimitEndsTheSearch) {
  // Near 1e30 the midpoint of two neighbouring floats rounds back onto one of them, and at
  // an infinite limit every midpoint is infinite: the search must still end. Tolerances
  // above 100 % never become the result, so an infinite limit classifies only exact fits.
  struct Case {
    const char* what;
    float maxPercent;
    InstanceVector instance;
    int expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"1e30, nothing fires", 1e30f, instance_of(2, 2, 1), -1},
      {"3e38, nothing fires", 3e38f, instance_of(2, 2, 1), -1},
      {"1e7, nothing fires", 1e7f, instance_of(2, 2, 1), -1},
      {"infinite, nothing fires", inf, instance_of(2, 2, 1), -1},
      {"infinite, a rule fires from 33.3 %", inf, instance_of(2, 0, 0), -1},
      {"infinite, an exact fit", inf, instance_of(0, 2, 2), 0},
      {"1e30, a rule fires from 33.3 %", 1e30f, instance_of(2, 0, 0), 1},
  };
  for (const Case& c : cases) {
    auto problem = make_rules_problem();
    problem->maxPercentMismatches = c.maxPercent;
    TreeOwner tree{make_sample_tree()};
    RuleIndex index{};
    prepare_rule_index(*tree.root, index);
    ScoreVector scores{};
    float percentage = -7.0f;
    EXPECT_EQ(classify_indexed(*problem, c.instance, index, scores, percentage), c.expected)
        << c.what;
    if (c.expected == 1) {
      EXPECT_GE(percentage, 100.0f / 3.0f) << c.what;
      EXPECT_LT(percentage, 100.0f) << c.what;
    }
  }
}

TEST(ClassifyInstance, RefusedDecisionTriesALargerTolerance) {
  auto problem = make_rules_problem();
  TreeOwner tree{make_sample_tree()};
  RuleIndex index{};
  prepare_rule_index(*tree.root, index);
  // (x, y, x) fits (a0=x) {4,1} exactly; from 66.67 % on the 3-condition rule {1,5} joins
  // with two misses and the votes become {5,6}.
  // Utility minimum 0.85: c0 with 4/5 = 0.8 is refused, then c1 with 6/11 too.
  problem->classMinUtility = 0.85f;
  ScoreVector scores{};
  float percentage = -7.0f;
  EXPECT_EQ(classify_indexed(*problem, instance_of(0, 1, 0), index, scores, percentage), -1);
  // Significance minimums: c0 with 4 of 5 at a prior of 0.5 has 6/32 = 0.1875, refused by
  // 0.01; c1 with 6 of 11 has 0.5, accepted below 0.9. Tolerances: 0 and 50 refused, 75
  // accepted, 62.5 refused, 68.75 accepted, then 68.75 - 62.5 = 6.25 ends the search.
  problem->classMinUtility = UNSET_VALUE;
  problem->classMinSignificance[0] = 0.01f;
  problem->classMinSignificance[1] = 0.9f;
  EXPECT_EQ(classify_indexed(*problem, instance_of(0, 1, 0), index, scores, percentage), 1);
  EXPECT_EQ(percentage, 68.75f);
  EXPECT_EQ(scores[0], 5.0f);
  EXPECT_EQ(scores[1], 6.0f);
}

TEST(ClassifyInstance, HundredsOfPartlyMatchingRulesAllVote) {
  // 30 attributes of values x and y, the instance all x; below each (a=y) hang the rules
  // (b=x) for every other b: 30 x 29 = 870 rules, each missing 1 of its 2 conditions.
  auto problem = make_rules_problem();
  problem->numAttributes = 30;
  for (int a = 0; a < 30; ++a) {
    Attribute& attr = problem->attributes[static_cast<std::size_t>(a)];
    attr.type = 'N';
    attr.numValues = 2;
  }
  problem->classAttr = 30;
  copy_name(problem->attributes[30].valueNames[0], "c0");
  TreeOwner tree{add_node(nullptr, -1, -1, STATE_E, {870, 0})};
  for (int a = 0; a < 30; ++a) {
    SEtreeNode* top = add_node(tree.root, a, 1, STATE_E, {29, 0});
    for (int b = 0; b < 30; ++b) {
      if (b != a) add_node(top, b, 0, STATE_RULE, {1, 0}, 0);
    }
  }
  RuleIndex index{};
  prepare_rule_index(*tree.root, index);
  InstanceVector instance{};
  ScoreVector scores{};
  float percentage = -7.0f;
  EXPECT_EQ(classify_indexed(*problem, instance, index, scores, percentage), 0);
  EXPECT_EQ(percentage, 50.0f);
  EXPECT_EQ(scores[0], 870.0f);
  EXPECT_EQ(scores[1], 0.0f);
}

}  // namespace
}  // namespace corvela::testing

namespace corvela::testing {
namespace {

// The classification of the design taken literally: each attempt zeroes the votes and walks
// the tree, admitting a missed condition wherever the budget allows, with no shortcut.
int walk_votes(const Problem& problem, const InstanceVector& instance, const SEtreeNode& node,
               double q, int m, int d, ScoreVector& scores) {
  int fired = 0;
  for (const SEtreeNode* k = node.firstChild; k != nullptr; k = k->nextSibling) {
    if (instance[static_cast<std::size_t>(k->attribute)] == static_cast<float>(k->value)) {
      if (k->state != STATE_RULE) {
        fired += walk_votes(problem, instance, *k, q, m, d + 1, scores);
      } else if (m * 100.0 / (d + 1) <= q) {
        const float w = rule_weight(problem, d + 1);
        for (int c = 0; c < problem.numClasses; ++c) {
          scores[static_cast<std::size_t>(c)] +=
              w * static_cast<float>(k->classCounts[static_cast<std::size_t>(c)]);
        }
        ++fired;
      }
    } else if (m < problem.maxNumMismatches) {
      fired += walk_votes(problem, instance, *k, q, m + 1, d + 1, scores);
    }
  }
  return fired;
}

int walk_attempt(const Problem& problem, const InstanceVector& instance, const SEtreeNode& root,
                 double q, ScoreVector& scores) {
  scores.fill(0.0f);
  const int fired = walk_votes(problem, instance, root, q, 0, 0, scores);
  std::fprintf(problem.logStream, "R=%d ", fired);
  if (fired > 0) {
    const int c = resolve_votes(problem, scores);
    if (c >= 0) {
      std::fprintf(problem.logStream, "=> %s\n",
                   problem.attributes[static_cast<std::size_t>(problem.classAttr)]
                       .valueNames[static_cast<std::size_t>(c)]
                       .data());
      return c;
    }
  }
  std::fprintf(problem.logStream, "=> nomatch\n");
  return -1;
}

// The bisection with an attempt that walks the tree at each tolerance by the design's literal
// walk, written out here as the reference.
int walk_bisection(const Problem& problem, const InstanceVector& instance, const SEtreeNode& root,
                   ScoreVector& scores, float& percentage) {
  float lo = 0.0f;
  float hi = problem.maxPercentMismatches;
  float q = 0.0f;
  const float step = 100.0f / static_cast<float>(problem.numAttributes * problem.numAttributes);
  float best = 100.0f;
  int result = -1;
  ScoreVector scratch{};
  do {
    const int c = walk_attempt(problem, instance, root, static_cast<double>(q), scratch);
    if (c == -1) {
      lo = q;
    } else {
      if (best >= q) {
        best = q;
        result = c;
        percentage = q;
        scores = scratch;
      }
      if (q - lo < step) break;
      hi = q;
    }
    const float next = (lo + hi) / 2.0f;
    if (next == q) break;
    q = next;
  } while (hi - lo > step);
  return result;
}

struct Lcg {
  std::uint32_t x = 2024;
  int next(int n) {
    x = x * 1664525u + 1013904223u;
    return static_cast<int>((x >> 8) % static_cast<std::uint32_t>(n));
  }
};

// A tree over attributes in increasing order below `attributes`, as the search builds it,
// at most `levels` deep; some rules have children (reached only through a missed rule
// condition). `keep` of 100 candidate nodes are made.
void grow(SEtreeNode* node, int firstAttribute, int depth, int levels, int attributes, int keep,
          Lcg& lcg) {
  if (depth == levels) return;
  for (int a = firstAttribute; a < attributes; ++a) {
    for (int v = 0; v < 3; ++v) {
      if (lcg.next(100) >= keep) continue;
      const bool rule = depth == levels - 1 || (depth > 0 && lcg.next(3) == 0);
      SEtreeNode* child = add_node(node, a, v, rule ? STATE_RULE : STATE_E,
                                   {lcg.next(9), lcg.next(9), lcg.next(9)}, rule ? lcg.next(3) : 0);
      if (!rule || lcg.next(4) == 0) grow(child, a + 1, depth + 1, levels, attributes, keep, lcg);
    }
  }
}

TEST(ClassifyInstance, IndexGivesWhatAWalkPerAttemptGives) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Setting {
    int keep;  // share of candidate nodes made, in percent
    int levels;
    int attributes;
    int weight;
    int criterion;
    float minUtility;
    float minSignificance;
    int maxMismatches;
    float maxPercent;
    bool reloaded;  // classify by the tree written to a file and read back
  };
  const Setting settings[] = {
      {50, 5, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, 100, false},
      {50, 5, 8, WEIGHT_INVL, RESOLUTION_UTILITY, UNSET_VALUE, 0, 2, 100, false},
      {50, 5, 8, WEIGHT_LINE, RESOLUTION_ACCURACY, 0.5f, 0, 3, 60, false},
      {50, 5, 8, WEIGHT_INVQ, RESOLUTION_UTILITY, 0.2f, 0.4f, 1, 100, false},
      {50, 5, 8, WEIGHT_QUAD, RESOLUTION_ACCURACY, UNSET_VALUE, 0.3f, 4, 250, false},
      {50, 5, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 0, 100, false},
      {50, 5, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, -1, 100, false},
      // A miss is walked past only from 1 x 100 / 20 = 5 %: below that only exact fits.
      {50, 5, 8, WEIGHT_LINE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, 4.9f, false},
      {50, 5, 8, WEIGHT_LINE, RESOLUTION_UTILITY, UNSET_VALUE, 0, 8, 5, false},
      {50, 5, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, 0, false},
      {50, 5, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, -10, false},
      {50, 5, 8, WEIGHT_INVL, RESOLUTION_ACCURACY, UNSET_VALUE, 0.3f, 3, inf, false},
      // Dense trees: more than 512 rules within reach of one instance.
      {90, 5, 8, WEIGHT_INVL, RESOLUTION_ACCURACY, 0.6f, 0, 8, 100, false},
      {90, 5, 8, WEIGHT_QUAD, RESOLUTION_UTILITY, UNSET_VALUE, 0.2f, 2, 100, false},
      // Long rules: up to 14 conditions, several misses on the way.
      {22, 14, 14, WEIGHT_INVL, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 20, 100, false},
      {22, 14, 14, WEIGHT_VOTE, RESOLUTION_UTILITY, 0.3f, 0, 5, 70, false},
      {30, 8, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, 100, false},
      {30, 8, 8, WEIGHT_INVL, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, 200, false},
      {50, 5, 8, WEIGHT_VOTE, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 8, 100, true},
      {22, 14, 14, WEIGHT_QUAD, RESOLUTION_ACCURACY, UNSET_VALUE, 0, 20, 100, true},
  };
  for (const Setting& s : settings) {
    auto problem = make_rules_problem();
    problem->numAttributes = s.attributes + 1;
    for (int a = 0; a < s.attributes; ++a) {
      Attribute& attr = problem->attributes[static_cast<std::size_t>(a)];
      copy_name(attr.name, ("a" + std::to_string(a)).c_str());
      attr.type = 'N';
      attr.numValues = 3;
      copy_name(attr.valueNames[0], "x");
      copy_name(attr.valueNames[1], "y");
      copy_name(attr.valueNames[2], "z");
    }
    problem->classAttr = s.attributes;
    problem->numClasses = 3;
    Attribute& cls = problem->attributes[static_cast<std::size_t>(s.attributes)];
    copy_name(cls.name, "class");
    cls.type = 'N';
    cls.numValues = 3;
    copy_name(cls.valueNames[0], "c0");
    copy_name(cls.valueNames[1], "c1");
    copy_name(cls.valueNames[2], "c2");
    problem->classPriors = {0.3f, 0.3f, 0.4f};
    problem->classUtility[0][1] = -2.0f;
    problem->classUtility[2][0] = 0.5f;
    problem->resolutionWeight = s.weight;
    problem->resolutionCriterion = s.criterion;
    problem->classMinUtility = s.minUtility;
    problem->classMinSignificance.fill(s.minSignificance);
    problem->maxNumMismatches = s.maxMismatches;
    problem->maxPercentMismatches = s.maxPercent;
    problem->logItems[LOG_CLASSIFICATION] = 1;
    Lcg lcg;
    TreeOwner tree{add_node(nullptr, -1, -1, STATE_E, {0, 0, 0})};
    grow(tree.root, 0, 0, s.levels, s.attributes, s.keep, lcg);
    TreeOwner reloaded{nullptr};
    if (s.reloaded) {
      // Every node is written, rules below rules too, and read back as a new tree.
      const std::string path = make_temp_dir() + "/full.rul";
      ASSERT_EQ(write_tree_file(*problem, path.c_str(), *tree.root, false), 0);
      reloaded.root = load_rules_file(*problem, path.c_str());
      ASSERT_NE(reloaded.root, nullptr);
      std::fclose(problem->logStream);
      problem->logStream = std::tmpfile();
    }
    RuleIndex index{};
    prepare_rule_index(s.reloaded ? *reloaded.root : *tree.root, index);
    int partial = 0;
    for (int i = 0; i < 300; ++i) {
      InstanceVector instance{};
      for (int a = 0; a < s.attributes; ++a) {
        instance[static_cast<std::size_t>(a)] = static_cast<float>(lcg.next(4) - (i % 5 == 0));
      }
      if (i % 7 == 3) instance[static_cast<std::size_t>(lcg.next(s.attributes))] = 0.5f;
      std::string traces[3];
      ScoreVector scores[3];
      float percentages[3];
      int classes[3];
      for (int way = 0; way < 3; ++way) {
        std::FILE* log = problem->logStream;
        problem->logStream = std::tmpfile();
        scores[way].fill(-7.0f);
        percentages[way] = -7.0f;
        // The literal walk, the plain path (classify_at at each tolerance) and the index.
        classes[way] =
            way == 2 ? classify_indexed(*problem, instance, index, scores[way], percentages[way])
            : way == 1
                ? classify_instance(*problem, instance, *tree.root, -1, scores[way],
                                    percentages[way])
                : walk_bisection(*problem, instance, *tree.root, scores[way], percentages[way]);
        traces[way] = read_stream(problem->logStream);
        std::fclose(problem->logStream);
        problem->logStream = log;
      }
      if (classes[0] >= 0 && percentages[0] > 0.0f) ++partial;
      for (int way = 1; way < 3; ++way) {
        EXPECT_EQ(classes[way], classes[0]) << s.keep << " " << s.weight << " instance " << i;
        EXPECT_EQ(std::memcmp(&percentages[way], &percentages[0], sizeof(float)), 0) << i;
        EXPECT_EQ(std::memcmp(scores[way].data(), scores[0].data(), sizeof(ScoreVector)), 0) << i;
        EXPECT_EQ(traces[way], traces[0]) << i;
      }
    }
    // Partial matches decide some instances wherever a miss is admitted and no threshold
    // refuses a decision.
    if (s.maxMismatches > 0 && s.maxPercent >= 60.0f && s.minUtility == UNSET_VALUE &&
        s.minSignificance == 0.0f) {
      EXPECT_GT(partial, 0) << s.keep << " " << s.levels;
    }
  }
}

}  // namespace
}  // namespace corvela::testing
