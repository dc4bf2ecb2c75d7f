#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// One instance to classify: entry a is the value code of attribute a as a whole number,
// -1 for a value the attribute does not know.
using InstanceVector = std::array<float, MAX_ATTRIBUTES>;

// Summed weighted votes per class; the first numClasses entries are used.
using ScoreVector = std::array<float, MAX_CLASSES>;

// One condition on the way down to a rule, before the rule's own: the instance satisfies it
// when it has `value` for `attribute`. A satisfied condition of a rule node ends the walk
// there, so the rules below it are not reached.
struct PathStep {
  float value;
  std::int16_t attribute;
  bool isRule;
};

// A rule of a prepared rule set: its node, and its conditions before the last one, which
// are steps[firstStep] to steps[firstStep + conditions - 2], nearest the root first.
struct IndexedRule {
  const SEtreeNode* node;
  int firstStep;
  int conditions;
};

// A rule as its group lists it: its number in walk order and a copy of what the group's
// scan reads.
struct GroupedRule {
  int rule;
  int firstStep;
  int conditions;
};

// A rule that the instance being classified reaches within the mismatch budget: it fires at
// every tolerance of at least `fireFrom`.
struct IndexedCandidate {
  int rule;
  double fireFrom;
};

// A rule whose scan for an exact fit stopped at its first missed condition, to go on from
// `next` when misses are admitted.
struct PendingRule {
  const GroupedRule* rule;
  const PathStep* next;
};

// The rule set below a root, prepared once for a pass of classifications, with the scratch
// space the classifications share. The rules are held in the order the tree walk meets them
// and grouped by their own (last) condition: a rule votes only when the instance satisfies
// that condition, so an instance looks only at the groups of its own values. Nothing here
// follows later changes of the tree; a changed tree is prepared again.
struct RuleIndex {
  std::vector<IndexedRule> rules;
  std::vector<PathStep> steps;
  int longestPath;  // the most conditions of a rule before its last one
  // Attribute a groups the values firstValue[a] .. firstValue[a] + valueCount[a] - 1 in the
  // slots firstSlot[a] onwards; slot s lists the rules slotRules[slotStart[s]] up to
  // slotRules[slotStart[s + 1] - 1], in walk order.
  std::vector<int> usedAttributes;
  std::array<int, MAX_ATTRIBUTES> firstSlot;
  std::array<int, MAX_ATTRIBUTES> firstValue;
  std::array<int, MAX_ATTRIBUTES> valueCount;
  std::vector<int> slotStart;
  std::vector<GroupedRule> slotRules;
  // The tolerance from which a rule of c conditions with m of them missed fires, at
  // c x (longestPath + 1) + m: the share missed, and with a miss at least the share
  // m x 100 / MAX_DEPTH below which the walk does not go past the misses.
  std::vector<double> tolerances;
  // Scratch of one classification: the rules listed so far, marked by bit r % 64 of word
  // r / 64 (all clear between gatherings) with their tolerances, and the list in walk order.
  std::vector<std::uint64_t> listed;
  std::vector<double> fireFrom;
  std::vector<IndexedCandidate> candidates;  // one per rule at most
  std::vector<PendingRule> pending;          // one per rule at most
  int pendingCount;
};

// Prepares the rule set below `root` for classify_indexed: every node in state RULE other
// than the root becomes a rule, whatever made the tree (learning or a rules file). The index
// refers to the tree's nodes and stays valid as long as the tree is neither changed nor freed.
void prepare_rule_index(const SEtreeNode& root, RuleIndex& index);

// The search by bisection for the smallest mismatch tolerance at which the rules decide,
// the one search every classification of an instance makes. `attempt(q, scores)` makes one
// attempt at tolerance q (percent): it fills `scores` and returns the class or -1. The
// tolerances tried start at 0 and halve the open interval up to "max-percent-mismatches",
// ending when it is narrower than 100 / numAttributes^2. Returns the class of the smallest
// tolerance that gave one, or -1; on success `scores` and `percentage` receive that
// attempt's votes and tolerance, on -1 they are left alone.
template <typename Attempt>
int bisect_tolerance(const Problem& problem, Attempt&& attempt, ScoreVector& scores,
                     float& percentage) {
  float lo = 0.0f;
  float hi = problem.maxPercentMismatches;
  float q = 0.0f;
  const float step = 100.0f / static_cast<float>(problem.numAttributes * problem.numAttributes);
  float best = 100.0f;
  int result = -1;
  ScoreVector scratch{};
  do {
    const int c = attempt(q, scratch);
    if (c == -1) {
      lo = q;
    } else {
      if (best >= q) {
        best = q;
        result = c;
        percentage = q;
        scores = scratch;
      }
      if (q - lo < step) break;
      hi = q;
    }
    const float next = (lo + hi) / 2.0f;
    // Far above 100 % (or at an infinite limit) the midpoint can round back onto the
    // tolerance just tried; that attempt would only repeat itself for ever, so the search
    // ends there.
    if (next == q) break;
    q = next;
  } while (hi - lo > step);
  return result;
}

// Classifies an instance by the rule tree below `root`, walking the tree at each tolerance
// the bisection tries (classify_at). Returns the class, or -1 when no tolerance tried gives
// one; on success `scores` and `percentage` receive the votes and the tolerance of the
// decision, on -1 they are left alone. `maxResolvents` is handed through and not used. The
// plain path: passes over many instances use classify_indexed, which gives the same bits.
int classify_instance(const Problem& problem, const InstanceVector& instance,
                      const SEtreeNode& root, int maxResolvents, ScoreVector& scores,
                      float& percentage);

// As classify_instance, by the prepared rule set: every attempt gives the votes, the sums in
// the same order, the class and the CLASSIFICATION trace that classify_at gives at its
// tolerance; the index's scratch space is overwritten.
int classify_indexed(const Problem& problem, const InstanceVector& instance, RuleIndex& index,
                     ScoreVector& scores, float& percentage);

// One attempt at tolerance q (percent): zeroes the scores, collects the votes of the rules
// that fire and resolves them. Returns the class or -1. Writes the CLASSIFICATION trace.
int classify_at(const Problem& problem, const InstanceVector& instance, const SEtreeNode& root,
                double q, ScoreVector& scores);

// Adds the weighted class counts of every rule below `node` that fires at tolerance q to
// `scores`, given `mismatches` missed conditions on the `depth` conditions down to the node.
// Returns the number of rules that fired.
int collect_votes(const Problem& problem, const InstanceVector& instance, const SEtreeNode& node,
                  double q, int mismatches, int depth, ScoreVector& scores);

// The weight of a firing rule of `conditions` conditions under "resolution-criterion".
float rule_weight(const Problem& problem, int conditions);

// Chooses a class from the votes by the resolution criterion and checks the classification
// thresholds on the rounded votes. Returns the class, or -1 when a threshold refuses it.
int resolve_votes(const Problem& problem, const ScoreVector& scores);

}  // namespace corvela
