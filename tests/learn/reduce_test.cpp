#include "learn/reduce.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "learn/expand.h"
#include "learn/search_queue.h"
#include "run/random.h"
#include "tests/support/eight_rows_fixture.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

struct Fixture : testing::EightRows {
  Fixture() {
    Problem& p = *problem;
    p.minTsetPtrs = 2;
    p.minPercentSupport = {100.0f, 100.0f};  // only pure nodes pass the acceptance test
    p.explorationPolicy[POLICY_BEAM] = 1;
  }
  // The root expanded into its eight children, all queued.
  void expand_root() {
    root = make_root(*problem, set);
    enqueue_node(*problem, queue, *root, 0.0f);
    SEtreeNode* taken = take();
    seed_random(1);
    expand_node(*problem, set, *taken, nullptr, 0, nullptr, queue);
    std::rewind(problem->logStream);
  }
  // The log written since the last call.
  std::string log() {
    std::string text = testing::read_stream(problem->logStream);
    std::rewind(problem->logStream);
    return text;
  }
};

// What a waiting child looks like, to compare a re-created child with the original.
struct ChildView {
  int attribute, value, position, class0, class1, new0, new1;
  std::vector<std::int16_t> candidates;
  std::vector<int> rows;
  bool operator==(const ChildView&) const = default;
};

std::vector<ChildView> view_children(const SEtreeNode& node) {
  std::vector<ChildView> views;
  for (const SEtreeNode* c = node.firstChild; c != nullptr; c = c->nextSibling) {
    const ExpandInfo& info = *c->expandInfo;
    views.push_back(
        ChildView{c->attribute, c->value, c->position, c->classCounts[0], c->classCounts[1],
                  c->newCounts[0], c->newCounts[1],
                  std::vector<std::int16_t>(info.candidates.begin(),
                                            info.candidates.begin() + info.candidateCount),
                  info.tsetPtrs != nullptr ? info.tsetPtrs->rowIndex : std::vector<int>{}});
  }
  return views;
}

TEST(Reduce, FoldsLeafChildrenIntoTheirParentAndReexpansionRecreatesThem) {
  Fixture f;
  f.expand_root();
  ASSERT_EQ(f.problem->queueSize, 8);
  ASSERT_EQ(f.problem->tsetPtrsTotal, 24);  // rows of X0, X1 and X2: 4 per child
  const std::vector<ChildView> before = view_children(*f.root);

  // 8 entries over a limit of 4 with factor 0.5: reduce while at least 2 are queued. The
  // first leaf is one of the root's children, so all eight fold into the root at once.
  f.problem->maxMemQueueSize = 4;
  f.problem->queueReductionFactor = 0.5f;
  reduce_queue(*f.problem, f.queue, 0);
  EXPECT_EQ(f.log(), "Reducing Search Queue (8)\nDone Reducing Search Queue (1)\n");
  EXPECT_EQ(f.root->state, STATE_R);
  EXPECT_EQ(f.children(*f.root), 0);
  EXPECT_EQ(f.problem->queueSize, 1);
  EXPECT_EQ(f.problem->tsetPtrsTotal, 0);
  // The children were listed newest first; each folded one goes to the front of the
  // ExpandList, which so ends in the order of their creation.
  std::vector<std::pair<int, int>> listed;
  for (const ExpandListEntry* e = f.root->expandInfo->expandList; e != nullptr; e = e->next) {
    const Condition c = unpack_condition(e->condition);
    listed.emplace_back(c.attribute, c.value);
  }
  const std::vector<std::pair<int, int>> created = {{0, 0}, {0, 1}, {1, 0}, {1, 1},
                                                    {2, 0}, {2, 1}, {3, 0}, {3, 1}};
  EXPECT_EQ(listed, created);
  // It waits under the smallest of their priorities: 0, that of the X0 children ("beam").
  EXPECT_EQ(f.root->expandInfo->queueEntry->priority, 0.0f);

  float priority = -1;
  SEtreeNode* taken = take_smallest(*f.problem, f.queue, priority);
  ASSERT_EQ(taken, f.root);
  reexpand_node(*f.problem, f.set, *f.root, nullptr, 0, nullptr, f.queue, 0);
  EXPECT_EQ(f.root->state, STATE_E);
  EXPECT_EQ(f.root->expandInfo, nullptr);
  EXPECT_EQ(f.problem->queueSize, 8);
  EXPECT_EQ(f.problem->tsetPtrsTotal, 24);
  // Re-created in list order, each in front of the last: the same children in the same order.
  EXPECT_EQ(view_children(*f.root), before);
}

