#pragma once

#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// Saves the whole search tree in full mode (the rules file layout with real states,
// candidate lists, ExpandLists and every child). Does not change the tree. Returns 0, or -1
// after a message on the log (the search may go on; the previous save is kept).
[[nodiscard]] int write_setree_file(const Problem& problem, const char* fileName,
                                    const SEtreeNode& root);

// Loads a saved search tree: returns its root with ruleCount rebuilt, or none when the file
// cannot be opened ("Cannot open input rules file %s", no line end) or is damaged. A header
// that does not match the description ends the program. The caller owns the tree. With
// `opened`, tells whether the file could be opened at all.
SEtreeNode* load_setree_file(Problem& problem, const char* fileName, bool* opened = nullptr);

}  // namespace corvela
