// Expansion of a node of the set-enumeration tree. The candidate attributes of a node are
// counted over the rows that reach it, scored and put in descending order; each value that
// splits the rows gives a child, which may later be extended only by the attributes after
// its own, so every conjunction is generated at most once. The counting pass is the hot
// loop of the whole search: one pass over the node's rows fills the tables of every
// candidate from the row-major one-byte codes.

#include "learn/expand.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "learn/condition_form.h"
#include "learn/priority.h"
#include "learn/search_queue.h"
#include "run/log.h"

namespace corvela {

namespace {

// The counting pass accumulates, per candidate, value and (class, new) pair, the row count
// in the high 32 bits and the weight in the low 32 bits of one 64-bit cell, so that each
// (row, attribute) costs a single add. Weights of a node sum to an int, so the low half
// never carries into the high half.
constexpr int CELL_STRIDE_MAX = 32;  // 2 x MAX_CLASSES rounded up to a power of two
constexpr int TABLE_CELLS = MAX_VALUES * CELL_STRIDE_MAX;

int cell_shift(int numClasses) {
  int shift = 1;
  while ((1 << shift) < 2 * numClasses) ++shift;
  return shift;
}

// The rows of a set that reach a node: its TSetPtrs (tested from its depth) or every row.
struct RowSource {
  const int* rowIndex;  // null: rows 0 .. rows-1
  int rows;
  int from;
};

RowSource row_source(const DataSet& set, const SEtreeNode& node) {
  const TSetPtrs* ptrs = (node.expandInfo != nullptr) ? node.expandInfo->tsetPtrs : nullptr;
  if (ptrs == nullptr) return RowSource{nullptr, set.numInstances, 0};
  return RowSource{ptrs->rowIndex.data(), ptrs->rows, ptrs->depth};
}

// Visits every row that reaches the node: visit(row, pointer to its codes). The conditions
// are compared from the deepest one up, as the deepest is the most selective.
template <typename Visit>
void for_each_reaching_row(const DataSet& set, const SEtreeNode& node, const Condition* path,
                           int length, Visit visit) {
  const RowSource source = row_source(set, node);
  // A row array holds, in ascending order, exactly the rows that satisfy the path's first
  // conditions, so the rows of the whole path are the same whichever way they are found:
  // take the shorter walk.
  if (source.rowIndex == nullptr || path_row_bound(set, path, length) < source.rows) {
    for_each_path_row(set, path, length, visit);
    return;
  }
  int testColumns[MAX_DEPTH];
  std::int8_t testValues[MAX_DEPTH];
  int tests = 0;
  for (int i = length - 1; i >= source.from && i >= 0; --i) {
    testColumns[tests] = set.column[path[i].attribute];
    testValues[tests] = static_cast<std::int8_t>(path[i].value);
    ++tests;
  }
  const std::int8_t* codes = set.codes.data();
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  for (int k = 0; k < source.rows; ++k) {
    const int row = (source.rowIndex != nullptr) ? source.rowIndex[k] : k;
    const std::int8_t* rowCodes = codes + static_cast<std::size_t>(row) * width;
    bool match = true;
    for (int t = 0; t < tests; ++t) {
      if (rowCodes[testColumns[t]] != testValues[t]) {
        match = false;
        break;
      }
    }
    if (match) visit(row, rowCodes);
  }
}

// Every node of the path, then the new condition, in condition form.
void log_child_path(const Problem& problem, const Condition* path, int length, Condition last) {
  for (int i = 0; i < length; ++i) print_condition(problem, path[i].attribute, path[i].value);
  print_condition(problem, last.attribute, last.value);
}

bool has_child(const SEtreeNode& node, Condition condition) {
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (child->attribute == condition.attribute && child->value == condition.value) return true;
  }
  return false;
}

[[noreturn]] void out_of_memory_tset(const Problem& problem) {
  log_failure(problem, "Not enough memory (Expand Info- out tset)");
  fatal_exit(problem);
}

}  // namespace

