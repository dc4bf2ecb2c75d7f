#include "learn/expand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "learn/search_queue.h"
#include "run/random.h"
#include "tests/support/eight_rows_fixture.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

struct Fixture : testing::EightRows {
  void make_tree() {
    root = make_root(*problem, set);
    enqueue_node(*problem, queue, *root, 0.0f);
  }
  std::vector<int> rows_of(const SEtreeNode& node) {
    const TSetPtrs* t = node.expandInfo->tsetPtrs;
    return t == nullptr ? std::vector<int>{} : t->rowIndex;
  }
};

TEST(Expand, CountTablesFollowTheRowsThatReachTheNode) {
  Fixture f;
  f.set.balance[0] = 1;  // covered: left out of the new counts
  SEtreeNode node{};
  ExpandInfo info{};
  node.expandInfo = &info;
  const std::int16_t attributes[2] = {0, 3};
  CountTable tables[2];

  // All rows, no path. X0 = 0: rows 0..3, classes 0 0 1 1; X0 = 1: rows 4..7, classes 0 0 1 1
  // with row 5 (class 0) weighing 3.
  build_count_tables(*f.problem, f.set, node, nullptr, 0, attributes, 2, tables);
  const CountTable& x0 = tables[0];
  EXPECT_EQ(x0.counts[0][0], 2);
  EXPECT_EQ(x0.counts[0][1], 2);
  EXPECT_EQ(x0.counts[1][0], 4);
  EXPECT_EQ(x0.counts[1][1], 2);
  EXPECT_EQ(x0.newCounts[0][0], 1);
  EXPECT_EQ(x0.newCounts[1][0], 4);
  EXPECT_EQ(x0.rows[0], 4);
  EXPECT_EQ(x0.rows[1], 4);
  EXPECT_EQ(x0.valueTotals[1], 6);
  EXPECT_EQ(x0.classTotals[0], 6);
  EXPECT_EQ(x0.classTotals[1], 4);
  EXPECT_EQ(x0.total, 10);
  EXPECT_EQ(x0.rowCount, 8);
  EXPECT_EQ(tables[1].counts[1][0], 4);  // X3 = 1: rows 0 and 5 (weight 3) of class 0,
  EXPECT_EQ(tables[1].counts[1][1], 2);  // rows 3 and 6 of class 1

  // Rows listed in a TSetPtrs are tested only from its depth on: with depth 0 the condition
  // X2 = 1 drops rows 4 and 6; with depth 1 it is taken as known.
  const Condition path[1] = {{2, 1}};
  TSetPtrs listed{1, 4, 0, {4, 5, 6, 7}};
  info.tsetPtrs = &listed;
  build_count_tables(*f.problem, f.set, node, path, 1, attributes, 2, tables);
  EXPECT_EQ(tables[0].counts[1][0], 3);  // row 5
  EXPECT_EQ(tables[0].counts[1][1], 1);  // row 7
  EXPECT_EQ(tables[0].rowCount, 2);
  listed.depth = 1;
  build_count_tables(*f.problem, f.set, node, path, 1, attributes, 2, tables);
  EXPECT_EQ(tables[0].counts[1][0], 4);  // rows 4, 5
  EXPECT_EQ(tables[0].rowCount, 4);
}

