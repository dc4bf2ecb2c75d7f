/*
 * Test helpers that build a SortedColumn from value and class vectors, build one IntervalNode from
 * its row range and leading class counts, and flatten a linked interval list into text so that a
 * whole list compares in one expectation.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "data/intervals.h"

namespace corvela::testing {

inline SortedColumn column_of(std::vector<float> values, std::vector<int> classes) {
  SortedColumn column;
  column.values = std::move(values);
  column.classes = std::move(classes);
  return column;
}

inline IntervalNode node_of(int first, int last, std::initializer_list<int> counts) {
  IntervalNode node{};
  node.first = first;
  node.last = last;
  int c = 0;
  // Counts fill classCounts from index 0. Slots past the list stay zero because the node is
  // value-initialised.
  for (int n : counts) node.classCounts[static_cast<std::size_t>(c++)] = n;
  return node;
}

// "first-last:a,b;" for each interval, to compare lists in one line.
inline std::string describe(const IntervalNode* list, int numClasses) {
  std::string text;
  for (const IntervalNode* node = list; node != nullptr; node = node->next) {
    text += std::to_string(node->first) + "-" + std::to_string(node->last) + ":";
    for (int c = 0; c < numClasses; ++c) {
      text += (c > 0 ? "," : "") + std::to_string(node->classCounts[static_cast<std::size_t>(c)]);
    }
    text += ";";
  }
  return text;
}

}  // namespace corvela::testing
