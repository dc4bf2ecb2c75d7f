#pragma once

// Small helpers shared by the rule set tests: a problem of three nominal attributes and a
// two-valued class, and hand-built trees whose nodes are linked as the loader links them.

#include <initializer_list>
#include <memory>

#include "learn/setree.h"
#include "run/problem.h"
#include "tests/support/test_support.h"

namespace corvela::testing {

// Attributes a0, a1, a2 with values x y z, and the class attribute "class" (c0 c1) last.
inline std::unique_ptr<Problem> make_rules_problem() {
  auto problem = make_problem();
  const char* names[] = {"a0", "a1", "a2"};
  for (int a = 0; a < 3; ++a) {
    Attribute& attr = problem->attributes[static_cast<std::size_t>(a)];
    copy_name(attr.name, names[a]);
    attr.type = 'N';
    attr.numValues = 3;
    copy_name(attr.valueNames[0], "x");
    copy_name(attr.valueNames[1], "y");
    copy_name(attr.valueNames[2], "z");
  }
  Attribute& cls = problem->attributes[3];
  copy_name(cls.name, "class");
  cls.type = 'N';
  cls.numValues = 2;
  copy_name(cls.valueNames[0], "c0");
  copy_name(cls.valueNames[1], "c1");
  problem->numAttributes = 4;
  problem->classAttr = 3;
  problem->numClasses = 2;
  problem->maxNumMismatches = 4;
  problem->classPriors[0] = 0.5f;
  problem->classPriors[1] = 0.5f;
  return problem;
}

// A new node, appended as the last child of `parent` (none for a root).
inline SEtreeNode* add_node(SEtreeNode* parent, int attribute, int value, int state,
                            std::initializer_list<int> counts, int ruleClass = 0) {
  auto* node = new SEtreeNode{};
  node->attribute = static_cast<std::int16_t>(attribute);
  node->value = static_cast<std::int16_t>(value);
  node->state = static_cast<std::int16_t>(state);
  node->ruleClass = static_cast<std::int16_t>(ruleClass);
  node->significance = -1.0f;
  node->utility = -1.0f;
  int c = 0;
  for (int n : counts) {
    node->classCounts[static_cast<std::size_t>(c)] = n;
    node->newCounts[static_cast<std::size_t>(c)] = n;
    ++c;
  }
  node->parent = parent;
  if (parent != nullptr) {
    SEtreeNode** link = &parent->firstChild;
    while (*link != nullptr) link = &(*link)->nextSibling;
    *link = node;
  }
  return node;
}

// Frees a hand-built tree when the test ends.
struct TreeOwner {
  SEtreeNode* root;
  ~TreeOwner() { free_tree(root); }
};

// root
//  (a0=x) RULE c0 {4,1}
//  (a1=y) E
//    (a2=z) RULE c1 {0,3}
//  (a0=y) E
//    (a1=x) E
//      (a2=x) RULE c1 {1,5}
inline SEtreeNode* make_sample_tree() {
  SEtreeNode* root = add_node(nullptr, -1, -1, STATE_E, {7, 10});
  add_node(root, 0, 0, STATE_RULE, {4, 1}, 0);
  SEtreeNode* b = add_node(root, 1, 1, STATE_E, {2, 6});
  add_node(b, 2, 2, STATE_RULE, {0, 3}, 1);
  SEtreeNode* c = add_node(root, 0, 1, STATE_E, {2, 7});
  SEtreeNode* d = add_node(c, 1, 0, STATE_E, {1, 6});
  add_node(d, 2, 0, STATE_RULE, {1, 5}, 1);
  count_rules(root);
  return root;
}

// The header of a file written for counted_problem().
inline const char HEADER[] =
    "Discretization Information:\n"
    "N\nN\nN\nN\n"
    "Class Information:\n"
    "c0 c1 \n"
    "0.5 0.5 \n"
    "Rules:\n"
    "Nodes Searched: 9 Rules: 3\n";

// The sample tree in rules-only mode: every non-rule written in state E.
inline const char RULES_BODY[] =
    "-1 -1\n1 0 0 -1 -1\n 7 10\n 7 10\n3\n\n"
    "0 0\n4 0 0 -1 -1\n 4 1\n 4 1\n0\n\n\n"
    "1 1\n1 0 0 -1 -1\n 2 6\n 2 6\n1\n\n"
    "2 2\n4 1 0 -1 -1\n 0 3\n 0 3\n0\n\n\n"
    "0 1\n1 0 0 -1 -1\n 2 7\n 2 7\n1\n\n"
    "1 0\n1 0 0 -1 -1\n 1 6\n 1 6\n1\n\n"
    "2 0\n4 1 0 -1 -1\n 1 5\n 1 5\n0\n\n\n";

// The sample tree with (a1=x) reduced (two folded children) and a queued leaf (a2=y) with
// no rule below it: what rules-only mode leaves out.
inline SEtreeNode* make_search_tree() {
  SEtreeNode* root = make_sample_tree();
  SEtreeNode* reduced = root->firstChild->nextSibling->nextSibling->firstChild;
  reduced->state = STATE_R;
  reduced->expandInfo = new ExpandInfo{};
  auto* second = new ExpandListEntry{};
  second->condition = pack_condition(Condition{2, 2});
  second->position = 1;
  auto* first = new ExpandListEntry{};
  first->condition = pack_condition(Condition{2, 1});
  first->position = 3;
  first->candidateCount = 1;
  first->candidates[0] = 0;
  first->next = second;
  reduced->expandInfo->expandList = first;
  SEtreeNode* queued = add_node(root, 2, 1, STATE_U, {1, 1});
  queued->expandInfo = new ExpandInfo{};
  queued->expandInfo->candidateCount = 2;
  queued->expandInfo->candidates[0] = 0;
  queued->expandInfo->candidates[1] = 1;
  return root;
}

inline const char FULL_BODY[] =
    "-1 -1\n1 0 0 -1 -1\n 7 10\n 7 10\n4\n\n"
    "0 0\n4 0 0 -1 -1\n 4 1\n 4 1\n0\n\n\n"
    "1 1\n1 0 0 -1 -1\n 2 6\n 2 6\n1\n\n"
    "2 2\n4 1 0 -1 -1\n 0 3\n 0 3\n0\n\n\n"
    "0 1\n1 0 0 -1 -1\n 2 7\n 2 7\n1\n\n"
    "1 0\n3 0 0 -1 -1\n 1 6\n 1 6\n2\n2 1 3 1\n 0\n2 2 1 0\n\n1\n\n"
    "2 0\n4 1 0 -1 -1\n 1 5\n 1 5\n0\n\n\n"
    "2 1\n2 0 0 -1 -1\n 1 1\n 1 1\n2 0 1\n0\n\n\n";

inline std::unique_ptr<Problem> counted_problem() {
  auto problem = make_rules_problem();
  problem->nodesExpanded = 9;
  problem->rulesTotal = 3;
  return problem;
}

}  // namespace corvela::testing
