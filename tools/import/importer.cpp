// Turns a read table into Corvela's files. Every column is typed from the values of the
// training and the test rows together, so that the description declares every value either
// file holds; names and values are made into legal words; what the system cannot hold is
// refused with the column to leave out. The split into training and test rows is stratified
// by class and drawn from a seeded generator whose output the C++ standard fixes, so that a
// rerun with the same seed writes the same files.

#include "tools/import/importer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_set>

#include "run/file_ptr.h"
#include "tools/import/report.h"

namespace corvela_import {
namespace {

using corvela::close_written;
using corvela::FilePtr;
using corvela::open_file;

// True when both paths name one existing file.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// "1 row", "2 rows".
std::string rows_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }

bool is_missing(const std::string& field) { return field.empty() || field == "?"; }

bool contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  return base;
}

std::string file_part(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A row with its class code, for the split.
struct Rows {
  std::vector<const TableRow*> train;
  std::vector<const TableRow*> test;
};

// Chooses round(n * fraction) test rows of every class, by a Fisher-Yates shuffle of the
// class's rows, and keeps both parts in file order.
Rows split_rows(const std::vector<const TableRow*>& rows, const std::vector<int>& classOf,
                int numClasses, double fraction, unsigned long seed) {
  std::mt19937_64 generator(seed);
  std::vector<char> isTest(rows.size(), 0);
  for (int c = 0; c < numClasses; ++c) {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (classOf[i] == c) members.push_back(i);
    }
    for (std::size_t i = members.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(generator() % i);
      std::swap(members[i - 1], members[j]);
    }
    auto wanted =
        static_cast<std::size_t>(std::floor(static_cast<double>(members.size()) * fraction + 0.5));
    for (std::size_t k = 0; k < wanted && k < members.size(); ++k) isTest[members[k]] = 1;
  }
  Rows parts;
  for (std::size_t i = 0; i < rows.size(); ++i)
    (isTest[i] ? parts.test : parts.train).push_back(rows[i]);
  return parts;
}

// The text a data file holds for one field.
std::string field_text(const ColumnPlan& column, const std::string& raw,
                       const std::vector<std::string>& rawValues) {
  if (column.kind == ColumnKind::Filler) return "-";
  if (column.kind == ColumnKind::Numeric) {
    if (is_missing(raw)) return "?";
    if (raw.size() <= MAX_NAME) return raw;
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", std::strtod(raw.c_str(), nullptr));
    return text;
  }
  std::string key = is_missing(raw) ? "?" : raw;
  auto at = std::find(rawValues.begin(), rawValues.end(), key);
  return column.values[static_cast<std::size_t>(at - rawValues.begin())];
}

int write_data(const std::string& path, const std::vector<const TableRow*>& rows,
               const std::vector<ColumnPlan>& plan,
               const std::vector<std::vector<std::string>>& rawValues) {
  FilePtr file = open_file(path.c_str(), "w");
  if (!file) {
    report(path, 0, "cannot create the file: %s", std::strerror(errno));
    return -1;
  }
  for (const TableRow* row : rows) {
    for (std::size_t k = 0; k < plan.size(); ++k) {
      const ColumnPlan& column = plan[k];
      std::string text =
          field_text(column, row->fields[static_cast<std::size_t>(column.source)], rawValues[k]);
      std::fprintf(file.get(), k == 0 ? "%s" : " %s", text.c_str());
    }
    std::fputc('\n', file.get());
  }
  if (close_written(file) < 0) {
    report(path, 0, "cannot write the file: %s", std::strerror(errno));
    return -1;
  }
  return 0;
}

