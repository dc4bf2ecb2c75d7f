// Classification of one instance by a rule set held as a tree. Every rule the instance
// satisfies votes with its training class counts, weighted by its length; the combined vote
// must pass the same kind of thresholds a single rule passes in learning. When no rule
// decides, rules that miss some conditions are admitted, and a bisection on the share of
// missed conditions looks for the smallest tolerance at which the instance gets a class.
// For a pass over many instances the rules are indexed once by their own (last) condition,
// so that an instance looks only at the rules whose last condition it satisfies; every
// attempt still gives the votes of the tree walk, summed in the walk's order.

#include "rules/classify.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>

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
    log_flush_at(problem, 0, " )\n");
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
  if (trace) {
    log_flush_at(problem, 0, "R=%d ", fired);
  }
  if (fired > 0) {
    const int c = resolve_votes(problem, scores);
    if (c >= 0) {
      if (trace) {
        const Attribute& classAttr =
            problem.attributes[static_cast<std::size_t>(problem.classAttr)];
        log_flush_at(problem, 0, "=> %s\n",
                     classAttr.valueNames[static_cast<std::size_t>(c)].data());
      }
      return c;
    }
  }
  if (trace) {
    log_flush_at(problem, 0, "=> nomatch\n");
  }
  return -1;
}

// Walks the tree below `node` in the order collect_votes visits it and lists every rule
// with the conditions above it; `path` holds the conditions from the root down to `node`.
void index_rules(const SEtreeNode& node, std::vector<PathStep>& path, RuleIndex& index) {
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    const bool isRule = child->state == STATE_RULE;
    if (isRule) {
      index.rules.push_back(
          {child, static_cast<int>(index.steps.size()), static_cast<int>(path.size()) + 1});
      index.steps.insert(index.steps.end(), path.begin(), path.end());
      index.longestPath = std::max(index.longestPath, static_cast<int>(path.size()));
    }
    path.push_back({static_cast<float>(child->value), child->attribute, isRule});
    index_rules(*child, path, index);
    path.pop_back();
  }
}

// Marks rule r as listed, firing from `fireFrom`.
inline void mark_rule(RuleIndex& index, int r, double fireFrom) {
  index.listed[static_cast<std::size_t>(r >> 6)] |= std::uint64_t{1} << (r & 63);
  index.fireFrom[static_cast<std::size_t>(r)] = fireFrom;
}

// Moves the marked rules into `index.candidates` in walk order, clearing the marks, and
// returns their number. The groups of several attributes interleave; the marks put the rules
// back in order.
int take_marked(RuleIndex& index) {
  IndexedCandidate* out = index.candidates.data();
  int count = 0;
  const int words = static_cast<int>(index.listed.size());
  for (int w = 0; w < words; ++w) {
    std::uint64_t bits = index.listed[static_cast<std::size_t>(w)];
    if (bits == 0) continue;
    index.listed[static_cast<std::size_t>(w)] = 0;
    do {
      const int r = w * 64 + std::countr_zero(bits);
      bits &= bits - 1;
      out[count++] = {r, index.fireFrom[static_cast<std::size_t>(r)]};
    } while (bits != 0);
  }
  return count;
}

// Lists in `index.candidates`, in walk order, the rules that collect_votes reaches at
// tolerance 0: the instance satisfies every condition of the rule and no rule node above it
// stops the walk first. A rule whose first miss comes before any such stop is kept in
// `index.pending` with the condition after the miss, for list_within. Returns the number
// listed.
int list_exact(const InstanceVector& instance, RuleIndex& index) {
  index.pendingCount = 0;
  for (const int a : index.usedAttributes) {
    const float x = instance[static_cast<std::size_t>(a)];
    const int first = index.firstValue[static_cast<std::size_t>(a)];
    const int last = first + index.valueCount[static_cast<std::size_t>(a)] - 1;
    if (!(x >= static_cast<float>(first) && x <= static_cast<float>(last))) continue;
    const int v = static_cast<int>(x);
    if (static_cast<float>(v) != x) continue;  // no condition tests a fraction
    const std::size_t slot =
        static_cast<std::size_t>(index.firstSlot[static_cast<std::size_t>(a)] + v - first);
    const int end = index.slotStart[slot + 1];
    for (int i = index.slotStart[slot]; i < end; ++i) {
      const GroupedRule& rule = index.slotRules[static_cast<std::size_t>(i)];
      const PathStep* step = index.steps.data() + rule.firstStep;
      const PathStep* stop = step + (rule.conditions - 1);
      for (; step != stop; ++step) {
        if (instance[static_cast<std::size_t>(step->attribute)] != step->value) {
          index.pending[static_cast<std::size_t>(index.pendingCount++)] = {&rule, step + 1};
          break;
        }
        if (step->isRule) break;  // the walk stops at the satisfied rule above
      }
      if (step == stop) mark_rule(index, rule.rule, 0.0);
    }
  }
  return take_marked(index);
}

