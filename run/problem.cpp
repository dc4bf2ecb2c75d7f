// The Problem record: the defaults every description starts from, and the two name lookups
// that the description loader, the data reader, the learner and the classifier share.
// Defaults are applied in one place so that a fresh zero-filled record and a reloaded
// description always start from the same settings.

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

void apply_defaults(Problem& problem) {
  problem.outputStream = stdout;
  problem.logStream = stdout;
  problem.logLevel = 6;
  problem.logItems.fill(0);

  problem.maxMemQueueSize = 100000;
  problem.queueReductionFactor = 0.2f;
  problem.maxTsetPtrs = 999999999;
  problem.minTsetPtrs = 20;
  problem.minTsetPtrsReduction = 2;

  problem.initialSetreeFile[0] = '\0';

  problem.breakpointCriterion = BREAKPOINT_NONE;
  problem.breakpointStart = 0.0f;
  problem.breakpointStep = 0.0f;
  problem.breakpointLimit = 999999.0f;

  problem.xValFolds = 10;
  problem.sValAttr = 0;
  problem.sValStart = 10.0f;
  problem.sValStep = 1.0f;
  problem.sValAttrWord[0] = '\0';

  problem.explorationPolicy.fill(0);
  problem.maxBeam = 99999;
  problem.maxConds = 99999;
  problem.varPriority.fill(1.0f);
  problem.focusCount = 0;

  problem.significanceMethod = SIGNIFICANCE_BINOMIAL_EACH;
  problem.minSignificance.fill(-1.0f);

  problem.minDiscSupport.fill(1);
  problem.minTsetSupport.fill(1);
  problem.minNewTsetSupport.fill(1);
  problem.minPercentSupport.fill(0.0f);

  for (int r = 0; r < MAX_CLASSES; ++r) {
    for (int c = 0; c < MAX_CLASSES; ++c) problem.classUtility[r][c] = (r == c) ? 1.0f : 0.0f;
  }

  problem.minUtility = UNSET_VALUE;
  problem.minAvgUtility = UNSET_VALUE;
  problem.minNewUtility = UNSET_VALUE;
  problem.minGenUtility = UNSET_VALUE;
  problem.minCoverage = UNSET_VALUE;
  problem.classMinUtility = UNSET_VALUE;

  problem.removeSubsumed = 1;
  problem.extendRules = 0;
  problem.generalizeRules = 0;
  problem.reexpandRoot = 0;

  problem.resolutionCriterion = RESOLUTION_ACCURACY;
  problem.resolutionWeight = WEIGHT_VOTE;
  problem.maxNumMismatches = -1;
  problem.maxPercentMismatches = 100.0f;
  problem.maxResolvents = -1;

  problem.queueSaveFactor = 100000;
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
