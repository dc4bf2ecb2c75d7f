#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "run/problem.h"

namespace corvela {

// A loaded data set: one signed byte per attribute and row once loading is done, a count per
// row (how many identical file lines it stands for) and the per-row balance kept by learning.
// While the training set is loaded the numeric attributes sit in float columns (`reals`).
// An absent array is an empty vector.
struct DataSet {
  int capacity;
  int numInstances;
  int numAttributes;
  int codeWidth;
  int realWidth;
  std::array<int, MAX_ATTRIBUTES> isReal;
  std::array<int, MAX_ATTRIBUTES> column;
  std::vector<int> counts;
  std::vector<float> reals;
  std::vector<std::int8_t> codes;
  std::vector<std::int16_t> balance;
  // Every change of a row between new (balance below 1) and covered, in order: row + 1 when
  // the row stopped being new, -(row + 1) when it became new again. Learning keeps it so
  // that a node's new counts can be brought up to date from the rows that changed.
  std::vector<int> newChanges;
  // Rows grouped by attribute and value code, ascending within a group: the rows of code v
  // of attribute a are valueRows[valueStart[a * MAX_VALUES + v] .. valueStart[... + 1]).
  // Empty until index_value_rows builds it; rows whose code lies outside 0..15 are in none.
  std::vector<int> valueRows;
  std::vector<int> valueStart;
  // Per attribute, 1 + the largest low four bits of a code in any row (0 without rows), so
  // that tables by value need only that many rows; empty until index_value_rows.
  std::vector<int> codeLimit;
  // The codes again, attribute by attribute: code of attribute a in row r at
  // a * numInstances + r, so that testing one condition over many rows stays in one column.
  // Empty until index_value_rows.
  std::vector<std::int8_t> columnCodes;
};

// The value of an attribute in a row: the float in `reals` or the code in `codes`.
// Defined here because every scan of the rows calls it once per row.
inline float get_value(const DataSet& set, int row, int attribute) {
  const std::size_t r = static_cast<std::size_t>(row);
  const std::size_t c = static_cast<std::size_t>(set.column[static_cast<std::size_t>(attribute)]);
  if (set.isReal[static_cast<std::size_t>(attribute)]) {
    return set.reals[r * static_cast<std::size_t>(set.realWidth) + c];
  }
  return static_cast<float>(set.codes[r * static_cast<std::size_t>(set.codeWidth) + c]);
}

// Stores a value: a float in `reals`, or the value cut to an 8-bit code in `codes`.
void set_value(DataSet& set, int row, int attribute, float value);

// Exchanges the values of every attribute and the counts of two rows (not the balance).
void swap_rows(DataSet& set, int a, int b);

// Compares two rows attribute by attribute in index order: 1, -1 or 0.
int compare_rows(const DataSet& set, int a, int b);

// Writes "Training Set:\n" and one line per row: its count and every value.
void print_training_set(std::FILE* stream, const DataSet& set);

// Gives back codes, reals, counts and balance; the record itself stays with its owner.
void free_data_set(DataSet& set);

// Builds valueRows and valueStart from the codes of a loaded set, so that the rows with
// one attribute value can be visited without a pass over every row.
void index_value_rows(DataSet& set);

}  // namespace corvela
