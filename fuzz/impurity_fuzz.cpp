// Fuzzes the impurity library through a host of its own: the input gives the number of
// categories, the two sides' counts (any count an int can hold), and a few points with
// their coordinates, categories and the hyperplane coefficients. Every measure and the split
// bookkeeping run on them.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "impurity/impurity.h"

extern "C" {

int no_of_categories = 0;
int* left_count = nullptr;
int* right_count = nullptr;
int no_of_dimensions = 0;
float* coeff_array = nullptr;
int coeff_modified = 0;

void error(const char*) {}

int* ivector(int low, int high) {
  if (low > high) std::abort();
  return static_cast<int*>(std::calloc(static_cast<std::size_t>(high) + 1, sizeof(int)));
}

void free_ivector(int* v, int, int) { std::free(v); }

float mylog2(double x) { return static_cast<float>(std::log2(x)); }

}  // extern "C"

namespace {

// Takes the next bytes of the input as a T (zero past the end).
template <typename T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

constexpr int MAX_CATEGORIES = 16;
constexpr int MAX_DIMENSIONS = 4;
constexpr int MAX_POINTS = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int n = 1 + take<std::uint8_t>(data, size) % MAX_CATEGORIES;
  std::vector<int> left(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> right(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    // A host's counts are never negative; any other int is one it can hold.
    left[static_cast<std::size_t>(i)] = take<int>(data, size) & 0x7fffffff;
    right[static_cast<std::size_t>(i)] = take<int>(data, size) & 0x7fffffff;
  }
  no_of_categories = n;
  left_count = left.data();
  right_count = right.data();
  volatile float sink = 0.0f;
  sink = maxminority();
  sink = summinority();
  sink = variance();
  sink = info_gain();
  sink = gini_index();
  sink = twoing();
  sink = static_cast<float>(stop_splitting());
  sink = static_cast<float>(largest_element(left_count, n));

  // Points of an oblique split; a category outside 1..n is one a careless host might pass.
  const int d = 1 + take<std::uint8_t>(data, size) % MAX_DIMENSIONS;
  const int m = take<std::uint8_t>(data, size) % (MAX_POINTS + 1);
  std::vector<float> coefficients(static_cast<std::size_t>(d) + 2, 0.0f);
  for (int j = 1; j <= d + 1; ++j)
    coefficients[static_cast<std::size_t>(j)] = take<float>(data, size);
  std::vector<std::vector<float>> coordinates(static_cast<std::size_t>(m) + 1);
  std::vector<ImpurityPoint> points(static_cast<std::size_t>(m) + 1);
  std::vector<ImpurityPoint*> pointers(static_cast<std::size_t>(m) + 1, nullptr);
  for (int i = 1; i <= m; ++i) {
    auto& x = coordinates[static_cast<std::size_t>(i)];
    x.assign(static_cast<std::size_t>(d) + 1, 0.0f);
    for (int j = 1; j <= d; ++j) x[static_cast<std::size_t>(j)] = take<float>(data, size);
    ImpurityPoint& point = points[static_cast<std::size_t>(i)];
    point.dimension = x.data();
    point.category = static_cast<int>(take<std::uint8_t>(data, size) % (n + 2));
    point.val = 0.0;
    pointers[static_cast<std::size_t>(i)] = &point;
  }
  no_of_dimensions = d;
  coeff_array = coefficients.data();
  coeff_modified = 1;
  set_counts(pointers.data(), m, 0);
  sink = compute_impurity(m);
  // Values computed first, so that set_counts has no stale values to warn about on every
  // input.
  find_values(pointers.data(), m);
  set_counts(pointers.data(), m, 1);
  sink = compute_impurity(m);
  sink = static_cast<float>(stop_splitting());
  reset_counts();
  (void)sink;
  left_count = nullptr;
  right_count = nullptr;
  coeff_array = nullptr;
  return 0;
}