TEST(Expand, CandidatesAreOrderedByTheExchangeSortAndNormalized) {
  struct Case {
    std::vector<float> raw;  // var-priority of attributes 0.. with the score "none"
    std::vector<int> order;
    std::vector<float> normalized;
  };
  const Case cases[] = {
      {.raw = {1, 2, 2}, .order = {1, 2, 0}, .normalized = {0.001f, 1, 1}},
      // Not stable: the equal scores of attributes 0 and 2 change places.
      {.raw = {1, 2, 1, 2}, .order = {1, 3, 2, 0}, .normalized = {0.001f, 1, 0.001f, 1}},
      {.raw = {1, 1.5f, 2}, .order = {2, 1, 0}, .normalized = {0.001f, 0.5f, 1}},
      {.raw = {3, 3, 3}, .order = {0, 1, 2}, .normalized = {1, 1, 1}},
      {.raw = {1.0005f, 2, 1}, .order = {1, 0, 2}, .normalized = {0.001f, 1, 0.001f}},
  };
  for (const Case& c : cases) {
    Fixture f;
    const int n = static_cast<int>(c.raw.size());
    std::vector<CountTable> tables(static_cast<std::size_t>(n));
    std::vector<std::int16_t> attributes;
    for (int j = 0; j < n; ++j) {
      f.problem->varPriority[j] = c.raw[static_cast<std::size_t>(j)];
      tables[static_cast<std::size_t>(j)].valueTotals[0] = 1;
      tables[static_cast<std::size_t>(j)].valueTotals[1] = 1;
      attributes.push_back(static_cast<std::int16_t>(j));
    }
    CandidateScores scores{};
    score_candidates(*f.problem, tables.data(), attributes.data(), n, scores);
    ASSERT_EQ(scores.count, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(scores.order[i], c.order[static_cast<std::size_t>(i)]) << "slot " << i;
      EXPECT_FLOAT_EQ(scores.normalized[i], c.normalized[static_cast<std::size_t>(i)]) << i;
    }
  }
  // An attribute with rows for one value only is left out.
  Fixture f;
  CountTable tables[2] = {};
  tables[0].valueTotals[1] = 5;
  tables[1].valueTotals[0] = 2;
  tables[1].valueTotals[3] = 1;
  const std::int16_t attributes[2] = {0, 1};
  CandidateScores scores{};
  score_candidates(*f.problem, tables, attributes, 2, scores);
  ASSERT_EQ(scores.count, 1);
  EXPECT_EQ(scores.attributes[0], 1);
  EXPECT_EQ(scores.normalized[0], 1.0f);
}

TEST(Expand, StopTestGivesTheFirstReason) {
  struct Case {
    int length, greatest, counts0, counts1, new0, new1;
    float minCoverage, minNewUtility;
    int reason;
  };
  const float unset = UNSET_VALUE;
  const Case cases[] = {
      {2, 1, 3, 1, 3, 1, unset, unset, 0},
      {3, 9, 0, 0, 0, 0, 99, 99, 1},        // max-conds 2
      {2, 3, 0, 0, 0, 0, 99, 99, 2},        // max-beam 2
      {2, 2, 3, 0, 0, 1, unset, unset, 3},  // class 0 lacks new rows, class 1 rows
      {2, 2, 1, 1, 1, 1, 3, unset, 4},      // coverage 2
      {2, 2, 1, 1, 1, 1, 2, unset, 0},
      {2, 2, 4, 4, 2, 1, unset, 2, 5},  // 2 x 1 and 1 x 1 are at most 2
      {2, 2, 4, 4, 3, 1, unset, 2, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->maxConds = 2;
    f.problem->maxBeam = 2;
    f.problem->minTsetSupport = {1, 1};
    f.problem->minCoverage = c.minCoverage;
    f.problem->minNewUtility = c.minNewUtility;
    SEtreeNode node{};
    node.classCounts = {c.counts0, c.counts1};
    node.newCounts = {c.new0, c.new1};
    EXPECT_EQ(stop_test(*f.problem, node, c.length, c.greatest), c.reason) << c.reason;
  }
}

TEST(Expand, RootChildrenGetPositionsCandidatesCountsAndRowArrays) {
  Fixture f;
  f.problem->minTsetPtrs = 2;
  f.problem->minPercentSupport = {100.0f, 100.0f};  // only pure nodes pass the acceptance test
  f.problem->explorationPolicy[POLICY_BEAM] = 1;
  f.make_tree();
  SEtreeNode* root = f.take();
  seed_random(1);
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);

  EXPECT_EQ(root->state, STATE_E);
  EXPECT_EQ(root->expandInfo, nullptr);
  EXPECT_EQ(f.children(*root), 8);
  EXPECT_EQ(f.problem->queueSize, 8);
  // Row arrays for the three best attributes: each value keeps 4 of 8 rows.
  EXPECT_EQ(f.problem->tsetPtrsTotal, 24);
  struct Case {
    int attribute, value, position, class0, class1;
    std::vector<std::int16_t> candidates;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {0, 0, 0, 2, 2, {1, 2, 3}, {0, 1, 2, 3}},
      {0, 1, 0, 4, 2, {1, 2, 3}, {4, 5, 6, 7}},
      {1, 1, 1, 0, 4, {2, 3}, {2, 3, 6, 7}},
      {2, 1, 2, 4, 2, {3}, {1, 3, 5, 7}},
      {3, 0, 3, 2, 2, {}, {}},  // rows 1, 4 of class 0 and 2, 7 of class 1; a tie: class 0
  };
  for (const Case& c : cases) {
    const SEtreeNode* child = f.child(*root, c.attribute, c.value);
    ASSERT_NE(child, nullptr) << c.attribute;
    EXPECT_EQ(child->state, STATE_U);
    EXPECT_EQ(child->position, c.position);
    EXPECT_EQ(child->classCounts[0], c.class0);
    EXPECT_EQ(child->classCounts[1], c.class1);
    EXPECT_EQ(child->ruleClass, c.class1 > c.class0 ? 1 : 0);  // ties go to class 0
    const ExpandInfo& info = *child->expandInfo;
    EXPECT_EQ(std::vector<std::int16_t>(info.candidates.begin(),
                                        info.candidates.begin() + info.candidateCount),
              c.candidates);
    EXPECT_EQ(f.rows_of(*child), c.rows) << c.attribute;
    if (info.tsetPtrs != nullptr) {
      EXPECT_EQ(info.tsetPtrs->depth, 1);
    }
  }
  // With "beam" the priority is the position times the jitter, and 0 for the best attribute.
  // The pure X1 children are accepted at once: priority 0.
  EXPECT_EQ(f.child(*root, 0, 1)->expandInfo->queueEntry->priority, 0.0f);
  EXPECT_EQ(f.child(*root, 1, 0)->expandInfo->queueEntry->priority, 0.0f);
  EXPECT_NEAR(f.child(*root, 3, 1)->expandInfo->queueEntry->priority, 3.0f, 3 * 99e-7);
}

