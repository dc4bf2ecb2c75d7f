#include "learn/setree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

constexpr int A = 0;
constexpr int B = 1;
constexpr int C = 2;
constexpr int CLASS = 3;

// Three nominal attributes A, B, C with values named a0.., b0.., c0.. and a two-valued class.
std::unique_ptr<Problem> make_abc_problem() {
  auto problem = testing::make_problem();
  const char* names[] = {"A", "B", "C", "class"};
  problem->numAttributes = 4;
  for (int a = 0; a < 4; ++a) {
    Attribute& attr = problem->attributes[a];
    copy_name(attr.name, names[a]);
    attr.type = 'N';
    attr.isNumeric = 0;
    attr.numValues = 4;
    attr.column = a;
    for (int v = 0; v < 4; ++v) {
      std::string value = std::string(1, static_cast<char>('a' + a)) + std::to_string(v);
      copy_name(attr.valueNames[v], value.c_str());
    }
  }
  problem->classAttr = CLASS;
  problem->numClasses = 2;
  return problem;
}

struct Row {
  int a, b, c, cls, count;
};

DataSet make_set(std::initializer_list<Row> rows) {
  DataSet set{};
  set.numAttributes = 4;
  set.codeWidth = 4;
  set.numInstances = static_cast<int>(rows.size());
  set.capacity = set.numInstances;
  for (int a = 0; a < 4; ++a) set.column[a] = a;
  for (const Row& r : rows) {
    for (int code : {r.a, r.b, r.c, r.cls}) set.codes.push_back(static_cast<std::int8_t>(code));
    set.counts.push_back(r.count);
    set.balance.push_back(0);
  }
  return set;
}

// Builds (or finds) the node of a path below `root`; nodes made on the way are in state N.
SEtreeNode* node_at(SEtreeNode& root, std::initializer_list<Condition> path) {
  SEtreeNode* node = &root;
  bool created = false;
  for (Condition c : path) node = find_or_create_child(*node, c, created);
  return node;
}

// Gives a node an ExpandInfo with a queue entry, as queuing does, and counts it in the queue.
void queue_node(Problem& problem, SEtreeNode& node, QueueEntry& entry, std::int16_t state) {
  node.state = state;
  node.expandInfo = new ExpandInfo{};
  node.expandInfo->queueEntry = &entry;
  entry.node = &node;
  problem.queueSize += 1;
}

void make_rule(SEtreeNode& node, int cls) {
  node.state = STATE_RULE;
  node.ruleClass = static_cast<std::int16_t>(cls);
  add_rules(&node, 1);
}

bool has_child(const SEtreeNode& node, Condition c) {
  for (const SEtreeNode* n = node.firstChild; n != nullptr; n = n->nextSibling) {
    if (n->attribute == c.attribute && n->value == c.value) return true;
  }
  return false;
}

// A bare root as the driver would hold it, without data behind it.
SEtreeNode* bare_root() {
  auto* root = new SEtreeNode{};
  root->state = STATE_E;
  root->attribute = -1;
  root->value = -1;
  return root;
}

TEST(SEtree, ConditionPacksAttributeInTheLowHalf) {
  Condition c{7, -2};
  std::uint32_t word = pack_condition(c);
  EXPECT_EQ(word, 0xFFFE0007u);
  Condition back = unpack_condition(word);
  EXPECT_EQ(back.attribute, 7);
  EXPECT_EQ(back.value, -2);
}

TEST(SEtree, RowMatchesPathFromTheGivenIndex) {
  DataSet set = make_set({{1, 2, 0, 0, 1}, {1, 3, 0, 0, 1}, {0, 2, 0, 1, 1}});
  const Condition path[] = {{A, 1}, {B, 2}, {C, 0}};
  struct Case {
    int row, length, from;
    bool matches;
  };
  const Case cases[] = {
      {.row = 0, .length = 3, .from = 0, .matches = true},
      {.row = 1, .length = 3, .from = 0, .matches = false},  // B differs
      {.row = 2, .length = 3, .from = 0, .matches = false},  // A differs
      {.row = 2, .length = 3, .from = 1, .matches = true},   // A is below `from`
      {.row = 1, .length = 1, .from = 0, .matches = true},   // only A compared
      {.row = 2, .length = 0, .from = 0, .matches = true},   // empty path
      {.row = 1, .length = 3, .from = 3, .matches = true},   // from == length
      {.row = 1, .length = 3, .from = 5, .matches = true},   // from > length
      {.row = 1, .length = 3, .from = 2, .matches = true},   // only C compared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(row_matches_path(set, c.row, path, c.length, c.from), c.matches)
        << "row " << c.row << " length " << c.length << " from " << c.from;
  }
}

