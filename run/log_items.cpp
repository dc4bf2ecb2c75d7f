// The named trace switches of the log. The table order is the order of the flags in the
// Problem, so a name's position is its slot.

#include "run/log_items.h"

#include <cstring>

namespace corvela {

namespace {

constexpr const char* LOG_ITEM_NAMES[NUM_LOG_ITEMS] = {
    "SEARCH_QUEUE_OUTS",    "VIEW_REORDER", "VIEW_SCORES", "EXPAND_INFO",    "RULES_SETREE_FORM",
    "RULES_LINE_FORM",      "MEM_ALLOC",    "NEW_RULES",   "CLASSIFICATION", "CORRELATION",
    "DISCRETE_CORRELATION", "RULE_FIRING",
};

}  // namespace

int set_log_item(Problem& problem, const char* name) {
  if (std::strcmp(name, "NONE") == 0) {
    problem.logItems.fill(0);
    return 0;
  }
  for (int item = 0; item < NUM_LOG_ITEMS; ++item) {
    if (std::strcmp(name, LOG_ITEM_NAMES[item]) == 0) {
      problem.logItems[item] = 1;
      return 0;
    }
  }
  return -1;
}

}  // namespace corvela
