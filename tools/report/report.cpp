// corvela-report: reads the result lines of a test run and works out the
// figures that the classification table leaves to the reader.

#include "tools/report/report.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/common/text.h"

namespace corvela_report {
namespace {

using corvela_tools::csv_field;
using corvela_tools::fixed4;
using corvela_tools::lower;

// Splits a line at runs of whitespace; a blank line gives no words.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Gives the "path:line" prefix of the messages, e.g. "rules.txt:12".
std::string where(const std::string& path, long line) { return path + ":" + std::to_string(line); }

// Linear search for an exact name; the first match wins and -1 means absent.
int index_of(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Adds a class to the table, growing every row by a column and adding a row
// before the unclassified one.
int add_class(Evaluation& evaluation, const std::string& name) {
  // The confusion table keeps k+1 rows, one per predicted class and a last one for unclassified
  // lines, and k columns, one per true class. With classes {a} it is 2x1; adding b inserts a zero
  // row before the unclassified row and widens every row, giving 3x2, and returns 1, the new
  // class's index.
  evaluation.classes.push_back(name);
  size_t k = evaluation.classes.size();
  // An empty table first gets its unclassified row, so the insert before end() - 1 has a valid
  // position.
  if (evaluation.confusion.empty()) evaluation.confusion.assign(1, {});
  evaluation.confusion.insert(evaluation.confusion.end() - 1, std::vector<long>(k - 1, 0));
  for (auto& row : evaluation.confusion) row.resize(k, 0);
  return static_cast<int>(k - 1);
}

// The whole word must be a finite number: "1.5" passes, while "1.5x", an empty word, "inf" and
// "nan" fail.
bool parse_number(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && std::isfinite(value);
}

}  // namespace

// The classes are the words of the line after the first line that is exactly "Class Information:";
// a heading on the last line falls through to the not-a-rules-file message.
bool read_rules_classes(const std::string& path, std::vector<std::string>& classes,
                        std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line == "Class Information:") {
      if (!std::getline(in, line)) break;
      ++number;
      classes = words_of(line);
      if (classes.empty()) {
        error = where(path, number) + ": no class names after \"Class Information:\"";
        return false;
      }
      return true;
    }
  }
  error = path + ": not a rules file (no \"Class Information:\" line)";
  return false;
}

// Lines are split into words; blank lines and those whose first word starts with '*' are skipped,
// and a one-word line names the current section, in lower case. Only three things are kept:
// attribute lines, the class-attr entry of process, and the rows of class-utility-table with their
// line numbers for messages.
bool read_description(const std::string& path, std::vector<std::string>& classes,
                      std::vector<std::vector<double>>& utility, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  std::string line, section, classAttr;
  std::vector<std::vector<std::string>> attributes;
  std::vector<std::pair<long, std::vector<std::string>>> table;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<std::string> words = words_of(line);
    if (words.empty() || words[0][0] == '*') continue;
    if (words.size() == 1) {
      section = lower(words[0]);
      continue;
    }
    if (section == "attributes") attributes.push_back(words);
    if (section == "process" && lower(words[0]) == "class-attr") classAttr = words[1];
    if (section == "class-utility-table") table.emplace_back(number, words);
  }
  // The class attribute counts only when its type word is "N" and it lists at least two values; if
  // several lines match, the last one wins, and without a match the classes are left as passed in.
  for (const auto& attribute : attributes)
    if (attribute[0] == classAttr && attribute.size() > 3 && attribute[1] == "N")
      classes.assign(attribute.begin() + 2, attribute.end());
  // Every word of a table row must parse as a number. When the classes are known, each row needs
  // one number per class and the table one row per class; otherwise the sizes are checked only in
  // read_output.
  utility.clear();
  for (const auto& [lineNumber, words] : table) {
    std::vector<double> row;
    for (const auto& word : words) {
      double value = 0;
      if (!parse_number(word, value)) {
        error = where(path, lineNumber) + ": not a number in the utility table: " + word;
        return false;
      }
      row.push_back(value);
    }
    if (!classes.empty() && row.size() != classes.size()) {
      error = where(path, lineNumber) + ": a utility row needs " + std::to_string(classes.size()) +
              " numbers";
      return false;
    }
    utility.push_back(row);
  }
  if (!utility.empty() && !classes.empty() && utility.size() != classes.size()) {
    error = path + ": the utility table needs " + std::to_string(classes.size()) + " rows";
    return false;
  }
  return true;
}