void build_count_tables(const Problem& problem, const DataSet& set, const SEtreeNode& node,
                        const Condition* path, int length, const std::int16_t* attributes,
                        int count, CountTable* tables, int* reachingRows) {
  const int shift = cell_shift(problem.numClasses);
  const int cells = MAX_VALUES << shift;
  std::uint64_t acc[MAX_ATTRIBUTES * TABLE_CELLS];
  // No row has a code at or above an attribute's code limit, so only the cells below it are
  // ever added to; the rest of each table stays zero without being touched.
  int columns[MAX_ATTRIBUTES];
  int limits[MAX_ATTRIBUTES];
  for (int j = 0; j < count; ++j) {
    columns[j] = set.column[attributes[j]];
    limits[j] =
        set.codeLimit.empty() ? MAX_VALUES : set.codeLimit[static_cast<std::size_t>(attributes[j])];
    std::memset(acc + static_cast<std::size_t>(j) * static_cast<std::size_t>(cells), 0,
                sizeof(std::uint64_t) * (static_cast<std::size_t>(limits[j]) << shift));
  }
  const int classColumn = set.column[problem.classAttr];
  const int* weights = set.counts.data();
  const std::int16_t* balance = set.balance.data();

  int reached = 0;
  for_each_reaching_row(set, node, path, length, [&](int row, const std::int8_t* rowCodes) {
    if (reachingRows != nullptr) reachingRows[reached++] = row;
    const int key = 2 * rowCodes[classColumn] + (balance[row] < 1 ? 1 : 0);
    const std::uint64_t inc = (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(weights[row]);
    std::uint64_t* cell = acc + key;
    for (int j = 0; j < count; ++j) {
      const int v = static_cast<std::uint8_t>(rowCodes[columns[j]]) & (MAX_VALUES - 1);
      cell[v << shift] += inc;
      cell += cells;
    }
  });

  for (int j = 0; j < count; ++j) {
    CountTable& t = tables[j];
    std::memset(&t, 0, sizeof t);
    const std::uint64_t* table =
        acc + static_cast<std::size_t>(j) * static_cast<std::size_t>(cells);
    for (int v = 0; v < limits[j]; ++v) {
      for (int c = 0; c < problem.numClasses; ++c) {
        const std::uint64_t covered = table[(v << shift) + 2 * c];
        const std::uint64_t fresh = table[(v << shift) + 2 * c + 1];
        const int freshWeight = static_cast<int>(fresh & 0xFFFFFFFFu);
        t.counts[v][c] = static_cast<int>(covered & 0xFFFFFFFFu) + freshWeight;
        t.newCounts[v][c] = freshWeight;
        t.rows[v] += static_cast<int>(covered >> 32) + static_cast<int>(fresh >> 32);
        t.valueTotals[v] += t.counts[v][c];
        t.classTotals[c] += t.counts[v][c];
      }
      t.total += t.valueTotals[v];
      t.rowCount += t.rows[v];
    }
  }
}

void score_candidates(const Problem& problem, const CountTable* tables,
                      const std::int16_t* attributes, int count, CandidateScores& scores) {
  scores.count = 0;
  for (int j = 0; j < count; ++j) {
    int valuesWithRows = 0;
    for (int v = 0; v < MAX_VALUES; ++v) {
      if (tables[j].valueTotals[v] > 0) ++valuesWithRows;
    }
    if (valuesWithRows < 2) continue;
    const int a = attributes[j];
    const int k = scores.count++;
    scores.attributes[k] = static_cast<std::int16_t>(a);
    scores.tableSlots[k] = j;
    scores.raw[k] = attribute_score(problem, tables[j], problem.attributes[a].numValues) *
                    problem.varPriority[a];
    scores.order[k] = k;
  }
  // The exchange sort of the search: equal scores may change places, and the order it leaves
  // decides the positions of the children.
  for (int p = 0; p + 1 < scores.count; ++p) {
    for (int q = p + 1; q < scores.count; ++q) {
      if (scores.raw[scores.order[p]] < scores.raw[scores.order[q]]) {
        const int swap = scores.order[p];
        scores.order[p] = scores.order[q];
        scores.order[q] = swap;
      }
    }
  }
  if (scores.count == 0) return;
  const float best = scores.raw[scores.order[0]];
  const float worst = scores.raw[scores.order[scores.count - 1]];
  for (int k = 0; k < scores.count; ++k) {
    if (best > worst) {
      float s = (scores.raw[k] - worst) / (best - worst);
      if (s < 0.001f) s = 0.001f;
      scores.normalized[k] = s;
    } else {
      scores.normalized[k] = 1.0f;
    }
  }
}

int stop_test(const Problem& problem, const SEtreeNode& node, int length, int greatestPosition) {
  if (length > problem.maxConds) return 1;
  if (greatestPosition > problem.maxBeam) return 2;
  bool supported = false;
  for (int c = 0; c < problem.numClasses; ++c) {
    if (node.classCounts[c] >= problem.minTsetSupport[c] &&
        node.newCounts[c] >= problem.minNewTsetSupport[c]) {
      supported = true;
    }
  }
  if (!supported) return 3;
  if (problem.minCoverage > UNSET_VALUE &&
      coverage(problem, node.newCounts.data()) < problem.minCoverage) {
    return 4;
  }
  if (problem.minNewUtility != UNSET_VALUE) {
    bool worth = false;
    for (int c = 0; c < problem.numClasses; ++c) {
      if (static_cast<float>(node.newCounts[c]) * problem.classUtility[c][c] >
          problem.minNewUtility) {
        worth = true;
      }
    }
    if (!worth) return 5;
  }
  return 0;
}

RowArrayPlan plan_row_arrays(const Problem& problem, const DataSet& set, const SEtreeNode& node,
                             int candidateCount) {
  RowArrayPlan plan;
  const TSetPtrs* nodeRows = (node.expandInfo != nullptr) ? node.expandInfo->tsetPtrs : nullptr;
  plan.rowsAvailable = (nodeRows != nullptr) ? nodeRows->rows : set.numInstances;
  // The counting pass also lists the rows that reach the node when some value could keep
  // enough of them for a row array of its own, so that the arrays need no second pass.
  const long long fewestRows = (problem.minTsetPtrs > 1) ? problem.minTsetPtrs : 1;
  plan.mayMake =
      candidateCount > 0 && plan.rowsAvailable > 0 &&
      problem.tsetPtrsTotal + fewestRows <= static_cast<long long>(problem.maxTsetPtrs) &&
      fewestRows * problem.minTsetPtrsReduction <= plan.rowsAvailable;
  if (plan.mayMake) {
    try {
      plan.reachingRows =
          std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(plan.rowsAvailable));
    } catch (const std::bad_alloc&) {
      out_of_memory_tset(problem);
    }
  }
  return plan;
}

