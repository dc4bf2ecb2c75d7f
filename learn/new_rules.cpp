// New rules: a node that passes the acceptance test becomes a rule here. The rows a rule
// covers get their balance raised or lowered, so later candidates are judged on the rows
// no rule covers yet; optional generalisation drops conditions while the shorter rule still
// passes, and optional extension tries the sibling rules that differ in one value.

#include "learn/new_rules.h"

#include <array>
#include <cstdio>

#include "learn/condition_form.h"
#include "learn/measures.h"
#include "run/log.h"

namespace corvela {
namespace {

using Counts = std::array<int, MAX_CLASSES>;

// Weighted class counts and new counts (balance below 1) of every row matching the path.
void count_path(const Problem& problem, const DataSet& set, const Condition* path, int length,
                Counts& classCounts, Counts& newCounts) {
  // Callers reuse the same arrays from one trial to the next (generalise_rule counts many
  // shortened paths into one pair), so both are cleared before every count.
  classCounts.fill(0);
  newCounts.fill(0);
  for (int row = 0; row < set.numInstances; ++row) {
    if (!row_matches_path(set, row, path, length, 0)) continue;
    const int c = class_of_row(problem, set, row);
    // A row stands for set.counts[row] instances: its weight goes to its class, and to the new
    // counts too while its balance is below 1.
    const int weight = set.counts[static_cast<std::size_t>(row)];
    classCounts[static_cast<std::size_t>(c)] += weight;
    if (set.balance[static_cast<std::size_t>(row)] < 1)
      newCounts[static_cast<std::size_t>(c)] += weight;
  }
}

// Only the first numClasses slots are summed; generalise_rule uses this to tell whether a trial
// path reaches any new rows at all.
int sum_counts(const Problem& problem, const int* counts) {
  int total = 0;
  for (int c = 0; c < problem.numClasses; ++c) total += counts[c];
  return total;
}

}  // namespace

// Writes one "NEW:" line: the rule's conditions, "=>" with the name of its class value, then its
// significance, its utility, its weighted class counts after "cov:" and its new counts after
// "newc:". The rule's ruleClass must be a valid value index of the class attribute.
void report_new_rule(const Problem& problem, const Condition* path, int length,
                     const SEtreeNode& rule) {
  std::FILE* log = problem.logStream;
  std::fprintf(log, "\nNEW:");
  for (int i = 0; i < length; ++i) print_condition(problem, path[i].attribute, path[i].value);
  std::fprintf(log, "=>%s sig=%g util=%g cov:",
               problem.attributes[static_cast<std::size_t>(problem.classAttr)]
                   .valueNames[static_cast<std::size_t>(rule.ruleClass)]
                   .data(),
               static_cast<double>(rule.significance), static_cast<double>(rule.utility));
  print_class_counts(problem.logStream, rule.classCounts.data(), problem.numClasses);
  std::fprintf(log, " newc:");
  print_class_counts(problem.logStream, rule.newCounts.data(), problem.numClasses);
  log_flush_at(problem, 0, "\n");
}

namespace {

// The node of the path when the tree already holds it, else none.
const SEtreeNode* find_path(const SEtreeNode& root, const Condition* path, int length) {
  // Walks down one level per condition, looking along the child list for the same attribute and
  // value; a missing step makes the node null and ends the walk. A length of 0 returns the root
  // itself.
  const SEtreeNode* node = &root;
  for (int i = 0; i < length && node != nullptr; ++i) {
    const SEtreeNode* child = node->firstChild;
    while (child != nullptr &&
           (child->attribute != path[i].attribute || child->value != path[i].value)) {
      child = child->nextSibling;
    }
    node = child;
  }
  return node;
}

}  // namespace

int insert_rule(Problem& problem, DataSet& set, SEtreeNode& root, const Condition* path, int length,
                int ruleClass, float significance, float utility) {
  // A rule found a second time (an extension can meet one found before) is left as it is:
  // counting it again would make the counters and the balance of its rows disagree with the
  // rule set that is written out.
  const SEtreeNode* existing = find_path(root, path, length);
  if (existing != nullptr && existing->state == STATE_RULE) return 0;

  // Runs before the path is walked, so the nodes found or created below are not taken by the
  // removal.
  remove_specialisations(problem, root, path, length);

  SEtreeNode* node = &root;
  for (int i = 0; i < length; ++i) {
    bool created = false;
    node = find_or_create_child(*node, path[i], created);
    // Each node along the path that is in STATE_N takes the rule's significance, utility and
    // class, and is recounted over its own prefix of i + 1 conditions. An ancestor created here
    // therefore holds the counts of its own shorter path, not those of the full rule.
    if (node->state == STATE_N) {
      node->significance = significance;
      node->utility = utility;
      node->ruleClass = static_cast<std::int16_t>(ruleClass);
      node->expandInfo = nullptr;
      recount_node(problem, set, *node, path, i + 1);
    }
  }

  // A node still waiting in the queue has its entry marked dead and unlinked before its expand
  // info is released, so no live entry is left for a node that is about to become a rule.
  if (node->state == STATE_U || node->state == STATE_R) {
    if (node->expandInfo != nullptr && node->expandInfo->queueEntry != nullptr) {
      mark_dead(problem, node->expandInfo->queueEntry);
      node->expandInfo->queueEntry = nullptr;
    }
  }
  if (node->expandInfo != nullptr) release_expand_info(problem, *node);

  node->significance = significance;
  node->utility = utility;
  node->state = STATE_RULE;
  node->ruleClass = static_cast<std::int16_t>(ruleClass);
  // Recounting before mark_covered gives the rule's new counts while its rows still have the
  // balances they had before this rule covered them.
  recount_node(problem, set, *node, path, length);
  mark_covered(problem, set, path, length, ruleClass);
  // The counters move only on this path; the duplicate case above returns 0 and changes nothing.
  problem.rulesTotal += 1;
  problem.rulesPerClass[static_cast<std::size_t>(ruleClass)] += 1;
  add_rules(node, 1);
  if (log_item_on(problem, LOG_NEW_RULES)) report_new_rule(problem, path, length, *node);
  return 1;
}

// Greedy shortening: drops are tried from the last condition to the first, the first drop that
// passes is kept, and the scan starts again on the shorter path. It stops at one condition or when
// no drop passes. For (A, B, C) it tries (A, B), then (A, C), then (B, C). Path, counts,
// significance and utility change in place; -1 means nothing was dropped and they are untouched.
int generalise_rule(const Problem& problem, const DataSet& set, Condition* path, int length,
                    int* classCounts, int& ruleClass, float& significance, float& utility) {
  const int d = ruleClass;
  std::array<Condition, MAX_DEPTH> trial{};
  Counts trialCounts{};
  Counts trialNew{};
  Counts gain{};
  int current = length;
  bool dropped = false;

  while (current > 1) {
    bool taken = false;
    for (int j = current - 1; j >= 0 && !taken; --j) {
      int n = 0;
      for (int i = 0; i < current; ++i) {
        if (i != j) trial[static_cast<std::size_t>(n++)] = path[i];
      }
      count_path(problem, set, trial.data(), n, trialCounts, trialNew);

      int totalGain = 0;
      for (int c = 0; c < MAX_CLASSES; ++c) {
        // gain holds the weighted rows that the shorter path covers beyond the current rule.
        gain[static_cast<std::size_t>(c)] =
            trialCounts[static_cast<std::size_t>(c)] - classCounts[c];
      }
      for (int c = 0; c < problem.numClasses; ++c) totalGain += gain[static_cast<std::size_t>(c)];

      // The shorter path is rejected if it reaches new rows whose majority is not class d, if the
      // rows it adds have a majority other than d, if those added rows bring less utility for d
      // than minGenUtility, or if it fails the acceptance test for d.
      if (sum_counts(problem, trialNew.data()) != 0 &&
          majority_class(problem, trialNew.data()) != d) {
        continue;
      }
      // A drop that adds no rows skips the majority check, since an all-zero gain has no majority.
      if (totalGain != 0 && majority_class(problem, gain.data()) != d) continue;
      if (utility_of_class(problem, gain.data(), d) < problem.minGenUtility) continue;
      float trialSignificance = -1.0f;
      float trialUtility = -1.0f;
      if (acceptance_test(problem, trialCounts.data(), trialNew.data(), trialSignificance,
                          trialUtility) != d) {
        continue;
      }

      for (int i = 0; i < n; ++i) path[i] = trial[static_cast<std::size_t>(i)];
      for (int c = 0; c < MAX_CLASSES; ++c)
        classCounts[c] = trialCounts[static_cast<std::size_t>(c)];
      significance = trialSignificance;
      utility = trialUtility;
      current = n;
      dropped = true;
      taken = true;
    }
    // No condition could be dropped at this length, so no shorter path will be tried.
    if (!taken) break;
  }
  return dropped ? current : -1;
}

void extend_rule(Problem& problem, DataSet& set, SEtreeNode& root, const Condition* path,
                 int length) {
  std::array<Condition, MAX_DEPTH> varied{};
  for (int i = 0; i < length; ++i) varied[static_cast<std::size_t>(i)] = path[i];
  Counts classCounts{};
  Counts newCounts{};

  for (int i = 0; i < length; ++i) {
    const int attribute = path[i].attribute;
    const int numValues = problem.attributes[static_cast<std::size_t>(attribute)].numValues;
    for (int v = 0; v < numValues; ++v) {
      if (v == path[i].value) continue;
      varied[static_cast<std::size_t>(i)].value = static_cast<std::int16_t>(v);
      // Only position i differs from the rule. For (a=0, b=1), where each attribute has three
      // values, the variants are (a=1, b=1), (a=2, b=1), (a=0, b=0) and (a=0, b=2).
      count_path(problem, set, varied.data(), length, classCounts, newCounts);
      float significance = -1.0f;
      float utility = -1.0f;
      // Each variant is counted against the current balances, and each insert_rule call changes
      // them through mark_covered, so a later variant is judged after the coverage of the earlier
      // ones.
      int c = acceptance_test(problem, classCounts.data(), newCounts.data(), significance, utility);
      if (c < 0) continue;
      if (problem.generalizeRules) {
        std::array<Condition, MAX_DEPTH> general = varied;
        int generalClass = c;
        float generalSignificance = significance;
        float generalUtility = utility;
        int m = generalise_rule(problem, set, general.data(), length, classCounts.data(),
                                generalClass, generalSignificance, generalUtility);
        if (m >= 0) {
          insert_rule(problem, set, root, general.data(), m, generalClass, generalSignificance,
                      generalUtility);
        } else {
          insert_rule(problem, set, root, varied.data(), length, c, significance, utility);
        }
      } else {
        insert_rule(problem, set, root, varied.data(), length, c, significance, utility);
      }
    }
    // Restores the rule's value before moving to the next position, so that exactly one condition
    // is varied at a time.
    varied[static_cast<std::size_t>(i)].value = path[i].value;
  }
}

void accept_rule(Problem& problem, DataSet& set, SEtreeNode& root, SEtreeNode* node,
                 const Condition* path, int length, int ruleClass, float significance,
                 float utility) {
  // A path that an existing rule already subsumes adds nothing: the node and its subtree go, and
  // no counter changes.
  if (subsumed_by_rule(path, length, root)) {
    delete_subtree(problem, node);
    return;
  }

  if (problem.generalizeRules) {
    std::array<Condition, MAX_DEPTH> general{};
    for (int i = 0; i < length; ++i) general[static_cast<std::size_t>(i)] = path[i];
    Counts counts = node->classCounts;
    int generalClass = ruleClass;
    float generalSignificance = significance;
    float generalUtility = utility;
    int m = generalise_rule(problem, set, general.data(), length, counts.data(), generalClass,
                            generalSignificance, generalUtility);
    // When a shorter rule passes, it is inserted in place of this node's path. Extension then
    // starts from the shorter path, and the node itself is not turned into a rule.
    if (m >= 0) {
      insert_rule(problem, set, root, general.data(), m, generalClass, generalSignificance,
                  generalUtility);
      if (problem.extendRules) extend_rule(problem, set, root, general.data(), m);
      return;
    }
  }

  // The node's own subtrees go whatever their state; the removal then takes the
  // specialisations elsewhere in the tree.
  while (node->firstChild != nullptr) delete_subtree(problem, node->firstChild);
  remove_specialisations(problem, root, path, length);

  // The node becomes a rule in place and, unlike in insert_rule, is not recounted: it keeps the
  // counts it was judged on.
  node->significance = significance;
  node->utility = utility;
  node->state = STATE_RULE;
  node->ruleClass = static_cast<std::int16_t>(ruleClass);
  if (node->expandInfo != nullptr) release_expand_info(problem, *node);
  mark_covered(problem, set, path, length, ruleClass);
  if (log_item_on(problem, LOG_NEW_RULES)) report_new_rule(problem, path, length, *node);
  problem.rulesTotal += 1;
  problem.rulesPerClass[static_cast<std::size_t>(ruleClass)] += 1;
  add_rules(node, 1);
  // Extension runs only after this rule's rows have been marked covered, so its variants are
  // judged without them.
  if (problem.extendRules) extend_rule(problem, set, root, path, length);
}

}  // namespace corvela
