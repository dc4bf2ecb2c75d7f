// The one home of the data set's rows: the row operations that the loader, the discretization
// schemes and the learner share. A row lives in two matrices: float columns for numbers still to be
// discretized, and signed-byte code columns for everything else; `isReal` and `column` say where
// each attribute is.

#include "data/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "run/log.h"

namespace corvela {

// Only truncation toward zero turns a number into a code: 3.7 is stored as 3 and -1.5 as -1.
void set_value(DataSet& set, int row, int attribute, float value) {
  const std::size_t r = static_cast<std::size_t>(row);
  const std::size_t c = static_cast<std::size_t>(set.column[attribute]);
  if (set.isReal[attribute]) {
    set.reals[r * static_cast<std::size_t>(set.realWidth) + c] = value;
  } else {
    set.codes[r * static_cast<std::size_t>(set.codeWidth) + c] =
        static_cast<std::int8_t>(static_cast<int>(value));
  }
}

void swap_rows(DataSet& set, int a, int b) {
  // Swapping a row with itself is skipped, since std::swap_ranges needs ranges that do not
  // overlap.
  if (a == b) return;
  // Whole rows are exchanged, so a class code kept in an extra column travels too.
  const std::size_t ra = static_cast<std::size_t>(a);
  const std::size_t rb = static_cast<std::size_t>(b);
  if (set.codeWidth > 0) {
    const std::size_t w = static_cast<std::size_t>(set.codeWidth);
    std::swap_ranges(set.codes.begin() + static_cast<std::ptrdiff_t>(ra * w),
                     set.codes.begin() + static_cast<std::ptrdiff_t>(ra * w + w),
                     set.codes.begin() + static_cast<std::ptrdiff_t>(rb * w));
  }
  if (set.realWidth > 0) {
    const std::size_t w = static_cast<std::size_t>(set.realWidth);
    std::swap_ranges(set.reals.begin() + static_cast<std::ptrdiff_t>(ra * w),
                     set.reals.begin() + static_cast<std::ptrdiff_t>(ra * w + w),
                     set.reals.begin() + static_cast<std::ptrdiff_t>(rb * w));
  }
  // The count goes with its row, so a sorted set still knows how many file lines each row stands
  // for.
  std::swap(set.counts[ra], set.counts[rb]);
}

int compare_rows(const DataSet& set, int a, int b) {
  // With no float columns the bytes are read directly instead of through get_value. The order is
  // still by attribute index, not by column position.
  if (set.realWidth == 0) {
    // Coded layout: comparing the signed bytes is comparing their float values.
    const std::size_t w = static_cast<std::size_t>(set.codeWidth);
    const std::int8_t* rowA = set.codes.data() + static_cast<std::size_t>(a) * w;
    const std::int8_t* rowB = set.codes.data() + static_cast<std::size_t>(b) * w;
    for (int i = 0; i < set.numAttributes; ++i) {
      const int c = set.column[i];
      if (rowA[c] > rowB[c]) return 1;
      if (rowA[c] < rowB[c]) return -1;
    }
    return 0;
  }
  // A NaN is neither greater nor less, so it counts as equal for that attribute and the next
  // attribute decides.
  for (int i = 0; i < set.numAttributes; ++i) {
    const float va = get_value(set, a, i);
    const float vb = get_value(set, b, i);
    if (va > vb) return 1;
    if (va < vb) return -1;
  }
  return 0;
}

void print_training_set(std::FILE* stream, const DataSet& set) {
  std::fprintf(stream, "Training Set:\n");
  for (int row = 0; row < set.numInstances; ++row) {
    std::fprintf(stream, "%d: ", set.counts[static_cast<std::size_t>(row)]);
    for (int a = 0; a < set.numAttributes; ++a) {
      // Codes print with one decimal as well, so code 3 shows as "3.0".
      std::fprintf(stream, "%.1f ", static_cast<double>(get_value(set, row, a)));
    }
    std::fprintf(stream, "\n");
  }
}

void free_data_set(DataSet& set) {
  // Swapping with an empty vector gives back the storage, which clear() would keep. numInstances
  // and the widths are left as they were.
  std::vector<std::int8_t>().swap(set.codes);
  std::vector<float>().swap(set.reals);
  std::vector<int>().swap(set.counts);
  std::vector<std::int16_t>().swap(set.balance);
  std::vector<int>().swap(set.newChanges);
  std::vector<int>().swap(set.valueRows);
  std::vector<int>().swap(set.valueStart);
  std::vector<int>().swap(set.codeLimit);
  std::vector<std::int8_t>().swap(set.columnCodes);
}

void index_value_rows(DataSet& set) {
  // There is one group per (attribute, value) pair, numbered a * MAX_VALUES + v.
  const std::size_t groups = static_cast<std::size_t>(MAX_ATTRIBUTES) * MAX_VALUES;
  const int attributes = std::min(set.numAttributes, MAX_ATTRIBUTES);
  const std::size_t width = static_cast<std::size_t>(set.codeWidth);
  // Each group's row count goes one slot to its right, so the running sum below turns the counts
  // into start offsets.
  set.valueStart.assign(groups + 1, 0);
  // Attributes that are skipped (real ones, or those past numAttributes) keep a limit of
  // MAX_VALUES. Their columnCodes stay 0.
  set.codeLimit.assign(MAX_ATTRIBUTES, MAX_VALUES);
  const std::size_t rows = static_cast<std::size_t>(std::max(set.numInstances, 0));
  set.columnCodes.assign(static_cast<std::size_t>(std::max(attributes, 0)) * rows, 0);
  std::size_t total = 0;
  for (int a = 0; a < attributes; ++a) {
    if (set.isReal[static_cast<std::size_t>(a)] != 0) continue;  // still raw numbers
    const std::size_t column = static_cast<std::size_t>(set.column[static_cast<std::size_t>(a)]);
    int limit = 0;
    for (int row = 0; row < set.numInstances; ++row) {
      const int v = set.codes[static_cast<std::size_t>(row) * width + column];
      set.columnCodes[static_cast<std::size_t>(a) * rows + static_cast<std::size_t>(row)] =
          static_cast<std::int8_t>(v);
      // The mask keeps the low bits of a code even when it is negative. Code 5 makes the limit at
      // least 6, and code -1 gives -1 & 15 = 15, so the limit becomes 16.
      limit = std::max(limit, (v & (MAX_VALUES - 1)) + 1);
      // Only codes 0..MAX_VALUES-1 get a place in valueRows, and total counts exactly those.
      if (v >= 0 && v < MAX_VALUES) {
        ++set.valueStart[static_cast<std::size_t>(a) * MAX_VALUES + static_cast<std::size_t>(v) +
                         1];
        ++total;
      }
    }
    set.codeLimit[static_cast<std::size_t>(a)] = limit;
  }
  // Running sum: if attribute 0 has 2 rows of code 0 and 3 of code 1, valueStart becomes 0, 2, 5
  // for its first groups.
  for (std::size_t g = 0; g < groups; ++g) set.valueStart[g + 1] += set.valueStart[g];
  set.valueRows.assign(total, 0);
  // Each fill entry is the next free slot of its group. Rows are visited in ascending order, so
  // every group comes out ascending.
  std::vector<int> fill(set.valueStart.begin(), set.valueStart.end() - 1);
  for (int a = 0; a < attributes; ++a) {
    if (set.isReal[static_cast<std::size_t>(a)] != 0) continue;
    const std::size_t column = static_cast<std::size_t>(set.column[static_cast<std::size_t>(a)]);
    for (int row = 0; row < set.numInstances; ++row) {
      const int v = set.codes[static_cast<std::size_t>(row) * width + column];
      if (v >= 0 && v < MAX_VALUES) {
        set.valueRows[static_cast<std::size_t>(
            fill[static_cast<std::size_t>(a) * MAX_VALUES + static_cast<std::size_t>(v)]++)] = row;
      }
    }
  }
}

}  // namespace corvela