TEST(Expand, RowArraysRespectTheirLimits) {
  struct Case {
    int maxTsetPtrs;
    int reduction;
    int total;
  };
  const Case cases[] = {
      {.maxTsetPtrs = 999999999, .reduction = 3, .total = 0},  // 4 x 3 > 8 rows
      {.maxTsetPtrs = 10, .reduction = 2, .total = 8},         // X0 fits both values, then none
      // The values of one attribute are checked against the total before any of them: X1
      // gets both arrays (8 + 4 <= 12 for each), X2 none.
      {.maxTsetPtrs = 12, .reduction = 2, .total = 16},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->minTsetPtrs = 2;
    f.problem->maxTsetPtrs = c.maxTsetPtrs;
    f.problem->minTsetPtrsReduction = c.reduction;
    f.make_tree();
    SEtreeNode* root = f.take();
    expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
    EXPECT_EQ(f.problem->tsetPtrsTotal, c.total) << c.maxTsetPtrs;
  }
}

TEST(Expand, ChildrenShareOrSplitTheParentRows) {
  Fixture f;
  f.problem->minTsetPtrs = 2;
  f.make_tree();
  SEtreeNode* root = f.take();
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
  SEtreeNode* x0 = f.child(*root, 0, 1);  // rows 4..7, candidates X1 X2 X3
  const Condition path[1] = {{0, 1}};
  const std::int16_t positions[1] = {0};
  const int queued = f.problem->queueSize;
  expand_node(*f.problem, f.set, *x0, path, 1, positions, f.queue);
  EXPECT_EQ(x0->state, STATE_E);
  EXPECT_EQ(f.children(*x0), 6);
  EXPECT_EQ(f.problem->queueSize, queued + 6);
  // X1 and X2 values keep 2 of 4 rows: own arrays at depth 2. X3 (position 2) splits rows
  // 4, 7 from 5, 6: own arrays too.
  EXPECT_EQ(f.rows_of(*f.child(*x0, 1, 0)), (std::vector<int>{4, 5}));
  EXPECT_EQ(f.rows_of(*f.child(*x0, 2, 1)), (std::vector<int>{5, 7}));
  EXPECT_EQ(f.rows_of(*f.child(*x0, 3, 1)), (std::vector<int>{5, 6}));
  EXPECT_EQ(f.child(*x0, 3, 1)->expandInfo->tsetPtrs->depth, 2);
  EXPECT_EQ(f.child(*x0, 3, 1)->classCounts[0], 3);  // row 5 weighs 3; row 6 is class 1
  EXPECT_EQ(f.child(*x0, 3, 1)->classCounts[1], 1);
  EXPECT_EQ(f.problem->tsetPtrsTotal, 24 - 4 + 12);  // x0's own array went with its ExpandInfo

  // With a row-array minimum of 3 no value keeps enough rows: all six children of X0 = 0
  // share its array, which outlives the node's own reference.
  SEtreeNode* other = f.child(*root, 0, 0);
  f.problem->minTsetPtrs = 3;
  const Condition otherPath[1] = {{0, 0}};
  TSetPtrs* shared = other->expandInfo->tsetPtrs;
  expand_node(*f.problem, f.set, *other, otherPath, 1, positions, f.queue);
  EXPECT_EQ(shared->refCount, 6);
  EXPECT_EQ(f.child(*other, 2, 0)->expandInfo->tsetPtrs, shared);
  EXPECT_EQ(f.child(*other, 2, 0)->classCounts[0], 1);  // row 0
  EXPECT_EQ(f.child(*other, 2, 0)->classCounts[1], 1);  // row 2
}

