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
  // Guards against folding and re-expanding the same nodes for ever without the search
  // moving on. The driver counts the unexpanded (state U) nodes it takes; a stamp here is 1 +
  // that count at the moment, 0 for none.
  // reexpandedAt: on a waiting child, when a re-expansion of its parent made it.
  // refoldedAt: on a reduced node, when it folded back children that a re-expansion had made
  //   at the same count, so that it was folded and re-expanded with nothing else taken.
  // keptFromFolds: reduction does not fold this child back before the driver has taken
  //   another unexpanded node. Set when a re-expansion queued so many children that folding
  //   them alone would satisfy a reduction, or re-expanded a node already folded back since
  //   the last unexpanded node was taken.
  int reexpandedAt;
  int refoldedAt;
  bool keptFromFolds;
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
  // Bounds that let the walks skip subtrees, kept by make_root and find_or_create_child:
  // attributes known to appear on no node below (a subset of the truth, as deletions leave
  // it alone), and 1 + the most levels below the node (an upper bound; 0 means unknown, as
  // for a node read from a file, whose mask is empty too).
  std::uint64_t absentBelow;
  std::int16_t reachBelow;
  // 1 + the length of the training set's newChanges when the counts were last taken; 0 when
  // unknown (a node read from a file). Whatever sets the counts other than recount_node
  // must call note_counted.
  std::uint32_t countedAt;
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

// ---- Tree operations ----
//
// Ownership: the tree owns its nodes, each node its ExpandInfo and that record's ExpandList;
// a TSetPtrs belongs to all the ExpandInfo records that reference it. Every one of these is
// a single object made with `new`; only the deletions below and free_tree give them back.

// The child of `node` with this condition, or a new one (state N, ruleCount 0,
// significance and utility -1) put first among the children. `created` tells which.
SEtreeNode* find_or_create_child(SEtreeNode& node, Condition condition, bool& created);

// A new root over all rows: condition (-1, -1), state U, an ExpandInfo whose candidates are
// every attribute but the class attribute, no TSetPtrs, counts of all rows. Resets
// rulesTotal and rulesPerClass.
SEtreeNode* make_root(Problem& problem, const DataSet& set);

// Index of the largest of the first numClasses counts; ties go to the lower index.
int majority_class(const Problem& problem, const int* counts);

// The class code of a row of a loaded (fully coded) data set.
inline int class_of_row(const Problem& problem, const DataSet& set, int row) {
  return set.codes[static_cast<std::size_t>(row) * static_cast<std::size_t>(set.codeWidth) +
                   static_cast<std::size_t>(set.column[problem.classAttr])];
}

// True when the row satisfies conditions from..length-1 of the path (compared from the last
// one down); true when from >= length.
bool row_matches_path(const DataSet& set, int row, const Condition* path, int length, int from);

// Records that the node's counts were just taken over the set's rows as they are now.
inline void note_counted(SEtreeNode& node, const DataSet& set) {
  node.countedAt = static_cast<std::uint32_t>(set.newChanges.size() + 1);
}

// How many rows for_each_path_row looks at for this path.
int path_row_bound(const DataSet& set, const Condition* path, int length);