void fill_row_arrays(const Problem& problem, const DataSet& set, const CountTable& table,
                     int attribute, int position, const RowArrayPlan& plan, RowArrays& arrays) {
  for (int v = 0; v < MAX_VALUES; ++v) {
    arrays.out[v] = std::vector<int>();
    arrays.made[v] = false;
  }
  // Out-TSets: only for the three best attributes, for values that keep enough rows and cut
  // the node's rows by the reduction factor, while the held row indices stay in bounds.
  bool anyMade = false;
  for (int v = 0; v < MAX_VALUES && position <= 2 && plan.mayMake; ++v) {
    const long long r = table.rows[v];
    if (r > 0 && r >= problem.minTsetPtrs &&
        problem.tsetPtrsTotal + r <= static_cast<long long>(problem.maxTsetPtrs) &&
        r * problem.minTsetPtrsReduction <= plan.rowsAvailable) {
      arrays.made[v] = true;
      anyMade = true;
    }
  }
  if (!anyMade) return;
  try {
    std::size_t filled[MAX_VALUES] = {};
    for (int v = 0; v < MAX_VALUES; ++v) {
      if (arrays.made[v]) arrays.out[v].resize(static_cast<std::size_t>(table.rows[v]));
    }
    const int column = set.column[attribute];
    const std::size_t width = static_cast<std::size_t>(set.codeWidth);
    // The attribute's own column of codes, when the set has one, keeps this pass in a small
    // array.
    const std::int8_t* own =
        set.columnCodes.empty()
            ? nullptr
            : set.columnCodes.data() +
                  static_cast<std::size_t>(attribute) * static_cast<std::size_t>(set.numInstances);
    for (int n = 0; n < table.rowCount; ++n) {
      const int row = plan.reachingRows[n];
      const std::int8_t code =
          own != nullptr
              ? own[row]
              : set.codes[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column)];
      const int v = static_cast<std::uint8_t>(code) & (MAX_VALUES - 1);
      if (arrays.made[v]) arrays.out[v][filled[v]++] = row;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory_tset(problem);
  }
}