TEST(SEtree, FindOrCreateChildPutsNewChildrenFirstAndNeverDuplicates) {
  SEtreeNode* root = bare_root();
  bool created = false;
  SEtreeNode* a1 = find_or_create_child(*root, {A, 1}, created);
  EXPECT_TRUE(created);
  SEtreeNode* b2 = find_or_create_child(*root, {B, 2}, created);
  EXPECT_TRUE(created);
  EXPECT_EQ(root->firstChild, b2);
  EXPECT_EQ(b2->nextSibling, a1);
  EXPECT_EQ(a1->nextSibling, nullptr);

  EXPECT_EQ(find_or_create_child(*root, {A, 1}, created), a1);
  EXPECT_FALSE(created);
  EXPECT_EQ(root->firstChild, b2);

  EXPECT_EQ(a1->state, STATE_N);
  EXPECT_EQ(a1->parent, root);
  EXPECT_EQ(a1->ruleCount, 0);
  EXPECT_EQ(a1->expandInfo, nullptr);
  EXPECT_EQ(a1->firstChild, nullptr);
  EXPECT_EQ(a1->significance, -1.0f);
  EXPECT_EQ(a1->utility, -1.0f);
  free_tree(root);
}

TEST(SEtree, MajorityClassTiesGoToTheLowerIndex) {
  auto problem = make_abc_problem();
  problem->numClasses = 3;
  struct Case {
    std::array<int, MAX_CLASSES> counts;
    int expected;
  };
  const Case cases[] = {
      {.counts = {3, 5, 5}, .expected = 1},
      {.counts = {0, 0, 0}, .expected = 0},
      {.counts = {2, 1, 4}, .expected = 2},
      {.counts = {1, 0, 0, 9}, .expected = 0},  // beyond numClasses: not looked at
  };
  for (const Case& c : cases) EXPECT_EQ(majority_class(*problem, c.counts.data()), c.expected);
}

TEST(SEtree, MakeRootCountsEveryRowAndOffersEveryOtherAttribute) {
  auto problem = make_abc_problem();
  problem->classAttr = B;  // the class need not be the last attribute
  problem->rulesTotal = 4;
  problem->rulesPerClass[1] = 4;
  // Class is column B here: rows of classes 2, 1, 1 with weights 3, 2, 1.
  DataSet set = make_set({{0, 2, 0, 0, 3}, {1, 1, 0, 0, 2}, {0, 1, 1, 1, 1}});
  problem->numClasses = 3;
  SEtreeNode* root = make_root(*problem, set);
  EXPECT_EQ(problem->rulesTotal, 0);
  EXPECT_EQ(problem->rulesPerClass[1], 0);
  EXPECT_EQ(root->state, STATE_U);
  EXPECT_EQ(root->attribute, -1);
  EXPECT_EQ(root->value, -1);
  EXPECT_EQ(root->parent, nullptr);
  ASSERT_NE(root->expandInfo, nullptr);
  EXPECT_EQ(root->expandInfo->candidateCount, 3);
  EXPECT_EQ(root->expandInfo->candidates[0], A);
  EXPECT_EQ(root->expandInfo->candidates[1], C);
  EXPECT_EQ(root->expandInfo->candidates[2], CLASS);
  EXPECT_EQ(root->expandInfo->tsetPtrs, nullptr);
  EXPECT_EQ(root->classCounts[0], 0);
  EXPECT_EQ(root->classCounts[1], 3);
  EXPECT_EQ(root->classCounts[2], 3);
  EXPECT_EQ(root->newCounts, root->classCounts);
  EXPECT_EQ(root->ruleClass, 1);  // 3 against 3: the lower class
  free_tree(root);
}

