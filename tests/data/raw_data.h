#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "data/dataset.h"
#include "run/problem.h"
#include "tests/support/test_support.h"

namespace corvela::testing {

// A training set in its raw layout: numeric attribute 0 "x" in a float column and the
// nominal class 1 "class" (lo hi) in a code column, every row standing for one line.
struct RawData {
  std::unique_ptr<Problem> problem;
  DataSet set{};
};

inline RawData raw_data(const std::vector<float>& xs, const std::vector<int>& classes) {
  RawData data{make_problem(), {}};
  Problem& problem = *data.problem;
  problem.numAttributes = 2;
  problem.classAttr = 1;
  problem.numClasses = 2;
  Attribute& x = problem.attributes[0];
  copy_name(x.name, "x");
  x.type = 'R';
  x.isNumeric = 1;
  Attribute& cls = problem.attributes[1];
  copy_name(cls.name, "class");
  cls.type = 'N';
  cls.numValues = 2;
  copy_name(cls.valueNames[0], "lo");
  copy_name(cls.valueNames[1], "hi");

  DataSet& set = data.set;
  const int n = static_cast<int>(xs.size());
  set.capacity = set.numInstances = n;
  set.numAttributes = 2;
  set.codeWidth = set.realWidth = 1;
  set.isReal[0] = 1;
  set.counts.assign(xs.size(), 1);
  set.reals = xs;
  set.codes.assign(xs.size(), 0);
  for (int r = 0; r < n; ++r) set_value(set, r, 1, static_cast<float>(classes[r]));
  return data;
}

// The row sort by one attribute written plainly as documented: exchange sort below 20
// entries (smaller value first, equal values by smaller class), else halves at n/2 merged
// with the second half's head taken unless it is strictly greater.
inline void documented_sort(const Problem& problem, const DataSet& set, int* index, int n, int a) {
  const auto value = [&](int i) { return get_value(set, index[i], a); };
  const auto cls = [&](int i) { return get_value(set, index[i], problem.classAttr); };
  if (n < 20) {
    for (int i = 0; i < n - 1; ++i) {
      for (int p = i + 1; p < n; ++p) {
        if (value(p) < value(i) || (value(p) == value(i) && cls(p) < cls(i))) {
          std::swap(index[i], index[p]);
        }
      }
    }
    return;
  }
  const int h = n / 2;
  documented_sort(problem, set, index, h, a);
  documented_sort(problem, set, index + h, n - h, a);
  std::vector<int> merged;
  int f = 0;
  int s = h;
  while (f < h || s < n) {
    if (f < h && (s >= n || value(s) > value(f))) {
      merged.push_back(index[f++]);
    } else {
      merged.push_back(index[s++]);
    }
  }
  std::copy(merged.begin(), merged.end(), index);
}

}  // namespace corvela::testing
