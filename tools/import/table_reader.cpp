// Reads the importer's inputs into one plain table of texts. CSV goes through libcsv, which
// owns the quoting rules; the file is handed to it one byte at a time so that every row
// knows the line it starts on, even when a quoted field holds line ends. ARFF is simple
// enough to read here: a header of @attribute lines, then comma-separated dense rows.

#include "tools/import/table_reader.h"

#include <csv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "run/file_ptr.h"
#include "tools/common/text.h"
#include "tools/import/report.h"

namespace corvela_import {
namespace {

using corvela_tools::lower;

using corvela::FilePtr;
using corvela::open_file;

// The whole file in `text`; -1 after a message when it cannot be opened or read (a
// directory opens but fails to read).
int read_whole_file(const std::string& path, std::string& text) {
  FilePtr file = open_file(path.c_str(), "rb");
  if (!file) {
    report(path, 0, "cannot open the file: %s", std::strerror(errno));
    return -1;
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  if (std::ferror(file.get())) {
    report(path, 0, "cannot read the file: %s", std::strerror(errno));
    return -1;
  }
  return 0;
}

// State shared with libcsv's callbacks while one file is parsed.
struct CsvState {
  Table* table;
  std::vector<std::string> current;
  int line = 1;       // line of the byte being fed
  int startLine = 1;  // line where the current record began
  bool atRecordStart = true;
  bool haveHeader = false;
  int raggedLine = 0;  // first row whose field count differs from the header's
  std::size_t raggedCount = 0;
};

void on_field(void* text, std::size_t length, void* data) {
  auto* state = static_cast<CsvState*>(data);
  state->current.emplace_back(text == nullptr ? "" : static_cast<const char*>(text), length);
}

void on_record(int, void* data) {
  auto* state = static_cast<CsvState*>(data);
  std::vector<std::string> fields;
  fields.swap(state->current);
  state->atRecordStart = true;
  // A line of blanks reaches us as one empty field: it is a blank line.
  if (fields.size() == 1 && fields[0].empty()) return;
  if (!state->haveHeader) {
    state->table->columns = std::move(fields);
    state->table->headerLine = state->startLine;
    state->haveHeader = true;
    return;
  }
  if (fields.size() != state->table->columns.size() && state->raggedLine == 0) {
    state->raggedLine = state->startLine;
    state->raggedCount = fields.size();
  }
  state->table->rows.push_back(TableRow{std::move(fields), state->startLine});
}

int is_blank_with_tab(unsigned char c) { return c == ' ' || c == '\t'; }
int is_blank_only(unsigned char c) { return c == ' '; }

std::string trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Splits ARFF text into items at `separator` (',' for values; ' ' for any run of blanks),
// honouring ' and " quotes with backslash escapes, and stops at a "%" comment outside
// quotes. Returns false for an unterminated quote.
bool split_arff(const std::string& text, char separator, std::vector<std::string>& items) {
  items.clear();
  std::string item;
  bool quotedItem = false;
  bool pending = false;
  std::size_t i = 0;
  auto finish = [&]() {
    items.push_back(quotedItem ? item : trim(item));
    item.clear();
    quotedItem = false;
    pending = false;
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '%') break;
    if (c == '\'' || c == '"') {
      char quote = c;
      ++i;
      item.clear();
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          item += text[i + 1];
          i += 2;
          continue;
        }
        if (text[i] == quote) {
          closed = true;
          ++i;
          break;
        }
        item += text[i++];
      }
      if (!closed) return false;
      quotedItem = true;
      pending = true;
      continue;
    }
    bool isSeparator = separator == ' ' ? (c == ' ' || c == '\t') : c == separator;
    if (isSeparator) {
      if (separator == ' ') {
        if (pending) finish();
      } else {
        finish();
      }
      ++i;
      continue;
    }
    if (!quotedItem) item += c;
    pending = true;
    ++i;
  }
  if (pending || (separator != ' ' && !items.empty())) finish();
  return true;
}

// The declared type of an ARFF attribute: "nominal" with its listed values, "numeric" (for
// numeric, real and integer), "string" or "date". -1 after a message for an unclosed list
// or quote, a relational attribute or an unknown type.
[[nodiscard]] int read_attribute_type(const std::string& path, int lineNumber,
                                      const std::string& type, std::string& kind,
                                      std::vector<std::string>& values) {
  if (type[0] == '{') {
    std::size_t close = type.rfind('}');
    if (close == std::string::npos) {
      report(path, lineNumber, "the list of values has no closing }");
      return -1;
    }
    if (!split_arff(type.substr(1, close - 1), ',', values)) {
      report(path, lineNumber, "a quoted value is not closed");
      return -1;
    }
    kind = "nominal";
    return 0;
  }
  std::string word = lower(type.substr(0, type.find_first_of(" \t")));
  if (word == "numeric" || word == "real" || word == "integer") {
    kind = "numeric";
  } else if (word == "string" || word == "date") {
    kind = word;
  } else if (word == "relational") {
    report(path, lineNumber, "relational attributes are not supported");
    return -1;
  } else {
    report(path, lineNumber, "unknown attribute type %s", type.c_str());
    return -1;
  }
  return 0;
}