// Each result line is ACTUAL:PREDICTED followed by optional numbers. A line counts in
// confusion[predicted][true], the last row taking unclassified lines; a line whose true class is
// not among fixed classes counts instead in unknownActual at its predicted row.
bool read_output(const std::string& path, Evaluation& evaluation, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  // Classes given beforehand are fixed: a predicted class outside them is an error, while an
  // unknown true class is only counted apart.
  bool fixed = !evaluation.classes.empty();
  size_t k = evaluation.classes.size();
  // k+1 rows of k columns; with no classes this is one empty row, which add_class grows as names
  // appear.
  evaluation.confusion.assign(k + 1, std::vector<long>(k, 0));
  evaluation.unknownActual.assign(k + 1, 0);
  evaluation.lines = 0;
  bool skipping = false;
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Every line starting with "----" begins a section; only one headed "---- output for
    // BPrules..." is skipped, up to the next heading, so the lines of all other sections, such as
    // folds, add up.
    if (line.rfind("----", 0) == 0) {
      skipping = line.rfind("---- output for BPrules", 0) == 0;
      continue;
    }
    std::vector<std::string> words = words_of(line);
    if (skipping || words.empty()) continue;
    size_t colon = words[0].find(':');
    // The first colon splits the word, so both sides must be non-empty; "a:b:c" gives true class a
    // and predicted class b:c.
    if (colon == std::string::npos || colon == 0 || colon + 1 == words[0].size()) {
      error = where(path, number) + ": not a result line (CLASS:PREDICTED ...): " + line;
      return false;
    }
    std::string actual = words[0].substr(0, colon);
    std::string predicted = words[0].substr(colon + 1);
    bool unclassified = predicted == "unclassified";
    // Words after the first must all be finite numbers, and an unclassified line may carry none.
    for (size_t i = 1; i < words.size(); ++i) {
      double value = 0;
      if (unclassified || !parse_number(words[i], value)) {
        error = where(path, number) + ": not a result line (CLASS:PREDICTED ...): " + line;
        return false;
      }
    }
    int row = 0;
    // -1 stands for the unclassified row, which becomes index k once the class count for this line
    // is final.
    if (unclassified) {
      row = -1;
    } else {
      row = index_of(evaluation.classes, predicted);
      if (row < 0) {
        if (fixed) {
          error =
              where(path, number) + ": predicted class " + predicted + " is not one of the classes";
          return false;
        }
        // unknownActual grows with the table's rows so its last entry stays the unclassified one.
        // The predicted class is added before the true one, so on a first line x:y with no
        // classes, y gets index 0 and x index 1.
        row = add_class(evaluation, predicted);
        evaluation.unknownActual.insert(evaluation.unknownActual.end() - 1, 0);
      }
    }
    int column = index_of(evaluation.classes, actual);
    if (column < 0 && !fixed) {
      column = add_class(evaluation, actual);
      evaluation.unknownActual.insert(evaluation.unknownActual.end() - 1, 0);
    }
    // r is taken after any add_class, so classes.size() already counts classes added for this
    // line.
    size_t r = row < 0 ? evaluation.classes.size() : static_cast<size_t>(row);
    ++evaluation.lines;
    if (column < 0)
      ++evaluation.unknownActual[r];
    else
      ++evaluation.confusion[r][static_cast<size_t>(column)];
  }
  // A file of only headings, blank lines or skipped sections has no result lines and fails.
  if (evaluation.lines == 0) {
    error = path + ": no result lines";
    return false;
  }
  // The utility table needs one row per class however the classes were found.
  if (!evaluation.utility.empty() && evaluation.utility.size() != evaluation.classes.size()) {
    error = path + ": the utility table has " + std::to_string(evaluation.utility.size()) +
            " rows for " + std::to_string(evaluation.classes.size()) + " classes";
    return false;
  }
  return true;
}

// The first line must begin "Rule firing on " and hold, after its last ": ", the count of test
// lines, which is stored in lines. Each other non-blank line is three words: times fired, times
// right and a one-word rule name, with 0 <= right <= fired. Entries are appended to rules.
bool read_firing(const std::string& path, std::vector<RuleFiring>& rules, long& lines,
                 std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  std::string line;
  long number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      size_t colon = line.rfind(": ");
      if (line.rfind("Rule firing on ", 0) != 0 || colon == std::string::npos ||
          std::sscanf(line.c_str() + colon + 2, "%ld lines;", &lines) != 1) {
        error = where(path, number) + ": not a rule firing file";
        return false;
      }
      continue;
    }
    std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    double fired = 0, right = 0;
    if (words.size() != 3 || !parse_number(words[0], fired) || !parse_number(words[1], right) ||
        fired < 0 || right < 0 || right > fired) {
      error = where(path, number) + ": not \"fired right rule\": " + line;
      return false;
    }
    rules.push_back({words[2], static_cast<long>(fired), static_cast<long>(right)});
  }
  return true;
}

