// The search queue of the rule search. It is a heap-ordered binary tree that is never
// rebalanced: an insertion follows one path down, choosing at random where both subtrees are
// occupied, and entries of deleted nodes are only marked dead and dropped when they surface
// at the root. The random draws are part of the behaviour, so they happen exactly where the
// algorithm needs them and nowhere else.

#include "learn/search_queue.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "run/log.h"
#include "run/random.h"

namespace corvela {

namespace {

// Points a node's ExpandInfo back at the entry that now holds it.
void point_back(SEtreeNode* node, QueueEntry* entry) {
  if (node != nullptr && node->expandInfo != nullptr) node->expandInfo->queueEntry = entry;
}

}  // namespace

QueueEntry* queue_insert(QueueEntry* root, SEtreeNode* node, float priority) {
  QueueEntry* entry = new (std::nothrow) QueueEntry{priority, nullptr, nullptr, node};
  if (entry == nullptr) return nullptr;
  QueueEntry** slot = &root;
  for (;;) {
    QueueEntry* here = *slot;
    if (here == nullptr) {
      *slot = entry;
      point_back(entry->node, entry);
      break;
    }
    if (entry->priority > here->priority) {
      if (here->left == nullptr) {
        slot = &here->left;
      } else if (here->right == nullptr) {
        slot = &here->right;
      } else {
        slot = (next_random() % 2 == 0) ? &here->left : &here->right;
      }
      continue;
    }
    // Ties favour the newcomer: it takes this place and the former content goes down.
    std::swap(here->node, entry->node);
    std::swap(here->priority, entry->priority);
    point_back(here->node, here);
    if (entry->node == nullptr) {
      delete entry;  // the displaced content was dead
      break;
    }
    if (here->right == nullptr) {
      slot = &here->right;
    } else if (here->left == nullptr) {
      slot = &here->left;
    } else {
      slot = (next_random() % 2 == 1) ? &here->left : &here->right;
    }
  }
  return root;
}

void enqueue_node(Problem& problem, QueueEntry*& root, SEtreeNode& node, float priority) {
  QueueEntry* newRoot = queue_insert(root, &node, priority);
  if (newRoot == nullptr) {
    std::fprintf(problem.logStream, "Out of memory queue node\n");
    fatal_exit(problem);
  }
  root = newRoot;
  problem.queueSize += 1;
}

QueueEntry* queue_delete_root(QueueEntry* root) {
  if (root == nullptr) return nullptr;
  for (;;) {
    if (root->left == nullptr && root->right == nullptr) {
      delete root;
      return nullptr;
    }
    if (root->left != nullptr && root->right != nullptr) {
      // The smaller child moves up; on equal priorities the right one.
      QueueEntry*& child =
          (root->left->priority < root->right->priority) ? root->left : root->right;
      root->node = child->node;
      root->priority = child->priority;
      child = queue_delete_root(child);
    } else {
      QueueEntry* child = (root->left != nullptr) ? root->left : root->right;
      root->node = child->node;
      root->priority = child->priority;
      root->left = child->left;
      root->right = child->right;
      delete child;
    }
    if (root->node != nullptr) {
      point_back(root->node, root);
      return root;
    }
    // A dead content moved up: this entry goes as well.
  }
}

SEtreeNode* take_smallest(Problem& problem, QueueEntry*& root, float& priority) {
  while (root != nullptr && root->node == nullptr) root = queue_delete_root(root);
  if (root == nullptr) return nullptr;
  SEtreeNode* node = root->node;
  priority = root->priority;
  root = queue_delete_root(root);
  if (node->expandInfo != nullptr) node->expandInfo->queueEntry = nullptr;
  problem.nodesExpanded += 1;
  problem.queueSize -= 1;
  return node;
}

bool queue_is_empty(const QueueEntry* root) {
  if (root == nullptr) return true;
  if (root->node != nullptr) return false;
  return queue_is_empty(root->left) && queue_is_empty(root->right);
}

QueueEntry* random_leaf(QueueEntry* root) {
  if (root == nullptr) return nullptr;
  std::vector<QueueEntry*> walk;  // entries from the root down to the current one
  walk.push_back(root);
  for (;;) {
    QueueEntry* here = walk.back();
    if (here->left == nullptr && here->right == nullptr) {
      if (here->node != nullptr || walk.size() == 1) return here;
      walk.pop_back();
      QueueEntry* parent = walk.back();
      if (parent->left == here) {
        parent->left = nullptr;
      } else {
        parent->right = nullptr;
      }
      delete here;
      continue;
    }
    if (here->left == nullptr || here->right == nullptr) {
      walk.push_back(here->left != nullptr ? here->left : here->right);
      continue;
    }
    // t = 100 x right / (right + left) in 32-bit floats, as the priorities themselves are.
    // Where the float sum or product overflows (priorities near the float maximum) the same
    // ratio is taken in double; two zero priorities count as an even split.
    const float right = here->right->priority;
    const float left = here->left->priority;
    float share = 100.0f * right / (right + left);
    if (!std::isfinite(share)) {
      const double sum = static_cast<double>(right) + static_cast<double>(left);
      share = (sum != 0.0) ? static_cast<float>(100.0 * static_cast<double>(right) / sum) : 50.0f;
    }
    if (!(share > -1.0f)) share = -1.0f;  // also a NaN: a ratio below every draw
    if (share > 101.0f) share = 101.0f;
    const int t = static_cast<int>(share);
    const int d = next_random() % 100;
    walk.push_back(d <= t ? here->left : here->right);
  }
}

void free_queue(QueueEntry* root) {
  if (root == nullptr) return;
  std::vector<QueueEntry*> pending{root};
  while (!pending.empty()) {
    QueueEntry* entry = pending.back();
    pending.pop_back();
    if (entry->left != nullptr) pending.push_back(entry->left);
    if (entry->right != nullptr) pending.push_back(entry->right);
    SEtreeNode* node = entry->node;
    if (node != nullptr && node->expandInfo != nullptr && node->expandInfo->queueEntry == entry) {
      node->expandInfo->queueEntry = nullptr;
    }
    delete entry;
  }
}

void reset_queue(Problem& problem, QueueEntry*& root) {
  free_queue(root);
  root = nullptr;
  problem.queueSize = 0;
}

void drain_queue(Problem& problem, QueueEntry*& root) {
  const int queueSize = problem.queueSize;
  const int nodesExpanded = problem.nodesExpanded;
  float priority = 0.0f;
  while (SEtreeNode* node = take_smallest(problem, root, priority)) {
    delete_subtree(problem, node);
  }
  problem.queueSize = queueSize;
  problem.nodesExpanded = nodesExpanded;
}

}  // namespace corvela
