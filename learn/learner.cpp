// The learning driver: loads the training set, searches the set-enumeration tree best-first
// from a single root or from a saved tree, turns the nodes that pass the acceptance test into
// rules, keeps the queue within its limit (reduction, and reconditioning after each periodic
// save of the tree), writes rule files at breakpoints and at the end, tests the rule set for
// "learn+test" runs and writes the run statistics. One run owns its training set, tree and
// queue from start to end.

#include "learn/learner.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "data/dataset.h"
#include "data/loader.h"
#include "data/statistics.h"
#include "learn/condition_form.h"
#include "learn/expand.h"
#include "learn/measures.h"
#include "learn/new_rules.h"
#include "learn/reduce.h"
#include "learn/search_queue.h"
#include "learn/setree.h"
#include "rules/rules_file.h"
#include "rules/setree_file.h"
#include "rules/test_run.h"
#include "run/drivers.h"
#include "run/focus.h"
#include "run/log.h"

namespace corvela {
namespace {

// Everything one search owns; given back by release_run on every way out.
struct LearnRun {
  std::unique_ptr<DataSet> set;
  SEtreeNode* root = nullptr;
  QueueEntry* queue = nullptr;
  Problem* problem = nullptr;  // its tsetPtrsTotal falls as the tree is freed
  int breakpoint = 0;          // the current breakpoint b
  int waitingTaken = 0;        // nodes taken in state U: the search has moved on when it grows
  bool failed = false;         // a file could not be written or tested: the run ends with -1
  // The node being handled: its path and positions, root first, and L.
  std::array<Condition, MAX_DEPTH> path{};
  std::array<std::int16_t, MAX_DEPTH> positions{};
  int length = 0;
};

void release_run(LearnRun& run) {
  free_queue(run.queue);
  run.queue = nullptr;
  free_tree(run.root, run.problem);
  run.root = nullptr;
  if (run.set) free_data_set(*run.set);
}

// The per-node trace of SEARCH_QUEUE_OUTS.
void trace_node(const Problem& problem, const SEtreeNode& node, const Condition* path, int length,
                float priority) {
  std::FILE* log = problem.logStream;
  std::fprintf(log, "\n-----------\n");
  log_flush_at(problem, 0, "*** Next from Q:");
  for (int i = 0; i < length; ++i) print_condition(problem, path[i].attribute, path[i].value);
  if (node.state == STATE_U) std::fprintf(log, " (U)");
  if (node.state == STATE_R) std::fprintf(log, " (R)");
  std::fprintf(log, ": cov=%g, epp=%g ",
               static_cast<double>(coverage(problem, node.newCounts.data())),
               static_cast<double>(priority));
  print_class_counts(problem.logStream, node.classCounts.data(), problem.numClasses);
  std::fprintf(log, "newc: ");
  print_class_counts(problem.logStream, node.newCounts.data(), problem.numClasses);
  log_flush_at(problem, 0, "\n");
}

void list_rule_forms(const Problem& problem, const SEtreeNode& root) {
  if (log_item_on(problem, LOG_RULES_SETREE_FORM)) list_rules(problem, root, false);
  if (log_item_on(problem, LOG_RULES_LINE_FORM)) list_rules(problem, root, true);
}

// Tests the rule set on "pset-file". A test file that cannot be opened leaves the results
// of the last pass in place and answers false.
bool test_rule_set(Problem& problem, const SEtreeNode& root) {
  return test_rules(problem, root).status >= 0;
}

// Ends the run as failed: says why through log_failure, gives back the training set, tree
// and queue, and returns -1.
int fail_run(const Problem& problem, LearnRun& run, const char* what) {
  log_failure(problem, what);
  release_run(run);
  return -1;
}

}  // namespace

int next_breakpoint(const Problem& problem, int current) {
  const int criterion = problem.breakpointCriterion;
  const int rules = problem.rulesTotal;
  if (criterion == BREAKPOINT_NONE || rules <= current) return current;
  const float r = static_cast<float>(rules);
  const float b = static_cast<float>(current);
  const float start = problem.breakpointStart;
  const float step = problem.breakpointStep;
  const float limit = problem.breakpointLimit;

  float t = b;
  if (criterion == BREAKPOINT_RULES_PLUS) {
    t = b + step;
    if (t < r) t = start + step * ((r + step - start - 1.0f) / step);
  } else if (criterion == BREAKPOINT_RULES_TIMES) {
    t = b * step;
    if (t < r) t = step * ((r + step - start - 1.0f) / step) - start;
  }
  // A step of 1 or less (or a catch-up that lands behind) would leave the breakpoint where
  // it is, and every later node would write another file; one that lands below the rule
  // count would be passed again at the very next node and write the same file twice. The
  // breakpoint then moves to the current rule count, so the next file waits for the next rule.
  if (!std::isfinite(t) || !(t >= b + 1.0f) || t < r) t = r;
  if (b < limit && t > limit) t = limit;
  if (t > 2147483520.0f) t = 2147483520.0f;
  int next = static_cast<int>(t);
  if (next <= current) next = rules;
  return next;
}

int first_breakpoint(const Problem& problem) {
  // The start is truncated toward zero; a start beyond the int range (or not a number) would
  // make the conversion undefined, so it is held at the ends of the range first.
  double start = static_cast<double>(problem.breakpointStart);
  if (std::isnan(start)) start = 0.0;
  if (start > 2147483647.0) start = 2147483647.0;
  if (start < -2147483647.0) start = -2147483647.0;
  return static_cast<int>(start) - 1;
}

void write_statistics(const Problem& problem) {
  std::FILE* log = problem.logStream;
  std::fprintf(log, "\n\nStatistics for this run:\n");
  std::fprintf(log, "Number of TSET ptrs: %d\n", problem.tsetPtrsTotal);
  std::fprintf(log, "Number of instances in training set: %d\n", problem.numDistinct);
  std::fprintf(log, "Number of instances in production/test set: %d\n", problem.testedCount);
  std::fprintf(log, "Number of attributes: %d\n", problem.numAttributes);
  std::fprintf(log, "Number of classes: %d\n", problem.numClasses);
  std::fprintf(log, "Number of rules: %d (", problem.rulesTotal);
  for (int c = 0; c < problem.numClasses; ++c) {
    std::fprintf(log, " %d", problem.rulesPerClass[static_cast<std::size_t>(c)]);
  }
  std::fprintf(log, " )\n");
  std::fprintf(log, "Number of search nodes expanded: %d\n", problem.nodesExpanded);
  std::fprintf(log, "Number left in search queue: %d\n", problem.queueSize);
}

namespace {

// Outcome of one step of the driver.
enum StepResult { STEP_GO_ON, STEP_STOP };

// Counts the rules of a loaded tree per class and marks the rows each one covers, so that
// the search goes on judging nodes by the rows no rule covers yet. Walks only below nodes
// with rules.
void restore_rules_at(Problem& problem, DataSet& set, const SEtreeNode& node, Condition* path,
                      int level) {
  if (level >= MAX_DEPTH) return;
  path[level] = Condition{node.attribute, node.value};
  if (node.state == STATE_RULE) {
    if (node.ruleClass >= 0 && node.ruleClass < MAX_CLASSES) {
      problem.rulesPerClass[static_cast<std::size_t>(node.ruleClass)] += 1;
    }
    mark_covered(problem, set, path, level + 1, node.ruleClass);
    return;
  }
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (child->ruleCount > 0) restore_rules_at(problem, set, *child, path, level + 1);
  }
}

// Start from a saved tree or a rules file ("initial-setree-file"): load it, dump it, restore
// the rule counts per class and the coverage marks, rebuild the queue from its waiting nodes,
// requeue the root with "reexpand-root", and list and test the rule set it holds. A file that
// cannot be opened or read ends the run (-1, the run's records given back): a search that
// was asked to go on must not silently start again from nothing.
int resume_search(Problem& problem, LearnRun& run) {
  std::FILE* log = problem.logStream;
  std::fprintf(log, "Loading SEtree %s !!\n", problem.initialSetreeFile.data());
  bool opened = true;
  run.root = load_setree_file(problem, problem.initialSetreeFile.data(), &opened);
  if (run.root == nullptr) {
    if (!opened) std::fprintf(log, "\n");  // the open failure has no line end of its own
    return fail_run(problem, run, "Cannot start the search from the initial SEtree file");
  }
  SEtreeNode& root = *run.root;
  dump_tree(problem, root);
  problem.rulesPerClass.fill(0);
  Condition path[MAX_DEPTH];
  for (const SEtreeNode* child = root.firstChild; child != nullptr; child = child->nextSibling) {
    if (child->ruleCount > 0) restore_rules_at(problem, *run.set, *child, path, 0);
  }
  reset_queue(problem, run.queue);
  rebuild_queue(problem, root, run.queue);
  if (problem.reexpandRoot != 0) {
    if (root.expandInfo != nullptr && root.expandInfo->queueEntry != nullptr) {
      mark_dead(problem, root.expandInfo->queueEntry);  // queued already by the rebuild
    }
    if (root.expandInfo != nullptr) release_expand_info(problem, root);
    root.state = STATE_U;
    auto* info = new ExpandInfo{};
    int count = 0;
    for (int a = 0; a < problem.numAttributes && a < MAX_ATTRIBUTES; ++a) {
      if (a != problem.classAttr)
        info->candidates[static_cast<std::size_t>(count++)] = static_cast<std::int16_t>(a);
    }
    info->candidateCount = static_cast<std::int16_t>(count);
    root.expandInfo = info;
    enqueue_node(problem, run.queue, root, 0.0f);
  }
  std::fprintf(log, "Starting with Rules:\n");
  list_rules(problem, root, false);
  // A "learn" run may name no test file; only the final test decides the run's status.
  if (problem.psetFile[0] != '\0') test_rule_set(problem, root);
  return 0;
}

// Start: loads the training set, prepares the focus subtrees and priors, and makes or loads
// the tree and its queue. Returns 0, or the negative status the run ends with (the run's
// records are then given back already).
int start_run(Problem& problem, LearnRun& run) {
  run.set = std::make_unique<DataSet>();
  const int loaded = load_training_set(problem, problem.tsetFile.data(), *run.set);
  if (loaded < 0) {
    free_data_set(*run.set);
    return loaded;
  }
  index_value_rows(*run.set);
  log_flush(problem);
  if (prepare_focus_subtrees(problem) < 0) {
    release_run(run);
    return -1;
  }
  compute_priors(problem, *run.set);
  run.breakpoint = first_breakpoint(problem);
  problem.nodesExpanded = 0;

  // The run's counters, tsetPtrsTotal among them, were cleared when the run began; a loaded
  // tree holds no row arrays.
  reset_queue(problem, run.queue);
  if (problem.initialSetreeFile[0] != '\0') {
    if (resume_search(problem, run) < 0) return -1;
  } else {
    run.root = make_root(problem, *run.set);
    enqueue_node(problem, run.queue, *run.root, 0.0f);
  }

  log_flush_at(problem, 0, "Start Search\n");
  return 0;
}

// Takes the node of smallest priority, collects its path and positions and recounts it
// against the current coverage. Null when no live node is left.
SEtreeNode* take_and_recount(Problem& problem, LearnRun& run, float& priority) {
  SEtreeNode* node = take_smallest(problem, run.queue, priority);
  if (node == nullptr) return nullptr;
  // The path, root first: climb to the root, then reverse.
  int length = 0;
  for (SEtreeNode* n = node; n->parent != nullptr && length < MAX_DEPTH; n = n->parent) {
    run.path[static_cast<std::size_t>(length)] = Condition{n->attribute, n->value};
    run.positions[static_cast<std::size_t>(length)] = n->position;
    ++length;
  }
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    std::swap(run.path[static_cast<std::size_t>(i)], run.path[static_cast<std::size_t>(j)]);
    std::swap(run.positions[static_cast<std::size_t>(i)],
              run.positions[static_cast<std::size_t>(j)]);
  }
  run.length = length;
  if (node->state == STATE_U) run.waitingTaken += 1;
  recount_node(problem, *run.set, *node, run.path.data(), length);
  return node;
}