namespace {

// Per-class counts: predicted counts lines predicted as the class, actual the lines of the class
// including unclassified ones, right those both predicted as and of the class.
struct ClassFigures {
  long predicted = 0, actual = 0, right = 0;
  double precision = 0, recall = 0, f1 = 0;
  bool precisionDefined = false, recallDefined = false;
};

// total counts only lines of a known class; lines of an unknown class are kept apart in unknown
// and weigh in no figure.
struct Figures {
  long total = 0, classified = 0, correct = 0, unknown = 0;
  double accuracy = 0, accuracyClassified = 0, coverage = 0;
  bool anyClassified = false;
  std::vector<ClassFigures> perClass;
  double macroP = 0, macroR = 0, macroF = 0, weightedP = 0, weightedR = 0, weightedF = 0;
  bool hasUtility = false;
  double meanUtility = 0;
};

Figures figures_of(const Evaluation& e) {
  Figures f;
  size_t k = e.classes.size();
  double utilitySum = 0;
  f.perClass.resize(k);
  for (size_t r = 0; r <= k; ++r) {
    // An Evaluation without unknownActual counts no unknown lines; confusion must still hold k+1
    // rows.
    f.unknown += e.unknownActual.empty() ? 0 : e.unknownActual[r];
    for (size_t c = 0; c < k; ++c) {
      long n = e.confusion[r][c];
      f.total += n;
      f.perClass[c].actual += n;
      // The unclassified row adds to each class's support and to the total, but to no prediction,
      // correct count or utility.
      if (r == k) continue;
      f.classified += n;
      f.perClass[r].predicted += n;
      if (r == c) {
        f.correct += n;
        f.perClass[c].right += n;
      }
      // The utility is indexed by predicted row, then true column.
      if (!e.utility.empty()) utilitySum += static_cast<double>(n) * e.utility[r][c];
    }
  }
  if (f.total > 0) {
    f.accuracy = static_cast<double>(f.correct) / static_cast<double>(f.total);
    f.coverage = static_cast<double>(f.classified) / static_cast<double>(f.total);
  }
  f.anyClassified = f.classified > 0;
  if (f.anyClassified) {
    f.accuracyClassified = static_cast<double>(f.correct) / static_cast<double>(f.classified);
    // The mean utility averages over classified lines only; with none classified it is not
    // reported.
    f.hasUtility = !e.utility.empty();
    f.meanUtility = utilitySum / static_cast<double>(f.classified);
  }
  // A class that nothing was predicted as has no precision; it counts as 0 in
  // the means, so a class the rules never name lowers them. Classes without
  // test lines are left out of the macro means (their recall has no meaning)
  // and weigh 0 in the weighted ones.
  long present = 0;
  // In the example, class a has predicted 4, right 3 and actual 6: precision 0.75, recall 0.5, F1
  // 2*0.75*0.5/1.25 = 0.6.
  for (auto& c : f.perClass) {
    c.precisionDefined = c.predicted > 0;
    c.recallDefined = c.actual > 0;
    if (c.precisionDefined)
      c.precision = static_cast<double>(c.right) / static_cast<double>(c.predicted);
    if (c.recallDefined) c.recall = static_cast<double>(c.right) / static_cast<double>(c.actual);
    // F1 stays 0 when both are 0; an undefined precision enters as 0.
    if (c.precision + c.recall > 0) c.f1 = 2 * c.precision * c.recall / (c.precision + c.recall);
    if (!c.recallDefined) continue;
    ++present;
    f.macroP += c.precision;
    f.macroR += c.recall;
    f.macroF += c.f1;
    double w = static_cast<double>(c.actual);
    f.weightedP += w * c.precision;
    f.weightedR += w * c.recall;
    f.weightedF += w * c.f1;
  }
  if (present > 0) {
    f.macroP /= static_cast<double>(present);
    f.macroR /= static_cast<double>(present);
    f.macroF /= static_cast<double>(present);
  }
  // Each present class weighs its support, and the supports add up to total, so the weights sum to
  // 1.
  if (f.total > 0) {
    f.weightedP /= static_cast<double>(f.total);
    f.weightedR /= static_cast<double>(f.total);
    f.weightedF /= static_cast<double>(f.total);
  }
  return f;
}

// Six significant digits, e.g. 7/11 prints as 0.636364.
std::string general(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Wraps the text in quotes, putting a backslash before each quote and backslash.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Right-aligns by default, left-aligns when left is set; a text as wide as or wider than width
// comes back unchanged.
std::string pad(const std::string& text, size_t width, bool left = false) {
  if (text.size() >= width) return text;
  std::string fill(width - text.size(), ' ');
  return left ? text + fill : fill + text;
}

// The table rows of the per-class figures and the means: name, precision,
// recall, F1, support; an undefined precision shows as "-".
std::vector<std::vector<std::string>> class_rows(const Evaluation& e, const Figures& f) {
  std::vector<std::vector<std::string>> rows;
  for (size_t c = 0; c < e.classes.size(); ++c) {
    const ClassFigures& x = f.perClass[c];
    rows.push_back({e.classes[c], x.precisionDefined ? fixed4(x.precision) : "-",
                    x.recallDefined ? fixed4(x.recall) : "-", fixed4(x.f1),
                    std::to_string(x.actual)});
  }
  rows.push_back({"macro mean", fixed4(f.macroP), fixed4(f.macroR), fixed4(f.macroF),
                  std::to_string(f.total)});
  rows.push_back({"weighted mean", fixed4(f.weightedP), fixed4(f.weightedR), fixed4(f.weightedF),
                  std::to_string(f.total)});
  return rows;
}

std::string ratio(long part, long whole) {
  return std::to_string(part) + "/" + std::to_string(whole);
}

// "-" when the rule never fired, since the share has no meaning then.
std::string share(long part, long whole) {
  return whole > 0 ? fixed4(static_cast<double>(part) / static_cast<double>(whole)) : "-";
}

// Appended after the main report: nothing when there are no rules, otherwise a blank line and a
// table of fired, right and their share.
std::string rules_text(const std::vector<RuleFiring>& rules, bool markdown) {
  if (rules.empty()) return "";
  std::string out = "\n";
  if (markdown) {
    out += "| Rule | Fired | Right | Share right |\n|---|---:|---:|---:|\n";
    for (const auto& r : rules)
      out += "| `" + r.rule + "` | " + std::to_string(r.fired) + " | " + std::to_string(r.right) +
             " | " + share(r.right, r.fired) + " |\n";
    return out;
  }
  out +=
      "Rules (fired: classified test lines the rule voted for; right: of "
      "those, lines of\n"
      "its class)\n";
  out += pad("Fired", 7) + "  " + pad("Right", 7) + "  " + pad("Share", 7) + "  Rule\n";
  for (const auto& r : rules)
    out += pad(std::to_string(r.fired), 7) + "  " + pad(std::to_string(r.right), 7) + "  " +
           pad(share(r.right, r.fired), 7) + "  " + r.rule + "\n";
  return out;
}

// Three blocks separated by blank lines: overall figures, the per-class table and the confusion
// matrix; markdown uses pipe tables, text pads columns. The firing table is appended by
// format_report.
std::string text_report(const Evaluation& e, const Figures& f, bool markdown) {
  std::string out;
  const std::string na = "none classified";
  std::vector<std::pair<std::string, std::string>> overall = {
      {"Test lines", std::to_string(f.total)},
      {"Accuracy over all lines", fixed4(f.accuracy) + " (" + ratio(f.correct, f.total) + ")"},
      {"Accuracy over classified lines",
       f.anyClassified ? fixed4(f.accuracyClassified) + " (" + ratio(f.correct, f.classified) + ")"
                       : na},
      {"Coverage", fixed4(f.coverage) + " (" + ratio(f.classified, f.total) + " classified)"}};
  if (f.hasUtility)
    overall.emplace_back("Mean utility over classified lines", fixed4(f.meanUtility));
  if (f.unknown > 0)
    overall.emplace_back("Lines of no known class (left out)", std::to_string(f.unknown));
  // Names are padded to the longest one plus its colon, so the values line up.
  size_t width = 0;
  for (const auto& [name, value] : overall) width = std::max(width, name.size());
  if (markdown) {
    out += "| Figure | Value |\n|---|---|\n";
    for (const auto& [name, value] : overall) out += "| " + name + " | " + value + " |\n";
  } else {
    for (const auto& [name, value] : overall)
      out += pad(name + ":", width + 1, true) + " " + value + "\n";
  }
  out += "\n";
  std::vector<std::vector<std::string>> rows = class_rows(e, f);
  std::vector<std::string> head = {"Class", "Precision", "Recall", "F1", "Support"};
  if (markdown) {
    out +=
        "| Class | Precision | Recall | F1 | Support "
        "|\n|---|---:|---:|---:|---:|\n";
    for (const auto& row : rows)
      out += "| " + row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3] + " | " + row[4] +
             " |\n";
  } else {
    // The first column is as wide as the longest class name or "Class"; the others are
    // right-aligned in 9 characters.
    size_t first = head[0].size();
    for (const auto& row : rows) first = std::max(first, row[0].size());
    auto line = [&](const std::vector<std::string>& row) {
      std::string text = pad(row[0], first, true);
      for (size_t i = 1; i < row.size(); ++i) text += "  " + pad(row[i], 9);
      return text + "\n";
    };
    out += line(head);
    for (const auto& row : rows) out += line(row);
  }
  out += "\n";
  // The confusion matrix: one row per true class, one column per predicted
  // class and the unclassified column.
  std::vector<std::string> columns = e.classes;
  columns.push_back("unclassified");
  size_t k = e.classes.size();
  if (markdown) {
    out += "| true \\ predicted |";
    for (const auto& c : columns) out += " " + c + " |";
    out += "\n|---|";
    for (size_t i = 0; i < columns.size(); ++i) out += "---:|";
    out += "\n";
    for (size_t c = 0; c < k; ++c) {
      out += "| " + e.classes[c] + " |";
      for (size_t r = 0; r <= k; ++r) out += " " + std::to_string(e.confusion[r][c]) + " |";
      out += "\n";
    }
  } else {
    std::string corner = "true \\ predicted";
    size_t first = corner.size();
    for (const auto& c : e.classes) first = std::max(first, c.size());
    // Cells are at least 6 wide, widened to the longest column name.
    size_t cell = 6;
    for (const auto& c : columns) cell = std::max(cell, c.size());
    out += pad(corner, first, true);
    for (const auto& c : columns) out += "  " + pad(c, cell);
    out += "\n";
    for (size_t c = 0; c < k; ++c) {
      out += pad(e.classes[c], first, true);
      for (size_t r = 0; r <= k; ++r) out += "  " + pad(std::to_string(e.confusion[r][c]), cell);
      out += "\n";
    }
  }
  return out;
}

// Long form, one figure per line: class and predicted names go through csv_field, and an undefined
// figure leaves the value empty.
std::string csv_report(const Evaluation& e, const Figures& f,
                       const std::vector<RuleFiring>& rules) {
  std::string out = "figure,class,predicted,value\n";
  auto add = [&](const std::string& figure, const std::string& cls, const std::string& predicted,
                 const std::string& value) {
    out += figure + "," + csv_field(cls) + "," + csv_field(predicted) + "," + value + "\n";
  };
  add("lines", "", "", std::to_string(f.total));
  add("correct", "", "", std::to_string(f.correct));
  add("classified", "", "", std::to_string(f.classified));
  add("accuracy", "", "", general(f.accuracy));
  add("accuracy_classified", "", "", f.anyClassified ? general(f.accuracyClassified) : "");
  add("coverage", "", "", general(f.coverage));
  if (f.hasUtility) add("mean_utility", "", "", general(f.meanUtility));
  if (f.unknown > 0) add("unknown_class_lines", "", "", std::to_string(f.unknown));
  for (size_t c = 0; c < e.classes.size(); ++c) {
    const ClassFigures& x = f.perClass[c];
    add("precision", e.classes[c], "", x.precisionDefined ? general(x.precision) : "");
    add("recall", e.classes[c], "", x.recallDefined ? general(x.recall) : "");
    add("f1", e.classes[c], "", general(x.f1));
    add("support", e.classes[c], "", std::to_string(x.actual));
  }
  add("macro_precision", "", "", general(f.macroP));
  add("macro_recall", "", "", general(f.macroR));
  add("macro_f1", "", "", general(f.macroF));
  add("weighted_precision", "", "", general(f.weightedP));
  add("weighted_recall", "", "", general(f.weightedR));
  add("weighted_f1", "", "", general(f.weightedF));
  size_t k = e.classes.size();
  // Confusion lines give the true class in the class field and the predicted class, or
  // unclassified, in the predicted field.
  for (size_t c = 0; c < k; ++c)
    for (size_t r = 0; r <= k; ++r)
      add("confusion", e.classes[c], r == k ? "unclassified" : e.classes[r],
          std::to_string(e.confusion[r][c]));
  for (const auto& r : rules) {
    add("rule_fired", r.rule, "", std::to_string(r.fired));
    add("rule_right", r.rule, "", std::to_string(r.right));
  }
  return out;
}

// Undefined figures are written as null; unknown_class_lines appears even when 0, unlike in the
// text report.
std::string json_report(const Evaluation& e, const Figures& f,
                        const std::vector<RuleFiring>& rules) {
  auto maybe = [](bool defined, double value) { return defined ? general(value) : "null"; };
  std::string out = "{\n";
  out += "  \"lines\": " + std::to_string(f.total) + ",\n";
  out += "  \"correct\": " + std::to_string(f.correct) + ",\n";
  out += "  \"classified\": " + std::to_string(f.classified) + ",\n";
  out += "  \"accuracy\": " + general(f.accuracy) + ",\n";
  out += "  \"accuracy_classified\": " + maybe(f.anyClassified, f.accuracyClassified) + ",\n";
  out += "  \"coverage\": " + general(f.coverage) + ",\n";
  out += "  \"mean_utility\": " + maybe(f.hasUtility, f.meanUtility) + ",\n";
  out += "  \"unknown_class_lines\": " + std::to_string(f.unknown) + ",\n";
  out += "  \"classes\": [\n";
  for (size_t c = 0; c < e.classes.size(); ++c) {
    const ClassFigures& x = f.perClass[c];
    out += "    {\"class\": " + json_string(e.classes[c]) +
           ", \"precision\": " + maybe(x.precisionDefined, x.precision) +
           ", \"recall\": " + maybe(x.recallDefined, x.recall) + ", \"f1\": " + general(x.f1) +
           ", \"support\": " + std::to_string(x.actual) + "}" +
           (c + 1 < e.classes.size() ? ",\n" : "\n");
  }
  out += "  ],\n";
  out += "  \"macro\": {\"precision\": " + general(f.macroP) +
         ", \"recall\": " + general(f.macroR) + ", \"f1\": " + general(f.macroF) + "},\n";
  out += "  \"weighted\": {\"precision\": " + general(f.weightedP) +
         ", \"recall\": " + general(f.weightedR) + ", \"f1\": " + general(f.weightedF) + "},\n";
  out += "  \"confusion\": {\"columns\": [";
  size_t k = e.classes.size();
  // The columns list predicted classes then unclassified, and each row, keyed by true class, lists
  // its counts in that order.
  for (size_t r = 0; r <= k; ++r)
    out += (r ? ", " : "") + json_string(r == k ? "unclassified" : e.classes[r]);
  out += "], \"rows\": {\n";
  for (size_t c = 0; c < k; ++c) {
    out += "    " + json_string(e.classes[c]) + ": [";
    for (size_t r = 0; r <= k; ++r) out += (r ? ", " : "") + std::to_string(e.confusion[r][c]);
    out += std::string("]") + (c + 1 < k ? ",\n" : "\n");
  }
  out += "  }}";
  // The rules array follows only when there are rules, so a report without them ends with the
  // confusion object.
  if (!rules.empty()) {
    out += ",\n  \"rules\": [\n";
    for (size_t i = 0; i < rules.size(); ++i)
      out += "    {\"rule\": " + json_string(rules[i].rule) +
             ", \"fired\": " + std::to_string(rules[i].fired) +
             ", \"right\": " + std::to_string(rules[i].right) + "}" +
             (i + 1 < rules.size() ? ",\n" : "\n");
    out += "  ]";
  }
  out += "\n}\n";
  return out;
}

}  // namespace

// Computes the figures once for every format; csv and json include the rules themselves, while
// text and markdown append the rules table.
std::string format_report(const Evaluation& evaluation, const std::vector<RuleFiring>& rules,
                          Format format) {
  Figures f = figures_of(evaluation);
  switch (format) {
    case Format::Csv:
      return csv_report(evaluation, f, rules);
    case Format::Json:
      return json_report(evaluation, f, rules);
    case Format::Markdown:
      return text_report(evaluation, f, true) + rules_text(rules, true);
    case Format::Text:
      break;
  }
  // Format::Text breaks out of the switch to reach this return.
  return text_report(evaluation, f, false) + rules_text(rules, false);
}

}  // namespace corvela_report
