#pragma once

#include <array>
#include <cstdint>

#include "data/dataset.h"
#include "learn/measures.h"
#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// The scores of the candidate attributes of one expansion.
struct CandidateScores {
  int count;                                            // scored (qualifying) candidates
  std::array<std::int16_t, MAX_ATTRIBUTES> attributes;  // in candidate-list order
  std::array<int, MAX_ATTRIBUTES> tableSlots;           // slot of each one's CountTable
  std::array<float, MAX_ATTRIBUTES> raw;                // attribute_score x var-priority
  std::array<int, MAX_ATTRIBUTES> order;                // indices into the above, best first
  std::array<float, MAX_ATTRIBUTES> normalized;         // 0.001..1, parallel to `attributes`
};

// Builds the CountTable of each listed attribute over the rows that reach the node, in one
// pass over those rows: the rows of the node's TSetPtrs tested against the path from its
// depth, or every row of the set tested against the whole path. tables[j] belongs to
// attributes[j]; the tables are overwritten whole. With `reachingRows`, which must hold the
// node's TSetPtrs rows (or every row), the rows that reach the node are also listed there in
// scan order; their number is the tables' rowCount.
void build_count_tables(const Problem& problem, const DataSet& set, const SEtreeNode& node,
                        const Condition* path, int length, const std::int16_t* attributes,
                        int count, CountTable* tables, int* reachingRows = nullptr);

// Scores the attributes whose tables have at least two values with rows, orders them best
// first by the exchange sort (not stable: equal scores may change places), and normalizes
// the scores to 0.001..1 (all 1 when the best equals the worst).
void score_candidates(const Problem& problem, const CountTable* tables,
                      const std::int16_t* attributes, int count, CandidateScores& scores);

// Whether a node may be queued: 0, or the first reason against it: 1 more conditions than
// "max-conds", 2 a position above "max-beam", 3 no class with both supports reached,
// 4 coverage of the new rows below "min-coverage", 5 no class whose new rows are worth more
// than "min-new-utility".
int stop_test(const Problem& problem, const SEtreeNode& node, int length, int greatestPosition);

// Expands a node taken from the queue: its candidate attributes are counted over the rows
// that reach it, scored and ordered; each value that splits those rows gives a child, which
// is prioritised and queued (or removed again by the stop test). Children found already in
// the tree write "Exists: " and their path to the log. Afterwards the node is expanded
// (state E, ExpandInfo released), or deleted when it has no children.
//   path, length: the node's conditions, root first; positions: those of the path's nodes.
// Out of memory ends the program with status -1 after its message.
void expand_node(Problem& problem, DataSet& set, SEtreeNode& node, const Condition* path,
                 int length, const std::int16_t* positions, QueueEntry*& queueRoot);

}  // namespace corvela