void prepare_child(Problem& problem, const DataSet& set, const SEtreeNode& parent,
                   SEtreeNode& child, const CountTable& table, int value, int position,
                   int parentLength, RowArrays& arrays, const std::int16_t* candidates,
                   int candidateCount) {
  if (child.expandInfo != nullptr) release_expand_info(problem, child);
  child.state = STATE_U;
  child.expandInfo = new ExpandInfo{};
  child.expandInfo->expandList = nullptr;
  child.expandInfo->queueEntry = nullptr;
  child.position = static_cast<std::int16_t>(position);

  if (arrays.made[value]) {
    auto* rows = new (std::nothrow) TSetPtrs{};
    if (rows == nullptr) {
      std::fprintf(problem.logStream, "Couldnt allocate TSetPtrs\n");
      fatal_exit(problem);
    }
    rows->refCount = 1;
    rows->rows = table.rows[value];
    rows->depth = parentLength + 1;
    rows->rowIndex = std::move(arrays.out[value]);
    arrays.made[value] = false;
    problem.tsetPtrsTotal += table.rows[value];
    child.expandInfo->tsetPtrs = rows;
  } else {
    child.expandInfo->tsetPtrs =
        (parent.expandInfo != nullptr) ? parent.expandInfo->tsetPtrs : nullptr;
    if (child.expandInfo->tsetPtrs != nullptr) child.expandInfo->tsetPtrs->refCount += 1;
  }

  for (int c = 0; c < MAX_CLASSES; ++c) {
    child.classCounts[c] = table.counts[value][c];
    child.newCounts[c] = table.newCounts[value][c];
  }
  note_counted(child, set);
  child.ruleClass = static_cast<std::int16_t>(majority_class(problem, child.classCounts.data()));
  child.expandInfo->candidateCount = static_cast<std::int16_t>(candidateCount);
  for (int j = 0; j < candidateCount; ++j) child.expandInfo->candidates[j] = candidates[j];
}

void queue_or_drop_child(Problem& problem, QueueEntry*& queueRoot, SEtreeNode& child,
                         float priority, bool queueable) {
  if (queueable) {
    enqueue_node(problem, queueRoot, child, priority);
  } else if (child.firstChild != nullptr) {
    // A node on the path of an inserted rule keeps that rule below it and so cannot be
    // removed. It is not queued either, so it goes back to state N without an ExpandInfo:
    // a node in state U outside the queue would wait for an expansion that never comes.
    release_expand_info(problem, child);
    child.state = STATE_N;
  } else {
    delete_leaf(problem, &child);
  }
}

void finish_expansion(Problem& problem, SEtreeNode& node) {
  if (node.firstChild != nullptr) {
    node.state = STATE_E;
    release_expand_info(problem, node);
  } else {
    delete_subtree(problem, &node);
  }
}

void count_candidates(const Problem& problem, const DataSet& set, const SEtreeNode& node,
                      const Condition* path, int length, const std::int16_t* candidates, int count,
                      CountedCandidates& counted) {
  counted.scores.count = 0;
  counted.plan = plan_row_arrays(problem, set, node, count);
  if (count <= 0) return;
  build_count_tables(problem, set, node, path, length, candidates, count, counted.tables,
                     counted.plan.reachingRows.get());
  score_candidates(problem, counted.tables, candidates, count, counted.scores);
}

int begin_child_path(const Condition* path, const std::int16_t* positions, int length,
                     Condition* childPath, std::int16_t* childPositions) {
  int greatest = 0;
  for (int i = 0; i < length && i < MAX_DEPTH; ++i) {
    childPath[i] = path[i];
    childPositions[i] = positions[i];
    if (positions[i] > greatest) greatest = positions[i];
  }
  return greatest;
}

