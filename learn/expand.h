#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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

// The rows that reach a node, listed by the counting pass when some value could get a row
// array (out-TSet) of its own, so that the arrays need no second pass over the rows.
struct RowArrayPlan {
  bool mayMake = false;                 // some value could get a row array
  long long rowsAvailable = 0;          // rows of the node's TSetPtrs, or of the whole set
  std::unique_ptr<int[]> reachingRows;  // filled by build_count_tables
};

// The row arrays made for the values of one attribute; made[v] until a child takes out[v].
struct RowArrays {
  std::array<std::vector<int>, MAX_VALUES> out;
  std::array<bool, MAX_VALUES> made{};
};

// Decides whether a node's expansion may make row arrays at all and, if so, allocates the
// list of its reaching rows. Out of memory ends the program after its message.
RowArrayPlan plan_row_arrays(const Problem& problem, const DataSet& set, const SEtreeNode& node,
                             int candidateCount);

// What one counting pass over a node's rows gives an expansion or a re-expansion: the count
// table and score of each candidate attribute, and the plan of the row arrays.
struct CountedCandidates {
  CountTable tables[MAX_ATTRIBUTES];
  CandidateScores scores;
  RowArrayPlan plan;
};

// Plans the row arrays of a node, then counts and scores its `count` candidates (nothing is
// counted when there are none). tables[j] belongs to candidates[j].
void count_candidates(const Problem& problem, const DataSet& set, const SEtreeNode& node,
                      const Condition* path, int length, const std::int16_t* candidates, int count,
                      CountedCandidates& counted);

// Copies the node's path and positions into the child's (its slot `length` is left to the
// caller) and returns the greatest position on the node's path.
int begin_child_path(const Condition* path, const std::int16_t* positions, int length,
                     Condition* childPath, std::int16_t* childPositions);

// Makes the row arrays of one attribute at `position` of the descending order: for the
// first three positions only, for each value with at least "min-tset-ptrs" rows that cuts
// the node's rows by "min-tset-ptrs-reduction", while tsetPtrsTotal stays within
// "max-tset-ptrs". Nothing is counted in tsetPtrsTotal until a child takes an array.
void fill_row_arrays(const Problem& problem, const DataSet& set, const CountTable& table,
                     int attribute, int position, const RowArrayPlan& plan, RowArrays& arrays);

// Turns a found or created child of `parent` for `value` of the table's attribute into a
// node waiting in state U: a new ExpandInfo with the given candidates, the position, a
// TSetPtrs of its own when a row array was made for the value (tsetPtrsTotal grows) or the
// parent's shared, its counts from the table (noted as counted over `set` as it is now) and
// their majority class. The child is not queued here. parentLength: the parent's path length.
void prepare_child(Problem& problem, const DataSet& set, const SEtreeNode& parent,
                   SEtreeNode& child, const CountTable& table, int value, int position,
                   int parentLength, RowArrays& arrays, const std::int16_t* candidates,
                   int candidateCount);

// Queues a prepared child under `priority` when `queueable`; otherwise removes it as a leaf,
// or, when it has children (the path of a rule), puts it back to state N.
void queue_or_drop_child(Problem& problem, QueueEntry*& queueRoot, SEtreeNode& child,
                         float priority, bool queueable);

// Ends an expansion: a node with children becomes E and loses its ExpandInfo; a node
// without children is deleted (with expanded ancestors left childless).
void finish_expansion(Problem& problem, SEtreeNode& node);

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