TEST(SEtree, RecountNodeUsesTheSharedRowsFromTheirDepth) {
  auto problem = make_abc_problem();
  DataSet set = make_set({{1, 2, 0, 0, 3}, {1, 2, 1, 1, 2}, {0, 2, 0, 1, 5}, {1, 3, 0, 0, 7}});
  set.balance = {0, 1, -4, 0};
  const Condition path[] = {{A, 1}, {B, 2}};
  SEtreeNode* root = bare_root();
  SEtreeNode* node = node_at(*root, {{A, 1}, {B, 2}});

  // Without TSetPtrs every row is tested against the whole path: rows 0 and 1.
  node->classCounts = {9, 9, 9};
  recount_node(*problem, set, *node, path, 2);
  EXPECT_EQ(node->classCounts[0], 3);
  EXPECT_EQ(node->classCounts[1], 2);
  EXPECT_EQ(node->classCounts[2], 0);
  EXPECT_EQ(node->newCounts[0], 3);
  EXPECT_EQ(node->newCounts[1], 0);  // row 1 is covered (balance 1)

  // With TSetPtrs only the listed rows count, tested from `depth`: row 2 fails A=1 but the
  // rows are known to satisfy the first condition, so only B is compared.
  node->expandInfo = new ExpandInfo{};
  auto* shared = new TSetPtrs{.refCount = 1, .rows = 2, .depth = 1, .rowIndex = {2, 3}};
  node->expandInfo->tsetPtrs = shared;
  problem->tsetPtrsTotal = 2;
  // (These rows contradict the path on purpose; as no row changed since the count above,
  // recount_node would keep that count, so the full pass is called directly.)
  recount_node_plainly(*problem, set, *node, path, 2);
  EXPECT_EQ(node->classCounts[0], 0);
  EXPECT_EQ(node->classCounts[1], 5);
  EXPECT_EQ(node->newCounts[1], 5);  // balance -4 is below 1
  free_tree(root);
}

