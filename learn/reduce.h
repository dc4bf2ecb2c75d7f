#pragma once

#include <cstdint>

#include "data/dataset.h"
#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// Reduces a queue grown beyond "max-mem-queue-size": logs "Reducing Search Queue (%d)",
// then, while queueSize is at least (1 - "queue-reduction-factor") x "max-mem-queue-size",
// draws a random leaf entry and folds the childless waiting children of its node's parent
// back into that parent, which is queued in state R under the smallest of their priorities
// and remembers them in its ExpandList, newest first (a parent in state U only loses them).
// Stops at a leaf whose node is gone, not in state U or without a parent, and after
// MAX_FRUITLESS_PASSES passes in a row that did not shrink the queue. Logs
// "Done Reducing Search Queue (%d)". The children of a re-expansion that queued at least
// (1 - "queue-reduction-factor") x "max-mem-queue-size" of them, or of the second
// re-expansion of a node folded back in between, are not folded back before the driver has
// taken another unexpanded node: `waitingTaken` is the driver's count of unexpanded (state U)
// nodes taken so far.
// An ExpandList entry that cannot be allocated ends the program after its message.
void reduce_queue(Problem& problem, QueueEntry*& queue, int waitingTaken);

// How many passes in a row may leave the queue as large as it was before reduction stops.
constexpr int MAX_FRUITLESS_PASSES = 1000;

// Throws the whole queue away and rebuilds it from the tree, which also drops dead entries:
// logs "Reconditioning Queue (%d)" and, after the rebuild, "New Queue Done (%d)".
void recondition_queue(Problem& problem, SEtreeNode& root, QueueEntry*& queue);

// Inserts the waiting nodes of the tree into the queue: every node in state U or R that the
// walk reaches is prioritised afresh (normalized attribute score 1) and queued when the stop
// test lets it, or else keeps no queue reference. The walk enters the children of every
// node that is not a childless leaf, so that the waiting nodes below a reduced node or below
// a node requeued with its children are found as well; the root counts as a node of path
// length 0.
void rebuild_queue(Problem& problem, SEtreeNode& root, QueueEntry*& queue);

// Re-creates the folded children of a node in state R from its ExpandList: their attributes
// are counted over the rows that reach the node and scored afresh; each child gets its saved
// position and candidates, its counts, a row array when it qualifies, a priority, and is
// queued unless the stop test rules it out. A child that exists meanwhile is skipped after
// "Adding child that already exists\n" and its path in condition form. Afterwards the node
// is expanded (state E) or, without children, deleted.
//   path, length: the node's conditions, root first; positions: those of the path's nodes;
//   waitingTaken: the driver's count of unexpanded nodes taken, stamped on the children when
//   they are so many that a reduction could fold them straight back.
void reexpand_node(Problem& problem, DataSet& set, SEtreeNode& node, const Condition* path,
                   int length, const std::int16_t* positions, QueueEntry*& queue, int waitingTaken);

}  // namespace corvela
