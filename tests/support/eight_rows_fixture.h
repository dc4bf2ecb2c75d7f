#pragma once

// The small search problem the expansion and reduction tests share: binary attributes
// X0..X3 and the class K (index 4). Row r has X0 = bit 2, X1 = bit 1, X2 = bit 0 of r,
// X3 = 1 for rows 0, 3, 5, 6, and K = X1. Row 5 stands for 3 lines. With var-priority
// 4, 3, 2, 1 a node's candidates are ordered X0, X1, X2, X3.

#include <cstdint>
#include <memory>

#include "data/dataset.h"
#include "learn/search_queue.h"
#include "learn/setree.h"
#include "run/problem.h"
#include "tests/support/test_support.h"

namespace corvela::testing {

struct EightRows {
  std::unique_ptr<Problem> problem = make_problem();
  DataSet set{};
  SEtreeNode* root = nullptr;
  QueueEntry* queue = nullptr;

  EightRows() {
    Problem& p = *problem;
    p.numAttributes = 5;
    p.classAttr = 4;
    p.numClasses = 2;
    p.classPriors = {0.5f, 0.5f};
    const char* names[5] = {"X0", "X1", "X2", "X3", "K"};
    for (int a = 0; a < 5; ++a) {
      copy_name(p.attributes[a].name, names[a]);
      p.attributes[a].type = 'N';
      p.attributes[a].numValues = 2;
      copy_name(p.attributes[a].valueNames[0], "0");
      copy_name(p.attributes[a].valueNames[1], "1");
    }
    p.scoreMeasure = SCORE_NONE;
    p.varPriority = {4.0f, 3.0f, 2.0f, 1.0f};
    set.numAttributes = 5;
    set.codeWidth = 5;
    set.numInstances = 8;
    set.capacity = 8;
    for (int a = 0; a < 5; ++a) set.column[a] = a;
    for (int r = 0; r < 8; ++r) {
      const int x3 = (r == 0 || r == 3 || r == 5 || r == 6) ? 1 : 0;
      for (int code : {(r >> 2) & 1, (r >> 1) & 1, r & 1, x3, (r >> 1) & 1}) {
        set.codes.push_back(static_cast<std::int8_t>(code));
      }
      set.counts.push_back(r == 5 ? 3 : 1);
      set.balance.push_back(0);
    }
  }
  ~EightRows() {
    free_queue(queue);
    free_tree(root);
  }
  EightRows(const EightRows&) = delete;
  EightRows& operator=(const EightRows&) = delete;

  SEtreeNode* take() {
    float priority = 0;
    return take_smallest(*problem, queue, priority);
  }
  SEtreeNode* child(const SEtreeNode& node, int attribute, int value) {
    for (SEtreeNode* c = node.firstChild; c != nullptr; c = c->nextSibling) {
      if (c->attribute == attribute && c->value == value) return c;
    }
    return nullptr;
  }
  int children(const SEtreeNode& node) {
    int n = 0;
    for (SEtreeNode* c = node.firstChild; c != nullptr; c = c->nextSibling) ++n;
    return n;
  }
};

}  // namespace corvela::testing