// The problem description: the files, the attributes, a learn+test run and general
// settings, each with a comment that says what it does and how to change it. Comment lines
// stay well under the 46 words a description line may hold.
int write_description(const std::string& path, const std::string& name, const std::string& source,
                      const std::vector<ColumnPlan>& plan, int classColumn, std::size_t trainRows,
                      std::size_t testRows, bool haveTest) {
  FilePtr file = open_file(path.c_str(), "w");
  if (!file) {
    report(path, 0, "cannot create the file: %s", std::strerror(errno));
    return -1;
  }
  std::FILE* f = file.get();
  // The log file comes first, so that only two lines echo to the terminal before it opens.
  std::fprintf(f, "files\n");
  std::fprintf(f, "log-file %s.log\n", name.c_str());
  std::fprintf(f, "* %s: made by corvela-import from %s\n", name.c_str(),
               file_part(source).c_str());
  if (haveTest) {
    std::fprintf(f, "* training: %s in %s.trn; test: %s in %s.tst\n", rows_text(trainRows).c_str(),
                 name.c_str(), rows_text(testRows).c_str(), name.c_str());
  } else {
    std::fprintf(f, "* training: %s in %s.trn; no test rows\n", rows_text(trainRows).c_str(),
                 name.c_str());
  }
  std::fprintf(f, "* Run it with: corvela %s\n", path.c_str());
  std::fprintf(
      f, "* the log gets the echo of this file, the intervals, the rules and the test result;\n");
  std::fprintf(f, "* RULES_LINE_FORM lists the learned rules, one rule a line\n");
  std::fprintf(f, "log RULES_LINE_FORM\n");
  std::fprintf(f, "* the output file gets one result line per test row\n");
  std::fprintf(f, "output-file %s.out\n", name.c_str());
  std::fprintf(f, "tset-file %s.trn\n", name.c_str());
  if (haveTest) std::fprintf(f, "pset-file %s.tst\n", name.c_str());
  std::fprintf(f, "attributes\n");
  std::fprintf(f, "* one line per column, in the order of the data files\n");
  std::fprintf(f, "* N: nominal, then its values; R S uniform-count 8: numeric, cut into\n");
  std::fprintf(f, "* 8 intervals of about equal counts (fewer for a column of fewer numbers;\n");
  std::fprintf(f, "* try 4 to 12, or another scheme such as chi-merge 2 8 0.05);\n");
  std::fprintf(f, "* F: a column that is read and ignored\n");
  for (const ColumnPlan& column : plan) {
    if (!column.note.empty())
      std::fprintf(f, "* %s: %s\n", column.name.c_str(), column.note.c_str());
    switch (column.kind) {
      case ColumnKind::Numeric:
        std::fprintf(f, "%s R S uniform-count %zu\n", column.name.c_str(), column.intervals);
        break;
      case ColumnKind::Filler:
        std::fprintf(f, "%s F -\n", column.name.c_str());
        break;
      case ColumnKind::Nominal:
        std::fprintf(f, "%s N", column.name.c_str());
        for (const std::string& value : column.values) std::fprintf(f, " %s", value.c_str());
        std::fputc('\n', f);
        break;
    }
  }
  std::fprintf(f, "process\n");
  if (haveTest) {
    std::fprintf(f, "* learn+test: learn rules from the training rows, then test them\n");
    std::fprintf(f, "process-type learn+test\n");
  } else {
    std::fprintf(f, "* learn: learn rules from the training rows only\n");
    std::fprintf(f, "process-type learn\n");
  }
  std::fprintf(f, "class-attr %s\n", plan[static_cast<std::size_t>(classColumn)].name.c_str());
  std::fprintf(f, "learning\n");
  std::fprintf(f, "* search best first, preferring conjunctions that cover many new rows\n");
  std::fprintf(f, "exploration-policy new-support significance\n");
  std::fprintf(f, "* a rule has at most 3 conditions; a node grows children only on its\n");
  std::fprintf(f, "* best-ranked attributes (ranks 0 to 5)\n");
  std::fprintf(f, "max-conds 3\n");
  std::fprintf(f, "max-beam 5\n");
  std::fprintf(f, "* a rule covers at least 2 training rows, 1 of them not yet covered,\n");
  std::fprintf(f, "* and at least 85 percent of what it covers is its class (try 80 to 95)\n");
  std::fprintf(f, "min-tset-support 2\n");
  std::fprintf(f, "min-new-tset-support 1\n");
  std::fprintf(f, "min-percent-support 85\n");
  std::fprintf(f, "* a rule's class share must be significant at 0.01 (binomial test)\n");
  std::fprintf(f, "significance-method binomial-each\n");
  std::fprintf(f, "minimum-significance 0.01\n");
  std::fprintf(f, "final-rules-file %s.rul\n", name.c_str());
  std::fprintf(f, "classification\n");
  std::fprintf(f, "* matching rules vote for their class, weighted by their accuracy\n");
  std::fprintf(f, "resolution-criterion accuracy line\n");
  if (close_written(file) < 0) {
    report(path, 0, "cannot write the file: %s", std::strerror(errno));
    return -1;
  }
  return 0;
}