// Lists in `index.candidates`, in walk order, the rules that collect_votes reaches at a
// tolerance of `limit` and that fire at some tolerance up to it, after list_exact listed the
// first `exact` candidates for this instance. A rule is reached when the instance satisfies
// its own condition, no rule node above it, and the misses above it stay within the budget;
// the walk admits the j-th miss when j <= maxNumMismatches and j x 100 / MAX_DEPTH <= the
// tolerance, and both tests grow with j, so the last miss decides. Returns the number listed.
int list_within(const Problem& problem, const InstanceVector& instance, RuleIndex& index,
                double limit, int exact) {
  if (0.0 <= limit) {
    for (int i = 0; i < exact; ++i) {
      mark_rule(index, index.candidates[static_cast<std::size_t>(i)].rule, 0.0);
    }
  }
  int maxMisses = 0;
  while (maxMisses < index.longestPath && maxMisses + 1 <= problem.maxNumMismatches &&
         static_cast<double>(maxMisses + 1) * 100.0 / MAX_DEPTH <= limit) {
    ++maxMisses;
  }
  const double* tolerances = index.tolerances.data();
  const int stride = index.longestPath + 1;
  for (int i = 0; maxMisses > 0 && i < index.pendingCount; ++i) {
    const PendingRule& pending = index.pending[static_cast<std::size_t>(i)];
    const GroupedRule& rule = *pending.rule;
    const PathStep* step = pending.next;
    const PathStep* stop = index.steps.data() + rule.firstStep + (rule.conditions - 1);
    int misses = 1;
    for (; step != stop; ++step) {
      if (instance[static_cast<std::size_t>(step->attribute)] == step->value) {
        if (step->isRule) break;  // the walk stops at the satisfied rule above
      } else if (++misses > maxMisses) {
        break;
      }
    }
    if (step != stop) continue;
    const double fireFrom = tolerances[rule.conditions * stride + misses];
    if (fireFrom <= limit) mark_rule(index, rule.rule, fireFrom);
  }
  return take_marked(index);
}

// The votes of the listed rules that fire at some tolerance: the same rules fire at every
// tolerance from `from` up to but not including `to`.
struct ListedVotes {
  double from;
  double to;
  int fired;
  ScoreVector scores;
};

// Sums the votes of the listed rules that fire at tolerance q: the same votes, added in the
// same order, as collect_votes.
void sum_listed(const Problem& problem, const RuleIndex& index, int count, double q,
                ListedVotes& votes) {
  votes.scores.fill(0.0f);
  votes.from = -std::numeric_limits<double>::infinity();
  votes.to = std::numeric_limits<double>::infinity();
  int fired = 0;
  for (int i = 0; i < count; ++i) {
    const IndexedCandidate& candidate = index.candidates[static_cast<std::size_t>(i)];
    if (!(candidate.fireFrom <= q)) {
      votes.to = std::min(votes.to, candidate.fireFrom);
      continue;
    }
    votes.from = std::max(votes.from, candidate.fireFrom);
    const IndexedRule& indexed = index.rules[static_cast<std::size_t>(candidate.rule)];
    const SEtreeNode& rule = *indexed.node;
    const float weight = rule_weight(problem, indexed.conditions);
    for (int c = 0; c < problem.numClasses; ++c) {
      votes.scores[static_cast<std::size_t>(c)] +=
          weight * static_cast<float>(rule.classCounts[static_cast<std::size_t>(c)]);
    }
    ++fired;
  }
  votes.fired = fired;
}

}  // namespace

int classify_at(const Problem& problem, const InstanceVector& instance, const SEtreeNode& root,
                double q, ScoreVector& scores) {
  scores.fill(0.0f);
  const int fired = collect_votes(problem, instance, root, q, 0, 0, scores);
  return finish_attempt(problem, fired, scores);
}