TEST(SEtree, MarkCoveredKeepsTheBalanceWithinTen) {
  auto problem = make_abc_problem();
  DataSet set = make_set(
      {{1, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {1, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {2, 0, 0, 0, 1}});
  set.balance = {9, -9, 10, -10, 3};
  const Condition path[] = {{A, 1}};
  mark_covered(*problem, set, path, 1, 0);
  EXPECT_EQ(set.balance, (std::vector<std::int16_t>{10, -10, 10, -10, 3}));
  mark_covered(*problem, set, path, 1, 1);
  EXPECT_EQ(set.balance, (std::vector<std::int16_t>{9, -9, 9, -9, 3}));
  // An empty path covers every row.
  mark_covered(*problem, set, path, 0, 0);
  EXPECT_EQ(set.balance, (std::vector<std::int16_t>{10, -10, 10, -10, 4}));
}

TEST(SEtree, CountRulesRebuildsRuleCountsWithoutLookingBelowARule) {
  SEtreeNode* root = bare_root();
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  SEtreeNode* a1b2 = node_at(*root, {{A, 1}, {B, 2}});
  SEtreeNode* a1c0 = node_at(*root, {{A, 1}, {C, 0}});
  SEtreeNode* b1 = node_at(*root, {{B, 1}});
  SEtreeNode* b1c3 = node_at(*root, {{B, 1}, {C, 3}});  // below a rule: not counted
  a1b2->state = STATE_RULE;
  a1c0->state = STATE_RULE;
  b1->state = STATE_RULE;
  b1c3->state = STATE_RULE;
  count_rules(root);
  EXPECT_EQ(root->ruleCount, 3);
  EXPECT_EQ(a1->ruleCount, 2);
  EXPECT_EQ(a1b2->ruleCount, 1);
  EXPECT_EQ(b1->ruleCount, 1);
  EXPECT_EQ(b1c3->ruleCount, 0);

  add_rules(a1c0, -1);
  EXPECT_EQ(a1c0->ruleCount, 0);
  EXPECT_EQ(a1->ruleCount, 1);
  EXPECT_EQ(root->ruleCount, 2);
  free_tree(root);
}

TEST(SEtree, SubsumedWhenSomeRulesConditionsAllOccurInThePath) {
  SEtreeNode* root = bare_root();
  make_rule(*node_at(*root, {{A, 1}}), 0);
  make_rule(*node_at(*root, {{B, 1}, {C, 2}}), 1);
  node_at(*root, {{C, 0}});  // not a rule
  struct Case {
    std::vector<Condition> path;
    bool subsumed;
  };
  const Case cases[] = {
      {.path = {{A, 1}, {B, 2}}, .subsumed = true},  // classes are not compared
      {.path = {{B, 2}, {A, 1}}, .subsumed = true},
      {.path = {{A, 2}, {B, 2}}, .subsumed = false},
      {.path = {{B, 1}}, .subsumed = false},
      {.path = {{C, 2}, {A, 0}, {B, 1}}, .subsumed = true},
      {.path = {{C, 0}}, .subsumed = false},
      {.path = {}, .subsumed = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(subsumed_by_rule(c.path.data(), static_cast<int>(c.path.size()), *root), c.subsumed)
        << "case with " << c.path.size() << " conditions";
  }
  free_tree(root);
}

// The tree of the removal example: rule {A=1,B=2}, queued {A=1,C=3}, a rule elsewhere.
struct RemovalTree {
  SEtreeNode* root;
  SEtreeNode* a1;
  QueueEntry entry{};
};

void build_removal_tree(Problem& problem, RemovalTree& t) {
  t.root = bare_root();
  t.a1 = node_at(*t.root, {{A, 1}});
  t.a1->state = STATE_U;
  make_rule(*node_at(*t.root, {{A, 1}, {B, 2}}), 1);
  queue_node(problem, *node_at(*t.root, {{A, 1}, {C, 3}}), t.entry, STATE_U);
  make_rule(*node_at(*t.root, {{B, 2}}), 0);
}

TEST(SEtree, RemoveSpecialisationsKeepsSubsumedRulesOnlyWhenAskedTo) {
  for (int removeSubsumed : {0, 1}) {
    auto problem = make_abc_problem();
    problem->removeSubsumed = removeSubsumed;
    RemovalTree t;
    build_removal_tree(*problem, t);
    ASSERT_EQ(problem->queueSize, 1);
    const Condition rule[] = {{A, 1}};
    remove_specialisations(*problem, *t.root, rule, 1);

    // The new rule's own node stays; the queued specialisation goes either way.
    EXPECT_EQ(t.root->firstChild->nextSibling, t.a1);
    EXPECT_FALSE(has_child(*t.a1, {C, 3})) << removeSubsumed;
    EXPECT_EQ(t.entry.node, nullptr);
    EXPECT_EQ(problem->queueSize, 0);
    EXPECT_EQ(has_child(*t.a1, {B, 2}), removeSubsumed == 0);
    EXPECT_EQ(t.a1->ruleCount, removeSubsumed == 0 ? 1 : 0);
    EXPECT_EQ(t.root->ruleCount, removeSubsumed == 0 ? 2 : 1);
    EXPECT_TRUE(has_child(*t.root, {B, 2}));  // {B=2} does not specialise {A=1}
    free_tree(t.root);
  }
}

TEST(SEtree, AnExpandedNodeOfTheNewRuleGoesWithItsLastSpecialisation) {
  auto problem = make_abc_problem();
  RemovalTree t;
  build_removal_tree(*problem, t);
  t.a1->state = STATE_E;
  const Condition rule[] = {{A, 1}};
  remove_specialisations(*problem, *t.root, rule, 1);
  ASSERT_NE(t.root->firstChild, nullptr);
  EXPECT_EQ(t.root->firstChild->attribute, B);
  EXPECT_EQ(t.root->firstChild->nextSibling, nullptr);
  EXPECT_EQ(t.root->ruleCount, 1);
  free_tree(t.root);
}

TEST(SEtree, RemoveSpecialisationsFindsThemInAnyConditionOrder) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  SEtreeNode* b2 = node_at(*root, {{B, 2}});
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  node_at(*root, {{B, 2}, {C, 0}, {A, 1}});  // holds A=1 and C=0 below an unrelated node
  node_at(*root, {{B, 2}, {C, 1}});
  node_at(*root, {{A, 1}, {C, 1}});
  node_at(*root, {{A, 2}, {C, 0}});
  // New rule {C=0, A=1}: the chain B=2, C=0, A=1 ends in a specialisation (the path of its
  // last node holds both conditions), so it goes; the rest stays.
  const Condition rule[] = {{C, 0}, {A, 1}};
  remove_specialisations(*problem, *root, rule, 2);
  SEtreeNode* b2c0 = b2->firstChild->nextSibling;
  ASSERT_NE(b2c0, nullptr);
  EXPECT_EQ(b2c0->value, 0);
  EXPECT_EQ(b2c0->firstChild, nullptr);  // B=2, C=0 is in state N: not climbed through
  EXPECT_TRUE(has_child(*a1, {C, 1}));
  EXPECT_TRUE(has_child(*root, {A, 2}));
  free_tree(root);
}

TEST(SEtree, DeletionClimbsThroughExpandedAncestorsButNotThroughTheRoot) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  SEtreeNode* b2 = node_at(*root, {{A, 1}, {B, 2}});
  SEtreeNode* leaf = node_at(*root, {{A, 1}, {B, 2}, {C, 0}});
  a1->state = STATE_E;
  b2->state = STATE_E;
  QueueEntry entry{};
  queue_node(*problem, *leaf, entry, STATE_R);
  leaf->expandInfo->expandList = new ExpandListEntry{};
  leaf->expandInfo->expandList->next = new ExpandListEntry{};
  delete_subtree(*problem, leaf);
  EXPECT_EQ(root->firstChild, nullptr);  // A=1 and B=2 went with their last child
  EXPECT_EQ(entry.node, nullptr);
  EXPECT_EQ(problem->queueSize, 0);

  // Asked for the root itself, only its subtrees go.
  node_at(*root, {{C, 1}});
  delete_subtree(*problem, root);
  EXPECT_EQ(root->firstChild, nullptr);
  free_tree(root);
}

TEST(SEtree, DeletionStopsAtAnAncestorThatIsNotExpandedOrHasOtherChildren) {
  for (std::int16_t parentState : {STATE_U, STATE_R, STATE_RULE, STATE_N, STATE_E}) {
    auto problem = make_abc_problem();
    SEtreeNode* root = bare_root();
    SEtreeNode* a1 = node_at(*root, {{A, 1}});
    a1->state = STATE_E;
    SEtreeNode* parent = node_at(*root, {{A, 1}, {B, 2}});
    parent->state = parentState;
    SEtreeNode* rule = node_at(*root, {{A, 1}, {B, 2}, {C, 0}});
    make_rule(*rule, 0);
    ASSERT_EQ(root->ruleCount, 1);
    delete_subtree(*problem, rule);
    EXPECT_EQ(root->ruleCount, 0);
    if (parentState == STATE_E) {
      EXPECT_EQ(root->firstChild, nullptr);  // B=2 and then A=1 went too
    } else {
      ASSERT_EQ(root->firstChild, a1) << parentState;
      EXPECT_EQ(a1->firstChild, parent) << parentState;
      EXPECT_EQ(parent->firstChild, nullptr);
      EXPECT_EQ(a1->ruleCount, 0);
    }
    free_tree(root);
  }

  // A sibling left behind stops the climb.
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  a1->state = STATE_E;
  SEtreeNode* b2 = node_at(*root, {{A, 1}, {B, 2}});
  SEtreeNode* c0 = node_at(*root, {{A, 1}, {C, 0}});
  delete_subtree(*problem, b2);
  EXPECT_EQ(a1->firstChild, c0);
  EXPECT_EQ(c0->nextSibling, nullptr);
  free_tree(root);
}

TEST(SEtree, DeletingAnExpandedNodeWithChildrenClimbsFromItsParent) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  SEtreeNode* keep = node_at(*root, {{B, 0}});
  a1->state = STATE_E;
  SEtreeNode* b2 = node_at(*root, {{A, 1}, {B, 2}});
  b2->state = STATE_E;
  QueueEntry entries[3]{};
  queue_node(*problem, *node_at(*root, {{A, 1}, {B, 2}, {C, 0}}), entries[0], STATE_U);
  queue_node(*problem, *node_at(*root, {{A, 1}, {B, 2}, {C, 1}}), entries[1], STATE_U);
  make_rule(*node_at(*root, {{A, 1}, {B, 2}, {C, 2}}), 1);
  queue_node(*problem, *node_at(*root, {{B, 0}, {C, 1}}), entries[2], STATE_U);
  ASSERT_EQ(problem->queueSize, 3);
  delete_subtree(*problem, b2);
  EXPECT_EQ(root->firstChild, keep);
  EXPECT_EQ(keep->nextSibling, nullptr);
  EXPECT_EQ(entries[0].node, nullptr);
  EXPECT_EQ(entries[1].node, nullptr);
  EXPECT_NE(entries[2].node, nullptr);
  EXPECT_EQ(problem->queueSize, 1);
  EXPECT_EQ(root->ruleCount, 0);
  free_tree(root);
}