TEST(Expand, AnAttributeWithOneValueAmongTheRowsIsNotScored) {
  Fixture f;
  for (int r = 0; r < 8; ++r) f.set.codes[static_cast<std::size_t>(r) * 5 + 1] = 1;  // X1 = 1
  f.make_tree();
  SEtreeNode* root = f.take();
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
  EXPECT_EQ(f.children(*root), 6);
  EXPECT_EQ(f.child(*root, 1, 1), nullptr);
  const SEtreeNode* x2 = f.child(*root, 2, 0);
  EXPECT_EQ(x2->position, 1);  // X1 takes no position
  EXPECT_EQ(x2->expandInfo->candidateCount, 1);
  EXPECT_EQ(x2->expandInfo->candidates[0], 3);
  EXPECT_EQ(f.child(*root, 0, 0)->expandInfo->candidateCount, 2);  // X2 and X3
}

TEST(Expand, LimitsRemoveChildrenAndAChildlessNodeGoes) {
  struct Case {
    int maxConds;
    int maxBeam;
    int rootChildren;
  };
  const Case cases[] = {
      {.maxConds = 0, .maxBeam = 99999, .rootChildren = 0},
      {.maxConds = 99999, .maxBeam = 0, .rootChildren = 2},  // only X0, the best attribute
      {.maxConds = 99999, .maxBeam = 1, .rootChildren = 4},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->maxConds = c.maxConds;
    f.problem->maxBeam = c.maxBeam;
    f.make_tree();
    SEtreeNode* root = f.take();
    expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
    EXPECT_EQ(f.children(*root), c.rootChildren) << c.maxConds << " " << c.maxBeam;
    EXPECT_EQ(f.problem->queueSize, c.rootChildren);
  }
  // A node at the "max-conds" limit is expanded, its children are removed and it goes too.
  Fixture f;
  f.problem->maxConds = 1;
  f.make_tree();
  SEtreeNode* root = f.take();
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
  SEtreeNode* x3 = f.child(*root, 3, 0);
  const Condition path[1] = {{3, 0}};
  const std::int16_t positions[1] = {3};
  x3->expandInfo->candidateCount = 1;
  x3->expandInfo->candidates[0] = 1;
  mark_dead(*f.problem, x3->expandInfo->queueEntry);
  x3->expandInfo->queueEntry = nullptr;
  expand_node(*f.problem, f.set, *x3, path, 1, positions, f.queue);
  EXPECT_EQ(f.child(*root, 3, 0), nullptr);
  EXPECT_EQ(f.children(*root), 7);
  EXPECT_EQ(f.problem->queueSize, 7);
}

