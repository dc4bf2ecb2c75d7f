#pragma once

#include <string>
#include <vector>

namespace corvela_import {

// One data row as read, with the line of the file where it begins (counted from 1).
struct TableRow {
  std::vector<std::string> fields;
  int line;
};

// A whole input file: the column names and the data rows. For an ARFF file, `declared`
// holds each attribute's declared type word ("numeric", "nominal", "string", ...) and
// `nominalValues` the values an ARFF nominal attribute lists; both stay empty for CSV.
struct Table {
  std::string path;
  std::vector<std::string> columns;
  int headerLine = 0;
  std::vector<TableRow> rows;
  std::vector<std::string> declared;
  std::vector<std::vector<std::string>> nominalValues;
};

// Reads a CSV file with a header row: RFC 4180 quoting, the given one-byte delimiter,
// UTF-8 (a leading byte-order mark is skipped), LF or CR LF line ends; blank lines are
// skipped. Returns 0, or -1 after writing a message naming the file (and the line where it
// applies) on standard error: a file that cannot be read, an empty file, a header without
// data rows, malformed quoting, a row whose field count differs from the header's.
[[nodiscard]] int read_csv(const std::string& path, char delimiter, Table& table);

// Reads a dense ARFF file: the @relation, @attribute and @data parts, "%" comments, values
// quoted with ' or ". Sparse data ("{...}" rows) and relational attributes are refused with
// a message; other failures are reported as for read_csv.
[[nodiscard]] int read_arff(const std::string& path, Table& table);

// True when the path ends in ".arff" in any letter case.
bool is_arff_path(const std::string& path);

}  // namespace corvela_import
