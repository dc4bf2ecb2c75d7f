#pragma once

// A minimal host program for the impurity library's tests: the globals and functions the
// library expects its host to define, with C linkage. Each test program includes this header
// exactly once, since it defines the symbols. Messages passed to error() and the arrays handed
// out by ivector() are recorded so tests can check them.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "impurity/impurity.h"

extern "C" {

int no_of_categories = 0;
int* left_count = nullptr;
int* right_count = nullptr;
int no_of_dimensions = 0;
float* coeff_array = nullptr;
int coeff_modified = 0;

}  // extern "C"

namespace test_host {

struct Allocation {
  int* array;
  int low;
  int high;
};

// Every text passed to error(), in order.
inline std::vector<std::string> errors;
// Arrays from ivector() not yet given back.
inline std::vector<Allocation> liveArrays;
// free_ivector() calls whose array or bounds did not match an ivector() call.
inline int badReleases = 0;

// Count arrays of the two sides for categories 1..n; slot 0 is unused.
struct Sides {
  std::vector<int> left;
  std::vector<int> right;
};

// Puts the given counts of categories 1..n (n = the size of `left`, which `right` must match)
// into `sides` and points the host's globals at them. Clears the recorded errors.
inline void use_sides(Sides& sides, const std::vector<int>& left, const std::vector<int>& right) {
  sides.left.assign(1, 0);
  sides.left.insert(sides.left.end(), left.begin(), left.end());
  sides.right.assign(1, 0);
  sides.right.insert(sides.right.end(), right.begin(), right.end());
  no_of_categories = static_cast<int>(left.size());
  left_count = sides.left.data();
  right_count = sides.right.data();
  errors.clear();
}

}  // namespace test_host

extern "C" {

void error(const char* text) { test_host::errors.emplace_back(text); }

// Arrays are allocated from index 0 up to high, so index arithmetic never leaves the block.
int* ivector(int low, int high) {
  int* array = static_cast<int*>(std::calloc(static_cast<std::size_t>(high) + 1, sizeof(int)));
  test_host::liveArrays.push_back({array, low, high});
  return array;
}

void free_ivector(int* v, int low, int high) {
  for (auto it = test_host::liveArrays.begin(); it != test_host::liveArrays.end(); ++it) {
    if (it->array == v) {
      if (it->low != low || it->high != high) test_host::badReleases++;
      test_host::liveArrays.erase(it);
      std::free(v);
      return;
    }
  }
  test_host::badReleases++;
}

float mylog2(double x) { return static_cast<float>(std::log2(x)); }

}  // extern "C"
