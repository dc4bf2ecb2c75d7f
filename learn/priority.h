#pragma once

#include <cstdint>

#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// The queue priority of a node: smaller is expanded sooner. It is the product of the
// factors of the "exploration-policy" words and of the focus subtrees that the path lies in,
// times a small jitter drawn from the random stream.
//   node: the node (its counts; its parent's counts for the gain and change policies);
//   length: L, the number of conditions on its path; path: those conditions, root first;
//   positions: the position of each node on the path in its parent's ordered candidates;
//   greatestPosition: P, the largest of the positions;
//   score: the normalized score (0.001..1) of the node's attribute at its parent.
// "dt+" with all positions 0, and "beam" with a zero product, give exactly 0 and draw
// nothing; every other priority draws one number. A zero divisor in "significance-change",
// "pct-new-support" or a focus weight sorts the node last: the result is then FLT_MAX.
// The result is always finite.
float node_priority(const Problem& problem, const SEtreeNode& node, int length,
                    const Condition* path, const std::int16_t* positions, int greatestPosition,
                    float score);

// For a node whose priority will not be used: moves the random stream on exactly as
// node_priority would (one draw, or none where the priority is 0 at once), without working
// out the other factors.
void skip_priority(const Problem& problem, int length, const Condition* path,
                   const std::int16_t* positions, int greatestPosition);

}  // namespace corvela
