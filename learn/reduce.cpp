// Keeping the search queue in bounds. Reduction folds waiting leaf children back into their
// expanded parent, which waits in their place in state R and re-creates them when the driver
// takes it again; reconditioning throws the queue away and rebuilds it from the tree, which
// also rids it of dead entries. Re-expansion reuses the steps of a normal expansion, so a
// re-created child is counted, given rows and prioritised exactly as a new one.

#include "learn/reduce.h"

#include <cstdio>
#include <new>

#include "learn/condition_form.h"
#include "learn/expand.h"
#include "learn/priority.h"
#include "learn/search_queue.h"
#include "run/log.h"

namespace corvela {

namespace {

// The smallest priority a folded parent starts from.
constexpr float NO_PRIORITY = 1e10f;

// A reduction goes on while at least this many nodes wait; computed in floats, as the
// factor is one.
float reduction_target(const Problem& problem) {
  return (1.0f - problem.queueReductionFactor) * static_cast<float>(problem.maxMemQueueSize);
}

bool waiting_leaf(const SEtreeNode& node) {
  return node.state == STATE_U && node.firstChild == nullptr;
}

// Folds the waiting leaf children of an expanded node back into it. Returns false, changing
// nothing, when there is none, or when they were made by a re-expansion and the driver has
// taken no unexpanded node since (`waitingTaken` is its count of them).
bool fold_children(Problem& problem, SEtreeNode& parent, QueueEntry*& queue, int waitingTaken) {
  const int now = waitingTaken + 1;
  bool any = false;
  bool refold = false;  // children of a re-expansion since the last unexpanded node taken
  for (const SEtreeNode* c = parent.firstChild; c != nullptr; c = c->nextSibling) {
    if (!waiting_leaf(*c)) continue;
    const ExpandInfo* childInfo = c->expandInfo;
    if (childInfo != nullptr && childInfo->reexpandedAt == now) {
      if (childInfo->keptFromFolds) return false;
      refold = true;
    }
    any = true;
  }
  if (!any) return false;

  auto* info = new (std::nothrow) ExpandInfo{};
  if (info == nullptr) {
    std::fprintf(problem.logStream, "Couldnt allocate ExpandList in queue reduction\n");
    fatal_exit(problem);
  }
  parent.expandInfo = info;
  info->refoldedAt = refold ? now : 0;
  float smallest = NO_PRIORITY;
  SEtreeNode* child = parent.firstChild;
  while (child != nullptr) {
    SEtreeNode* next = child->nextSibling;
    if (waiting_leaf(*child)) {
      auto* entry = new (std::nothrow) ExpandListEntry{};
      if (entry == nullptr) {
        std::fprintf(problem.logStream, "Couldnt allocate ExpandList in queue reduction\n");
        fatal_exit(problem);
      }
      entry->condition = pack_condition(Condition{child->attribute, child->value});
      entry->position = child->position;
      const ExpandInfo* childInfo = child->expandInfo;
      if (childInfo != nullptr) {
        entry->candidateCount = childInfo->candidateCount;
        entry->candidates = childInfo->candidates;
        if (childInfo->queueEntry != nullptr && childInfo->queueEntry->priority < smallest) {
          smallest = childInfo->queueEntry->priority;
        }
      }
      entry->next = info->expandList;
      info->expandList = entry;
      delete_leaf(problem, child);  // marks its queue entry dead
    }
    child = next;
  }
  parent.state = STATE_R;
  enqueue_node(problem, queue, parent, smallest);
  return true;
}

// A waiting node's waiting leaf children are removed without being remembered.
void remove_leaf_children(Problem& problem, SEtreeNode& parent) {
  SEtreeNode* child = parent.firstChild;
  while (child != nullptr) {
    SEtreeNode* next = child->nextSibling;
    if (waiting_leaf(*child)) delete_leaf(problem, child);
    child = next;
  }
}

// The rebuild walk's state: the path and positions down to the node being visited.
struct RebuildWalk {
  Problem& problem;
  QueueEntry*& queue;
  Condition path[MAX_DEPTH];
  std::int16_t positions[MAX_DEPTH];
};

// Queues a waiting node whose path (of `length` conditions) is in the walk's arrays.
void requeue_node(RebuildWalk& walk, SEtreeNode& node, int length) {
  if (node.state != STATE_U && node.state != STATE_R) return;
  if (node.expandInfo == nullptr) return;  // nothing to expand it with
  int greatest = 0;
  for (int i = 0; i < length; ++i) {
    if (walk.positions[i] > greatest) greatest = walk.positions[i];
  }
  const float priority =
      node_priority(walk.problem, node, length, walk.path, walk.positions, greatest, 1.0f);
  if (stop_test(walk.problem, node, length, greatest) == 0) {
    enqueue_node(walk.problem, walk.queue, node, priority);
  } else {
    node.expandInfo->queueEntry = nullptr;
  }
}

void rebuild_at(RebuildWalk& walk, SEtreeNode& node, int level) {
  if (level >= MAX_DEPTH) return;  // no path holds more conditions
  walk.path[level] = Condition{node.attribute, node.value};
  walk.positions[level] = node.position;
  requeue_node(walk, node, level + 1);
  for (SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    rebuild_at(walk, *child, level + 1);
  }
}

}  // namespace

void reduce_queue(Problem& problem, QueueEntry*& queue, int waitingTaken) {
  std::FILE* log = problem.logStream;
  std::fprintf(log, "Reducing Search Queue (%d)\n", problem.queueSize);
  const float target = reduction_target(problem);
  int fruitless = 0;
  while (static_cast<float>(problem.queueSize) >= target) {
    QueueEntry* leaf = random_leaf(queue);
    if (leaf == nullptr || leaf->node == nullptr || leaf->node->state != STATE_U) break;
    SEtreeNode* parent = leaf->node->parent;
    if (parent == nullptr) break;
    const int before = problem.queueSize;
    if (parent->state == STATE_E) {
      fold_children(problem, *parent, queue, waitingTaken);
    } else if (parent->state == STATE_U) {
      remove_leaf_children(problem, *parent);
    }
    if (problem.queueSize < before) {
      fruitless = 0;
    } else if (++fruitless >= MAX_FRUITLESS_PASSES) {
      break;
    }
  }
  std::fprintf(log, "Done Reducing Search Queue (%d)\n", problem.queueSize);
}

void recondition_queue(Problem& problem, SEtreeNode& root, QueueEntry*& queue) {
  std::fprintf(problem.logStream, "Reconditioning Queue (%d)\n", problem.queueSize);
  reset_queue(problem, queue);
  rebuild_queue(problem, root, queue);
  std::fprintf(problem.logStream, "New Queue Done (%d)\n", problem.queueSize);
}

void rebuild_queue(Problem& problem, SEtreeNode& root, QueueEntry*& queue) {
  RebuildWalk walk{problem, queue, {}, {}};
  requeue_node(walk, root, 0);
  for (SEtreeNode* child = root.firstChild; child != nullptr; child = child->nextSibling) {
    rebuild_at(walk, *child, 0);
  }
}

void reexpand_node(Problem& problem, DataSet& set, SEtreeNode& node, const Condition* path,
                   int length, const std::int16_t* positions, QueueEntry*& queue,
                   int waitingTaken) {
  ExpandInfo* info = node.expandInfo;
  if (info == nullptr || length < 0 || length >= MAX_DEPTH) {
    // Nothing can be re-created (no list, or children would be too deep).
    finish_expansion(problem, node);
    return;
  }

  // The candidates are the folded children's attributes, in list order, each once.
  int count = 0;
  for (const ExpandListEntry* e = info->expandList; e != nullptr; e = e->next) {
    const std::int16_t a = unpack_condition(e->condition).attribute;
    if (a < 0 || a >= problem.numAttributes) continue;
    bool listed = false;
    for (int j = 0; j < count && !listed; ++j) listed = info->candidates[j] == a;
    if (!listed) info->candidates[count++] = a;
  }
  info->candidateCount = static_cast<std::int16_t>(count);

  CountedCandidates counted;
  count_candidates(problem, set, node, path, length, info->candidates.data(), count, counted);
  const CountTable* tables = counted.tables;
  const CandidateScores& scores = counted.scores;
  const RowArrayPlan& plan = counted.plan;

  Condition childPath[MAX_DEPTH + 1];
  std::int16_t childPositions[MAX_DEPTH + 1];
  const int nodeGreatest = begin_child_path(path, positions, length, childPath, childPositions);

  RowArrays arrays;
  int previous = -1;
  int queued = 0;  // children this re-expansion put in the queue
  for (const ExpandListEntry* e = info->expandList; e != nullptr; e = e->next) {
    const Condition condition = unpack_condition(e->condition);
    const int a = condition.attribute;
    const int v = condition.value;
    int slot = -1;
    for (int j = 0; j < count; ++j) {
      if (info->candidates[j] == a) slot = j;
    }
    if (slot < 0 || v < 0 || v >= MAX_VALUES) continue;  // not a condition of this problem
    const CountTable& table = tables[slot];
    if (a != previous) fill_row_arrays(problem, set, table, a, e->position, plan, arrays);
    previous = a;

    bool created = false;
    SEtreeNode* child = find_or_create_child(node, condition, created);
    if (!created) {
      std::fprintf(problem.logStream, "Adding child that already exists\n");
      for (int i = 0; i < length; ++i) {
        print_condition(problem, path[i].attribute, path[i].value);
      }
      print_condition(problem, a, v);
      continue;
    }
    prepare_child(problem, set, node, *child, table, v, e->position, length, arrays,
                  e->candidates.data(), e->candidateCount);
    float score = 1.0f;  // an attribute that no longer splits the rows has no score
    for (int k = 0; k < scores.count; ++k) {
      if (scores.attributes[k] == a) score = scores.normalized[k];
    }
    childPath[length] = condition;
    childPositions[length] = e->position;
    const int greatest = (e->position > nodeGreatest) ? e->position : nodeGreatest;
    const float priority =
        node_priority(problem, *child, length + 1, childPath, childPositions, greatest, score);
    const bool queueable = stop_test(problem, *child, length + 1, greatest) == 0;
    queue_or_drop_child(problem, queue, *child, priority, queueable);
    if (queueable) ++queued;
  }
  // A node with so many waiting children that folding them alone satisfies a reduction would
  // be folded straight back, taken at once (it carries their best priority) and re-expanded,
  // for ever; so would a node folded back and re-expanded again before anything else was
  // taken. Such a node's children are kept out of the folds until the driver has taken
  // another unexpanded node, so that the search moves on: between two unexpanded nodes taken,
  // a node is re-expanded at most twice.
  const int now = waitingTaken + 1;
  const bool keep =
      static_cast<float>(queued) >= reduction_target(problem) || info->refoldedAt == now;
  for (SEtreeNode* c = node.firstChild; c != nullptr; c = c->nextSibling) {
    if (waiting_leaf(*c) && c->expandInfo != nullptr) {
      c->expandInfo->reexpandedAt = now;
      c->expandInfo->keptFromFolds = keep;
    }
  }
  finish_expansion(problem, node);
}

}  // namespace corvela
