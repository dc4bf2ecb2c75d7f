#pragma once

#include "run/problem.h"

namespace corvela {

// Resolves the condition text of focus subtree `index` into (attribute, value code) pairs
// in `focusConditions[index]` and sets `focusConditionCount[index]`. A text is a run of
// parenthesised conditions: "(name=value)", "(name<=x)" for the lowest interval,
// "(x<=name<=y)" for the interval just above the cut point x, "(name>x)" for the highest.
// A condition whose value cannot be told (no operator, an unknown value name, a lower
// bound equal to no cut point) gets the value code -1, which no row holds. An attribute
// name that matches no attribute writes "Bad Attribute Name: %s\n" and ends the program.
// Returns 0, or -1 after a message for a text of more than 20 conditions.
[[nodiscard]] int parse_focus_subtree(Problem& problem, int index);

// Parses every stored focus subtree. Called once the training set is loaded, when the
// interval counts of the numeric attributes are known. Returns 0, or -1 after a message.
[[nodiscard]] int prepare_focus_subtrees(Problem& problem);

}  // namespace corvela
