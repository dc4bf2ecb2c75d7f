#include "learn/search_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "run/random.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

// Queued nodes without a tree: each has the ExpandInfo through which the queue points back.
struct Nodes {
  std::vector<std::unique_ptr<SEtreeNode>> nodes;
  std::vector<std::unique_ptr<ExpandInfo>> infos;
  SEtreeNode* make() {
    infos.push_back(std::make_unique<ExpandInfo>());
    nodes.push_back(std::make_unique<SEtreeNode>());
    nodes.back()->state = STATE_U;
    nodes.back()->expandInfo = infos.back().get();
    return nodes.back().get();
  }
};

// Heap order holds and every live entry is the one its node points back to.
void expect_sound(const QueueEntry* entry) {
  if (entry == nullptr) return;
  if (entry->node != nullptr) {
    EXPECT_EQ(entry->node->expandInfo->queueEntry, entry);
  }
  for (const QueueEntry* child : {entry->left, entry->right}) {
    if (child == nullptr) continue;
    EXPECT_LE(entry->priority, child->priority);
    expect_sound(child);
  }
}

TEST(SearchQueue, TakesLiveNodesInPriorityOrderAndKeepsBackReferences) {
  struct Case {
    std::vector<float> inserted;
    std::vector<float> taken;
  };
  const Case cases[] = {
      {.inserted = {3, 1, 2}, .taken = {1, 2, 3}},
      {.inserted = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0}, .taken = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {.inserted = {9, 8, 7, 6, 5, 4, 3, 2, 1}, .taken = {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {.inserted = {2, 2, 1, 2, 1, 3}, .taken = {1, 1, 2, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    seed_random(1);
    auto problem = testing::make_problem();
    Nodes nodes;
    QueueEntry* root = nullptr;
    for (float p : c.inserted) {
      SEtreeNode* node = nodes.make();
      enqueue_node(*problem, root, *node, p);
      expect_sound(root);
    }
    EXPECT_EQ(problem->queueSize, static_cast<int>(c.inserted.size()));
    for (std::size_t i = 0; i < c.taken.size(); ++i) {
      float priority = -1;
      SEtreeNode* node = take_smallest(*problem, root, priority);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(priority, c.taken[i]);
      EXPECT_EQ(node->expandInfo->queueEntry, nullptr);
      expect_sound(root);
    }
    EXPECT_EQ(root, nullptr);
    EXPECT_TRUE(queue_is_empty(root));
    EXPECT_EQ(problem->queueSize, 0);
    EXPECT_EQ(problem->nodesExpanded, static_cast<int>(c.taken.size()));
  }
}

TEST(SearchQueue, EqualPriorityGoesToTheRoot) {
  auto problem = testing::make_problem();
  Nodes nodes;
  SEtreeNode* older = nodes.make();
  SEtreeNode* newer = nodes.make();
  QueueEntry* root = nullptr;
  enqueue_node(*problem, root, *older, 1.0f);
  enqueue_node(*problem, root, *newer, 1.0f);
  EXPECT_EQ(root->node, newer);
  EXPECT_EQ(root->right->node, older);  // the displaced content goes right first
  EXPECT_EQ(older->expandInfo->queueEntry, root->right);
  float priority = 0;
  EXPECT_EQ(take_smallest(*problem, root, priority), newer);
  EXPECT_EQ(take_smallest(*problem, root, priority), older);
}

// The first draw of a fresh stream is 41 (x = 214013 + 2531011 = 2745024, 2745024 >> 16 = 41):
// odd, so a larger priority goes right and a displaced content goes left.
TEST(SearchQueue, DrawsOnlyWhereBothSubtreesAreOccupied) {
  auto problem = testing::make_problem();
  Nodes nodes;
  QueueEntry* root = nullptr;
  seed_random(1);
  for (float p : {1.0f, 2.0f, 3.0f}) enqueue_node(*problem, root, *nodes.make(), p);
  // 2 went left and 3 right without a draw.
  ASSERT_NE(root->left, nullptr);
  ASSERT_NE(root->right, nullptr);
  EXPECT_EQ(root->left->priority, 2.0f);
  EXPECT_EQ(root->right->priority, 3.0f);
  enqueue_node(*problem, root, *nodes.make(), 4.0f);  // draw 41: right, then left of 3
  ASSERT_NE(root->right->left, nullptr);
  EXPECT_EQ(root->right->left->priority, 4.0f);
  EXPECT_EQ(root->left->left, nullptr);
  // Exactly one number was drawn: the stream goes on with its second number.
  const int next = next_random();
  seed_random(1);
  next_random();
  EXPECT_EQ(next, next_random());
  expect_sound(root);

  // A newcomer smaller than the root displaces it; with both subtrees occupied the displaced
  // content goes left on an odd draw, where it displaces 2, which goes to the empty right.
  free_queue(root);
  root = nullptr;
  for (float p : {5.0f, 6.0f, 7.0f}) root = queue_insert(root, nodes.make(), p);
  seed_random(1);
  root = queue_insert(root, nodes.make(), 1.0f);
  EXPECT_EQ(root->priority, 1.0f);
  EXPECT_EQ(root->left->priority, 5.0f);
  ASSERT_NE(root->left->right, nullptr);
  EXPECT_EQ(root->left->right->priority, 6.0f);
  EXPECT_EQ(root->right->priority, 7.0f);
  expect_sound(root);
  free_queue(root);
}

TEST(SearchQueue, DeadEntriesAreSkippedAndNotCounted) {
  auto problem = testing::make_problem();
  Nodes nodes;
  QueueEntry* root = nullptr;
  SEtreeNode* a = nodes.make();
  SEtreeNode* b = nodes.make();
  SEtreeNode* c = nodes.make();
  enqueue_node(*problem, root, *a, 1.0f);
  enqueue_node(*problem, root, *b, 2.0f);
  enqueue_node(*problem, root, *c, 3.0f);
  mark_dead(*problem, b->expandInfo->queueEntry);
  mark_dead(*problem, a->expandInfo->queueEntry);
  EXPECT_EQ(problem->queueSize, 1);
  EXPECT_FALSE(queue_is_empty(root));
  float priority = 0;
  EXPECT_EQ(take_smallest(*problem, root, priority), c);
  EXPECT_EQ(priority, 3.0f);
  EXPECT_EQ(root, nullptr);

  // A queue whose only live node was deleted is empty, and taking from it gives nothing.
  enqueue_node(*problem, root, *a, 1.0f);
  mark_dead(*problem, a->expandInfo->queueEntry);
  EXPECT_TRUE(queue_is_empty(root));
  EXPECT_EQ(take_smallest(*problem, root, priority), nullptr);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(problem->queueSize, 0);
  EXPECT_EQ(problem->nodesExpanded, 1);

  // A newcomer that displaces a dead root takes its entry; the dead content is dropped.
  enqueue_node(*problem, root, *a, 5.0f);
  mark_dead(*problem, a->expandInfo->queueEntry);
  enqueue_node(*problem, root, *b, 4.0f);
  EXPECT_EQ(root->node, b);
  EXPECT_EQ(root->left, nullptr);
  EXPECT_EQ(root->right, nullptr);
  EXPECT_EQ(b->expandInfo->queueEntry, root);
  free_queue(root);
}

TEST(SearchQueue, RandomLeafPrefersTheSmallerPriority) {
  // With both children: t = int(100 x right / (right + left)) in floats; the first draw, 41,
  // goes left when 41 <= t. Two zero priorities split evenly (t = 50) instead of dividing 0 by 0.
  struct Case {
    float left;
    float right;
    bool goesLeft;
  };
  const Case cases[] = {
      {.left = 3, .right = 1, .goesLeft = false},    // t = 25
      {.left = 1, .right = 3, .goesLeft = true},     // t = 75
      {.left = 59, .right = 41, .goesLeft = true},   // t = 41: the draw equals t
      {.left = 60, .right = 40, .goesLeft = false},  // t = 40
      {.left = 0, .right = 0, .goesLeft = true},     // t = 50
      // In floats 100 x 2.05 / 5 is 41 (in double 40.99...): the draw 41 goes left.
      {.left = 2.95f, .right = 2.05f, .goesLeft = true},
      // Near the float maximum the float sum overflows; the ratio is taken in double instead
      // of sending every draw to one side: t = 40 and t = 60.
      {.left = 3.0e38f, .right = 2.0e38f, .goesLeft = false},
      {.left = 2.0e38f, .right = 3.0e38f, .goesLeft = true},
  };
  for (const Case& c : cases) {
    Nodes nodes;
    QueueEntry* root = nullptr;
    root = queue_insert(root, nodes.make(), -1.0f);
    root = queue_insert(root, nodes.make(), c.left);   // left: the root has no left child
    root = queue_insert(root, nodes.make(), c.right);  // right
    ASSERT_EQ(root->left->priority, c.left);
    seed_random(1);
    const QueueEntry* leaf = random_leaf(root);
    EXPECT_EQ(leaf, c.goesLeft ? root->left : root->right) << c.left << " " << c.right;
    free_queue(root);
  }
}

TEST(SearchQueue, RandomLeafFreesDeadLeavesOnTheWay) {
  auto problem = testing::make_problem();
  Nodes nodes;
  QueueEntry* root = nullptr;
  SEtreeNode* top = nodes.make();
  SEtreeNode* left = nodes.make();
  SEtreeNode* right = nodes.make();
  enqueue_node(*problem, root, *top, 1.0f);
  enqueue_node(*problem, root, *left, 2.0f);
  enqueue_node(*problem, root, *right, 3.0f);
  mark_dead(*problem, left->expandInfo->queueEntry);
  mark_dead(*problem, right->expandInfo->queueEntry);
  seed_random(1);
  EXPECT_EQ(random_leaf(root), root);  // both dead leaves freed: the live root is the leaf
  EXPECT_EQ(root->left, nullptr);
  EXPECT_EQ(root->right, nullptr);
  // The root itself is the answer even when it is dead and nothing is left below it.
  mark_dead(*problem, top->expandInfo->queueEntry);
  EXPECT_EQ(random_leaf(root), root);
  EXPECT_EQ(random_leaf(nullptr), nullptr);
  free_queue(root);
}

TEST(SearchQueue, DrainDeletesQueuedNodesButKeepsTheCounters) {
  auto problem = testing::make_problem();
  SEtreeNode root{};
  root.state = STATE_E;
  root.attribute = -1;
  root.value = -1;
  QueueEntry* queue = nullptr;
  for (std::int16_t v = 0; v < 3; ++v) {
    bool created = false;
    SEtreeNode* child = find_or_create_child(root, Condition{0, v}, created);
    child->state = STATE_U;
    child->expandInfo = new ExpandInfo{};
    enqueue_node(*problem, queue, *child, static_cast<float>(v));
  }
  problem->nodesExpanded = 7;
  drain_queue(*problem, queue);
  EXPECT_EQ(queue, nullptr);
  EXPECT_EQ(root.firstChild, nullptr);  // the root itself is never freed by the climb
  EXPECT_EQ(problem->queueSize, 3);
  EXPECT_EQ(problem->nodesExpanded, 7);
}

}  // namespace
}  // namespace corvela