// Breakpoint: once the rule count has passed b, the rule set so far is written, listed and
// (for "learn+test") tested. STEP_STOP when the count has reached the breakpoint limit.
StepResult breakpoint_step(Problem& problem, LearnRun& run) {
  if (problem.breakpointCriterion == BREAKPOINT_NONE || problem.rulesTotal <= run.breakpoint) {
    return STEP_GO_ON;
  }
  std::FILE* log = problem.logStream;
  const SEtreeNode& root = *run.root;
  char fileName[2 * NAME_SIZE + 16];
  std::snprintf(fileName, sizeof fileName, "%s.%d", problem.intermediateRulesFiles.data(),
                problem.rulesTotal);
  if (write_rules_file(problem, fileName, root) < 0) run.failed = true;
  list_rule_forms(problem, root);
  std::fprintf(log, "Number of nodes out: %d\n", problem.nodesExpanded);
  if (problem.processType == PROCESS_LEARN_TEST) {
    std::fprintf(problem.outputStream, "---- output for BPrules<=%d\n", run.breakpoint);
    if (!test_rule_set(problem, root)) run.failed = true;
    log_flush_at(problem, 0, "Rules=%d PCC %g Util %g\n", root.ruleCount,
                 static_cast<double>(problem.pcc), static_cast<double>(problem.util));
  }
  run.breakpoint = next_breakpoint(problem, run.breakpoint);
  write_statistics(problem);
  if (static_cast<float>(problem.rulesTotal) >= problem.breakpointLimit) return STEP_STOP;
  return STEP_GO_ON;
}