void prepare_rule_index(const SEtreeNode& root, RuleIndex& index) {
  index.rules.clear();
  index.steps.clear();
  index.longestPath = 0;
  std::vector<PathStep> path;
  index_rules(root, path, index);

  // Group the rules by their own condition: the values each attribute's groups span, then
  // the size of each group, then the rules in walk order.
  index.usedAttributes.clear();
  index.firstSlot.fill(0);
  index.firstValue.fill(0);
  index.valueCount.fill(0);
  std::array<int, MAX_ATTRIBUTES> lastValue{};
  for (const IndexedRule& rule : index.rules) {
    const auto a = static_cast<std::size_t>(rule.node->attribute);
    const int v = rule.node->value;
    if (index.valueCount[a] == 0) {
      index.usedAttributes.push_back(rule.node->attribute);
      index.firstValue[a] = v;
      lastValue[a] = v;
      index.valueCount[a] = 1;
    }
    index.firstValue[a] = std::min(index.firstValue[a], v);
    lastValue[a] = std::max(lastValue[a], v);
  }
  std::sort(index.usedAttributes.begin(), index.usedAttributes.end());
  int slots = 0;
  for (const int a : index.usedAttributes) {
    const auto at = static_cast<std::size_t>(a);
    index.valueCount[at] = lastValue[at] - index.firstValue[at] + 1;
    index.firstSlot[at] = slots;
    slots += index.valueCount[at];
  }
  index.slotStart.assign(static_cast<std::size_t>(slots) + 1, 0);
  auto slot_of = [&index](const SEtreeNode& node) {
    const auto a = static_cast<std::size_t>(node.attribute);
    return static_cast<std::size_t>(index.firstSlot[a] + node.value - index.firstValue[a]);
  };
  for (const IndexedRule& rule : index.rules) ++index.slotStart[slot_of(*rule.node) + 1];
  for (std::size_t s = 1; s < index.slotStart.size(); ++s) {
    index.slotStart[s] += index.slotStart[s - 1];
  }
  index.slotRules.assign(index.rules.size(), GroupedRule{});
  std::vector<int> filled(index.slotStart.begin(), index.slotStart.end() - 1);
  for (std::size_t r = 0; r < index.rules.size(); ++r) {
    const IndexedRule& rule = index.rules[r];
    const std::size_t slot = slot_of(*rule.node);
    index.slotRules[static_cast<std::size_t>(filled[slot]++)] = {static_cast<int>(r),
                                                                 rule.firstStep, rule.conditions};
  }

  // The share of missed conditions, in real division: 1 missed of 3 is 33.33 %. Below a miss
  // the walk goes on only from misses x 100 / MAX_DEPTH, which no rule of at most MAX_DEPTH
  // conditions misses by less.
  const int stride = index.longestPath + 1;
  index.tolerances.assign(static_cast<std::size_t>((stride + 1) * stride), 0.0);
  for (int c = 1; c <= stride; ++c) {
    for (int m = 0; m < c; ++m) {
      double fireFrom = static_cast<double>(m) * 100.0 / c;
      if (m > 0) fireFrom = std::max(fireFrom, static_cast<double>(m) * 100.0 / MAX_DEPTH);
      index.tolerances[static_cast<std::size_t>(c * stride + m)] = fireFrom;
    }
  }
  index.listed.assign((index.rules.size() + 63) / 64, 0);
  index.fireFrom.assign(index.rules.size(), 0.0);
  index.candidates.resize(index.rules.size());
  index.pending.resize(index.rules.size());
  index.pendingCount = 0;
}

int classify_instance(const Problem& problem, const InstanceVector& instance,
                      const SEtreeNode& root, int maxResolvents, ScoreVector& scores,
                      float& percentage) {
  (void)maxResolvents;  // handed through by design; no step uses it
  return bisect_tolerance(
      problem,
      [&](float q, ScoreVector& attempt) {
        return classify_at(problem, instance, root, static_cast<double>(q), attempt);
      },
      scores, percentage);
}

int classify_indexed(const Problem& problem, const InstanceVector& instance, RuleIndex& index,
                     ScoreVector& scores, float& percentage) {
  // The first attempt (exact matching) lists only the rules the instance fits; the rules
  // for the later ones are listed once, for the largest tolerance the search may try (the
  // second attempt is always made with the whole "max-percent-mismatches" still open),
  // going on from the misses where the first listing stopped. The search often comes back
  // to a set of firing rules it has summed: the votes of the last few sets are kept, and an
  // attempt that would sum one of them again takes them as they are (resolving and tracing
  // them as any attempt does).
  constexpr int KEPT = 4;
  std::array<ListedVotes, KEPT> kept;
  int keptCount = 0;
  int exact = -1;
  int listed = -1;
  return bisect_tolerance(
      problem,
      [&](float q, ScoreVector& attempt) {
        const double at = static_cast<double>(q);
        const ListedVotes* votes = nullptr;
        if (exact < 0) {  // the first attempt, at 0
          exact = list_exact(instance, index);
          sum_listed(problem, index, exact, 0.0, kept[0]);
          votes = &kept[0];
        } else {
          if (listed < 0) {
            listed = list_within(problem, instance, index,
                                 static_cast<double>(problem.maxPercentMismatches), exact);
          }
          for (int k = 0; k < keptCount && votes == nullptr; ++k) {
            const ListedVotes& earlier = kept[static_cast<std::size_t>(k)];
            if (earlier.from <= at && at < earlier.to) votes = &earlier;
          }
          if (votes == nullptr) {
            const int slot = keptCount < KEPT ? keptCount++ : KEPT - 1;
            sum_listed(problem, index, listed, at, kept[static_cast<std::size_t>(slot)]);
            votes = &kept[static_cast<std::size_t>(slot)];
          }
        }
        attempt = votes->scores;
        return finish_attempt(problem, votes->fired, attempt);
      },
      scores, percentage);
}

}  // namespace corvela