// Children that fail the stop test are never made, but each still takes the draw its
// priority would take from the random stream: one when it fails as a rule, none when it
// passes (priority 0) or when "dt+" finds it on the best path. With "max-conds" 0 nothing is
// queued, so the priorities are the only draws: eight children of four binary attributes.
TEST(Expand, ChildrenThatAreNotKeptStillDrawTheirPriority) {
  struct Case {
    bool failsAsRule;
    bool dtPlus;
    int draws;
  };
  const Case cases[] = {
      {.failsAsRule = true, .dtPlus = false, .draws = 8},
      {.failsAsRule = false, .dtPlus = false, .draws = 0},
      {.failsAsRule = true, .dtPlus = true, .draws = 6},  // X0's two children: position 0
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->maxConds = 0;
    if (c.failsAsRule) f.problem->minSignificance.fill(1.0e-30f);
    f.problem->explorationPolicy[POLICY_DT_PLUS] = c.dtPlus ? 1 : 0;
    f.make_tree();
    SEtreeNode* root = f.take();
    seed_random(1);
    expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
    const int after = next_random();
    seed_random(1);
    for (int draw = 0; draw < c.draws; ++draw) (void)next_random();
    EXPECT_EQ(after, next_random()) << c.draws;
    EXPECT_EQ(f.children(*root), 0);
  }
}

// A node that an inserted rule passes through (state N, a rule below it) and that now fails
// the stop test cannot be removed; it must not be left in state U outside the queue.
TEST(Expand, ARulePathNodeThatFailsTheStopTestStaysOutOfTheQueueInStateN) {
  Fixture f;
  f.problem->maxConds = 0;
  f.make_tree();
  SEtreeNode* root = f.take();
  bool created = false;
  SEtreeNode* onTheWay = find_or_create_child(*root, Condition{0, 1}, created);
  SEtreeNode* rule = find_or_create_child(*onTheWay, Condition{1, 1}, created);
  rule->state = STATE_RULE;
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
  ASSERT_EQ(f.children(*root), 1);
  EXPECT_EQ(root->state, STATE_E);
  EXPECT_EQ(onTheWay->state, STATE_N);
  EXPECT_EQ(onTheWay->expandInfo, nullptr);
  EXPECT_EQ(onTheWay->firstChild, rule);
  EXPECT_EQ(f.problem->queueSize, 0);
  EXPECT_TRUE(queue_is_empty(f.queue));
}

TEST(Expand, ExistingChildrenAreReportedAndHandledByState) {
  Fixture f;
  f.problem->varPriority = {2.0f, 1.0f, 0.0f, 0.0f};
  f.make_tree();
  SEtreeNode* root = f.take();
  const std::int16_t twoCandidates[2] = {0, 1};
  root->expandInfo->candidateCount = 2;
  std::copy(twoCandidates, twoCandidates + 2, root->expandInfo->candidates.begin());
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
  ASSERT_EQ(f.children(*root), 4);
  std::rewind(f.problem->logStream);

  // X0 = 0 already expanded (it is re-created and queued even past "max-conds"), X0 = 1 a
  // rule (skipped), the X1 children still queued (skipped).
  SEtreeNode* expanded = f.child(*root, 0, 0);
  mark_dead(*f.problem, expanded->expandInfo->queueEntry);
  release_expand_info(*f.problem, *expanded);
  expanded->state = STATE_E;
  SEtreeNode* rule = f.child(*root, 0, 1);
  mark_dead(*f.problem, rule->expandInfo->queueEntry);
  release_expand_info(*f.problem, *rule);
  rule->state = STATE_RULE;
  f.problem->maxConds = 0;
  EXPECT_EQ(f.problem->queueSize, 2);

  // The root queued again, as a re-expanded root is.
  root->state = STATE_U;
  root->expandInfo = new ExpandInfo{};
  root->expandInfo->candidateCount = 2;
  std::copy(twoCandidates, twoCandidates + 2, root->expandInfo->candidates.begin());
  expand_node(*f.problem, f.set, *root, nullptr, 0, nullptr, f.queue);
  EXPECT_EQ(testing::read_stream(f.problem->logStream),
            "Exists: (X0=0) \n"
            "Exists: (X0=1) \n"
            "Exists: (X1=0) \n"
            "Not expanding, already in Queue\n"
            "Exists: (X1=1) \n"
            "Not expanding, already in Queue\n");
  EXPECT_EQ(expanded->state, STATE_U);
  EXPECT_NE(expanded->expandInfo->queueEntry, nullptr);
  EXPECT_EQ(rule->state, STATE_RULE);
  EXPECT_EQ(rule->expandInfo, nullptr);
  EXPECT_EQ(f.problem->queueSize, 3);
  EXPECT_EQ(f.children(*root), 4);
}