// Visits every row that satisfies the whole path, in ascending order: visit(row, codes of
// the row). With the set's value index it walks the rows of the path's rarest condition
// and tests the others; without it (or for an empty path) it tests every row. Both visit
// the same rows in the same order.
template <typename Visit>
void for_each_path_row(const DataSet& set, const Condition* path, int length, Visit visit) {
  const std::int8_t* codes = set.codes.data();
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  bool useIndex = !set.valueStart.empty() && !set.columnCodes.empty() && length > 0;
  for (int i = 0; i < length && useIndex; ++i) {
    const int a = path[i].attribute;
    const int v = path[i].value;
    useIndex = a >= 0 && a < MAX_ATTRIBUTES && a < set.numAttributes && v >= 0 && v < MAX_VALUES;
  }
  if (!useIndex) {
    int testColumns[MAX_DEPTH];
    std::int8_t testValues[MAX_DEPTH];
    int tests = 0;
    for (int i = length - 1; i >= 0 && tests < MAX_DEPTH; --i) {
      testColumns[tests] = set.column[static_cast<std::size_t>(path[i].attribute)];
      testValues[tests] = static_cast<std::int8_t>(path[i].value);
      ++tests;
    }
    for (int row = 0; row < set.numInstances; ++row) {
      const std::int8_t* rowCodes = codes + static_cast<std::size_t>(row) * width;
      bool match = true;
      for (int t = 0; t < tests; ++t) {
        if (rowCodes[testColumns[t]] != testValues[t]) {
          match = false;
          break;
        }
      }
      if (match) visit(row, rowCodes);
    }
    return;
  }
  // Walk the rows of the rarest condition; test the others in their columns.
  const std::size_t rows = static_cast<std::size_t>(set.numInstances);
  int rarest = 0;
  int rarestCount = 0;
  for (int i = length - 1; i >= 0; --i) {
    const std::size_t group = static_cast<std::size_t>(path[i].attribute) * MAX_VALUES +
                              static_cast<std::size_t>(path[i].value);
    const int count = set.valueStart[group + 1] - set.valueStart[group];
    if (i == length - 1 || count < rarestCount) {
      rarest = i;
      rarestCount = count;
    }
  }
  const std::int8_t* testCodes[MAX_DEPTH];
  std::int8_t testValues[MAX_DEPTH];
  int tests = 0;
  for (int i = length - 1; i >= 0 && tests < MAX_DEPTH; --i) {
    if (i == rarest) continue;
    testCodes[tests] = set.columnCodes.data() + static_cast<std::size_t>(path[i].attribute) * rows;
    testValues[tests] = static_cast<std::int8_t>(path[i].value);
    ++tests;
  }
  const std::size_t group = static_cast<std::size_t>(path[rarest].attribute) * MAX_VALUES +
                            static_cast<std::size_t>(path[rarest].value);
  const int* list = set.valueRows.data() + set.valueStart[group];
  for (int k = 0; k < rarestCount; ++k) {
    const int row = list[k];
    bool match = true;
    for (int t = 0; t < tests; ++t) {
      if (testCodes[t][row] != testValues[t]) {
        match = false;
        break;
      }
    }
    if (match) visit(row, codes + static_cast<std::size_t>(row) * width);
  }
}

// Recounts classCounts and newCounts of a node over the rows that reach it. The class
// counts of a path never change during a search; when the node was counted before and few
// rows have changed since, only those rows are looked at, which gives the same counts as a
// pass over every row (see recount_node_plainly).
void recount_node(const Problem& problem, const DataSet& set, SEtreeNode& node,
                  const Condition* path, int length);

// The full pass of recount_node over every row that reaches the node.
void recount_node_plainly(const Problem& problem, const DataSet& set, SEtreeNode& node,
                          const Condition* path, int length);

// Every row matching the whole path: balance up by 1 (at most 10) when its class is
// ruleClass, else down by 1 (at least -10).
void mark_covered(const Problem& problem, DataSet& set, const Condition* path, int length,
                  int ruleClass);

// Adds n to the ruleCount of the node and of every ancestor.
void add_rules(SEtreeNode* node, int n);

// Rebuilds ruleCount below a freshly read tree whose counts are all zero.
void count_rules(SEtreeNode* node);

// True when some RULE node's conditions all occur in the path.
bool subsumed_by_rule(const Condition* path, int length, const SEtreeNode& root);

// Deletes the nodes that specialise the path of a new rule (keeps RULE nodes when
// "remove-subsumed" is off). The node of the path itself is not removed, only the nodes
// below it; an expanded one goes when its last child does, as every deletion climbs.
void remove_specialisations(Problem& problem, SEtreeNode& root, const Condition* path, int length);

// Deletes a node and its subtree; childless expanded ancestors are deleted after it, but
// the root is never freed this way (given the root, only its subtrees go). Queue entries of
// deleted queued nodes are marked dead; deleted rules leave the ancestors' ruleCount.
void delete_subtree(Problem& problem, SEtreeNode* node);

// Unlinks and frees a childless node (no climbing); a node with children, and the root,
// are left alone.
void delete_leaf(Problem& problem, SEtreeNode* node);

// Releases the node's ExpandInfo: its TSetPtrs share (freed with the last reference, which
// lowers tsetPtrsTotal) and its ExpandList.
void release_expand_info(Problem& problem, SEtreeNode& node);

// Frees a whole tree, children before parents, touching no rule counters or queue entries.
// With a Problem, each TSetPtrs given back lowers its tsetPtrsTotal by its rows, as any
// other release does; without one no counter is touched.
void free_tree(SEtreeNode* root, Problem* problem = nullptr);

// Writes the tree dump of the root's subtrees to the log stream.
void dump_tree(const Problem& problem, const SEtreeNode& root);

}  // namespace corvela
