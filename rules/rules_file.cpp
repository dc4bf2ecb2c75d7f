// The rules file: the text form in which a rule set, or a whole search tree, travels from
// one run to the next. It carries the learned intervals, the class names and priors, the
// search counters and the tree itself, node by node. The reader trusts nothing in the tree
// body: every number is range-checked before it is used, so a damaged file is reported
// with its line and never drives an allocation, a deep recursion or an out-of-range index.

#include "rules/rules_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "learn/condition_form.h"
#include "rules/replace_file.h"
#include "run/file_ptr.h"
#include "run/line_reader.h"
#include "run/log.h"

namespace corvela {

namespace {

// Children of one node have distinct conditions, so no node can have more than this.
constexpr int MAX_CHILDREN = MAX_ATTRIBUTES * MAX_VALUES;

// Reports a damaged file: the failure line naming the file, then the place and the reason.
// The line is the one last read, or for a bad word of the tree body the line of that word.
void report_damage(const Problem& problem, const RulesReader& reader, const char* reason,
                   int lineOffset = 0) {
  std::string text = std::string("Cannot read rules file ") + reader.fileName;
  log_failure(problem, text.c_str());
  log_flush_at(problem, 0, "line %d: %s\n", reader.line + lineOffset, reason);
}

// Reads the next whitespace-delimited word of the tree body, counting line ends. Keeps at
// most 63 characters; `tooLong` tells that more followed. Returns false at end of file.
bool next_token(RulesReader& reader, char (&token)[NAME_SIZE], bool& tooLong) {
  int c = std::getc(reader.stream);
  while (c != EOF && std::isspace(c)) {
    if (c == '\n') ++reader.line;
    c = std::getc(reader.stream);
  }
  if (c == EOF) return false;
  int kept = 0;
  tooLong = false;
  while (c != EOF && !std::isspace(c)) {
    if (kept < MAX_WORD) {
      token[kept++] = static_cast<char>(c);
    } else {
      tooLong = true;
    }
    c = std::getc(reader.stream);
  }
  token[kept] = '\0';
  if (c != EOF) std::ungetc(c, reader.stream);
  return true;
}

// Parses a whole word as a decimal integer (optional sign, digits only) within [lo, hi].
bool parse_integer(const char* word, long lo, long hi, long& value) {
  const char* p = word;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (*p == '\0') return false;
  long magnitude = 0;
  for (; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > static_cast<long>(INT_MAX) + 1) return false;
  }
  value = negative ? -magnitude : magnitude;
  return value >= lo && value <= hi;
}

// Reads the next word as an integer within [lo, hi]; reports `what` when it is missing,
// not a number or out of range.
bool read_integer(const Problem& problem, RulesReader& reader, long lo, long hi, const char* what,
                  long& value) {
  char token[NAME_SIZE];
  bool tooLong = false;
  if (!next_token(reader, token, tooLong)) {
    std::string reason = std::string("the file ends where ") + what + " must be";
    report_damage(problem, reader, reason.c_str());
    return false;
  }
  long number = 0;
  bool isNumber = !tooLong && parse_integer(token, LONG_MIN, LONG_MAX, number);
  if (!isNumber) {
    std::string reason = std::string("\"") + token + "\" where " + what + " must be";
    report_damage(problem, reader, reason.c_str(), 1);
    return false;
  }
  if (number < lo || number > hi) {
    std::string reason = std::string(what) + " " + token + " is out of range (" +
                         std::to_string(lo) + " to " + std::to_string(hi) + ")";
    report_damage(problem, reader, reason.c_str(), 1);
    return false;
  }
  value = number;
  return true;
}

bool read_short(const Problem& problem, RulesReader& reader, long lo, long hi, const char* what,
                std::int16_t& out) {
  long value = 0;
  if (!read_integer(problem, reader, lo, hi, what, value)) return false;
  out = static_cast<std::int16_t>(value);
  return true;
}

bool read_int(const Problem& problem, RulesReader& reader, long lo, long hi, const char* what,
              int& out) {
  long value = 0;
  if (!read_integer(problem, reader, lo, hi, what, value)) return false;
  out = static_cast<int>(value);
  return true;
}

// Reads the next word as a float the way a "%g" read does; the whole word must be used.
bool read_float(const Problem& problem, RulesReader& reader, const char* what, float& out) {
  char token[NAME_SIZE];
  bool tooLong = false;
  if (!next_token(reader, token, tooLong)) {
    std::string reason = std::string("the file ends where ") + what + " must be";
    report_damage(problem, reader, reason.c_str());
    return false;
  }
  int used = 0;
  float value = 0.0f;
  if (tooLong || std::sscanf(token, "%g%n", &value, &used) != 1 || token[used] != '\0') {
    std::string reason = std::string("\"") + token + "\" where " + what + " must be";
    report_damage(problem, reader, reason.c_str(), 1);
    return false;
  }
  out = value;
  return true;
}

// Reads the next word and checks that it is exactly `expected`.
bool read_keyword(const Problem& problem, RulesReader& reader, const char* expected) {
  char token[NAME_SIZE];
  bool tooLong = false;
  if (!next_token(reader, token, tooLong) || tooLong || std::strcmp(token, expected) != 0) {
    report_damage(problem, reader, "expected \"Nodes Searched: <number> Rules: <number>\"", 1);
    return false;
  }
  return true;
}

bool read_candidates(const Problem& problem, RulesReader& reader, std::int16_t& count,
                     std::array<std::int16_t, MAX_ATTRIBUTES>& candidates) {
  if (!read_short(problem, reader, 0, MAX_ATTRIBUTES, "a candidate count", count)) return false;
  for (int i = 0; i < count; ++i) {
    if (!read_short(problem, reader, 0, problem.numAttributes - 1, "a candidate attribute",
                    candidates[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

// Reads the counts of one line. Counts of rows are never negative, and their total over the
// classes, which the listings print, must still be an int.
bool read_counts(const Problem& problem, RulesReader& reader, int numClasses,
                 std::array<int, MAX_CLASSES>& counts) {
  long total = 0;
  for (int c = 0; c < numClasses; ++c) {
    int& count = counts[static_cast<std::size_t>(c)];
    if (!read_int(problem, reader, 0, INT_MAX, "a class count", count)) return false;
    total += count;
  }
  if (total > INT_MAX) {
    report_damage(problem, reader, "the class counts of a node add up beyond 2147483647", 1);
    return false;
  }
  return true;
}

// Reads a node's condition and checks it against the attribute table (the root's -1 -1 is
// taken as written).
bool read_condition(const Problem& problem, RulesReader& reader, int depth, std::int16_t& attribute,
                    std::int16_t& value) {
  if (depth == 0) {
    return read_short(problem, reader, SHRT_MIN, SHRT_MAX, "an attribute", attribute) &&
           read_short(problem, reader, SHRT_MIN, SHRT_MAX, "a value", value);
  }
  if (!read_short(problem, reader, 0, problem.numAttributes - 1, "an attribute", attribute)) {
    return false;
  }
  int values = problem.attributes[static_cast<std::size_t>(attribute)].numValues;
  return read_short(problem, reader, 0, values - 1, "a value", value);
}

SEtreeNode* read_node_at(Problem& problem, RulesReader& reader, int numClasses, int depth) {
  auto* node = new SEtreeNode{};
  node->significance = -1.0f;
  node->utility = -1.0f;
  bool ok = read_condition(problem, reader, depth, node->attribute, node->value);
  if (ok && depth > MAX_DEPTH) {
    // No path holds more conditions; stopping here also bounds the recursion.
    std::string reason =
        "the tree is nested deeper than " + std::to_string(MAX_DEPTH) + " conditions";
    report_damage(problem, reader, reason.c_str(), 1);
    ok = false;
  }
  ok = ok && read_short(problem, reader, STATE_N, STATE_RULE, "a node state", node->state);
  if (ok) {
    // A rule names its class; other nodes carry whatever majority they had.
    long lo = node->state == STATE_RULE ? 0 : SHRT_MIN;
    long hi = node->state == STATE_RULE ? numClasses - 1 : SHRT_MAX;
    ok = read_short(problem, reader, lo, hi, "a rule class", node->ruleClass) &&
         read_short(problem, reader, SHRT_MIN, SHRT_MAX, "a position", node->position) &&
         read_float(problem, reader, "a significance", node->significance) &&
         read_float(problem, reader, "a utility", node->utility);
  }
  ok = ok && read_counts(problem, reader, numClasses, node->classCounts) &&
       read_counts(problem, reader, numClasses, node->newCounts);
  if (ok && node->state == STATE_U) {
    node->expandInfo = new ExpandInfo{};
    ok = read_candidates(problem, reader, node->expandInfo->candidateCount,
                         node->expandInfo->candidates);
  } else if (ok && node->state == STATE_R) {
    node->expandInfo = new ExpandInfo{};
    int entries = 0;
    // Entries are read one at a time, so a damaged count runs into the end of the file
    // rather than into a large allocation.
    ok = read_int(problem, reader, 0, INT_MAX, "an ExpandList size", entries);
    for (int i = 0; ok && i < entries; ++i) {
      auto* entry = new ExpandListEntry{};
      entry->next = node->expandInfo->expandList;
      node->expandInfo->expandList = entry;  // newest first: the list comes back reversed
      Condition condition{};
      ok = read_condition(problem, reader, depth + 1, condition.attribute, condition.value) &&
           read_short(problem, reader, SHRT_MIN, SHRT_MAX, "a position", entry->position) &&
           read_candidates(problem, reader, entry->candidateCount, entry->candidates);
      entry->condition = pack_condition(condition);
    }
  }
  int children = 0;
  ok = ok && read_int(problem, reader, 0, MAX_CHILDREN, "a child count", children);
  SEtreeNode* last = nullptr;
  for (int i = 0; ok && i < children; ++i) {
    SEtreeNode* child = read_node_at(problem, reader, numClasses, depth + 1);
    if (child == nullptr) {
      ok = false;
      break;
    }
    child->parent = node;
    if (last == nullptr) {
      node->firstChild = child;
    } else {
      last->nextSibling = child;
    }
    last = child;
  }
  if (!ok) {
    free_tree(node);  // also gives back the ExpandInfo and the children read so far
    return nullptr;
  }
  return node;
}

// Reads one header line; the count of words, -1 at end of file, -2 for too many words.
int header_line(RulesReader& reader, Name* words, int max) {
  int count = read_words(reader.stream, words, max);
  if (count != -1) ++reader.line;
  return count;
}

// True, after the report, for a header line too long for the line reader (count -3).
bool line_too_long(const Problem& problem, const RulesReader& reader, int count) {
  if (count != -3) return false;
  report_damage(problem, reader, "a line of more than 4999 characters");
  return true;
}

// A word of a header line, or an empty word where the line has none.
const char* word_at(const Name* words, int count, int i) {
  return i < count ? words[i].data() : "";
}

[[noreturn]] void incompatible(const Problem& problem, const RulesReader& reader,
                               const char* message) {
  log_failure(problem, message);
  std::fprintf(problem.logStream, "%s, line %d\n", reader.fileName, reader.line);
  fatal_exit(problem);
}

// Reads the line of every attribute after "Discretization Information:".
int read_discretization(Problem& problem, RulesReader& reader) {
  Name words[MAX_WORDS];
  for (int i = 0; i < problem.numAttributes; ++i) {
    Attribute& attr = problem.attributes[static_cast<std::size_t>(i)];
    int count = header_line(reader, words, MAX_WORDS);
    if (count == -1) {
      report_damage(problem, reader, "the file ends inside the discretization block");
      return -1;
    }
    if (line_too_long(problem, reader, count)) return -1;
    // Every line of the block is followed by more of the header, so a line that the file
    // ends in was cut short: what it holds is not to be compared with the description.
    if (std::feof(reader.stream)) {
      report_damage(problem, reader, "the file ends inside this line of the discretization block");
      return -1;
    }
    if (count == -2) count = MAX_WORDS;
    // A line that is whole but cannot be read is damage; only a readable one that differs
    // from the description is incompatible.
    const char type = word_at(words, count, 0)[0];
    if (type != 'N' && type != 'R' && type != 'F') {
      report_damage(problem, reader,
                    count == 0 ? "an empty line where an attribute type must be"
                               : "an attribute type must be N, R or F");
      return -1;
    }
    if (type != attr.type) {
      incompatible(problem, reader, "Incompatible attribute type in rules file");
    }
    if (attr.type != 'R') continue;
    const char method = word_at(words, count, 1)[0];
    if (method != 'M' && method != 'S') {
      report_damage(problem, reader,
                    count < 2 ? "the line ends where a discretization method (M or S) must be"
                              : "a discretization method must be M or S");
      return -1;
    }
    if (method != attr.discType) {
      incompatible(problem, reader, "Incompatible discretization method in rules file");
    }
    if (attr.discType != 'S') continue;
    if (count < 3) {
      report_damage(problem, reader, "the line ends where a discretization scheme must be");
      return -1;
    }
    if (std::strcmp(word_at(words, count, 2), attr.scheme.data()) != 0) {
      incompatible(problem, reader, "Incompatible discretization type in rules file");
    }
    long numValues = 0;
    if (!parse_integer(word_at(words, count, 3), 1, MAX_VALUES, numValues)) {
      report_damage(problem, reader, "the number of intervals must be 1 to 16");
      return -1;
    }
    if (i == problem.classAttr && numValues > MAX_CLASSES) {
      // Every class table has MAX_CLASSES columns, whichever block comes first in the file.
      report_damage(problem, reader, "the class attribute must have 1 to 10 values");
      return -1;
    }
    if (count < 4 + numValues - 1) {
      report_damage(problem, reader, "fewer separators than intervals less one");
      return -1;
    }
    std::array<float, MAX_VALUES> separators{};
    for (int j = 0; j < numValues - 1; ++j) {
      if (std::sscanf(words[4 + j].data(), "%g", &separators[static_cast<std::size_t>(j)]) != 1) {
        std::string reason =
            std::string("\"") + words[4 + j].data() + "\" where a separator must be";
        report_damage(problem, reader, reason.c_str());
        return -1;
      }
    }
    attr.numValues = static_cast<int>(numValues);
    for (int j = 0; j < numValues - 1; ++j) {
      attr.separators[static_cast<std::size_t>(j)] = separators[static_cast<std::size_t>(j)];
    }
  }
  return 0;
}

// Reads the class names and priors after "Class Information:".
int read_classes(Problem& problem, RulesReader& reader) {
  Attribute& classAttr = problem.attributes[static_cast<std::size_t>(problem.classAttr)];
  log_flush_at(problem, 0, "Loading class information (%d values)\n", classAttr.numValues);
  if (classAttr.numValues < 1 || classAttr.numValues > MAX_CLASSES) {
    report_damage(problem, reader, "the class attribute must have 1 to 10 values");
    return -1;
  }
  problem.numClasses = classAttr.numValues;
  const int numClasses = problem.numClasses;
  Name words[MAX_CLASSES];

  int count = header_line(reader, words, numClasses);
  if (line_too_long(problem, reader, count)) return -1;
  if (count == -2 || (count >= 0 && count != numClasses)) {
    std::string reason = std::string(count == -2 ? "more" : "fewer") + " class names than the " +
                         std::to_string(numClasses) + " classes";
    report_damage(problem, reader, reason.c_str());
    return -1;
  }
  if (count == -1) {
    report_damage(problem, reader, "the file ends inside the class block");
    return -1;
  }
  for (int c = 0; c < numClasses; ++c) {
    copy_name(classAttr.valueNames[static_cast<std::size_t>(c)], words[c].data());
    log_at(problem, 6, "%s ", words[c].data());
  }
  log_flush_at(problem, 0, "\n");

  count = header_line(reader, words, numClasses);
  if (line_too_long(problem, reader, count)) return -1;
  if (count != numClasses) {
    std::string reason =
        count == -1 ? std::string("the file ends inside the class block")
                    : "the class priors must be " + std::to_string(numClasses) + " numbers";
    report_damage(problem, reader, reason.c_str());
    return -1;
  }
  for (int c = 0; c < numClasses; ++c) {
    float prior = 0.0f;
    if (std::sscanf(words[c].data(), "%g", &prior) != 1) {
      std::string reason = std::string("\"") + words[c].data() + "\" where a class prior must be";
      report_damage(problem, reader, reason.c_str());
      return -1;
    }
    problem.classPriors[static_cast<std::size_t>(c)] = prior;
    std::fprintf(problem.logStream, "%g ", static_cast<double>(prior));
  }
  log_flush_at(problem, 0, "\n\n");
  return 0;
}

// The conditions of the ancestors of a node below the root, from the top.
void print_path_above(const Problem& problem, const SEtreeNode& node) {
  const SEtreeNode* parent = node.parent;
  if (parent == nullptr || parent->parent == nullptr) return;
  print_path_above(problem, *parent);
  print_condition(problem, parent->attribute, parent->value);
}

void list_node(const Problem& problem, const SEtreeNode& node, int depth, bool lineForm) {
  std::FILE* log = problem.logStream;
  const int numClasses = problem.numClasses;
  if (node.state == STATE_RULE) {
    if (lineForm) {
      print_path_above(problem, node);
    } else {
      for (int i = 0; i < depth; ++i) std::fputc(' ', log);
    }
    print_condition(problem, node.attribute, node.value);
    const Attribute& classAttr = problem.attributes[static_cast<std::size_t>(problem.classAttr)];
    const char* className =
        (node.ruleClass >= 0 && node.ruleClass < MAX_VALUES)
            ? classAttr.valueNames[static_cast<std::size_t>(node.ruleClass)].data()
            : "?";
    std::fprintf(log, "=>%s\n", className);
    int total = 0;
    for (int c = 0; c < numClasses; ++c) total += node.classCounts[static_cast<std::size_t>(c)];
    int support = (node.ruleClass >= 0 && node.ruleClass < MAX_CLASSES)
                      ? node.classCounts[static_cast<std::size_t>(node.ruleClass)]
                      : 0;
    std::fprintf(log, " support: %d/%d ", support, total);
    std::fprintf(log, " %g %g", static_cast<double>(node.significance),
                 static_cast<double>(node.utility));
    print_class_counts(log, node.classCounts.data(), numClasses);
    std::fprintf(log, " newc:");
    print_class_counts(log, node.newCounts.data(), numClasses);
    log_flush_at(problem, 0, "\n");
    return;
  }
  if (!lineForm) {
    for (int i = 0; i < depth; ++i) std::fputc(' ', log);
    print_condition(problem, node.attribute, node.value);
    std::fprintf(log, "  ");
    print_class_counts(log, node.classCounts.data(), numClasses);
    log_flush_at(problem, 0, "\n");
  }
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (child->ruleCount > 0) list_node(problem, *child, depth + 1, lineForm);
  }
}

// Fields of the Problem that reading a header changes, kept to undo a failed load.
struct HeaderState {
  std::array<Attribute, MAX_ATTRIBUTES> attributes;
  int numClasses;
  std::array<float, MAX_CLASSES> classPriors;
  int nodesExpanded;
  int rulesTotal;
};

}  // namespace

void write_header(const Problem& problem, std::FILE* stream) {
  std::fprintf(stream, "Discretization Information:\n");
  for (int i = 0; i < problem.numAttributes; ++i) {
    const Attribute& attr = problem.attributes[static_cast<std::size_t>(i)];
    if (attr.type != 'R') {
      std::fprintf(stream, "%c\n", attr.type);
      continue;
    }
    std::fprintf(stream, "R %c", attr.discType);
    if (attr.discType != 'M') {
      std::fprintf(stream, " %s", attr.scheme.data());
      std::fprintf(stream, " %d", attr.numValues);
      for (int j = 0; j < attr.numValues - 1; ++j) {
        std::fprintf(stream, " %g",
                     static_cast<double>(attr.separators[static_cast<std::size_t>(j)]));
      }
    }
    std::fprintf(stream, "\n");
  }
  std::fprintf(stream, "Class Information:\n");
  const Attribute& classAttr = problem.attributes[static_cast<std::size_t>(problem.classAttr)];
  for (int c = 0; c < problem.numClasses; ++c) {
    std::fprintf(stream, "%s ", classAttr.valueNames[static_cast<std::size_t>(c)].data());
  }
  std::fprintf(stream, "\n");
  for (int c = 0; c < problem.numClasses; ++c) {
    std::fprintf(stream, "%g ",
                 static_cast<double>(problem.classPriors[static_cast<std::size_t>(c)]));
  }
  std::fprintf(stream, "\n");
}

void write_node(std::FILE* stream, const SEtreeNode& node, int numClasses, bool rulesOnly) {
  std::int16_t state = node.state;
  if (rulesOnly && state != STATE_RULE) state = STATE_E;
  std::fprintf(stream, "%hd %hd\n", node.attribute, node.value);
  std::fprintf(stream, "%hd %hd %hd %g %g\n", state, node.ruleClass, node.position,
               static_cast<double>(node.significance), static_cast<double>(node.utility));
  for (int c = 0; c < numClasses; ++c)
    std::fprintf(stream, " %d", node.classCounts[static_cast<std::size_t>(c)]);
  std::fprintf(stream, "\n");
  for (int c = 0; c < numClasses; ++c)
    std::fprintf(stream, " %d", node.newCounts[static_cast<std::size_t>(c)]);
  std::fprintf(stream, "\n");
  const ExpandInfo* info = node.expandInfo;
  if (state == STATE_U) {
    std::int16_t count = info != nullptr ? info->candidateCount : 0;
    std::fprintf(stream, "%hd", count);
    for (int i = 0; i < count; ++i)
      std::fprintf(stream, " %hd", info->candidates[static_cast<std::size_t>(i)]);
    std::fprintf(stream, "\n");
  } else if (state == STATE_R) {
    int entries = 0;
    for (const ExpandListEntry* e = info != nullptr ? info->expandList : nullptr; e != nullptr;
         e = e->next) {
      ++entries;
    }
    std::fprintf(stream, "%d\n", entries);
    for (const ExpandListEntry* e = info != nullptr ? info->expandList : nullptr; e != nullptr;
         e = e->next) {
      Condition condition = unpack_condition(e->condition);
      std::fprintf(stream, "%hd %hd %hd %hd\n", condition.attribute, condition.value, e->position,
                   e->candidateCount);
      for (int i = 0; i < e->candidateCount; ++i)
        std::fprintf(stream, " %hd", e->candidates[static_cast<std::size_t>(i)]);
      std::fprintf(stream, "\n");
    }
  }
  int children = 0;
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (!rulesOnly || child->ruleCount > 0) ++children;
  }
  std::fprintf(stream, "%d\n\n", children);
  if (children == 0) std::fprintf(stream, "\n");
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    if (!rulesOnly || child->ruleCount > 0) write_node(stream, *child, numClasses, rulesOnly);
  }
}

int write_tree_file(const Problem& problem, const char* fileName, const SEtreeNode& root,
                    bool rulesOnly) {
  ReplacingFile file;
  if (begin_replace(problem, fileName, "rules", file) < 0) return -1;
  write_header(problem, file.stream.get());
  std::fprintf(file.stream.get(), "Rules:\n");
  std::fprintf(file.stream.get(), "Nodes Searched: %d Rules: %d\n", problem.nodesExpanded,
               problem.rulesTotal);
  write_node(file.stream.get(), root, problem.numClasses, rulesOnly);
  return finish_replace(problem, file);
}

int write_rules_file(const Problem& problem, const char* fileName, const SEtreeNode& root) {
  return write_tree_file(problem, fileName, root, true);
}

int read_header(Problem& problem, RulesReader& reader) {
  Name words[10];
  for (;;) {
    int count = header_line(reader, words, 10);
    if (line_too_long(problem, reader, count)) return -1;
    if (count == -2) {
      // No header line holds so many words: the file is not what it claims to be.
      report_damage(problem, reader, "a header line of more than 10 words");
      return -1;
    }
    if (count < 0) {
      report_damage(problem, reader, "no \"Rules:\" line ends the header");
      return -1;
    }
    if (count == 0) continue;
    if (std::strcmp(words[0].data(), "Rules:") == 0) return 0;
    if (std::strcmp(words[0].data(), "Discretization") == 0) {
      if (read_discretization(problem, reader) < 0) return -1;
    } else if (std::strcmp(words[0].data(), "Class") == 0) {
      if (read_classes(problem, reader) < 0) return -1;
    }
  }
}

int read_counters(Problem& problem, RulesReader& reader) {
  int nodes = 0;
  int rules = 0;
  if (!read_keyword(problem, reader, "Nodes") || !read_keyword(problem, reader, "Searched:") ||
      !read_int(problem, reader, INT_MIN, INT_MAX, "the number of nodes searched", nodes) ||
      !read_keyword(problem, reader, "Rules:") ||
      !read_int(problem, reader, INT_MIN, INT_MAX, "the number of rules", rules)) {
    return -1;
  }
  problem.nodesExpanded = nodes;
  problem.rulesTotal = rules;
  return 0;
}

SEtreeNode* read_node(Problem& problem, RulesReader& reader, int numClasses) {
  return read_node_at(problem, reader, numClasses, 0);
}

SEtreeNode* load_rules_file(Problem& problem, const char* fileName) {
  // Owned, so that the file is closed even when a header that does not match ends the run.
  FilePtr file = open_file(fileName, "r");
  std::FILE* stream = file.get();
  if (stream == nullptr) {
    const int openError = errno;
    log_failure(problem, "Cannot open input rules file");
    log_flush_at(problem, 0, "%s: %s\n", fileName, std::strerror(openError));
    return nullptr;
  }
  auto saved = std::make_unique<HeaderState>(HeaderState{problem.attributes, problem.numClasses,
                                                         problem.classPriors, problem.nodesExpanded,
                                                         problem.rulesTotal});
  RulesReader reader{stream, fileName, 0};
  SEtreeNode* root = nullptr;
  if (read_header(problem, reader) == 0 && read_counters(problem, reader) == 0) {
    log_flush_at(problem, 0, "Loading SEtree structure\n");
    root = read_node(problem, reader, problem.numClasses);
  }
  file.reset();
  if (root == nullptr) {
    problem.attributes = saved->attributes;
    problem.numClasses = saved->numClasses;
    problem.classPriors = saved->classPriors;
    problem.nodesExpanded = saved->nodesExpanded;
    problem.rulesTotal = saved->rulesTotal;
    return nullptr;
  }
  count_rules(root);
  return root;
}

void list_rules(const Problem& problem, const SEtreeNode& root, bool lineForm) {
  std::FILE* log = problem.logStream;
  if (lineForm) {
    std::fprintf(log, "Rules in line form (%d):\n", root.ruleCount);
  } else {
    std::fprintf(log, "Rules in tree form (%d):\n", root.ruleCount);
  }
  for (const SEtreeNode* child = root.firstChild; child != nullptr; child = child->nextSibling) {
    if (child->ruleCount > 0) list_node(problem, *child, 0, lineForm);
  }
  log_flush(problem);
}

}  // namespace corvela