// An @attribute line (rest is what follows the keyword) adds a column to the table: its
// name, which may be quoted, and its type, the rest of the line. -1 after a message when
// either is missing or cannot be read.
[[nodiscard]] int read_attribute(const std::string& path, int lineNumber, const std::string& rest,
                                 Table& table) {
  std::string name;
  std::size_t typeStart;
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    std::size_t close = rest.find(rest[0], 1);
    if (close == std::string::npos) {
      report(path, lineNumber, "the attribute name's quote is not closed");
      return -1;
    }
    name = rest.substr(1, close - 1);
    typeStart = close + 1;
  } else {
    std::size_t blank = rest.find_first_of(" \t{");
    name = rest.substr(0, blank);
    typeStart = blank == std::string::npos ? rest.size() : blank;
  }
  std::string type = trim(rest.substr(typeStart));
  if (name.empty() || type.empty()) {
    report(path, lineNumber, "an @attribute line needs a name and a type");
    return -1;
  }
  std::vector<std::string> values;
  std::string kind;
  if (read_attribute_type(path, lineNumber, type, kind, values) < 0) return -1;
  table.columns.push_back(name);
  table.declared.push_back(kind);
  table.nominalValues.push_back(values);
  return 0;
}

// A line of the ARFF header (not blank, not a comment): @relation is passed over, @attribute
// adds a column, @data ends the header (inData set). -1 after a message for any other line.
[[nodiscard]] int read_header_line(const std::string& path, int lineNumber, const std::string& line,
                                   Table& table, bool& inData) {
  if (line[0] != '@') {
    report(path, lineNumber, "expected an @relation, @attribute or @data line");
    return -1;
  }
  std::size_t space = line.find_first_of(" \t");
  std::string keyword = lower(line.substr(0, space));
  std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
  if (keyword == "@relation") return 0;
  if (keyword == "@data") {
    if (table.columns.empty()) {
      report(path, lineNumber, "@data comes before any @attribute line");
      return -1;
    }
    table.headerLine = lineNumber;
    inData = true;
    return 0;
  }
  if (keyword != "@attribute") {
    report(path, lineNumber, "unknown ARFF keyword %s", keyword.c_str());
    return -1;
  }
  return read_attribute(path, lineNumber, rest, table);
}

// A dense data row below @data, one value per attribute; -1 after a message for a sparse
// row, an unclosed quote or another number of values. items is the caller's, so that its
// room is kept from row to row.
[[nodiscard]] int read_data_row(const std::string& path, int lineNumber, const std::string& line,
                                std::vector<std::string>& items, Table& table) {
  if (line[0] == '{') {
    report(path, lineNumber,
           "sparse ARFF data ({index value, ...}) is not supported; write the rows in dense form");
    return -1;
  }
  if (!split_arff(line, ',', items)) {
    report(path, lineNumber, "a quoted value is not closed");
    return -1;
  }
  if (items.size() != table.columns.size()) {
    report(path, lineNumber, "the row has %zu values, the file declares %zu attributes",
           items.size(), table.columns.size());
    return -1;
  }
  table.rows.push_back(TableRow{items, lineNumber});
  return 0;
}

}  // namespace

bool is_arff_path(const std::string& path) {
  return path.size() >= 5 && lower(path.substr(path.size() - 5)) == ".arff";
}

int read_csv(const std::string& path, char delimiter, Table& table) {
  table = Table{};
  table.path = path;
  std::string text;
  if (read_whole_file(path, text) < 0) return -1;
  std::size_t start = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;

  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    report(path, 0, "out of memory");
    return -1;
  }
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&parser, delimiter == '\t' ? is_blank_only : is_blank_with_tab);
  CsvState state;
  state.table = &table;
  int status = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    char byte = text[i];
    if (state.atRecordStart && byte != '\r' && byte != '\n') {
      state.startLine = state.line;
      state.atRecordStart = false;
    }
    if (csv_parse(&parser, &byte, 1, on_field, on_record, &state) != 1) {
      // In strict mode the parser refuses a quote inside an unquoted field and any text
      // between a closing quote and the next delimiter.
      report(path, state.line,
             "malformed quoting: a quote inside an unquoted field, or text after a closing quote");
      status = -1;
      break;
    }
    if (byte == '\n') ++state.line;
  }
  if (status == 0 && csv_fini(&parser, on_field, on_record, &state) != 0) {
    report(path, state.startLine, "a quoted field is not closed before the end of the file");
    status = -1;
  }
  csv_free(&parser);
  if (status < 0) return -1;
  if (table.columns.empty()) {
    report(path, 0, "the file is empty");
    return -1;
  }
  if (state.raggedLine > 0) {
    report(path, state.raggedLine, "the row has %zu fields, the header has %zu", state.raggedCount,
           table.columns.size());
    return -1;
  }
  if (table.rows.empty()) {
    report(path, 0, "no data rows below the header");
    return -1;
  }
  return 0;
}

int read_arff(const std::string& path, Table& table) {
  table = Table{};
  table.path = path;
  std::string text;
  if (read_whole_file(path, text) < 0) return -1;
  bool inData = false;
  bool sawAnything = false;
  int lineNumber = 0;
  std::size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
  std::vector<std::string> items;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '%') continue;
    sawAnything = true;
    if (!inData) {
      if (read_header_line(path, lineNumber, line, table, inData) < 0) return -1;
    } else if (read_data_row(path, lineNumber, line, items, table) < 0) {
      return -1;
    }
  }
  if (!sawAnything) {
    report(path, 0, "the file is empty");
    return -1;
  }
  if (!inData) {
    report(path, 0, "no @data line");
    return -1;
  }
  if (table.rows.empty()) {
    report(path, 0, "no data rows below @data");
    return -1;
  }
  return 0;
}

}  // namespace corvela_import
