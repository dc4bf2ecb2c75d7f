/*
 * Tests set_log_item, which turns a name into a flag in logItems. Each of the twelve upper-case
 * names sets only its own slot, "NONE" clears every slot, and any other text returns -1 and leaves
 * the flags as they were. A fresh problem per name makes sure a single 1 comes from that one call.
 */
#include "run/log_items.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

TEST(SetLogItem, EachNameSetsItsOwnSlot) {
  const char* names[NUM_LOG_ITEMS] = {
      "SEARCH_QUEUE_OUTS",    "VIEW_REORDER", "VIEW_SCORES", "EXPAND_INFO",    "RULES_SETREE_FORM",
      "RULES_LINE_FORM",      "MEM_ALLOC",    "NEW_RULES",   "CLASSIFICATION", "CORRELATION",
      "DISCRETE_CORRELATION", "RULE_FIRING"};
  for (int slot = 0; slot < NUM_LOG_ITEMS; ++slot) {
    auto problem = testing::make_problem();
    ASSERT_EQ(set_log_item(*problem, names[slot]), 0) << names[slot];
    for (int k = 0; k < NUM_LOG_ITEMS; ++k) EXPECT_EQ(problem->logItems[k], k == slot ? 1 : 0);
  }
}

TEST(SetLogItem, NoneClearsAndUnknownNamesChangeNothing) {
  auto problem = testing::make_problem();
  ASSERT_EQ(set_log_item(*problem, "NEW_RULES"), 0);
  // Lower case, a shortened name, a longer one, an empty text and lower-case "none" are all
  // refused, so names must match exactly.
  for (const char* name : {"new_rules", "NEW_RULE", "NEW_RULESX", "", "none"}) {
    EXPECT_EQ(set_log_item(*problem, name), -1) << name;
  }
  EXPECT_EQ(problem->logItems[LOG_NEW_RULES], 1);
  ASSERT_EQ(set_log_item(*problem, "NONE"), 0);
  for (int flag : problem->logItems) EXPECT_EQ(flag, 0);
}

}  // namespace
}  // namespace corvela
