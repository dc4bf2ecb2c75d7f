// Classification of one instance by a rule set held as a tree. Every rule the instance
// satisfies votes with its training class counts, weighted by its length; the combined vote
// must pass the same kind of thresholds a single rule passes in learning. When no rule
// decides, rules that miss some conditions are admitted, and a bisection on the share of
// missed conditions looks for the smallest tolerance at which the instance gets a class.

#include "rules/classify.h"

#include <cstdio>

#include "learn/measures.h"
#include "run/log.h"

namespace corvela {

namespace {

// The largest rounded vote kept, so that the sum over ten classes stays an int.
constexpr float MAX_ROUNDED_VOTE = 200000000.0f;

int round_vote(float score) {
  float rounded = score + 0.5f;
  if (!(rounded < MAX_ROUNDED_VOTE)) return static_cast<int>(MAX_ROUNDED_VOTE);
  if (rounded < -MAX_ROUNDED_VOTE) return -static_cast<int>(MAX_ROUNDED_VOTE);
  return static_cast<int>(rounded);
}

}  // namespace

float rule_weight(const Problem& problem, int conditions) {
  const float d = static_cast<float>(conditions);
  switch (problem.resolutionWeight) {
    case WEIGHT_INVL:
      return 1.0f / d;
    case WEIGHT_LINE:
      return d;
    case WEIGHT_INVQ:
      return 1.0f / (d * d);
    case WEIGHT_QUAD:
      return d * d;
    default:
      return 1.0f;
  }
}

int collect_votes(const Problem& problem, const InstanceVector& instance, const SEtreeNode& node,
                  double q, int mismatches, int depth, ScoreVector& scores) {
  int fired = 0;
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    const bool satisfied =
        instance[static_cast<std::size_t>(child->attribute)] == static_cast<float>(child->value);
    if (satisfied) {
      if (child->state != STATE_RULE) {
        fired += collect_votes(problem, instance, *child, q, mismatches, depth + 1, scores);
        continue;
      }
      // The mismatch percentage of the rule, in real division: 1 missed of 3 is 33.33 %.
      const int conditions = depth + 1;
      if (static_cast<double>(mismatches) * 100.0 / conditions <= q) {
        const float weight = rule_weight(problem, conditions);
        for (int c = 0; c < problem.numClasses; ++c) {
          scores[static_cast<std::size_t>(c)] +=
              weight * static_cast<float>(child->classCounts[static_cast<std::size_t>(c)]);
        }
        ++fired;
      }
    } else if (mismatches < problem.maxNumMismatches &&
               static_cast<double>(mismatches + 1) * 100.0 / MAX_DEPTH <= q) {
      // No path is longer than MAX_DEPTH conditions, so below a miss every rule misses at
      // least (mismatches + 1) / MAX_DEPTH of its conditions; a subtree that cannot fire at
      // this tolerance is not walked.
      fired += collect_votes(problem, instance, *child, q, mismatches + 1, depth + 1, scores);
    }
  }
  return fired;
}

int resolve_votes(const Problem& problem, const ScoreVector& scores) {
  const int numClasses = problem.numClasses;
  std::FILE* log = problem.logStream;
  const bool trace = log_item_on(problem, LOG_CLASSIFICATION);
  if (trace) {
    std::fprintf(log, " (");
    for (int c = 0; c < numClasses; ++c) {
      std::fprintf(log, " %.1f", static_cast<double>(scores[static_cast<std::size_t>(c)]));
    }
    std::fprintf(log, " )\n");
    std::fflush(log);
  }

  int rounded[MAX_CLASSES] = {};
  int choice = 0;
  float best = -999999.0f;
  int total = 0;
  for (int i = 0; i < numClasses; ++i) {
    const auto row = problem.classUtility[static_cast<std::size_t>(i)];
    if (problem.resolutionCriterion == RESOLUTION_UTILITY) {
      float expected = 0.0f;
      for (int j = 0; j < numClasses; ++j) {
        expected += scores[static_cast<std::size_t>(j)] * row[static_cast<std::size_t>(j)];
      }
      if (expected > best) {  // ties keep the lower index
        best = expected;
        choice = i;
      }
    } else if (scores[static_cast<std::size_t>(choice)] < scores[static_cast<std::size_t>(i)]) {
      choice = i;  // a later class must be strictly larger
    }
    rounded[i] = round_vote(scores[static_cast<std::size_t>(i)]);
    total += rounded[i];
  }

  if (problem.classMinUtility != UNSET_VALUE) {
    // With every rounded vote 0 there is no average utility to compare: the decision is
    // refused rather than judged on a division by zero.
    if (total == 0) return -1;
    float utility = 0.0f;
    for (int j = 0; j < numClasses; ++j) {
      utility +=
          static_cast<float>(rounded[j]) *
          problem.classUtility[static_cast<std::size_t>(choice)][static_cast<std::size_t>(j)];
    }
    if (!(utility / static_cast<float>(total) >= problem.classMinUtility)) return -1;
  }

  const float minSignificance = problem.classMinSignificance[static_cast<std::size_t>(choice)];
  if (minSignificance > 0.0f) {
    if (!(significance(problem, rounded, total, choice) < minSignificance)) return -1;
  }
  return choice;
}