// Reads the input and the test file the options name; the test file must have the input's
// columns, in the same order. -1 after a message when either cannot be used.
[[nodiscard]] int read_inputs(const ImportOptions& options, Table& table, Table& testTable) {
  bool arff = is_arff_path(options.input);
  if ((arff ? read_arff(options.input, table) : read_csv(options.input, options.delimiter, table)) <
      0) {
    return -1;
  }
  if (options.testFile.empty()) return 0;
  bool testArff = is_arff_path(options.testFile);
  if ((testArff ? read_arff(options.testFile, testTable)
                : read_csv(options.testFile, options.delimiter, testTable)) < 0) {
    return -1;
  }
  if (testTable.columns.size() != table.columns.size()) {
    report(options.testFile, testTable.headerLine, "%zu columns, but %s has %zu",
           testTable.columns.size(), options.input.c_str(), table.columns.size());
    return -1;
  }
  for (std::size_t k = 0; k < table.columns.size(); ++k) {
    if (testTable.columns[k] != table.columns[k]) {
      report(options.testFile, testTable.headerLine, "column %zu is '%s', but in %s it is '%s'",
             k + 1, testTable.columns[k].c_str(), options.input.c_str(), table.columns[k].c_str());
      return -1;
    }
  }
  return 0;
}

// The columns to keep (keep[k] is 1 for each) and the class column among them (classSource,
// an index in the input's columns): the one named by --class, else the last one kept. -1
// after a message when a name is unknown, the class is dropped, or the kept columns are too
// many or too few.
[[nodiscard]] int choose_columns(const ImportOptions& options, const Table& table,
                                 std::vector<char>& keep, int& classSource) {
  const std::size_t numColumns = table.columns.size();
  keep.assign(numColumns, 1);
  for (const std::string& drop : options.drops) {
    auto at = std::find(table.columns.begin(), table.columns.end(), drop);
    if (at == table.columns.end()) {
      report(options.input, 0, "--drop %s: there is no column of that name", drop.c_str());
      return -1;
    }
    keep[static_cast<std::size_t>(at - table.columns.begin())] = 0;
  }
  classSource = -1;
  if (!options.className.empty()) {
    auto at = std::find(table.columns.begin(), table.columns.end(), options.className);
    if (at == table.columns.end()) {
      report(options.input, 0, "--class %s: there is no column of that name",
             options.className.c_str());
      return -1;
    }
    classSource = static_cast<int>(at - table.columns.begin());
    if (!keep[static_cast<std::size_t>(classSource)]) {
      report(options.input, 0, "the class column %s cannot be dropped", options.className.c_str());
      return -1;
    }
  } else {
    for (std::size_t k = numColumns; k-- > 0;) {
      if (keep[k]) {
        classSource = static_cast<int>(k);
        break;
      }
    }
    if (classSource < 0) {
      report(options.input, 0, "every column is dropped");
      return -1;
    }
  }
  std::size_t kept = static_cast<std::size_t>(std::count(keep.begin(), keep.end(), 1));
  if (kept > static_cast<std::size_t>(MAX_ATTRIBUTES)) {
    report(
        options.input, 0,
        "%zu columns, but Corvela holds at most %d attributes; leave some out with --drop COLUMN",
        kept, MAX_ATTRIBUTES);
    return -1;
  }
  if (kept < 2) {
    report(options.input, 0,
           "only the class column is left; Corvela needs at least one more column");
    return -1;
  }
  return 0;
}