void expand_node(Problem& problem, DataSet& set, SEtreeNode& node, const Condition* path,
                 int length, const std::int16_t* positions, QueueEntry*& queueRoot) {
  if (length < 0 || length >= MAX_DEPTH) return;  // the driver never expands so deep a node
  const ExpandInfo* info = node.expandInfo;
  const int count = (info != nullptr) ? info->candidateCount : 0;
  CountedCandidates counted;
  count_candidates(problem, set, node, path, length,
                   info != nullptr ? info->candidates.data() : nullptr, count, counted);
  const CountTable* tables = counted.tables;
  const CandidateScores& scores = counted.scores;
  const RowArrayPlan& plan = counted.plan;

  Condition childPath[MAX_DEPTH + 1];
  std::int16_t childPositions[MAX_DEPTH + 1];
  const int nodeGreatest = begin_child_path(path, positions, length, childPath, childPositions);

  std::int16_t ordered[MAX_ATTRIBUTES];
  for (int i = 0; i < scores.count; ++i) ordered[i] = scores.attributes[scores.order[i]];

  RowArrays arrays;
  for (int i = 0; i < scores.count; ++i) {
    const int k = scores.order[i];
    const std::int16_t a = scores.attributes[k];
    const CountTable& table = tables[scores.tableSlots[k]];
    fill_row_arrays(problem, set, table, a, i, plan, arrays);

    for (int v = 0; v < MAX_VALUES; ++v) {
      if (table.rows[v] <= 0 || table.rows[v] >= table.rowCount) continue;
      const Condition condition{a, static_cast<std::int16_t>(v)};
      // A child that does not exist yet and fails the stop test would be made, given its
      // counts, tested, given its priority's draw and deleted again: only the draw is left
      // behind, so only the draw is made.
      if (!has_child(node, condition)) {
        SEtreeNode probe{};
        for (int c = 0; c < MAX_CLASSES; ++c) {
          probe.classCounts[c] = table.counts[v][c];
          probe.newCounts[c] = table.newCounts[v][c];
        }
        const int greatest = (i > nodeGreatest) ? i : nodeGreatest;
        if (stop_test(problem, probe, length + 1, greatest) != 0) {
          float significance = 0.0f;
          float utility = 0.0f;
          if (acceptance_test(problem, probe.classCounts.data(), probe.newCounts.data(),
                              significance, utility) < 0) {
            childPath[length] = condition;
            childPositions[length] = static_cast<std::int16_t>(i);
            skip_priority(problem, length + 1, childPath, childPositions, greatest);
          }
          continue;
        }
      }
      bool created = false;
      SEtreeNode* child = find_or_create_child(node, condition, created);
      bool recreated = false;
      if (child->state != STATE_N) {
        std::fprintf(problem.logStream, "Exists: ");
        log_child_path(problem, path, length, condition);
        std::fprintf(problem.logStream, " \n");
        if (child->state == STATE_U) {
          std::fprintf(problem.logStream, "Not expanding, already in Queue\n");
          continue;
        }
        if (child->state == STATE_RULE) continue;
        if (child->state == STATE_R && child->expandInfo != nullptr &&
            child->expandInfo->queueEntry != nullptr) {
          mark_dead(problem, child->expandInfo->queueEntry);
          child->expandInfo->queueEntry = nullptr;
        }
        recreated = true;  // from state E, or from R treated as E
      }
      prepare_child(problem, set, node, *child, table, v, i, length, arrays, ordered + i + 1,
                    scores.count - i - 1);

      childPath[length] = condition;
      childPositions[length] = static_cast<std::int16_t>(i);
      const int greatest = (i > nodeGreatest) ? i : nodeGreatest;
      float significance = 0.0f;
      float utility = 0.0f;
      float priority = 0.0f;
      // Most children fail the stop test and are not queued: their priority is never used,
      // so only its draw from the random stream is made.
      const bool queued = recreated || stop_test(problem, *child, length + 1, greatest) == 0;
      if (acceptance_test(problem, child->classCounts.data(), child->newCounts.data(), significance,
                          utility) < 0) {
        if (queued) {
          priority = node_priority(problem, *child, length + 1, childPath, childPositions, greatest,
                                   scores.normalized[k]);
        } else {
          skip_priority(problem, length + 1, childPath, childPositions, greatest);
        }
      }
      queue_or_drop_child(problem, queueRoot, *child, priority, queued);
    }
    // Arrays made for values that got no child are dropped with the next attribute's; they
    // never counted in tsetPtrsTotal.
  }

  finish_expansion(problem, node);
}

}  // namespace corvela