// Freeing the whole tree at the end of a run gives back every ExpandInfo; given the
// Problem, each TSetPtrs lowers tsetPtrsTotal once, with its last user, so a run ends at 0.
// Without it (a rule set read from a file) no counter is touched.
TEST(SEtree, FreeingTheTreeGivesBackItsRowsToTheCounter) {
  for (bool counted : {true, false}) {
    auto problem = make_abc_problem();
    SEtreeNode* root = bare_root();
    SEtreeNode* first = node_at(*root, {{A, 1}});
    SEtreeNode* second = node_at(*root, {{A, 2}});
    SEtreeNode* deep = node_at(*root, {{A, 1}, {B, 1}});
    auto* shared = new TSetPtrs{.refCount = 2, .rows = 3, .depth = 0, .rowIndex = {0, 1, 2}};
    auto* own = new TSetPtrs{.refCount = 1, .rows = 1, .depth = 1, .rowIndex = {0}};
    for (SEtreeNode* node : {first, second, deep}) {
      node->state = STATE_E;
      node->expandInfo = new ExpandInfo{};
    }
    first->expandInfo->tsetPtrs = shared;
    second->expandInfo->tsetPtrs = shared;
    deep->expandInfo->tsetPtrs = own;
    problem->tsetPtrsTotal = 4;
    free_tree(root, counted ? problem.get() : nullptr);
    EXPECT_EQ(problem->tsetPtrsTotal, counted ? 0 : 4);
  }
}

