// The save file: a search tree in full mode, read back with every node, state, count and
// candidate list in place and each ExpandList reversed.

#include "rules/setree_file.h"

#include <gtest/gtest.h>

#include <string>

#include "rules/rules_file.h"
#include "tests/rules/tree_builder.h"

namespace corvela::testing {
namespace {

// Writes the hand-built search tree in full mode and compares the text exactly, so the reduced
// node's expand list and the queued leaf (a2=y), which rules-only mode leaves out, must both
// appear.
TEST(SetreeFile, FullModeRoundTripReversesEachExpandList) {
  auto problem = counted_problem();
  TreeOwner tree{make_search_tree()};
  const std::string dir = make_temp_dir();
  ASSERT_EQ(write_setree_file(*problem, (dir + "/setree.save").c_str(), *tree.root), 0);
  EXPECT_EQ(read_file(dir + "/setree.save"), std::string(HEADER) + FULL_BODY);

  // A fresh problem reads the file back, so every count, state and list checked below comes from
  // the file itself and not from the tree that wrote it.
  auto reader = make_rules_problem();
  TreeOwner loaded{load_setree_file(*reader, (dir + "/setree.save").c_str())};
  ASSERT_NE(loaded.root, nullptr);
  EXPECT_EQ(loaded.root->ruleCount, 3);
  // Root, then (a0=x), (a1=y) and (a0=y), then its first child (a1=x): the node that
  // make_search_tree marked reduced.
  const SEtreeNode* reduced = loaded.root->firstChild->nextSibling->nextSibling->firstChild;
  ASSERT_NE(reduced->expandInfo, nullptr);
  const ExpandListEntry* head = reduced->expandInfo->expandList;
  ASSERT_NE(head, nullptr);
  ASSERT_NE(head->next, nullptr);
  // Written as (2,1) then (2,2), the list loads head first as (2,2): reading reverses the order of
  // entries.
  EXPECT_EQ(head->condition, pack_condition(Condition{2, 2}));
  EXPECT_EQ(head->next->condition, pack_condition(Condition{2, 1}));
  EXPECT_EQ(head->next->next, nullptr);
  EXPECT_EQ(reduced->parent, loaded.root->firstChild->nextSibling->nextSibling);

  // Written again, the text differs only in the order of the two entries.
  std::string expected = std::string(HEADER) + FULL_BODY;
  // The reduced node's list as first written: count 2, entry (2,1) with its one candidate 0, then
  // entry (2,2) with none; the rewrite swaps the two entries and changes nothing else.
  const std::string before = "2\n2 1 3 1\n 0\n2 2 1 0\n\n";
  expected.replace(expected.find(before), before.size(), "2\n2 2 1 0\n\n2 1 3 1\n 0\n");
  ASSERT_EQ(write_setree_file(*reader, (dir + "/again.save").c_str(), *loaded.root), 0);
  EXPECT_EQ(read_file(dir + "/again.save"), expected);
  EXPECT_EQ(read_stream(reader->logStream),
            "Loading class information (2 values)\nc0 c1 \n0.5 0.5 \n\n"
            "Finished loading process information\n");
}

// A rules-only body loads with its non-rules in state E and without expand information, so nothing
// in it is left to search.
TEST(SetreeFile, RulesFileLoadsWithEveryNonRuleExpanded) {
  auto problem = counted_problem();
  const std::string path = make_temp_dir() + "/rules.rul";
  write_file(path, std::string(HEADER) + RULES_BODY);
  TreeOwner loaded{load_setree_file(*problem, path.c_str())};
  ASSERT_NE(loaded.root, nullptr);
  EXPECT_EQ(loaded.root->state, STATE_E);
  EXPECT_EQ(loaded.root->firstChild->nextSibling->state, STATE_E);
  EXPECT_EQ(loaded.root->firstChild->nextSibling->expandInfo, nullptr);
}

}  // namespace
}  // namespace corvela::testing