// The rows of both files that have a class value, in file order. Rows without one cannot be
// learned from or tested: they are left out, with a note. -1 after a message when no row of
// the input is left.
[[nodiscard]] int rows_with_class(const ImportOptions& options, const Table& table,
                                  const Table& testTable, int classSource,
                                  std::vector<const TableRow*>& rows,
                                  std::vector<const TableRow*>& testRows) {
  std::size_t skipped = 0;
  for (const TableRow& row : table.rows) {
    if (is_missing(row.fields[static_cast<std::size_t>(classSource)])) {
      ++skipped;
    } else {
      rows.push_back(&row);
    }
  }
  for (const TableRow& row : testTable.rows) {
    if (is_missing(row.fields[static_cast<std::size_t>(classSource)])) {
      ++skipped;
    } else {
      testRows.push_back(&row);
    }
  }
  if (skipped > 0) {
    report("", 0, "note: %zu %s without a class value left out", skipped,
           skipped == 1 ? "row" : "rows");
  }
  if (rows.empty()) {
    report(options.input, 0, "no row has a class value");
    return -1;
  }
  return 0;
}

// The rows a column is typed from: the input's kept rows, then the test file's.
struct TypingRows {
  std::vector<const TableRow*> all;
  std::size_t inputRows;  // how many of `all` come from the input
};

// What the rows hold in one column.
struct ColumnValues {
  std::vector<std::string> raw;          // distinct raw texts in order of first appearance
  std::unordered_set<std::string> seen;  // the same texts, for a lookup in constant time
  bool missing = false;
  const TableRow* badNumber = nullptr;   // the first row whose field is no number, if sought
  const std::string* badFile = nullptr;  // the file of that row
};

// The values that column k holds over the rows; with numeric, also the first field that is
// no number.
ColumnValues gather_values(const ImportOptions& options, const TypingRows& rows, std::size_t k,
                           bool numeric) {
  ColumnValues values;
  values.badFile = &options.input;
  for (std::size_t r = 0; r < rows.all.size(); ++r) {
    const std::string& field = rows.all[r]->fields[k];
    if (is_missing(field)) {
      values.missing = true;
      continue;
    }
    if (values.seen.insert(field).second) values.raw.push_back(field);
    if (numeric && !is_number(field) && values.badNumber == nullptr) {
      values.badNumber = rows.all[r];
      if (r >= rows.inputRows) values.badFile = &options.testFile;
    }
  }
  return values;
}

// For an ARFF nominal attribute: the values keep their declared order, and a value outside
// them is refused (-1 after a message naming its first row). Declared values that no row
// holds are left out: they would only use up the attribute's 16 values.
[[nodiscard]] int keep_declared_values(const ImportOptions& options, const Table& table,
                                       const TypingRows& rows, std::size_t k,
                                       ColumnValues& values) {
  const std::vector<std::string>& listed = table.nominalValues[k];
  for (const std::string& value : values.raw) {
    if (!contains(listed, value)) {
      for (std::size_t r = 0; r < rows.all.size(); ++r) {
        const TableRow* row = rows.all[r];
        if (row->fields[k] == value) {
          report(r >= rows.inputRows ? options.testFile : options.input, row->line,
                 "'%s' is not one of the values declared for %s", value.c_str(),
                 table.columns[k].c_str());
          return -1;
        }
      }
    }
  }
  values.raw.clear();
  for (const std::string& value : listed) {
    if (values.seen.count(value) > 0 && !contains(values.raw, value)) values.raw.push_back(value);
  }
  return 0;
}

// True, after a message, when the class column has more values than Corvela holds classes,
// or fewer than two.
bool class_refused(const ImportOptions& options, const Table& table, std::size_t k,
                   std::size_t numValues) {
  if (numValues > static_cast<std::size_t>(MAX_CLASSES)) {
    report(
        options.input, 0,
        "the class column %s has %zu values, but Corvela holds at most %d classes; name another with --class NAME",
        table.columns[k].c_str(), numValues, MAX_CLASSES);
    return true;
  }
  if (numValues < 2) {
    report(options.input, 0,
           "the class column %s has only one value; Corvela needs at least two classes",
           table.columns[k].c_str());
    return true;
  }
  return false;
}