TEST(Reduce, ReexpansionSkipsAChildThatExistsMeanwhile) {
  Fixture f;
  f.expand_root();
  f.problem->maxMemQueueSize = 4;
  f.problem->queueReductionFactor = 0.5f;
  reduce_queue(*f.problem, f.queue, 0);
  f.log();
  SEtreeNode* taken = f.take();
  ASSERT_EQ(taken, f.root);
  // A rule inserted meanwhile made X1 = 1 again, as a path node in state N.
  bool created = false;
  SEtreeNode* existing = find_or_create_child(*f.root, Condition{1, 1}, created);
  reexpand_node(*f.problem, f.set, *f.root, nullptr, 0, nullptr, f.queue, 0);
  EXPECT_EQ(f.log(), "Adding child that already exists\n(X1=1)");
  EXPECT_EQ(existing->state, STATE_N);
  EXPECT_EQ(existing->expandInfo, nullptr);
  EXPECT_EQ(f.children(*f.root), 8);
  EXPECT_EQ(f.problem->queueSize, 7);
}

// Reduction always ends: on a leaf whose node is not waiting, on a node without a parent,
// and after a bounded number of passes that change nothing.
TEST(Reduce, EndsOnLeavesItCannotFold) {
  enum Kind { ROOT_ALONE, REDUCED_LEAF, PARENT_IN_STATE_N, ALL_DEAD, NOTHING_TO_FOLD };
  struct Case {
    const char* name;
    Kind kind;
    int queued;  // queueSize before and after
  };
  const Case cases[] = {
      {"the root queued alone has no parent", ROOT_ALONE, 1},
      {"a reduced leaf", REDUCED_LEAF, 1},
      {"a parent neither expanded nor waiting", PARENT_IN_STATE_N, 2},
      {"only dead entries", ALL_DEAD, 0},
      // The leaf drawn waits but has children of its own (a rule's path below it): its
      // expanded parent has no waiting leaf child to fold and must not be queued as reduced.
      {"an expanded parent with nothing to fold", NOTHING_TO_FOLD, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.problem->maxMemQueueSize = 0;  // reduce while anything at all is queued
    f.root = make_root(*f.problem, f.set);
    bool created = false;
    if (c.kind == ROOT_ALONE) {
      enqueue_node(*f.problem, f.queue, *f.root, 1.0f);
    } else {
      f.root->state = STATE_E;
      release_expand_info(*f.problem, *f.root);
      SEtreeNode* a = find_or_create_child(*f.root, Condition{0, 0}, created);
      if (c.kind == REDUCED_LEAF || c.kind == NOTHING_TO_FOLD) {
        a->state = c.kind == REDUCED_LEAF ? STATE_R : STATE_U;
        a->expandInfo = new ExpandInfo{};
        enqueue_node(*f.problem, f.queue, *a, 1.0f);
        if (c.kind == NOTHING_TO_FOLD) find_or_create_child(*a, Condition{1, 0}, created);
      } else {
        for (int v = 0; v < 2; ++v) {
          SEtreeNode* b =
              find_or_create_child(*a, Condition{1, static_cast<std::int16_t>(v)}, created);
          b->state = STATE_U;
          b->expandInfo = new ExpandInfo{};
          enqueue_node(*f.problem, f.queue, *b, 1.0f + static_cast<float>(v));
          if (c.kind == ALL_DEAD) mark_dead(*f.problem, b->expandInfo->queueEntry);
        }
      }
    }
    reduce_queue(*f.problem, f.queue, 0);
    EXPECT_EQ(f.problem->queueSize, c.queued) << c.name;
    if (c.kind != ROOT_ALONE) {
      EXPECT_EQ(f.root->state, STATE_E) << c.name;
    }
    const std::string n = std::to_string(c.queued);
    EXPECT_EQ(f.log(),
              "Reducing Search Queue (" + n + ")\nDone Reducing Search Queue (" + n + ")\n")
        << c.name;
  }
}

// A node whose re-created children alone overflow the queue would be folded and re-expanded
// for ever: its children stay out of the folds until the driver takes another waiting node.
TEST(Reduce, ReexpandedChildrenOverTheLimitWaitUntilTheSearchMovesOn) {
  Fixture f;
  f.expand_root();
  f.problem->maxMemQueueSize = 4;
  f.problem->queueReductionFactor = 0.5f;
  reduce_queue(*f.problem, f.queue, 0);
  ASSERT_EQ(f.take(), f.root);
  reexpand_node(*f.problem, f.set, *f.root, nullptr, 0, nullptr, f.queue, 3);
  ASSERT_EQ(f.problem->queueSize, 8);
  f.log();
  reduce_queue(*f.problem, f.queue, 3);  // nothing taken since: no fold
  EXPECT_EQ(f.log(), "Reducing Search Queue (8)\nDone Reducing Search Queue (8)\n");
  EXPECT_EQ(f.root->state, STATE_E);
  reduce_queue(*f.problem, f.queue, 4);  // one waiting node taken: they fold again
  EXPECT_EQ(f.log(), "Reducing Search Queue (8)\nDone Reducing Search Queue (1)\n");
  EXPECT_EQ(f.root->state, STATE_R);
}

// A node folded back and re-expanded again before the driver took anything else is caught
// in a cycle whatever the size of its children: the first fold-back is allowed, the second
// re-expansion's children wait until the search moves on. The limit is raised around each
// re-expansion so that the children alone never satisfy a reduction.
TEST(Reduce, ANodeReexpandedTwiceWithNothingTakenKeepsItsChildrenUntilTheSearchMovesOn) {
  for (const int takenBeforeSecond : {3, 4}) {
    Fixture f;
    f.expand_root();
    f.problem->queueReductionFactor = 0.5f;
    f.problem->maxMemQueueSize = 4;
    reduce_queue(*f.problem, f.queue, 0);
    auto reexpand_root = [&](int taken) {
      ASSERT_EQ(f.take(), f.root);
      f.problem->maxMemQueueSize = 18;  // 8 children stay below (1 - 0.5) x 18
      reexpand_node(*f.problem, f.set, *f.root, nullptr, 0, nullptr, f.queue, taken);
      f.problem->maxMemQueueSize = 4;
      ASSERT_EQ(f.problem->queueSize, 8);
    };
    reexpand_root(3);
    f.log();
    reduce_queue(*f.problem, f.queue, 3);  // folded back: allowed once
    EXPECT_EQ(f.log(), "Reducing Search Queue (8)\nDone Reducing Search Queue (1)\n");
    reexpand_root(takenBeforeSecond);
    f.log();
    reduce_queue(*f.problem, f.queue, takenBeforeSecond);
    if (takenBeforeSecond == 3) {  // nothing taken between: kept
      EXPECT_EQ(f.log(), "Reducing Search Queue (8)\nDone Reducing Search Queue (8)\n");
      EXPECT_EQ(f.root->state, STATE_E);
      reduce_queue(*f.problem, f.queue, 4);
    }
    EXPECT_EQ(f.root->state, STATE_R) << takenBeforeSecond;
  }
}

TEST(Reduce, ReconditioningRebuildsTheQueueFromTheWaitingNodes) {
  Fixture f;
  f.expand_root();
  SEtreeNode* expanded = f.child(*f.root, 0, 0);  // U, keeps its children: requeued too
  SEtreeNode* failing = f.child(*f.root, 3, 1);   // fails the stop test ("max-beam" 2)
  SEtreeNode* dead = f.child(*f.root, 2, 0);      // a dead entry, dropped by the rebuild
  QueueEntry* deadEntry = dead->expandInfo->queueEntry;
  mark_dead(*f.problem, deadEntry);
  release_expand_info(*f.problem, *dead);
  dead->state = STATE_E;
  bool created = false;
  SEtreeNode* below = find_or_create_child(*expanded, Condition{1, 0}, created);
  below->state = STATE_U;
  below->expandInfo = new ExpandInfo{};
  below->classCounts = {1, 0};
  below->newCounts = {1, 0};
  SEtreeNode* gone = find_or_create_child(*dead, Condition{1, 1}, created);
  gone->state = STATE_U;
  gone->expandInfo = new ExpandInfo{};  // counts 0: fails the stop test
  f.problem->maxBeam = 2;
  ASSERT_EQ(f.problem->queueSize, 7);

  recondition_queue(*f.problem, *f.root, f.queue);
  // Queued: the six root children in state U but X3 = 1, and X1 = 0 below X0 = 0.
  EXPECT_EQ(f.log(), "Reconditioning Queue (7)\nNew Queue Done (6)\n");
  EXPECT_EQ(f.problem->queueSize, 6);
  EXPECT_EQ(failing->state, STATE_U);
  EXPECT_EQ(failing->expandInfo->queueEntry, nullptr);
  EXPECT_EQ(gone->expandInfo->queueEntry, nullptr);
  ASSERT_NE(expanded->expandInfo->queueEntry, nullptr);
  EXPECT_EQ(expanded->expandInfo->queueEntry->node, expanded);
  ASSERT_NE(below->expandInfo->queueEntry, nullptr);
  EXPECT_EQ(below->expandInfo->queueEntry->node, below);
  int live = 0;
  while (f.take() != nullptr) ++live;
  EXPECT_EQ(live, 6);
}

// A root folded into state R must come back into the rebuilt queue, or its folded children
// would be lost with the old queue.
TEST(Reduce, ReconditioningKeepsAReducedRoot) {
  Fixture f;
  f.expand_root();
  f.problem->maxMemQueueSize = 4;
  f.problem->queueReductionFactor = 0.5f;
  reduce_queue(*f.problem, f.queue, 0);
  ASSERT_EQ(f.root->state, STATE_R);
  recondition_queue(*f.problem, *f.root, f.queue);
  EXPECT_EQ(f.problem->queueSize, 1);
  EXPECT_EQ(f.take(), f.root);
}

}  // namespace
}  // namespace corvela