// Handles the node taken: re-expands a reduced node; otherwise it becomes a rule when it
// passes the acceptance test, is deleted at the depth limit, or is expanded.
void handle_node(Problem& problem, LearnRun& run, SEtreeNode* node) {
  if (node->state == STATE_R) {
    reexpand_node(problem, *run.set, *node, run.path.data(), run.length, run.positions.data(),
                  run.queue, run.waitingTaken);
    return;
  }
  float significanceOut = -1.0f;
  float utilityOut = -1.0f;
  const int ruleClass = acceptance_test(problem, node->classCounts.data(), node->newCounts.data(),
                                        significanceOut, utilityOut);
  node->significance = significanceOut;
  node->utility = utilityOut;
  if (ruleClass >= 0) {
    accept_rule(problem, *run.set, *run.root, node, run.path.data(), run.length, ruleClass,
                significanceOut, utilityOut);
  } else if (run.length >= MAX_DEPTH) {
    delete_subtree(problem, node);
  } else {
    expand_node(problem, *run.set, *node, run.path.data(), run.length, run.positions.data(),
                run.queue);
  }
}

// Housekeeping after each node: the periodic save of the tree with the reconditioning of
// the queue, and the reduction of a queue grown beyond its limit.
void housekeeping(Problem& problem, LearnRun& run) {
  std::FILE* log = problem.logStream;
  if (problem.nodesExpanded != 0 && problem.queueSaveFactor > 0 &&
      problem.nodesExpanded % problem.queueSaveFactor == 0) {
    std::fprintf(log, "Saving SEtree (%d)\n", problem.nodesExpanded);
    // A save that cannot be written is reported on the log and the previous save stays
    // whole; the search goes on.
    (void)write_setree_file(problem, "setree.save", *run.root);
    recondition_queue(problem, *run.root, run.queue);
  }
  if (problem.queueSize > problem.maxMemQueueSize) {
    log_progress(problem, 0, "Must reduce Queue (%d)", problem.queueSize);
    reduce_queue(problem, run.queue, run.waitingTaken);
  }
  log_flush(problem);
}