// Gives the column its kind, and a nominal column its legal value names, with the raw text
// of each in rawKeys ("?" for the value that stands for a missing field). Returns true,
// after a message, when a nominal attribute would hold more values than the system allows.
bool set_kind(const ImportOptions& options, const Table& table, std::size_t k, bool isClass,
              bool numeric, const ColumnValues& values, ColumnPlan& column,
              std::vector<std::string>& rawKeys) {
  const std::vector<std::string>& raw = values.raw;
  bool refused = false;
  if (numeric) {
    if (raw.size() < 2) {
      column.kind = ColumnKind::Filler;
      column.note = "a single number, read and ignored";
    } else {
      column.kind = ColumnKind::Numeric;
      // More intervals than different numbers would only be empty.
      column.intervals = std::min<std::size_t>(8, raw.size());
    }
  } else if (raw.size() < 2 && !isClass) {
    column.kind = ColumnKind::Filler;
    column.note = raw.empty() ? "no values, read and ignored" : "a single value, read and ignored";
  } else {
    column.kind = ColumnKind::Nominal;
    std::size_t count = raw.size() + (values.missing && !isClass ? 1 : 0);
    if (!isClass && count > static_cast<std::size_t>(MAX_VALUES)) {
      report(
          options.input, 0,
          "the column %s has %zu different values, but a nominal attribute holds at most %d; leave it out with --drop %s",
          table.columns[k].c_str(), count, MAX_VALUES, table.columns[k].c_str());
      refused = true;
    }
    std::vector<std::string> takenValues;
    for (const std::string& value : raw) {
      column.values.push_back(unique_name(legal_name(value, false), takenValues));
      rawKeys.push_back(value);
    }
    if (values.missing && !isClass) {
      column.values.push_back(unique_name("?", takenValues));
      rawKeys.push_back("?");
    }
  }
  return refused;
}

// Types input column k from the rows of both files into column and rawKeys. Returns -1
// after a message when a row holds what its ARFF declaration forbids (nothing more is
// checked then); else 0, with refused set after a message when the system cannot hold the
// column as it is.
[[nodiscard]] int type_column(const ImportOptions& options, const Table& table,
                              const TypingRows& rows, std::size_t k, bool isClass,
                              ColumnPlan& column, std::vector<std::string>& rawKeys,
                              bool& refused) {
  const std::string declared = table.declared.empty() ? "" : table.declared[k];
  bool numeric = !isClass && declared != "nominal";
  ColumnValues values = gather_values(options, rows, k, numeric);
  if (declared == "numeric" && values.badNumber != nullptr) {
    report(*values.badFile, values.badNumber->line,
           "'%s' in the numeric attribute %s is not a number", values.badNumber->fields[k].c_str(),
           table.columns[k].c_str());
    return -1;
  }
  if (numeric && (values.badNumber != nullptr || values.raw.empty())) numeric = false;
  if (declared == "nominal" && keep_declared_values(options, table, rows, k, values) < 0) {
    return -1;
  }
  if (isClass && class_refused(options, table, k, values.raw.size())) refused = true;
  if (set_kind(options, table, k, isClass, numeric, values, column, rawKeys)) refused = true;
  return 0;
}

// Types every kept column from the rows of both files: plan gets one entry per kept column,
// rawValues the raw text of each value of it, classColumn the class's place in plan. -1
// after every message when a column cannot be held.
[[nodiscard]] int plan_columns(const ImportOptions& options, const Table& table,
                               const std::vector<char>& keep, int classSource,
                               const TypingRows& rows, std::vector<ColumnPlan>& plan,
                               std::vector<std::vector<std::string>>& rawValues, int& classColumn) {
  std::vector<std::string> takenNames;
  classColumn = -1;
  bool refused = false;
  for (std::size_t k = 0; k < table.columns.size(); ++k) {
    if (!keep[k]) continue;
    const bool isClass = static_cast<int>(k) == classSource;
    ColumnPlan column;
    column.source = static_cast<int>(k);
    column.name = unique_name(legal_name(table.columns[k], true), takenNames);
    std::vector<std::string> rawKeys;
    if (type_column(options, table, rows, k, isClass, column, rawKeys, refused) < 0) return -1;
    if (isClass) classColumn = static_cast<int>(plan.size());
    plan.push_back(column);
    rawValues.push_back(rawKeys);
  }
  return refused ? -1 : 0;
}

// The training and test rows: those of the two files when a test file is given, else a
// stratified split of the input's rows by the class code of each.
Rows split_parts(const ImportOptions& options, const std::vector<const TableRow*>& rows,
                 const std::vector<const TableRow*>& testRows, int classSource,
                 const std::vector<std::string>& classKeys) {
  Rows parts;
  if (!options.testFile.empty()) {
    parts.train = rows;
    parts.test = testRows;
    return parts;
  }
  std::vector<int> classOf;
  for (const TableRow* row : rows) {
    const std::string& value = row->fields[static_cast<std::size_t>(classSource)];
    classOf.push_back(
        static_cast<int>(std::find(classKeys.begin(), classKeys.end(), value) - classKeys.begin()));
  }
  return split_rows(rows, classOf, static_cast<int>(classKeys.size()), options.testFraction,
                    options.seed);
}

