// The one home of the interval framework that the searching static schemes share: the
// attribute's values and class codes in sorted order (SortedColumn), the lists of intervals
// over sorted positions, the blocks of equal values that bound every cut and merge, the
// class entropy and value factors both phases score with, and the separators that end each
// scheme. Splitting lives in split_schemes, merging in merge_schemes.

#include "data/intervals.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "data/row_sort.h"
#include "run/log.h"

namespace corvela {

// Folds the successor into `node` and gives the successor back.
void merge_next(IntervalNode& node) {
  IntervalNode* next = node.next;
  for (int c = 0; c < MAX_CLASSES; ++c) node.classCounts[c] += next->classCounts[c];
  node.last = next->last;
  node.next = next->next;
  delete next;
}

// The mean and sigma value factors from 32-bit sums over n positions.
float value_from_sums(int kind, float sum, float squares, int n) {
  if (n <= 0) return 0.0f;
  float mean = sum / static_cast<float>(n);
  if (kind == VALUE_MEAN) return mean;
  float spread = squares / static_cast<float>(n) - mean * mean;
  return spread > 0.0f ? std::sqrt(spread) : 0.0f;
}

IntervalNode* new_interval(const Problem& problem, int first, int last) {
  IntervalNode* node = new (std::nothrow) IntervalNode{};
  if (node == nullptr) {
    log_failure(problem, "Not enough memory (static discretization;2)");
    fatal_exit(problem);
  }
  node->first = first;
  node->last = last;
  node->next = nullptr;
  return node;
}

void free_intervals(IntervalNode* list) {
  while (list != nullptr) {
    IntervalNode* next = list->next;
    delete list;
    list = next;
  }
}

SortedColumn sort_column(const Problem& problem, const DataSet& set, int a,
                         const char* memoryMessage) {
  SortedColumn column;
  const int n = set.numInstances > 0 ? set.numInstances : 0;
  std::vector<int> index;
  try {
    index.resize(static_cast<std::size_t>(n));
    column.values.resize(static_cast<std::size_t>(n));
    column.classes.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    log_failure(problem, memoryMessage);
    fatal_exit(problem);
  }
  for (int i = 0; i < n; ++i) index[static_cast<std::size_t>(i)] = i;
  if (n > 0) sort_by_attribute(problem, set, index.data(), n, a);
  for (int p = 0; p < n; ++p) {
    int row = index[static_cast<std::size_t>(p)];
    column.values[static_cast<std::size_t>(p)] = get_value(set, row, a);
    column.classes[static_cast<std::size_t>(p)] =
        static_cast<int>(get_value(set, row, problem.classAttr));
  }
  return column;
}

IntervalNode* build_blocks(const Problem& problem, const SortedColumn& column, int& count) {
  count = 0;
  const int n = static_cast<int>(column.values.size());
  if (n == 0) return nullptr;
  const float* values = column.values.data();

  // Runs of equal values, built from the largest value down so that each new block goes
  // in front of the list.
  IntervalNode* head = new_interval(problem, n - 1, n - 1);
  float blockValue = values[n - 1];
  count = 1;
  for (int p = n - 1; p >= 0; --p) {
    if (values[p] != blockValue) {
      head->first = p + 1;
      IntervalNode* block = new_interval(problem, p, p);
      block->next = head;
      head = block;
      blockValue = values[p];
      ++count;
    }
    head->classCounts[column.classes[static_cast<std::size_t>(p)]] += 1;
  }
  head->first = 0;

  // Cutting between neighbours that hold one class between them never helps, so they merge.
  for (IntervalNode* block = head; block->next != nullptr;) {
    int classes = 0;
    for (int c = 0; c < MAX_CLASSES; ++c) {
      if (block->classCounts[c] + block->next->classCounts[c] > 0) ++classes;
    }
    if (classes <= 1) {
      merge_next(*block);
      --count;
    } else {
      block = block->next;
    }
  }
  return head;
}

IntervalNode* whole_interval(const Problem& problem, const SortedColumn& column) {
  const int n = static_cast<int>(column.values.size());
  if (n == 0) return nullptr;
  IntervalNode* node = new_interval(problem, 0, n - 1);
  for (int p = 0; p < n; ++p) node->classCounts[column.classes[static_cast<std::size_t>(p)]] += 1;
  return node;
}

float class_entropy(const int* x, int n) {
  long long total = 0;
  for (int c = 0; c < n; ++c) total += x[c];
  if (total <= 0) return 0.0f;
  // The share and the running sum are floats; each term is formed with the double logarithm
  // and the sum rounded to float after every class.
  float h = 0.0f;
  for (int c = 0; c < n; ++c) {
    if (x[c] > 0) {
      const float share = static_cast<float>(x[c]) / static_cast<float>(total);
      h = static_cast<float>(static_cast<double>(h) -
                             static_cast<double>(share) * std::log(static_cast<double>(share)));
    }
  }
  return h;
}

float value_of(int kind, const float* values, int first, int last) {
  if (kind == VALUE_NONE) return 1.0f;
  if (first > last) return 0.0f;
  if (kind == VALUE_RANGE) return values[last] - values[first];
  float sum = 0.0f;
  float squares = 0.0f;
  for (int p = first; p <= last; ++p) {
    sum += values[p];
    squares += values[p] * values[p];
  }
  return value_from_sums(kind, sum, squares, last - first + 1);
}

void set_separators(Problem& problem, const SortedColumn& column, int a, IntervalNode* intervals) {
  Attribute& attribute = problem.attributes[a];
  const float* values = column.values.data();
  int count = 0;
  for (IntervalNode* node = intervals; node != nullptr; node = node->next) {
    if (node->next != nullptr && count < MAX_VALUES - 1) {
      float sum = values[node->last] + values[node->next->first];
      attribute.separators[count] = static_cast<float>(sum * 0.5);
    }
    ++count;
  }
  // An empty training set still leaves the attribute one value that every number falls into.
  attribute.numValues = count > 0 ? count : 1;
  free_intervals(intervals);
}

void print_intervals(const Problem& problem, const SortedColumn& column,
                     const IntervalNode* intervals) {
  int ordinal = 1;
  for (const IntervalNode* node = intervals; node != nullptr; node = node->next) {
    std::fprintf(problem.logStream, "%d. %f-%f (", ordinal,
                 static_cast<double>(column.values[static_cast<std::size_t>(node->first)]),
                 static_cast<double>(column.values[static_cast<std::size_t>(node->last)]));
    for (int c = 0; c < problem.numClasses; ++c) {
      std::fprintf(problem.logStream, " %d", node->classCounts[c]);
    }
    std::fprintf(problem.logStream, ")\n");
    ++ordinal;
  }
}

}  // namespace corvela
