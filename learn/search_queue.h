#pragma once

#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// The search queue: a heap-ordered binary tree of QueueEntry records (declared with the
// tree in learn/setree.h). An empty queue is a null root. Every queued node has an
// ExpandInfo whose queueEntry points at the entry holding it; these functions keep that
// back reference right whenever a node moves between entries.

// Inserts a node under `priority` (smaller is taken sooner; a tie goes to the newcomer)
// and returns the new root, or null when the entry cannot be allocated (the queue is
// then unchanged). Draws from the random stream only where both subtrees are occupied.
// The caller raises queueSize.
[[nodiscard]] QueueEntry* queue_insert(QueueEntry* root, SEtreeNode* node, float priority);

// Inserts the node and raises queueSize by one. When the entry cannot be allocated it writes
// "Out of memory queue node\n" to the log and ends the program with status -1.
void enqueue_node(Problem& problem, QueueEntry*& root, SEtreeNode& node, float priority);

// Removes the root entry (live or dead) and returns the new root. Dead entries that
// surface at the root on the way are removed as well.
[[nodiscard]] QueueEntry* queue_delete_root(QueueEntry* root);

// Takes the live node of smallest priority, or null when no live entry is left. Adds one
// to nodesExpanded and subtracts one from queueSize, and clears the node's queueEntry.
SEtreeNode* take_smallest(Problem& problem, QueueEntry*& root, float& priority);

// True when no live entry is left.
bool queue_is_empty(const QueueEntry* root);

// Walks from the root to a leaf, choosing between two children at random with the child of
// smaller priority more likely. Dead leaves met on the way are freed and unlinked, and the
// walk goes on from their parent. Returns the live leaf reached, or the root itself when
// nothing else is left (the root may then be dead); null for an empty queue.
QueueEntry* random_leaf(QueueEntry* root);

// Frees every entry, live or dead, without touching any counter. Each live entry's node
// loses its reference to the freed entry, so the nodes must still exist.
void free_queue(QueueEntry* root);

// Empties the queue: frees every entry as free_queue does and sets queueSize to 0, so that
// the queue can be rebuilt from the tree.
void reset_queue(Problem& problem, QueueEntry*& root);

// Empties the queue at the end of a search: each live node taken is deleted with its
// subtree. Leaves queueSize and nodesExpanded as they were, so that the statistics show how
// many nodes were still waiting when the search stopped.
void drain_queue(Problem& problem, QueueEntry*& root);

}  // namespace corvela
