// The set-enumeration tree of attribute-value conjunctions: node creation, matching of rows
// against a path, the per-row coverage balance, the rule counters, the subsumption walks and
// deletion. The tree owns its nodes and their ExpandInfo records; a TSetPtrs is shared by
// reference count and freed with its last user.

#include "learn/setree.h"

#include <algorithm>
#include <cstdio>

#include "learn/condition_form.h"
#include "run/log.h"

namespace corvela {

namespace {

constexpr int BALANCE_LIMIT = 10;

// The next node of a depth-first walk over the subtrees of `top`, in child-list order.
// With `descend` false the children of `node` are skipped. Null when the walk is over.
template <typename Node>
Node* next_in_walk(Node* node, const SEtreeNode* top, bool descend) {
  if (descend && node->firstChild != nullptr) return node->firstChild;
  while (node != top) {
    if (node->nextSibling != nullptr) return node->nextSibling;
    node = node->parent;
  }
  return nullptr;
}

// Takes a node out of its parent's child list; the node keeps its parent pointer.
void unlink_node(SEtreeNode* node) {
  SEtreeNode* parent = node->parent;
  if (parent == nullptr) return;
  SEtreeNode** link = &parent->firstChild;
  while (*link != nullptr && *link != node) link = &(*link)->nextSibling;
  if (*link == node) *link = node->nextSibling;
  node->nextSibling = nullptr;
}

// Gives back one reference to a TSetPtrs; the last user frees it. `problem` is null when
// no counter is to be kept (a whole tree being freed).
void release_tset_ptrs(Problem* problem, TSetPtrs* tsetPtrs) {
  if (tsetPtrs == nullptr) return;
  if (tsetPtrs->refCount <= 1) {
    if (problem != nullptr) problem->tsetPtrsTotal -= tsetPtrs->rows;
    delete tsetPtrs;
  } else {
    tsetPtrs->refCount -= 1;
  }
}

void free_expand_info(Problem* problem, SEtreeNode& node) {
  ExpandInfo* info = node.expandInfo;
  if (info == nullptr) return;
  release_tset_ptrs(problem, info->tsetPtrs);
  ExpandListEntry* entry = info->expandList;
  while (entry != nullptr) {
    ExpandListEntry* next = entry->next;
    delete entry;
    entry = next;
  }
  delete info;
  node.expandInfo = nullptr;
}

// Frees one node that is already out of the tree's child lists: a rule leaves the rule
// counters of its ancestors, a queued node leaves a dead queue entry behind.
void free_node(Problem& problem, SEtreeNode* node) {
  if (node->state == STATE_RULE) add_rules(node, -1);
  if ((node->state == STATE_U || node->state == STATE_R) && node->expandInfo != nullptr &&
      node->expandInfo->queueEntry != nullptr) {
    mark_dead(problem, node->expandInfo->queueEntry);
    node->expandInfo->queueEntry = nullptr;
  }
  free_expand_info(&problem, *node);
  delete node;
}

// Frees a node and everything below it, children before parents, so that a rule's
// ancestors still exist when its count is taken from them. `top` must be unlinked already.
// `problem` null frees without touching counters or queue entries; then `tsetCounter`, when
// given, still has each TSetPtrs freed lower its tsetPtrsTotal.
void free_subtree(Problem* problem, SEtreeNode* top, Problem* tsetCounter = nullptr) {
  SEtreeNode* node = top;
  while (node != nullptr) {
    if (node->firstChild != nullptr) {
      node = node->firstChild;
      continue;
    }
    // A childless node is always its parent's first child here.
    SEtreeNode* next = nullptr;
    if (node != top) {
      next = node->nextSibling != nullptr ? node->nextSibling : node->parent;
      node->parent->firstChild = node->nextSibling;
    }
    if (problem != nullptr) {
      free_node(*problem, node);
    } else {
      free_expand_info(tsetCounter, *node);
      delete node;
    }
    node = next;
  }
}

// Records a new child of `node` with this attribute in the bounds of the node and of its
// ancestors. The bounds only grow up the tree, so the climb stops at the first ancestor
// that already covers the child; a node of unknown bounds changes nothing and stops it.
void note_descendant(SEtreeNode* node, int attribute) {
  const std::uint64_t bit =
      (attribute >= 0 && attribute < 64) ? std::uint64_t{1} << attribute : ~std::uint64_t{0};
  for (int levels = 1; node != nullptr; node = node->parent, ++levels) {
    bool changed = false;
    if ((node->absentBelow & bit) != 0) {
      node->absentBelow &= ~bit;
      changed = true;
    }
    if (node->reachBelow != 0 && node->reachBelow < levels + 1) {
      node->reachBelow = static_cast<std::int16_t>(levels + 1);
      changed = true;
    }
    if (!changed) return;
  }
}

// True when the subtree below `node` may hold a path with `needed` more nodes whose
// conditions are in the rule's path: there must be that many levels below it, and that many
// of the rule's conditions on attributes that may appear below (a path never repeats an
// attribute).
bool may_hold_below(const SEtreeNode& node, const Condition* path, int length, int needed) {
  if (node.reachBelow != 0 && needed > node.reachBelow - 1) return false;
  int available = 0;
  for (int i = 0; i < length; ++i) {
    const int a = path[i].attribute;
    if (a < 0 || a >= 64 || (node.absentBelow & (std::uint64_t{1} << a)) == 0) ++available;
  }
  return needed <= available;
}

// True when the first condition of the path on the node's attribute has the node's value.
bool condition_in_path(const SEtreeNode& node, const Condition* path, int length) {
  for (int i = 0; i < length; ++i) {
    if (path[i].attribute == node.attribute) return path[i].value == node.value;
  }
  return false;
}

// The node is a specialisation of a new rule: its subtree goes, unless it is a rule and
// subsumed rules are kept.
void remove_specialisation(Problem& problem, SEtreeNode* node) {
  if (problem.removeSubsumed != 0 || node->state != STATE_RULE) delete_subtree(problem, node);
}

// Visits one node of the specialisation walk. A deletion below may climb through this node
// and its ancestors, so the node is never touched after its children were handled, and
// siblings are taken before the walk enters a child (a climb never removes a sibling).
void remove_specialisations_at(Problem& problem, SEtreeNode* node, const Condition* path,
                               int length, int matched, int level) {
  if (condition_in_path(*node, path, length)) matched += 1;
  if (matched >= length) {
    if (matched >= level + 1) {
      // The node stands for the new rule itself, which its caller goes on using: only the
      // nodes below it are specialisations.
      SEtreeNode* child = node->firstChild;
      while (child != nullptr) {
        SEtreeNode* next = child->nextSibling;
        remove_specialisation(problem, child);
        child = next;
      }
    } else {
      remove_specialisation(problem, node);
    }
    return;
  }
  // A subtree that cannot hold the missing conditions holds no specialisation: skipping it
  // leaves the same matches, met in the same order.
  if (!may_hold_below(*node, path, length, length - matched)) return;
  SEtreeNode* child = node->firstChild;
  while (child != nullptr) {
    SEtreeNode* next = child->nextSibling;
    remove_specialisations_at(problem, child, path, length, matched, level + 1);
    child = next;
  }
}

// Depth of a node under `top`: 0 for the children of `top`.
int depth_below(const SEtreeNode& node, const SEtreeNode& top) {
  int depth = 0;
  for (const SEtreeNode* n = node.parent; n != nullptr && n != &top; n = n->parent) depth += 1;
  return depth;
}

}  // namespace

// Children are searched in list order; a new child goes to the front of the list.
SEtreeNode* find_or_create_child(SEtreeNode& node, Condition condition, bool& created) {
  for (SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (child->attribute == condition.attribute && child->value == condition.value) {
      created = false;
      return child;
    }
  }
  auto* child = new SEtreeNode{};
  child->state = STATE_N;
  child->attribute = condition.attribute;
  child->value = condition.value;
  child->expandInfo = nullptr;
  child->ruleCount = 0;
  child->firstChild = nullptr;
  child->parent = &node;
  child->nextSibling = node.firstChild;
  child->significance = -1.0f;
  child->utility = -1.0f;
  child->absentBelow = ~std::uint64_t{0};
  child->reachBelow = 1;
  node.firstChild = child;
  note_descendant(&node, condition.attribute);
  created = true;
  return child;
}

SEtreeNode* make_root(Problem& problem, const DataSet& set) {
  problem.rulesTotal = 0;
  problem.rulesPerClass.fill(0);

  auto* root = new SEtreeNode{};
  root->state = STATE_U;
  root->attribute = -1;
  root->value = -1;
  root->ruleCount = 0;
  root->significance = -1.0f;
  root->utility = -1.0f;
  root->absentBelow = ~std::uint64_t{0};
  root->reachBelow = 1;

  auto* info = new ExpandInfo{};
  int count = 0;
  for (int a = 0; a < problem.numAttributes && a < MAX_ATTRIBUTES; ++a) {
    if (a != problem.classAttr) info->candidates[count++] = static_cast<std::int16_t>(a);
  }
  info->candidateCount = static_cast<std::int16_t>(count);
  info->expandList = nullptr;
  info->tsetPtrs = nullptr;
  info->queueEntry = nullptr;
  root->expandInfo = info;

  for (int row = 0; row < set.numInstances; ++row) {
    int c = class_of_row(problem, set, row);
    if (c >= 0 && c < MAX_CLASSES) root->classCounts[c] += set.counts[row];
  }
  root->newCounts = root->classCounts;
  note_counted(*root, set);
  root->ruleClass = static_cast<std::int16_t>(majority_class(problem, root->classCounts.data()));
  return root;
}

// Ties go to the lower index: only a strictly larger count replaces the best so far.
int majority_class(const Problem& problem, const int* counts) {
  int best = 0;
  for (int c = 1; c < problem.numClasses && c < MAX_CLASSES; ++c) {
    if (counts[c] > counts[best]) best = c;
  }
  return best;
}

// The deepest conditions are the most selective, so they are compared first.
bool row_matches_path(const DataSet& set, int row, const Condition* path, int length, int from) {
  if (from < 0) from = 0;
  const std::int8_t* codes =
      set.codes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(set.codeWidth);
  for (int i = length - 1; i >= from; --i) {
    if (codes[set.column[path[i].attribute]] != path[i].value) return false;
  }
  return true;
}

// Rows whose class code lies outside the class table are skipped rather than counted into
// a slot that does not exist.
void recount_node_plainly(const Problem& problem, const DataSet& set, SEtreeNode& node,
                          const Condition* path, int length) {
  node.classCounts.fill(0);
  node.newCounts.fill(0);
  const bool haveBalance = !set.balance.empty();
  const int classColumn = set.column[problem.classAttr];
  // The class codes by column when the set has them: one small array instead of the rows.
  const std::int8_t* classCodes =
      set.columnCodes.empty()
          ? nullptr
          : set.columnCodes.data() + static_cast<std::size_t>(problem.classAttr) *
                                         static_cast<std::size_t>(set.numInstances);
  auto count_row = [&](int row, const std::int8_t* rowCodes) {
    const int c = classCodes != nullptr ? classCodes[row] : rowCodes[classColumn];
    if (c < 0 || c >= MAX_CLASSES) return;
    node.classCounts[c] += set.counts[row];
    if (!haveBalance || set.balance[row] < 1) node.newCounts[c] += set.counts[row];
  };
  const TSetPtrs* tsetPtrs = node.expandInfo != nullptr ? node.expandInfo->tsetPtrs : nullptr;
  // A row array lists, in ascending order, the rows that satisfy the path's first `depth`
  // conditions; the value index finds the same rows of the whole path, often in fewer steps.
  if (tsetPtrs != nullptr && tsetPtrs->rows <= path_row_bound(set, path, length)) {
    const std::int8_t* codes = set.codes.data();
    const std::size_t width = static_cast<std::size_t>(set.codeWidth);
    // The conditions from `depth` on, tested in their columns when the set has them.
    const std::int8_t* testCodes[MAX_DEPTH];
    std::int8_t testValues[MAX_DEPTH];
    int tests = 0;
    const bool byColumn = !set.columnCodes.empty();
    for (int i = length - 1; i >= std::max(tsetPtrs->depth, 0) && byColumn && tests < MAX_DEPTH;
         --i) {
      testCodes[tests] = set.columnCodes.data() + static_cast<std::size_t>(path[i].attribute) *
                                                      static_cast<std::size_t>(set.numInstances);
      testValues[tests] = static_cast<std::int8_t>(path[i].value);
      ++tests;
    }
    for (int i = 0; i < tsetPtrs->rows; ++i) {
      const int row = tsetPtrs->rowIndex[i];
      bool match = true;
      if (byColumn) {
        for (int t = 0; t < tests && match; ++t) match = testCodes[t][row] == testValues[t];
      } else {
        match = row_matches_path(set, row, path, length, tsetPtrs->depth);
      }
      if (match) count_row(row, codes + static_cast<std::size_t>(row) * width);
    }
  } else {
    for_each_path_row(set, path, length, count_row);
  }
  note_counted(node, set);
}

int path_row_bound(const DataSet& set, const Condition* path, int length) {
  int bound = set.numInstances;
  if (set.valueStart.empty() || set.columnCodes.empty()) return bound;
  for (int i = 0; i < length; ++i) {
    const int a = path[i].attribute;
    const int v = path[i].value;
    if (a < 0 || a >= MAX_ATTRIBUTES || a >= set.numAttributes || v < 0 || v >= MAX_VALUES) {
      return set.numInstances;
    }
    const std::size_t group =
        static_cast<std::size_t>(a) * MAX_VALUES + static_cast<std::size_t>(v);
    bound = std::min(bound, set.valueStart[group + 1] - set.valueStart[group]);
  }
  return bound;
}

void recount_node(const Problem& problem, const DataSet& set, SEtreeNode& node,
                  const Condition* path, int length) {
  const std::size_t changes = set.newChanges.size();
  if (node.countedAt == 0 || node.countedAt - 1 > changes) {
    recount_node_plainly(problem, set, node, path, length);
    return;
  }
  const std::size_t pending = changes - (node.countedAt - 1);
  if (pending == 0) return;
  const TSetPtrs* tsetPtrs = node.expandInfo != nullptr ? node.expandInfo->tsetPtrs : nullptr;
  const int passRows = tsetPtrs != nullptr ? tsetPtrs->rows : path_row_bound(set, path, length);
  if (pending > static_cast<std::size_t>(passRows)) {
    recount_node_plainly(problem, set, node, path, length);
    return;
  }
  // The rows that changed since the count, in order; a row that changed twice is taken out
  // and put back, so the sums end where a full pass would.
  int testColumns[MAX_DEPTH];
  std::int8_t testValues[MAX_DEPTH];
  const int tests = std::min(length, MAX_DEPTH);
  for (int t = 0; t < tests; ++t) {
    testColumns[t] = set.column[static_cast<std::size_t>(path[length - 1 - t].attribute)];
    testValues[t] = static_cast<std::int8_t>(path[length - 1 - t].value);
  }
  const std::int8_t* codes = set.codes.data();
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  for (std::size_t i = node.countedAt - 1; i < changes; ++i) {
    const int change = set.newChanges[i];
    const int row = (change > 0 ? change : -change) - 1;
    const std::int8_t* rowCodes = codes + static_cast<std::size_t>(row) * width;
    bool match = true;
    for (int t = 0; t < tests && match; ++t) match = rowCodes[testColumns[t]] == testValues[t];
    if (!match) continue;
    const int c = class_of_row(problem, set, row);
    if (c < 0 || c >= MAX_CLASSES) continue;
    node.newCounts[c] += (change > 0) ? -set.counts[row] : set.counts[row];
  }
  note_counted(node, set);
}

void mark_covered(const Problem& problem, DataSet& set, const Condition* path, int length,
                  int ruleClass) {
  if (set.balance.size() < static_cast<std::size_t>(set.numInstances)) return;
  for_each_path_row(set, path, length, [&](int row, const std::int8_t*) {
    std::int16_t& balance = set.balance[row];
    const bool wasNew = balance < 1;
    if (class_of_row(problem, set, row) == ruleClass) {
      if (balance < BALANCE_LIMIT) balance = static_cast<std::int16_t>(balance + 1);
    } else {
      if (balance > -BALANCE_LIMIT) balance = static_cast<std::int16_t>(balance - 1);
    }
    if (wasNew != (balance < 1)) set.newChanges.push_back(wasNew ? row + 1 : -(row + 1));
  });
}

void add_rules(SEtreeNode* node, int n) {
  for (; node != nullptr; node = node->parent) node->ruleCount += n;
}

void count_rules(SEtreeNode* node) {
  if (node == nullptr) return;
  if (node->state == STATE_RULE) {
    add_rules(node, 1);
    return;
  }
  SEtreeNode* n = node->firstChild;
  while (n != nullptr) {
    const bool isRule = n->state == STATE_RULE;
    if (isRule) add_rules(n, 1);
    n = next_in_walk(n, node, !isRule);
  }
}

bool subsumed_by_rule(const Condition* path, int length, const SEtreeNode& root) {
  const SEtreeNode* n = root.firstChild;
  while (n != nullptr) {
    bool inPath = false;
    for (int i = 0; i < length && !inPath; ++i) {
      inPath = path[i].attribute == n->attribute && path[i].value == n->value;
    }
    if (inPath && n->state == STATE_RULE) return true;
    n = next_in_walk(n, &root, inPath);
  }
  return false;
}

void remove_specialisations(Problem& problem, SEtreeNode& root, const Condition* path, int length) {
  SEtreeNode* child = root.firstChild;
  while (child != nullptr) {
    SEtreeNode* next = child->nextSibling;
    remove_specialisations_at(problem, child, path, length, 0, 0);
    child = next;
  }
}

// Deleting the children one by one and climbing through every expanded ancestor left
// without children comes to the same as freeing the subtree at once and climbing from its
// parent. The root has no parent and is never freed here: asked to delete the root, only
// its subtrees go, and a climb stops below it.
void delete_subtree(Problem& problem, SEtreeNode* node) {
  if (node == nullptr) return;
  SEtreeNode* parent = node->parent;
  if (parent == nullptr) {
    SEtreeNode* child = node->firstChild;
    node->firstChild = nullptr;
    while (child != nullptr) {
      SEtreeNode* next = child->nextSibling;
      free_subtree(&problem, child);
      child = next;
    }
    return;
  }
  unlink_node(node);
  free_subtree(&problem, node);
  while (parent->firstChild == nullptr && parent->state == STATE_E && parent->parent != nullptr) {
    SEtreeNode* up = parent->parent;
    unlink_node(parent);
    free_node(problem, parent);
    parent = up;
  }
}

void delete_leaf(Problem& problem, SEtreeNode* node) {
  if (node == nullptr || node->firstChild != nullptr || node->parent == nullptr) return;
  unlink_node(node);
  free_node(problem, node);
}

void release_expand_info(Problem& problem, SEtreeNode& node) { free_expand_info(&problem, node); }

void free_tree(SEtreeNode* root, Problem* problem) {
  if (root == nullptr) return;
  unlink_node(root);
  free_subtree(nullptr, root, problem);
}

void dump_tree(const Problem& problem, const SEtreeNode& root) {
  std::FILE* log = problem.logStream;
  const SEtreeNode* n = root.firstChild;
  while (n != nullptr) {
    for (int d = depth_below(*n, root); d > 0; --d) std::fputc(' ', log);
    print_condition(problem, n->attribute, n->value);
    switch (n->state) {
      case STATE_N:
        std::fputs(" N\n", log);
        break;
      case STATE_E:
        std::fputs(" E\n", log);
        break;
      case STATE_U:
        std::fputs(" U\n", log);
        break;
      case STATE_R:
        std::fputs(" R \n", log);
        break;
      case STATE_RULE:
        std::fprintf(log, "=>%d\n", n->ruleClass);
        break;
      default:
        std::fputs("\n", log);
        break;
    }
    n = next_in_walk(n, &root, n->state != STATE_RULE);
  }
  log_flush(problem);
}

}  // namespace corvela