// The base name of the files written: --name, else the input's base name made legal. A
// description keeps file names of at most 63 characters, ".cvp" included.
std::string output_name(const ImportOptions& options) {
  std::string name = options.name;
  if (name.empty()) {
    name = legal_name(base_name(options.input), false);
    std::size_t cut = MAX_NAME - 4;
    if (name.size() > cut) {
      while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
      name.resize(cut);
    }
  }
  return name;
}

}  // namespace

std::string legal_name(const std::string& text, bool attributeName) {
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool bad = c <= 0x20 || c == 0x7F || c == 0xFF;
    if (attributeName && std::strchr("()=<>", ch) != nullptr) bad = true;
    out += bad ? '_' : ch;
  }
  if (attributeName && !out.empty() && out[0] == '*') out[0] = '_';
  if (out.empty()) out = "_";
  if (out.size() > MAX_NAME) {
    std::size_t cut = MAX_NAME;
    // Never cut inside a UTF-8 character: back off over its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

std::string unique_name(const std::string& name, std::vector<std::string>& taken) {
  std::string result = name;
  for (int n = 2; contains(taken, result); ++n) {
    std::string suffix = "_" + std::to_string(n);
    std::string base = name;
    if (base.size() + suffix.size() > MAX_NAME) {
      std::size_t cut = MAX_NAME - suffix.size();
      while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
      base.resize(cut);
    }
    result = base + suffix;
  }
  taken.push_back(result);
  return result;
}

bool is_number(const std::string& text) {
  std::size_t i = 0;
  std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  double value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

int run_import(const ImportOptions& options) {
  Table table;
  Table testTable;
  if (read_inputs(options, table, testTable) < 0) return 1;
  std::vector<char> keep;
  int classSource = -1;
  if (choose_columns(options, table, keep, classSource) < 0) return 1;
  std::vector<const TableRow*> rows;
  std::vector<const TableRow*> testRows;
  if (rows_with_class(options, table, testTable, classSource, rows, testRows) < 0) return 1;

  TypingRows typingRows{rows, rows.size()};
  typingRows.all.insert(typingRows.all.end(), testRows.begin(), testRows.end());
  std::vector<ColumnPlan> plan;
  std::vector<std::vector<std::string>>
      rawValues;  // per planned column: the raw text of each value
  int classColumn = -1;
  if (plan_columns(options, table, keep, classSource, typingRows, plan, rawValues, classColumn) <
      0) {
    return 1;
  }
  Rows parts = split_parts(options, rows, testRows, classSource,
                           rawValues[static_cast<std::size_t>(classColumn)]);
  bool givenTest = !options.testFile.empty();
  bool haveTest = givenTest || options.testFraction > 0;

  // Never write over an input.
  std::string name = output_name(options);
  const std::string outputs[] = {name + ".trn", name + ".tst",
                                 options.description.empty() ? name + ".cvp" : options.description};
  for (const std::string& output : outputs) {
    if (same_file(output, options.input) || (givenTest && same_file(output, options.testFile))) {
      report("", 0, "%s would overwrite an input file; choose another name with --name NAME",
             output.c_str());
      return 1;
    }
  }
  if (write_data(outputs[0], parts.train, plan, rawValues) < 0) return 1;
  if (haveTest && write_data(outputs[1], parts.test, plan, rawValues) < 0) return 1;
  if (write_description(outputs[2], name, options.input, plan, classColumn, parts.train.size(),
                        parts.test.size(), haveTest) < 0) {
    return 1;
  }
  std::printf("wrote %s (%s)", outputs[0].c_str(), rows_text(parts.train.size()).c_str());
  if (haveTest) std::printf(", %s (%s)", outputs[1].c_str(), rows_text(parts.test.size()).c_str());
  std::printf(" and %s\n", outputs[2].c_str());
  return 0;
}

}  // namespace corvela_import
