#pragma once

#include <string>
#include <vector>

#include "tools/import/table_reader.h"

namespace corvela_import {

// Limits of the system the importer writes for.
constexpr int MAX_ATTRIBUTES = 50;
constexpr int MAX_VALUES = 16;
constexpr int MAX_CLASSES = 10;
constexpr std::size_t MAX_NAME = 63;

// What the user asked for on the command line.
struct ImportOptions {
  std::string input;
  std::string testFile;     // empty: split the input
  std::string className;    // empty: the last column that is kept
  std::string name;         // empty: the input's base name
  std::string description;  // empty: NAME.cvp
  std::vector<std::string> drops;
  double testFraction = 1.0 / 3.0;
  unsigned long seed = 1;
  char delimiter = ',';
};

// How one kept column is written.
enum class ColumnKind { Numeric, Nominal, Filler };

struct ColumnPlan {
  int source;        // index in the input's columns
  std::string name;  // legal, unique attribute name
  ColumnKind kind;
  std::vector<std::string> values;  // legal value names of a nominal column, in code order
  std::size_t intervals = 0;        // of a numeric column: 8, or fewer when it holds fewer numbers
  std::string note;                 // why a column became a filler, for the description's comment
};

// A legal word of at most 63 bytes: blanks and control bytes become "_"; for an attribute
// name also the characters that conditions use, and a leading "*" (a comment mark). A cut
// never splits a UTF-8 character. An empty text becomes "_".
std::string legal_name(const std::string& text, bool attributeName);

// Makes `name` differ from every word in `taken` by a suffix "_2", "_3", ... (kept within
// 63 bytes) and adds the result to `taken`.
std::string unique_name(const std::string& name, std::vector<std::string>& taken);

// True when the text is a finite decimal number that a 32-bit float holds.
bool is_number(const std::string& text);

// Imports as the options say: reads, types, checks, splits and writes NAME.trn, NAME.tst
// and NAME.cvp (or the description file named in the options) in the working folder. Returns 0, or
// 1 after writing every reason on standard error.
[[nodiscard]] int run_import(const ImportOptions& options);

}  // namespace corvela_import