TEST(SEtree, SharedRowsAreFreedWithTheirLastUser) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  SEtreeNode* first = node_at(*root, {{A, 1}});
  SEtreeNode* second = node_at(*root, {{A, 2}});
  auto* shared = new TSetPtrs{.refCount = 2, .rows = 3, .depth = 0, .rowIndex = {0, 1, 2}};
  for (SEtreeNode* node : {first, second}) {
    node->state = STATE_U;
    node->expandInfo = new ExpandInfo{};
    node->expandInfo->tsetPtrs = shared;
  }
  problem->tsetPtrsTotal = 3;
  delete_subtree(*problem, first);
  EXPECT_EQ(shared->refCount, 1);
  EXPECT_EQ(problem->tsetPtrsTotal, 3);
  release_expand_info(*problem, *second);
  EXPECT_EQ(second->expandInfo, nullptr);
  EXPECT_EQ(problem->tsetPtrsTotal, 0);
  free_tree(root);
}

TEST(SEtree, DeleteLeafFreesOnlyAChildlessNodeAndNeverClimbs) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  a1->state = STATE_E;
  SEtreeNode* b2 = node_at(*root, {{A, 1}, {B, 2}});
  node_at(*root, {{A, 1}, {B, 2}, {C, 0}});

  delete_leaf(*problem, b2);  // has a child: left alone
  EXPECT_EQ(a1->firstChild, b2);
  delete_leaf(*problem, b2->firstChild);
  EXPECT_EQ(b2->firstChild, nullptr);
  b2->state = STATE_E;
  QueueEntry entry{};
  queue_node(*problem, *node_at(*root, {{A, 1}, {B, 2}, {C, 1}}), entry, STATE_U);
  delete_leaf(*problem, b2->firstChild);
  EXPECT_EQ(b2->firstChild, nullptr);
  EXPECT_EQ(a1->firstChild, b2);  // the expanded parent stays
  EXPECT_EQ(entry.node, nullptr);
  EXPECT_EQ(problem->queueSize, 0);
  delete_leaf(*problem, root);  // the root is never a leaf to delete
  free_tree(root);
}

TEST(SEtree, DumpWritesEachNodeWithItsStateAndStopsAtRules) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();
  node_at(*root, {{B, 1}})->state = STATE_R;
  SEtreeNode* a1 = node_at(*root, {{A, 1}});
  a1->state = STATE_E;
  node_at(*root, {{A, 1}, {C, 0}})->state = STATE_U;
  make_rule(*node_at(*root, {{A, 1}, {B, 2}}), 1);
  node_at(*root, {{A, 1}, {B, 2}, {C, 3}});  // below a rule: not written
  node_at(*root, {{A, 1}, {C, 0}, {B, 3}});
  dump_tree(*problem, *root);
  EXPECT_EQ(testing::read_stream(problem->logStream),
            "(A=a1) E\n"
            " (B=b2)=>1\n"
            " (C=c0) U\n"
            "  (B=b3) N\n"
            "(B=b1) R \n");
  free_tree(root);
}

// ---- Faster paths against the plain ones ----

// A pseudo-random stream of its own, so that the tests do not depend on the program's.
struct Stream {
  std::uint32_t x;
  int next(int n) {
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 16) % static_cast<std::uint32_t>(n));
  }
};

