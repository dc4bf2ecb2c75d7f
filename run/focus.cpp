// Focus subtrees: the description stores each one as a single word of conditions, and the
// conditions are turned into attribute and value codes only when learning starts, since the
// intervals of statically discretized attributes are not known before the training set is.

#include "run/focus.h"

#include <cstdio>
#include <cstring>

#include "run/log.h"

namespace corvela {

namespace {

enum ConditionKind { KIND_NONE, KIND_VALUE, KIND_LOWEST, KIND_INTERVAL, KIND_HIGHEST };

// Enough parts for "x<=name<=y"; anything past the last part joins it.
constexpr int MAX_PARTS = 4;

struct ParsedCondition {
  ConditionKind kind;
  int part;
  char parts[MAX_PARTS][NAME_SIZE];
  int lengths[MAX_PARTS];
};

void next_part(ParsedCondition& condition) {
  if (condition.part < MAX_PARTS - 1) ++condition.part;
}

void add_char(ParsedCondition& condition, char c) {
  int& length = condition.lengths[condition.part];
  if (length < MAX_WORD) {
    condition.parts[condition.part][length++] = c;
    condition.parts[condition.part][length] = '\0';
  }
}

int value_code(const Problem& problem, const ParsedCondition& condition, int a) {
  const Attribute& attr = problem.attributes[a];
  switch (condition.kind) {
    case KIND_VALUE:
      // An empty value word would otherwise match an unused name slot.
      if (condition.parts[1][0] == '\0') return -1;
      return find_value(problem, condition.parts[1], a);
    case KIND_LOWEST:
      return 0;
    case KIND_HIGHEST:
      return attr.numValues > 0 ? attr.numValues - 1 : -1;
    case KIND_INTERVAL: {
      float lower = 0.0f;
      if (std::sscanf(condition.parts[0], "%f", &lower) != 1) return -1;
      for (int s = 0; s < attr.numValues - 1 && s < MAX_VALUES; ++s) {
        if (attr.separators[s] == lower) return s + 1;
      }
      return -1;
    }
    case KIND_NONE:
      break;
  }
  return -1;
}

}  // namespace

int parse_focus_subtree(Problem& problem, int index) {
  const char* text = problem.focusText[index].data();
  ParsedCondition conditions[MAX_DEPTH];
  int count = 0;
  ParsedCondition* current = nullptr;
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c == '(') {
      if (count >= MAX_DEPTH) {
        log_flush_at(problem, 0, "Corvela: A focus subtree has at most %d conditions: %s\n",
                     MAX_DEPTH, text);
        return -1;
      }
      current = &conditions[count++];
      std::memset(current, 0, sizeof *current);
      current->kind = KIND_NONE;
    } else if (current == nullptr) {
      // Characters before the first parenthesis belong to no condition.
    } else if (c == ')') {
      next_part(*current);
    } else if (c == '=') {
      current->kind = KIND_VALUE;
      next_part(*current);
    } else if (c == '>') {
      current->kind = KIND_HIGHEST;
      next_part(*current);
    } else if (c == '<') {
      if (text[i + 1] == '=') {
        current->kind = (current->part == 0) ? KIND_LOWEST : KIND_INTERVAL;
        ++i;
      }
      // A lone "<" only ends the part; the condition keeps no operator.
      next_part(*current);
    } else {
      add_char(*current, c);
    }
  }

  for (int k = 0; k < count; ++k) {
    const ParsedCondition& condition = conditions[k];
    const char* name = (condition.kind == KIND_INTERVAL) ? condition.parts[1] : condition.parts[0];
    int a = (name[0] == '\0') ? -1 : find_attribute(problem, name);
    if (a < 0 || a >= problem.numAttributes) {
      std::fprintf(problem.logStream, "Bad Attribute Name: %s\n", name);
      fatal_exit(problem);
    }
    problem.focusConditions[index][k].attribute = static_cast<std::int16_t>(a);
    problem.focusConditions[index][k].value =
        static_cast<std::int16_t>(value_code(problem, condition, a));
  }
  problem.focusConditionCount[index] = count;
  return 0;
}

int prepare_focus_subtrees(Problem& problem) {
  for (int f = 0; f < problem.focusCount; ++f) {
    if (parse_focus_subtree(problem, f) < 0) return -1;
  }
  return 0;
}

}  // namespace corvela
