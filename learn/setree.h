#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela {

enum NodeState : std::int16_t {
  STATE_N = 0,     // created, never queued
  STATE_E = 1,     // expanded
  STATE_U = 2,     // unexpanded, waiting in the search queue
  STATE_R = 3,     // reduced: queued to re-create children folded back into it
  STATE_RULE = 4,  // accepted rule
};

// One attribute-value test. Packed into one 32-bit word, the attribute is the low half.
struct Condition {
  std::int16_t attribute;
  std::int16_t value;
};

inline std::uint32_t pack_condition(Condition c) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.attribute)) |
         (static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.value)) << 16);
}

inline Condition unpack_condition(std::uint32_t word) {
  return Condition{static_cast<std::int16_t>(word & 0xFFFFu),
                   static_cast<std::int16_t>(word >> 16)};
}

struct SEtreeNode;
struct QueueEntry;

// Row indices shared by a chain of nodes; every listed row satisfies the first `depth`
// conditions of the path of each node that uses it.
struct TSetPtrs {
  int refCount;
  int rows;
  int depth;
  std::vector<int> rowIndex;
};

// One child folded back into a reduced node.
struct ExpandListEntry {
  std::uint32_t condition;
  std::int16_t position;
  std::int16_t candidateCount;
  std::array<std::int16_t, MAX_ATTRIBUTES> candidates;
  ExpandListEntry* next;
};

// What a queued (or reduced) node needs for its expansion.
struct ExpandInfo {
  std::int16_t candidateCount;
  std::array<std::int16_t, MAX_ATTRIBUTES> candidates;
  ExpandListEntry* expandList;  // newest first; empty unless the node is reduced
  TSetPtrs* tsetPtrs;           // none: all rows of the training set
  QueueEntry* queueEntry;       // the node's entry while it is in the search queue
};

// A node of the set-enumeration tree. A rule is a node in state RULE; its conditions are
// those on the path from the root. Children are listed newest first.
struct SEtreeNode {
  std::int16_t state;
  std::int16_t attribute;  // -1 at the root
  std::int16_t value;      // -1 at the root
  ExpandInfo* expandInfo;
  int ruleCount;  // RULE nodes in the subtree, this one included
  SEtreeNode* firstChild;
  SEtreeNode* parent;
  SEtreeNode* nextSibling;
  std::array<int, MAX_CLASSES> classCounts;
  std::array<int, MAX_CLASSES> newCounts;  // rows whose balance is below 1
  std::int16_t position;
  std::int16_t ruleClass;
  float significance;
  float utility;
};

// An entry of the search queue: a heap-ordered binary tree with lazily removed dead
// entries. A dead entry has no node.
struct QueueEntry {
  float priority;
  QueueEntry* left;
  QueueEntry* right;
  SEtreeNode* node;
};

// Marks a queue entry dead: its node reference is cleared and queueSize drops by one. The
// entry stays in the queue until it surfaces at the root.
inline void mark_dead(Problem& problem, QueueEntry* entry) {
  entry->node = nullptr;
  problem.queueSize -= 1;
}

}  // namespace corvela
