#include "learn/new_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_problem;
using testing::read_stream;

// Attributes A (a1 a2 a3), B (b1 b2) and the class C (yes no), and five rows:
//   row  A   B   C    count
//   0    a1  b1  yes  2
//   1    a1  b2  yes  1
//   2    a2  b1  no   1
//   3    a2  b2  yes  1
//   4    a3  b1  no   3
constexpr int A = 0;
constexpr int B = 1;
constexpr int YES = 0;
constexpr int NO = 1;

void declare(Problem& problem, int index, const char* name,
             std::initializer_list<const char*> values) {
  Attribute& a = problem.attributes[static_cast<std::size_t>(index)];
  copy_name(a.name, name);
  a.type = 'N';
  a.numValues = 0;
  for (const char* v : values) copy_name(a.valueNames[static_cast<std::size_t>(a.numValues++)], v);
  a.isNumeric = 0;
  a.column = index;
}

struct Fixture {
  std::unique_ptr<Problem> problem = make_problem();
  DataSet set{};
  SEtreeNode* root = nullptr;

  Fixture() {
    Problem& p = *problem;
    declare(p, 0, "A", {"a1", "a2", "a3"});
    declare(p, 1, "B", {"b1", "b2"});
    declare(p, 2, "C", {"yes", "no"});
    p.numAttributes = 3;
    p.classAttr = 2;
    p.numClasses = 2;
    const std::int8_t rows[5][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 1}};
    const int counts[5] = {2, 1, 1, 1, 3};
    set.numInstances = 5;
    set.capacity = 6;
    set.numAttributes = 3;
    set.codeWidth = 3;
    for (int a = 0; a < 3; ++a) set.column[static_cast<std::size_t>(a)] = a;
    set.codes.assign(18, 0);
    set.counts.assign(6, 0);
    set.balance.assign(6, 0);
    for (int r = 0; r < 5; ++r) {
      for (int a = 0; a < 3; ++a) set.codes[static_cast<std::size_t>(r * 3 + a)] = rows[r][a];
      set.counts[static_cast<std::size_t>(r)] = counts[r];
    }
    root = make_root(p, set);
  }
  ~Fixture() { free_tree(root); }

  // The log written since the last call.
  std::string log() {
    std::string all = read_stream(problem->logStream);
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }
  std::size_t seen = 0;

  SEtreeNode* child(SEtreeNode* node, int attribute, int value) {
    for (SEtreeNode* c = node->firstChild; c != nullptr; c = c->nextSibling) {
      if (c->attribute == attribute && c->value == value) return c;
    }
    return nullptr;
  }

  std::array<int, 5> balances() const {
    std::array<int, 5> b{};
    for (int r = 0; r < 5; ++r)
      b[static_cast<std::size_t>(r)] = set.balance[static_cast<std::size_t>(r)];
    return b;
  }
};

Condition cond(int attribute, int value) {
  return Condition{static_cast<std::int16_t>(attribute), static_cast<std::int16_t>(value)};
}

TEST(InsertRule, MakesTheNodeARuleMarksItsRowsAndReportsIt) {
  Fixture f;
  f.problem->logItems[LOG_NEW_RULES] = 1;
  f.log();
  const Condition path[] = {cond(A, 1), cond(B, 1)};
  EXPECT_EQ(insert_rule(*f.problem, f.set, *f.root, path, 2, YES, 0.25f, 2.0f), 1);

  SEtreeNode* a2 = f.child(f.root, A, 1);
  ASSERT_NE(a2, nullptr);
  // The node on the way is new: it stays N, carries the rule's outputs and its own counts.
  EXPECT_EQ(a2->state, STATE_N);
  EXPECT_EQ(a2->ruleClass, YES);
  EXPECT_EQ(a2->significance, 0.25f);
  EXPECT_EQ(a2->classCounts[0], 1);
  EXPECT_EQ(a2->classCounts[1], 1);
  SEtreeNode* rule = f.child(a2, B, 1);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->state, STATE_RULE);
  EXPECT_EQ(rule->classCounts[0], 1);
  EXPECT_EQ(rule->classCounts[1], 0);
  EXPECT_EQ(f.root->ruleCount, 1);
  EXPECT_EQ(a2->ruleCount, 1);
  EXPECT_EQ(f.problem->rulesTotal, 1);
  EXPECT_EQ(f.problem->rulesPerClass[YES], 1);
  EXPECT_EQ(f.balances(), (std::array<int, 5>{0, 0, 0, 1, 0}));
  EXPECT_EQ(f.log(), "\nNEW:(A=a2)(B=b2)=>yes sig=0.25 util=2 cov: ( 1 0 )  newc: ( 1 0 ) \n");
}