// Six attributes of 2 to 5 values and a class of three values (index 6), `rows` rows of
// count 1 to 3, all new; with `indexed` the value index and columns are built.
struct RandomSet {
  std::unique_ptr<Problem> problem = testing::make_problem();
  DataSet set{};
  RandomSet(std::uint32_t seed, int rows, bool indexed) {
    Stream s{seed};
    problem->numAttributes = 7;
    problem->classAttr = 6;
    problem->numClasses = 3;
    set.numAttributes = 7;
    set.codeWidth = 7;
    set.numInstances = rows;
    set.capacity = rows;
    for (int a = 0; a < 7; ++a) {
      set.column[a] = 6 - a;  // columns in another order than attributes
      problem->attributes[a].numValues = a == 6 ? 3 : 2 + a % 4;
    }
    set.codes.assign(static_cast<std::size_t>(rows) * 7, 0);
    for (int r = 0; r < rows; ++r) {
      for (int a = 0; a < 7; ++a) {
        set.codes[static_cast<std::size_t>(r) * 7 + static_cast<std::size_t>(set.column[a])] =
            static_cast<std::int8_t>(s.next(problem->attributes[a].numValues));
      }
      set.counts.push_back(1 + s.next(3));
      set.balance.push_back(0);
    }
    if (indexed) index_value_rows(set);
  }
};

std::vector<Condition> random_path(Stream& s, const Problem& problem, int length) {
  std::vector<Condition> path;
  bool used[6] = {};
  while (static_cast<int>(path.size()) < length) {
    const int a = s.next(6);
    if (used[a]) continue;
    used[a] = true;
    path.push_back({static_cast<std::int16_t>(a),
                    static_cast<std::int16_t>(s.next(problem.attributes[a].numValues))});
  }
  return path;
}

TEST(SEtreeFastPaths, IndexedPathWalkVisitsTheSameRowsInTheSameOrder) {
  RandomSet plain(7, 300, false);
  RandomSet indexed(7, 300, true);
  Stream s{11};
  for (int trial = 0; trial < 200; ++trial) {
    const std::vector<Condition> path = random_path(s, *plain.problem, trial % 4);
    const int length = static_cast<int>(path.size());
    std::vector<int> want;
    std::vector<int> got;
    for_each_path_row(plain.set, path.data(), length, [&](int row, const std::int8_t* codes) {
      want.push_back(row);
      EXPECT_EQ(codes, plain.set.codes.data() + row * 7);
    });
    for_each_path_row(indexed.set, path.data(), length, [&](int row, const std::int8_t* codes) {
      got.push_back(row);
      EXPECT_EQ(codes, indexed.set.codes.data() + row * 7);
    });
    EXPECT_EQ(got, want) << trial;
    EXPECT_GE(path_row_bound(indexed.set, path.data(), length), static_cast<int>(want.size()));
  }
}

// Rules are marked one after the other; between them nodes counted at various times are
// recounted from the rows that changed, and must agree with a full recount every time.
TEST(SEtreeFastPaths, RecountFromChangedRowsEqualsAFullRecount) {
  RandomSet data(3, 400, true);
  Problem& problem = *data.problem;
  Stream s{5};
  struct Counted {
    std::vector<Condition> path;
    SEtreeNode node;
  };
  std::vector<Counted> nodes;
  for (int step = 0; step < 60; ++step) {
    Counted c{random_path(s, problem, 1 + s.next(3)), SEtreeNode{}};
    recount_node_plainly(problem, data.set, c.node, c.path.data(), static_cast<int>(c.path.size()));
    nodes.push_back(c);
    const std::vector<Condition> rule = random_path(s, problem, 1 + s.next(2));
    mark_covered(problem, data.set, rule.data(), static_cast<int>(rule.size()), s.next(3));
    for (std::size_t i = s.next(4); i < nodes.size(); i += 1 + s.next(4)) {
      Counted& n = nodes[i];
      const int length = static_cast<int>(n.path.size());
      SEtreeNode fresh{};
      recount_node_plainly(problem, data.set, fresh, n.path.data(), length);
      recount_node(problem, data.set, n.node, n.path.data(), length);
      EXPECT_EQ(n.node.classCounts, fresh.classCounts) << step << " " << i;
      EXPECT_EQ(n.node.newCounts, fresh.newCounts) << step << " " << i;
    }
  }
  EXPECT_FALSE(data.set.newChanges.empty());
}

// Builds the same random tree twice: paths of up to three conditions, in every order, with
// states N, E and RULE, and a few deletions beforehand so that the walk meets stale bounds.
SEtreeNode* random_tree(Problem& problem, std::uint32_t seed) {
  Stream s{seed};
  SEtreeNode* root = bare_root();
  root->absentBelow = ~std::uint64_t{0};
  root->reachBelow = 1;
  std::vector<SEtreeNode*> made;
  for (int i = 0; i < 120; ++i) {
    const std::vector<Condition> path = random_path(s, problem, 1 + s.next(3));
    SEtreeNode* node = root;
    bool created = false;
    for (const Condition& c : path) {
      node = find_or_create_child(*node, c, created);
      if (created) made.push_back(node);
    }
    const int state = s.next(3);
    node->state = state == 0 ? STATE_N : (state == 1 ? STATE_E : STATE_RULE);
    if (node->state == STATE_RULE && node->ruleCount == 0) add_rules(node, 1);
  }
  for (SEtreeNode* node : made) {
    if (node->state == STATE_N && node->firstChild != nullptr) node->state = STATE_E;
  }
  // One deletion (it may climb and free more): the bounds above it are now stale.
  delete_subtree(problem, made[static_cast<std::size_t>(s.next(static_cast<int>(made.size())))]);
  return root;
}

