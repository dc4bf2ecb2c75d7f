// The one home of the condition form and of the class-count list used by every listing of
// rules and paths in the log and in rules files. A numeric value code is shown as the
// interval it stands for, with the separators in "%g".

#include "learn/condition_form.h"

#include <cstdio>

namespace corvela {

void print_condition(const Problem& problem, int attribute, int value) {
  const Attribute& attr = problem.attributes[attribute];
  std::FILE* log = problem.logStream;
  if (!attr.isNumeric) {
    const char* valueName =
        (value >= 0 && value < MAX_VALUES) ? attr.valueNames[value].data() : "?";
    std::fprintf(log, "(%s=%s)", attr.name.data(), valueName);
  } else if (value <= 0) {
    std::fprintf(log, "(%s<=%g)", attr.name.data(), static_cast<double>(attr.separators[0]));
  } else if (value >= attr.numValues - 1) {
    std::fprintf(log, "(%s>%g)", attr.name.data(), static_cast<double>(attr.separators[value - 1]));
  } else {
    std::fprintf(log, "(%g<%s<=%g)", static_cast<double>(attr.separators[value - 1]),
                 attr.name.data(), static_cast<double>(attr.separators[value]));
  }
}

void print_class_counts(std::FILE* stream, const int* counts, int numClasses) {
  std::fprintf(stream, " (");
  for (int c = 0; c < numClasses; ++c) std::fprintf(stream, " %d", counts[c]);
  std::fprintf(stream, " ) ");
}

}  // namespace corvela
