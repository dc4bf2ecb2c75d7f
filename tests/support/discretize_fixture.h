#pragma once

#include <initializer_list>
#include <vector>

#include "data/dataset.h"
#include "run/problem.h"

namespace corvela::testing {

// One training row of the fixture: the number and the class code.
struct RawRow {
  float value;
  int cls;
};

// Fills a Problem and a DataSet as the loader leaves them while it discretizes: attribute 0
// "x" numeric and static with the given scheme words (the rest "null"), attribute 1 the
// nominal class with `numClasses` values "a", "b", ...; the set holds the numbers in a float
// column and the classes in a code column, every row standing for one line. The statistics
// of "x" are all 0, so the statistics line reads "Min=0, Max=0, Avg=0, STD=0".
inline void make_raw_set(Problem& problem, DataSet& set, const std::vector<RawRow>& rows,
                         int numClasses, const char* scheme,
                         std::initializer_list<const char*> args) {
  problem.numAttributes = 2;
  problem.classAttr = 1;
  problem.numClasses = numClasses;
  problem.numNumericAttrs = 1;
  problem.numOtherAttrs = 1;
  Attribute& x = problem.attributes[0];
  copy_name(x.name, "x");
  x.type = 'R';
  x.discType = 'S';
  x.isNumeric = 1;
  x.column = 0;
  copy_name(x.scheme, scheme);
  for (Name& word : x.schemeArgs) copy_name(word, "null");
  int pos = 0;
  for (const char* word : args) copy_name(x.schemeArgs[static_cast<std::size_t>(pos++)], word);
  x.minValue = x.maxValue = x.mean = x.stdDev = 0.0f;
  Attribute& cls = problem.attributes[1];
  copy_name(cls.name, "class");
  cls.type = 'N';
  cls.isNumeric = 0;
  cls.column = 0;
  cls.numValues = numClasses;
  for (int c = 0; c < numClasses; ++c) {
    const char name[2] = {static_cast<char>('a' + c), '\0'};
    copy_name(cls.valueNames[static_cast<std::size_t>(c)], name);
  }

  const int n = static_cast<int>(rows.size());
  set = DataSet{};
  set.capacity = n;
  set.numInstances = n;
  set.numAttributes = 2;
  set.realWidth = 1;
  set.codeWidth = 1;
  set.isReal[0] = 1;
  set.column[0] = 0;
  set.isReal[1] = 0;
  set.column[1] = 0;
  set.counts.assign(static_cast<std::size_t>(n), 1);
  set.reals.resize(static_cast<std::size_t>(n));
  set.codes.resize(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    set.reals[static_cast<std::size_t>(r)] = rows[static_cast<std::size_t>(r)].value;
    set.codes[static_cast<std::size_t>(r)] =
        static_cast<std::int8_t>(rows[static_cast<std::size_t>(r)].cls);
  }
}

}  // namespace corvela::testing