TEST(InsertRule, LeavesAnExistingRuleAsItIs) {
  Fixture f;
  f.problem->logItems[LOG_NEW_RULES] = 1;
  const Condition path[] = {cond(A, 0), cond(B, 0)};
  EXPECT_EQ(insert_rule(*f.problem, f.set, *f.root, path, 2, YES, 0.5f, -1.0f), 1);
  f.log();
  // Counting it again would make the counters and the balance disagree with the rule set;
  // nothing on its path changes either.
  EXPECT_EQ(insert_rule(*f.problem, f.set, *f.root, path, 2, NO, 0.25f, -1.0f), 0);
  EXPECT_EQ(f.problem->rulesTotal, 1);
  EXPECT_EQ(f.problem->rulesPerClass[YES], 1);
  EXPECT_EQ(f.problem->rulesPerClass[NO], 0);
  EXPECT_EQ(f.root->ruleCount, 1);
  SEtreeNode* a1 = f.child(f.root, A, 0);
  EXPECT_EQ(a1->significance, 0.5f);
  EXPECT_EQ(a1->ruleClass, YES);
  EXPECT_EQ(f.child(a1, B, 0)->ruleClass, YES);
  EXPECT_EQ(f.balances(), (std::array<int, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(f.log(), "");
}

TEST(GeneraliseRule, DropsConditionsFromTheLastWhileTheShorterRuleStillPasses) {
  struct Case {
    const char* name;
    std::array<Condition, 2> path;
    int length;
    std::array<int, 2> counts;
    int ruleClass;
    float minGenUtility;
    int expected;    // new length, or -1
    Condition kept;  // the remaining condition when one was dropped
    std::array<int, 2> keptCounts;
  };
  const Case cases[] = {
      // Dropping B: {A=a1} has (3,0), gain (1,0), all yes.
      {"drop last", {cond(A, 0), cond(B, 0)}, 2, {2, 0}, YES, -999999.0f, 1, cond(A, 0), {3, 0}},
      // Dropping B: {A=a2} gains a "no" row; dropping A: {B=b2} has (2,0) and gains a yes.
      {"drop first after last fails",
       {cond(A, 1), cond(B, 1)},
       2,
       {1, 0},
       YES,
       -999999.0f,
       1,
       cond(B, 1),
       {2, 0}},
      // The gain of {A=a1} is worth 1 < 5; {B=b1} is mostly "no".
      {"gain below min-gen-utility",
       {cond(A, 0), cond(B, 0)},
       2,
       {2, 0},
       YES,
       5.0f,
       -1,
       cond(A, 0),
       {2, 0}},
      // The last condition is never dropped.
      {"single condition",
       {cond(A, 0), cond(B, 0)},
       1,
       {3, 0},
       YES,
       -999999.0f,
       -1,
       cond(A, 0),
       {3, 0}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->minGenUtility = c.minGenUtility;
    std::array<Condition, MAX_DEPTH> path{};
    path[0] = c.path[0];
    path[1] = c.path[1];
    std::array<int, MAX_CLASSES> counts{};
    counts[0] = c.counts[0];
    counts[1] = c.counts[1];
    int ruleClass = c.ruleClass;
    float significance = 0.5f;
    float utility = 0.5f;
    int m = generalise_rule(*f.problem, f.set, path.data(), c.length, counts.data(), ruleClass,
                            significance, utility);
    EXPECT_EQ(m, c.expected) << c.name;
    EXPECT_EQ(path[0].attribute, c.kept.attribute) << c.name;
    EXPECT_EQ(path[0].value, c.kept.value) << c.name;
    EXPECT_EQ(counts[0], c.keptCounts[0]) << c.name;
    EXPECT_EQ(counts[1], c.keptCounts[1]) << c.name;
    EXPECT_EQ(ruleClass, c.ruleClass) << c.name;
    // The acceptance test's outputs (-1 with no minimum set) replace the old ones.
    EXPECT_EQ(significance, c.expected > 0 ? -1.0f : 0.5f) << c.name;
  }
}

TEST(ExtendRule, AddsEveryOtherValueThatPassesWhateverItsClass) {
  Fixture f;
  f.problem->logItems[LOG_NEW_RULES] = 1;
  const Condition path[] = {cond(A, 0)};
  ASSERT_EQ(insert_rule(*f.problem, f.set, *f.root, path, 1, YES, -1.0f, -1.0f), 1);
  f.log();
  extend_rule(*f.problem, f.set, *f.root, path, 1);
  // {A=a2} holds (1,1): the tie goes to yes; {A=a3} holds (0,3): no.
  ASSERT_NE(f.child(f.root, A, 1), nullptr);
  ASSERT_NE(f.child(f.root, A, 2), nullptr);
  EXPECT_EQ(f.child(f.root, A, 1)->ruleClass, YES);
  EXPECT_EQ(f.child(f.root, A, 2)->ruleClass, NO);
  EXPECT_EQ(f.problem->rulesTotal, 3);
  EXPECT_EQ(f.problem->rulesPerClass[YES], 2);
  EXPECT_EQ(f.problem->rulesPerClass[NO], 1);
  EXPECT_EQ(f.root->ruleCount, 3);
  EXPECT_EQ(f.balances(), (std::array<int, 5>{1, 1, -1, 1, 1}));
  EXPECT_EQ(f.log(),
            "\nNEW:(A=a2)=>yes sig=-1 util=-1 cov: ( 1 1 )  newc: ( 1 1 ) \n"
            "\nNEW:(A=a3)=>no sig=-1 util=-1 cov: ( 0 3 )  newc: ( 0 3 ) \n");
}

SEtreeNode* queued_child(SEtreeNode* parent, Condition c) {
  bool created = false;
  SEtreeNode* node = find_or_create_child(*parent, c, created);
  node->state = STATE_U;
  node->expandInfo = new ExpandInfo{};
  return node;
}

TEST(AcceptRule, DropsACandidateThatAnExistingRuleSubsumes) {
  Fixture f;
  f.problem->logItems[LOG_NEW_RULES] = 1;
  const Condition rulePath[] = {cond(B, 0)};
  ASSERT_EQ(insert_rule(*f.problem, f.set, *f.root, rulePath, 1, NO, -1.0f, -1.0f), 1);
  f.log();
  // {A=a1, B=b1} contains the rule {B=b1}, of another class: it is dropped unreported.
  SEtreeNode* a1 = queued_child(f.root, cond(A, 0));
  SEtreeNode* node = queued_child(a1, cond(B, 0));
  a1->state = STATE_E;
  delete a1->expandInfo;
  a1->expandInfo = nullptr;
  const Condition path[] = {cond(A, 0), cond(B, 0)};
  accept_rule(*f.problem, f.set, *f.root, node, path, 2, YES, -1.0f, -1.0f);
  EXPECT_EQ(f.problem->rulesTotal, 1);
  // The expanded parent left childless goes too.
  EXPECT_EQ(f.child(f.root, A, 0), nullptr);
  EXPECT_EQ(f.log(), "");
}

TEST(AcceptRule, TheRootWithDefaultSettingsBecomesTheOnlyRule) {
  Fixture f;
  accept_rule(*f.problem, f.set, *f.root, f.root, nullptr, 0, YES, -1.0f, -1.0f);
  EXPECT_EQ(f.root->state, STATE_RULE);
  EXPECT_EQ(f.root->expandInfo, nullptr);
  EXPECT_EQ(f.root->ruleCount, 1);
  EXPECT_EQ(f.problem->rulesTotal, 1);
  EXPECT_EQ(f.balances(), (std::array<int, 5>{1, 1, -1, 1, -1}));
}

TEST(AcceptRule, GeneralisedRuleReplacesTheCandidateAndIsExtended) {
  Fixture f;
  f.problem->logItems[LOG_NEW_RULES] = 1;
  f.problem->generalizeRules = 1;
  f.problem->extendRules = 1;
  f.log();
  SEtreeNode* a1 = queued_child(f.root, cond(A, 0));
  SEtreeNode* node = queued_child(a1, cond(B, 0));
  a1->state = STATE_E;
  delete a1->expandInfo;
  a1->expandInfo = nullptr;
  const Condition path[] = {cond(A, 0), cond(B, 0)};
  recount_node(*f.problem, f.set, *node, path, 2);
  accept_rule(*f.problem, f.set, *f.root, node, path, 2, YES, -1.0f, -1.0f);
  // {A=a1, B=b1} generalises to {A=a1}; extension then adds {A=a2} (yes on the tie of its
  // one new "no" row against its one yes row) and {A=a3} (no). Neither of those can drop
  // a condition: they have only one.
  SEtreeNode* rule = f.child(f.root, A, 0);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->state, STATE_RULE);
  EXPECT_EQ(rule->firstChild, nullptr);
  EXPECT_EQ(f.problem->rulesTotal, 3);
  EXPECT_EQ(f.root->ruleCount, 3);
  EXPECT_EQ(f.log(),
            "\nNEW:(A=a1)=>yes sig=-1 util=-1 cov: ( 3 0 )  newc: ( 3 0 ) \n"
            "\nNEW:(A=a2)=>yes sig=-1 util=-1 cov: ( 1 1 )  newc: ( 1 1 ) \n"
            "\nNEW:(A=a3)=>no sig=-1 util=-1 cov: ( 0 3 )  newc: ( 0 3 ) \n");
}

TEST(AcceptRule, PlainAcceptReportsTheCountsTakenAtAcceptance) {
  Fixture f;
  f.problem->logItems[LOG_NEW_RULES] = 1;
  f.log();
  SEtreeNode* node = queued_child(f.root, cond(A, 2));
  const Condition path[] = {cond(A, 2)};
  recount_node(*f.problem, f.set, *node, path, 1);
  accept_rule(*f.problem, f.set, *f.root, node, path, 1, NO, 0.125f, -1.0f);
  EXPECT_EQ(node->state, STATE_RULE);
  EXPECT_EQ(node->ruleClass, NO);
  EXPECT_EQ(node->expandInfo, nullptr);
  EXPECT_EQ(f.problem->rulesPerClass[NO], 1);
  EXPECT_EQ(f.balances(), (std::array<int, 5>{0, 0, 0, 0, 1}));
  EXPECT_EQ(f.log(), "\nNEW:(A=a3)=>no sig=0.125 util=-1 cov: ( 0 3 )  newc: ( 0 3 ) \n");
}

}  // namespace
}  // namespace corvela
