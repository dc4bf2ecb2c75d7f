// Which rules fired for the lines of a test pass, counted per rule and written
// beside the rules file, so that a report can show what each rule did on the
// test set. Nothing of the pass itself changes: the lines are classified as
// test_rules classifies them, and the rules that voted are found again
// afterwards by the same walk of the tree at the share of missed conditions
// that decided the line.

#include "rules/rule_firing.h"

#include <cstdio>
#include <string>
#include <vector>

#include "run/file_ptr.h"
#include "run/log.h"

namespace corvela {

namespace {

struct RuleCount {
  const SEtreeNode* rule;
  std::string text;  // the rule in condition form
  long fired;
  long right;
};

struct FiringModel {
  const SEtreeNode* root;
  RuleIndex index;
  std::vector<RuleCount> rules;  // in the depth-first order of the tree
};

std::string condition_text(const Problem& problem, int attribute, int value) {
  const Attribute& attr = problem.attributes[static_cast<std::size_t>(attribute)];
  char text[256];
  if (!attr.isNumeric) {
    const char* valueName = (value >= 0 && value < MAX_VALUES)
                                ? attr.valueNames[static_cast<std::size_t>(value)].data()
                                : "?";
    std::snprintf(text, sizeof text, "(%s=%s)", attr.name.data(), valueName);
  } else if (value <= 0) {
    std::snprintf(text, sizeof text, "(%s<=%g)", attr.name.data(),
                  static_cast<double>(attr.separators[0]));
  } else if (value >= attr.numValues - 1) {
    std::snprintf(text, sizeof text, "(%s>%g)", attr.name.data(),
                  static_cast<double>(attr.separators[static_cast<std::size_t>(value - 1)]));
  } else {
    std::snprintf(text, sizeof text, "(%g<%s<=%g)",
                  static_cast<double>(attr.separators[static_cast<std::size_t>(value - 1)]),
                  attr.name.data(),
                  static_cast<double>(attr.separators[static_cast<std::size_t>(value)]));
  }
  return text;
}

void list_rules_of(const Problem& problem, const SEtreeNode& node, const std::string& path,
                   std::vector<RuleCount>& rules) {
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    std::string here = path + condition_text(problem, child->attribute, child->value);
    if (child->state == STATE_RULE) {
      const Attribute& classAttr = problem.attributes[static_cast<std::size_t>(problem.classAttr)];
      rules.push_back(
          {child,
           here + "=>" + classAttr.valueNames[static_cast<std::size_t>(child->ruleClass)].data(), 0,
           0});
    }
    list_rules_of(problem, *child, here, rules);
  }
}

// The rules that vote at tolerance q: the walk of classify's vote collection.
void fired_rules(const Problem& problem, const InstanceVector& instance, const SEtreeNode& node,
                 double q, int mismatches, int depth, std::vector<const SEtreeNode*>& fired) {
  for (const SEtreeNode* child = node.firstChild; child != nullptr; child = child->nextSibling) {
    const bool satisfied =
        instance[static_cast<std::size_t>(child->attribute)] == static_cast<float>(child->value);
    if (satisfied) {
      if (child->state != STATE_RULE) {
        fired_rules(problem, instance, *child, q, mismatches, depth + 1, fired);
        continue;
      }
      if (static_cast<double>(mismatches) * 100.0 / (depth + 1) <= q) fired.push_back(child);
    } else if (mismatches < problem.maxNumMismatches &&
               static_cast<double>(mismatches + 1) * 100.0 / MAX_DEPTH <= q) {
      fired_rules(problem, instance, *child, q, mismatches + 1, depth + 1, fired);
    }
  }
}

int classify_and_count(Problem& problem, void* model, const InstanceVector& instance,
                       ScoreVector& scores, float& percentage) {
  FiringModel& firing = *static_cast<FiringModel*>(model);
  const int c = classify_indexed(problem, instance, firing.index, scores, percentage);
  if (c < 0) return c;
  std::vector<const SEtreeNode*> fired;
  fired_rules(problem, instance, *firing.root, static_cast<double>(percentage), 0, 0, fired);
  const int actual = static_cast<int>(instance[static_cast<std::size_t>(problem.classAttr)]);
  for (const SEtreeNode* rule : fired)
    for (RuleCount& count : firing.rules)
      if (count.rule == rule) {
        ++count.fired;
        if (rule->ruleClass == actual) ++count.right;
        break;
      }
  return c;
}

}  // namespace

TestResult test_rules_with_firing(Problem& problem, const SEtreeNode& root) {
  FiringModel firing{&root, {}, {}};
  prepare_rule_index(root, firing.index);
  list_rules_of(problem, root, "", firing.rules);
  const TestPass pass{.classify = classify_and_count,
                      .model = &firing,
                      .writeResult = write_votes_and_percentage,
                      .traceWords = true};
  const TestResult result = run_test_pass(problem, pass);
  if (result.status < 0) return result;
  const std::string name = std::string(problem.finalRulesFile.data()) + ".fired";
  FilePtr file = open_file(name.c_str(), "w");
  bool written = file != nullptr;
  if (written) {
    std::fprintf(file.get(), "Rule firing on %s: %d lines; fired right rule\n",
                 problem.psetFile.data(), result.tested);
    for (const RuleCount& count : firing.rules)
      std::fprintf(file.get(), "%ld %ld %s\n", count.fired, count.right, count.text.c_str());
    written = close_written(file) == 0;
  }
  if (!written) {
    const std::string text = "Cannot write " + name;
    log_failure(problem, text.c_str());
  }
  return result;
}

}  // namespace corvela
