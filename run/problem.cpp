// The Problem record: the name copy, the reset of the run state, and the two name lookups
// that the description loader, the data reader, the learner and the classifier share. The
// defaults of the settings live with the settings table (run/settings.cpp), so that a fresh
// zero-filled record and a reloaded description always start from the same settings.

#include "run/problem.h"

#include <cstring>

namespace corvela {

void copy_name(Name& dst, const char* src) {
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(MAX_WORD) && src[n] != '\0') {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = '\0';
}

void reset_run_state(Problem& problem) {
  problem.rulesTotal = 0;
  problem.rulesPerClass.fill(0);
  problem.nodesExpanded = 0;
  problem.queueSize = 0;
  problem.tsetPtrsTotal = 0;
  problem.pcc = 0.0f;
  problem.util = 0.0f;
  problem.testedCount = 0;
}

int find_attribute(const Problem& problem, const char* word) {
  for (int a = 0; a < MAX_ATTRIBUTES; ++a) {
    if (std::strcmp(problem.attributes[a].name.data(), word) == 0) return a;
  }
  return -1;
}

}  // namespace corvela