// The specialisation walk as designed: every node visited, nothing skipped.
void plain_remove_at(Problem& problem, SEtreeNode* node, const Condition* path, int length,
                     int matched, int level) {
  bool inPath = false;
  for (int i = 0; i < length; ++i) {
    if (path[i].attribute == node->attribute) {
      inPath = path[i].value == node->value;
      break;
    }
  }
  if (inPath) matched += 1;
  auto remove = [&](SEtreeNode* n) {
    if (problem.removeSubsumed != 0 || n->state != STATE_RULE) delete_subtree(problem, n);
  };
  if (matched >= length) {
    if (matched >= level + 1) {
      for (SEtreeNode* child = node->firstChild; child != nullptr;) {
        SEtreeNode* next = child->nextSibling;
        remove(child);
        child = next;
      }
    } else {
      remove(node);
    }
    return;
  }
  for (SEtreeNode* child = node->firstChild; child != nullptr;) {
    SEtreeNode* next = child->nextSibling;
    plain_remove_at(problem, child, path, length, matched, level + 1);
    child = next;
  }
}

std::string describe_tree(const SEtreeNode& root) {
  std::string text;
  std::vector<const SEtreeNode*> stack{&root};
  while (!stack.empty()) {
    const SEtreeNode* n = stack.back();
    stack.pop_back();
    text += std::to_string(n->attribute) + "=" + std::to_string(n->value) + ":" +
            std::to_string(n->state) + "/" + std::to_string(n->ruleCount) + " ";
    std::vector<const SEtreeNode*> children;
    for (const SEtreeNode* c = n->firstChild; c != nullptr; c = c->nextSibling) {
      children.push_back(c);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    text += "(" + std::to_string(children.size()) + ") ";
  }
  return text;
}

TEST(SEtreeFastPaths, SpecialisationWalkSkippingSubtreesRemovesWhatThePlainWalkRemoves) {
  RandomSet data(1, 1, false);
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (int removeSubsumed : {0, 1}) {
      Problem& problem = *data.problem;
      problem.removeSubsumed = removeSubsumed;
      SEtreeNode* fast = random_tree(problem, seed);
      SEtreeNode* plain = random_tree(problem, seed);
      ASSERT_EQ(describe_tree(*fast), describe_tree(*plain));
      Stream s{seed * 7919u};
      for (int rule = 0; rule < 6; ++rule) {
        const std::vector<Condition> path = random_path(s, problem, 1 + s.next(3));
        const int length = static_cast<int>(path.size());
        remove_specialisations(problem, *fast, path.data(), length);
        for (SEtreeNode* child = plain->firstChild; child != nullptr;) {
          SEtreeNode* next = child->nextSibling;
          plain_remove_at(problem, child, path.data(), length, 0, 0);
          child = next;
        }
        EXPECT_EQ(describe_tree(*fast), describe_tree(*plain)) << seed << " " << rule;
      }
      free_tree(fast);
      free_tree(plain);
    }
  }
}

// A node read from a file has unknown bounds (all zero): the walk must still look below it.
TEST(SEtreeFastPaths, NodesOfUnknownBoundsAreAlwaysSearched) {
  auto problem = make_abc_problem();
  SEtreeNode* root = bare_root();  // zero bounds, as a tree read from a file
  SEtreeNode* a1 = new SEtreeNode{};
  a1->attribute = A;
  a1->value = 1;
  a1->state = STATE_E;
  a1->parent = root;
  root->firstChild = a1;
  SEtreeNode* b2 = new SEtreeNode{};
  b2->attribute = B;
  b2->value = 2;
  b2->state = STATE_N;
  b2->parent = a1;
  a1->firstChild = b2;
  const Condition rule[2] = {{B, 2}, {A, 1}};
  remove_specialisations(*problem, *root, rule, 1);  // (B=2) alone: a1-b2 goes, then a1
  EXPECT_EQ(root->firstChild, nullptr);
  free_tree(root);
}

}  // namespace
}  // namespace corvela