// Finish: drains the queue, writes and tests the final rule set, gives back the run's
// records and writes the statistics. Returns the run's status.
int finish_run(Problem& problem, LearnRun& run) {
  std::FILE* log = problem.logStream;
  const SEtreeNode& root = *run.root;
  drain_queue(problem, run.queue);
  if (!(static_cast<float>(run.breakpoint) > problem.breakpointLimit)) {
    list_rule_forms(problem, root);
  }
  if (write_rules_file(problem, problem.finalRulesFile.data(), root) < 0) run.failed = true;
  if (problem.processType == PROCESS_LEARN_TEST) {
    std::fprintf(problem.outputStream, "---- output for final rule set ---- tset= %d\n",
                 run.set->numInstances);
    std::fprintf(log, "Number of nodes out: %d\n", problem.nodesExpanded);
    if (!test_rule_set(problem, root)) run.failed = true;
    std::fprintf(log, "FINAL RULE SET: %d rules PCC= %g Util=%g\n", root.ruleCount,
                 static_cast<double>(problem.pcc), static_cast<double>(problem.util));
  }
  log_flush(problem);
  const bool failed = run.failed;
  release_run(run);
  write_statistics(problem);
  return failed ? -1 : 0;
}

}  // namespace

int learn_rules(Problem& problem) {
  reset_run_state(problem);
  LearnRun run;
  run.problem = &problem;
  const int started = start_run(problem, run);
  if (started < 0) return started;

  while (!queue_is_empty(run.queue)) {
    float priority = 0.0f;
    SEtreeNode* node = take_and_recount(problem, run, priority);
    if (node == nullptr) break;
    if (log_item_on(problem, LOG_SEARCH_QUEUE_OUTS)) {
      trace_node(problem, *node, run.path.data(), run.length, priority);
    }
    if (breakpoint_step(problem, run) == STEP_STOP) break;
    handle_node(problem, run, node);
    housekeeping(problem, run);
  }
  return finish_run(problem, run);
}

}  // namespace corvela
