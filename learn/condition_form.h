#pragma once

#include <cstdio>

#include "run/problem.h"

namespace corvela {

// Writes one condition in condition form to the log stream, without a line end:
// "(%s=%s)" for a non-numeric attribute, "(%s<=%g)", "(%g<%s<=%g)" or "(%s>%g)" for a
// numeric one, by the interval that the value code stands for.
void print_condition(const Problem& problem, int attribute, int value);

// Writes a list of per-class counts as every rule and node listing shows them:
// " (", " %d" for each of the first `numClasses` counts, and " ) ".
void print_class_counts(std::FILE* stream, const int* counts, int numClasses);

}  // namespace corvela