// The counting pass with the value index and code limits (rows found by the path's rarest
// value, tables only up to each attribute's highest code) gives the very tables, reaching
// rows and order of the plain pass over every row, with or without a row array.
TEST(Expand, IndexedCountingPassEqualsThePlainPass) {
  std::uint32_t x = 99;
  auto next = [&x](int n) {
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 16) % static_cast<std::uint32_t>(n));
  };
  auto problem = testing::make_problem();
  problem->numAttributes = 6;
  problem->classAttr = 5;
  problem->numClasses = 4;
  DataSet plain{};
  plain.numAttributes = 6;
  plain.codeWidth = 6;
  plain.numInstances = 500;
  plain.capacity = 500;
  for (int a = 0; a < 6; ++a) plain.column[a] = (a + 2) % 6;
  const int values[6] = {3, 5, 2, 16, 4, 4};  // attribute 3 never shows its top codes
  plain.codes.assign(500 * 6, 0);
  for (int r = 0; r < 500; ++r) {
    for (int a = 0; a < 6; ++a) {
      const int v = a == 3 ? next(7) : next(values[a]);
      plain.codes[static_cast<std::size_t>(r * 6 + plain.column[a])] = static_cast<std::int8_t>(v);
    }
    plain.counts.push_back(1 + next(4));
    plain.balance.push_back(static_cast<std::int16_t>(next(3) - 1));
  }
  DataSet indexed = plain;
  index_value_rows(indexed);
  const std::int16_t attributes[5] = {4, 0, 3, 1, 2};
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<Condition> path;
    bool used[5] = {};
    const int length = trial % 4;
    while (static_cast<int>(path.size()) < length) {
      const int a = next(5);
      if (used[a]) continue;
      used[a] = true;
      path.push_back({static_cast<std::int16_t>(a),
                      static_cast<std::int16_t>(a == 3 ? next(7) : next(values[a]))});
    }
    // Half the trials give the node a row array of the rows that satisfy the first condition.
    SEtreeNode node{};
    ExpandInfo info{};
    TSetPtrs rows{1, 0, 1, {}};
    if (length > 0 && trial % 2 == 0) {
      for (int r = 0; r < 500; ++r) {
        if (row_matches_path(plain, r, path.data(), 1, 0)) rows.rowIndex.push_back(r);
      }
      rows.rows = static_cast<int>(rows.rowIndex.size());
      info.tsetPtrs = &rows;
    }
    node.expandInfo = &info;
    CountTable want[5];
    CountTable got[5];
    std::vector<int> wantRows(500, -1);
    std::vector<int> gotRows(500, -1);
    build_count_tables(*problem, plain, node, path.data(), length, attributes, 5, want,
                       wantRows.data());
    build_count_tables(*problem, indexed, node, path.data(), length, attributes, 5, got,
                       gotRows.data());
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(std::memcmp(&want[j], &got[j], sizeof(CountTable)), 0) << trial << " " << j;
    }
    EXPECT_EQ(gotRows, wantRows) << trial;
  }
}

}  // namespace
}  // namespace corvela