namespace {

// Ends one attempt once its votes are in: resolves them when some rule fired and writes
// the CLASSIFICATION trace of the attempt.
int finish_attempt(const Problem& problem, int fired, const ScoreVector& scores) {
  const bool trace = log_item_on(problem, LOG_CLASSIFICATION);
  std::FILE* log = problem.logStream;
  if (trace) {
    std::fprintf(log, "R=%d ", fired);
    std::fflush(log);
  }
  if (fired > 0) {
    const int c = resolve_votes(problem, scores);
    if (c >= 0) {
      if (trace) {
        const Attribute& classAttr =
            problem.attributes[static_cast<std::size_t>(problem.classAttr)];
        std::fprintf(log, "=> %s\n", classAttr.valueNames[static_cast<std::size_t>(c)].data());
        std::fflush(log);
      }
      return c;
    }
  }
  if (trace) {
    std::fprintf(log, "=> nomatch\n");
    std::fflush(log);
  }
  return -1;
}

// A rule that the instance reaches within the mismatch budget, with the share of its
// conditions that the instance misses. Which rules are reached does not depend on the
// tolerance, so the attempts after the first share one walk of the tree.
struct Candidate {
  const SEtreeNode* rule;
  double percent;
  int conditions;
};

constexpr int MAX_CANDIDATES = 512;

struct CandidateList {
  std::array<Candidate, MAX_CANDIDATES> items;
  int count;
  bool overflow;
};

// Lists, in the order collect_votes visits them, the rules that can fire at a tolerance of
// at most `limit`.
void gather_candidates(const Problem& problem, const InstanceVector& instance,
                       const SEtreeNode& node, double limit, int mismatches, int depth,
                       CandidateList& list) {
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (list.overflow) return;
    const bool satisfied =
        instance[static_cast<std::size_t>(child->attribute)] == static_cast<float>(child->value);
    if (satisfied) {
      if (child->state != STATE_RULE) {
        gather_candidates(problem, instance, *child, limit, mismatches, depth + 1, list);
      } else if (list.count == MAX_CANDIDATES) {
        list.overflow = true;
      } else {
        const int conditions = depth + 1;
        list.items[static_cast<std::size_t>(list.count++)] = {
            child, static_cast<double>(mismatches) * 100.0 / conditions, conditions};
      }
    } else if (mismatches < problem.maxNumMismatches &&
               static_cast<double>(mismatches + 1) * 100.0 / MAX_DEPTH <= limit) {
      gather_candidates(problem, instance, *child, limit, mismatches + 1, depth + 1, list);
    }
  }
}

// One attempt at tolerance q over the listed rules: the same votes, added in the same order,
// as classify_at.
int classify_listed(const Problem& problem, const CandidateList& list, double q,
                    ScoreVector& scores) {
  scores.fill(0.0f);
  int fired = 0;
  for (int i = 0; i < list.count; ++i) {
    const Candidate& candidate = list.items[static_cast<std::size_t>(i)];
    if (candidate.percent > q) continue;
    const float weight = rule_weight(problem, candidate.conditions);
    for (int c = 0; c < problem.numClasses; ++c) {
      scores[static_cast<std::size_t>(c)] +=
          weight * static_cast<float>(candidate.rule->classCounts[static_cast<std::size_t>(c)]);
    }
    ++fired;
  }
  return finish_attempt(problem, fired, scores);
}

}  // namespace

int classify_at(const Problem& problem, const InstanceVector& instance, const SEtreeNode& root,
                double q, ScoreVector& scores) {
  scores.fill(0.0f);
  const int fired = collect_votes(problem, instance, root, q, 0, 0, scores);
  return finish_attempt(problem, fired, scores);
}

int classify_instance(const Problem& problem, const InstanceVector& instance,
                      const SEtreeNode& root, int maxResolvents, ScoreVector& scores,
                      float& percentage) {
  (void)maxResolvents;  // handed through by the callers; no step uses it
  float lo = 0.0f;
  float hi = problem.maxPercentMismatches;
  float q = 0.0f;
  const float step = 100.0f / static_cast<float>(problem.numAttributes * problem.numAttributes);
  float best = 100.0f;
  int result = -1;
  ScoreVector scratch{};
  // The first attempt (exact matching) walks only the satisfied paths; the rules for the
  // later ones are gathered once.
  CandidateList list;
  list.count = 0;
  list.overflow = false;
  bool gathered = false;
  do {
    int c = -1;
    if (q == 0.0f) {
      c = classify_at(problem, instance, root, 0.0, scratch);
    } else {
      if (!gathered) {
        gather_candidates(problem, instance, root, static_cast<double>(hi), 0, 0, list);
        gathered = true;
      }
      c = list.overflow ? classify_at(problem, instance, root, static_cast<double>(q), scratch)
                        : classify_listed(problem, list, static_cast<double>(q), scratch);
    }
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

}  // namespace corvela
