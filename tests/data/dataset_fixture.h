/*
 * Builds small in-memory fixtures for the data-set tests: a Problem with a nominal, a real and a
 * filler attribute, and DataSets whose layout fields are set by hand. One layout keeps every
 * attribute in a code column. The other puts attribute 1 in a float column and the rest in code
 * columns. Both builders size codes, reals and counts to match the row count, with every count 1
 * and every value 0, so a test only writes the cells it cares about.
 */
#pragma once

#include <memory>

#include "data/dataset.h"
#include "run/problem.h"
#include "tests/support/test_support.h"

namespace corvela::testing {

// Attributes: 0 "colour" N (red green), 1 "size" R M (separators 1.5 3), 2 "row" F.
inline std::unique_ptr<Problem> three_attribute_problem() {
  auto problem = make_problem();
  problem->numAttributes = 3;
  Attribute& colour = problem->attributes[0];
  copy_name(colour.name, "colour");
  colour.type = 'N';
  colour.numValues = 2;
  copy_name(colour.valueNames[0], "red");
  copy_name(colour.valueNames[1], "green");
  Attribute& size = problem->attributes[1];
  copy_name(size.name, "size");
  size.type = 'R';
  size.discType = 'M';
  // Three values need numValues - 1 = 2 separators, here 1.5 and 3.0.
  size.numValues = 3;
  size.separators[0] = 1.5f;
  size.separators[1] = 3.0f;
  Attribute& filler = problem->attributes[2];
  copy_name(filler.name, "row");
  filler.type = 'F';
  return problem;
}

// Every attribute a code column, in declaration order.
inline DataSet coded_set(int numAttributes, int rows) {
  DataSet set{};
  set.capacity = rows;
  set.numInstances = rows;
  set.numAttributes = numAttributes;
  set.codeWidth = numAttributes;
  for (int a = 0; a < numAttributes; ++a) set.column[a] = a;
  set.counts.assign(static_cast<std::size_t>(rows), 1);
  // Codes are row-major with codeWidth bytes per row, so row r of attribute a sits at r *
  // codeWidth + column[a].
  set.codes.assign(static_cast<std::size_t>(rows * numAttributes), 0);
  return set;
}

// Attribute 1 in a float column, attributes 0 and 2 in code columns.
inline DataSet raw_set(int rows) {
  DataSet set{};
  set.capacity = rows;
  set.numInstances = rows;
  set.numAttributes = 3;
  set.codeWidth = 2;
  set.realWidth = 1;
  set.isReal[1] = 1;
  set.column[0] = 0;
  // Here column[] indexes within the attribute's own array: attribute 1 is float column 0 and
  // attribute 2 is code column 1, so index 0 serves both attribute 0 and attribute 1.
  set.column[1] = 0;
  set.column[2] = 1;
  set.counts.assign(static_cast<std::size_t>(rows), 1);
  set.codes.assign(static_cast<std::size_t>(rows * 2), 0);
  set.reals.assign(static_cast<std::size_t>(rows), 0.0f);
  return set;
}

inline void fill_fields(Name* fields, const char* a, const char* b, const char* c) {
  copy_name(fields[0], a);
  copy_name(fields[1], b);
  copy_name(fields[2], c);
}

}  // namespace corvela::testing
