/*
 * Tests the settings code. The first test checks apply_defaults byte for byte against a listing
 * written field by field. The second checks that the four keyed section handlers each take exactly
 * their own keys. The first test fills both records with one pattern before applying the defaults,
 * so any field that one side sets and the other does not shows up as a differing byte. The second
 * test builds each entry into an EntryLine and offers it to every handler, expecting 0 only where
 * some entry gives that key to that section.
 */
#include "run/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "run/line_reader.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

// The defaults of the description settings, written out field by field as they were set
// before the settings table held them. Anything not named here has no default.
void expected_defaults(Problem& problem) {
  // Both streams default to standard output.
  problem.outputStream = stdout;
  problem.logStream = stdout;
  problem.logLevel = 6;
  problem.logItems.fill(0);
  problem.maxMemQueueSize = 100000;
  problem.queueReductionFactor = 0.2f;
  problem.maxTsetPtrs = 999999999;
  problem.minTsetPtrs = 20;
  problem.minTsetPtrsReduction = 2;
  problem.initialSetreeFile[0] = '\0';
  problem.breakpointCriterion = BREAKPOINT_NONE;
  problem.breakpointStart = 0.0f;
  problem.breakpointStep = 0.0f;
  problem.breakpointLimit = 999999.0f;
  problem.xValFolds = 10;
  problem.sValAttr = 0;
  problem.sValStart = 10.0f;
  problem.sValStep = 1.0f;
  problem.sValAttrWord[0] = '\0';
  problem.explorationPolicy.fill(0);
  problem.maxBeam = 99999;
  problem.maxConds = 99999;
  problem.varPriority.fill(1.0f);
  problem.focusCount = 0;
  problem.significanceMethod = SIGNIFICANCE_BINOMIAL_EACH;
  problem.minSignificance.fill(-1.0f);
  problem.minDiscSupport.fill(1);
  problem.minTsetSupport.fill(1);
  problem.minNewTsetSupport.fill(1);
  problem.minPercentSupport.fill(0.0f);
  // The default class utility is the identity matrix: 1 for a correct class, 0 for any other.
  for (int r = 0; r < MAX_CLASSES; ++r) {
    for (int c = 0; c < MAX_CLASSES; ++c) problem.classUtility[r][c] = (r == c) ? 1.0f : 0.0f;
  }
  problem.minUtility = -999999.0f;
  problem.minAvgUtility = -999999.0f;
  problem.minNewUtility = -999999.0f;
  problem.minGenUtility = -999999.0f;
  problem.minCoverage = -999999.0f;
  problem.classMinUtility = -999999.0f;
  problem.removeSubsumed = 1;
  problem.extendRules = 0;
  problem.generalizeRules = 0;
  problem.reexpandRoot = 0;
  problem.resolutionCriterion = RESOLUTION_ACCURACY;
  problem.resolutionWeight = WEIGHT_VOTE;
  problem.maxNumMismatches = -1;
  problem.maxPercentMismatches = 100.0f;
  problem.maxResolvents = -1;
  problem.queueSaveFactor = 100000;
}

// A reloaded description starts from a record that holds the last load's settings: every
// setting with a default gets it back, and every other field (the file names, the process
// type, the class attribute, the classification minimum significance...) keeps its bytes.
TEST(Settings, DefaultsResetEverySettingThatHasOneAndTouchNothingElse) {
  // Two fill bytes are needed: with zero alone, a field that must be left untouched could not be
  // told from one reset to 0.
  for (int fill : {0x00, 0xA5}) {
    auto applied = std::make_unique<Problem>();
    auto expected = std::make_unique<Problem>();
    // memset covers the whole record, padding included, so both records agree on every byte that
    // neither side writes.
    std::memset(static_cast<void*>(applied.get()), fill, sizeof(Problem));
    std::memset(static_cast<void*>(expected.get()), fill, sizeof(Problem));
    apply_defaults(*applied);
    expected_defaults(*expected);
    const auto* a = reinterpret_cast<const unsigned char*>(applied.get());
    const auto* e = reinterpret_cast<const unsigned char*>(expected.get());
    // ASSERT stops at the first differing byte, and its offset points to the field that is wrong.
    for (std::size_t offset = 0; offset < sizeof(Problem); ++offset) {
      ASSERT_EQ(a[offset], e[offset])
          << "fill " << fill << ", first difference at byte " << offset << " of the Problem record";
    }
  }
}

using Handler = int (*)(Problem&, const EntryLine&);

// Applies one entry line, split at blanks, to the Problem through `handler`.
int apply_line(Problem& problem, Handler handler, const std::string& text) {
  // Slots start empty, so words[1] and words[2] give empty strings when a line has fewer words.
  Name words[MAX_WORDS] = {};
  std::istringstream split(text);
  std::string word;
  int count = 0;
  while (split >> word) copy_name(words[count++], word.c_str());
  EntryLine line;
  line.words = words;
  line.count = count;
  // A handler gets the first three words both as written and as lower-case copies; the keys match
  // on the copies.
  lower_copy(line.key, words[0].data());
  lower_copy(line.second, words[1].data());
  lower_copy(line.third, words[2].data());
  return handler(problem, line);
}

// Every documented key is taken by its own section and refused by the other keyed sections;
// "min-utility" and "minimum-significance" belong to two sections each.
TEST(Settings, EveryKeyIsTakenInItsOwnSectionsOnly) {
  const std::string dir = testing::make_temp_dir();
  struct Entry {
    Section section;
    std::string line;
  };
  const Entry entries[] = {
      {SECTION_FILES, "tset-file train.data"},
      {SECTION_FILES, "pset-file test.data"},
      {SECTION_FILES, "output-file " + dir + "/out"},
      {SECTION_FILES, "log-file " + dir + "/log"},
      {SECTION_FILES, "log-level 3"},
      {SECTION_FILES, "log NONE"},
      {SECTION_PROCESS, "process-type learn"},
      {SECTION_PROCESS, "x-val-nfold 5"},
      {SECTION_PROCESS, "s-val-procession count 1 1"},
      {SECTION_PROCESS, "class-attr play"},
      {SECTION_PROCESS, "min-tset-ptrs 3"},
      {SECTION_PROCESS, "max-tset-ptrs 4"},
      {SECTION_PROCESS, "min-tset-ptrs-reduction 2"},
      {SECTION_PROCESS, "max-mem-queue-size 9"},
      {SECTION_PROCESS, "queue-reduction-factor 0.5"},
      {SECTION_PROCESS, "queue-save-factor 7"},
      {SECTION_LEARNING, "initial-setree-file tree.save"},
      {SECTION_LEARNING, "breakpoint none"},
      {SECTION_LEARNING, "intermediate-rules-files inter"},
      {SECTION_LEARNING, "final-rules-file final.rul"},
      {SECTION_LEARNING, "exploration-policy beam"},
      {SECTION_LEARNING, "attr-selection-measure gini"},
      {SECTION_LEARNING, "max-conds 3"},
      {SECTION_LEARNING, "max-beam 3"},
      {SECTION_LEARNING, "reexpand-root on"},
      {SECTION_LEARNING, "var-priority 2 play"},
      {SECTION_LEARNING, "focus-subtree 1 (play=yes)"},
      {SECTION_LEARNING, "significance-method entropy"},
      {SECTION_LEARNING, "minimum-significance 0.5"},
      {SECTION_LEARNING, "minimum-disc-support 2"},
      {SECTION_LEARNING, "min-tset-support 2"},
      {SECTION_LEARNING, "min-new-tset-support 2"},
      {SECTION_LEARNING, "min-percent-support 2"},
      {SECTION_LEARNING, "remove-subsumed off"},
      {SECTION_LEARNING, "extend-rules on"},
      {SECTION_LEARNING, "generalize-rules on"},
      {SECTION_LEARNING, "min-coverage 1"},
      {SECTION_LEARNING, "min-utility 1"},
      {SECTION_LEARNING, "min-avg-utility 1"},
      {SECTION_LEARNING, "min-new-utility 1"},
      {SECTION_LEARNING, "min-gen-utility 1"},
      {SECTION_CLASSIFICATION, "resolution-criterion utility vote"},
      {SECTION_CLASSIFICATION, "min-utility 1"},
      {SECTION_CLASSIFICATION, "minimum-significance 0.5"},
      {SECTION_CLASSIFICATION, "max-num-mismatches 2"},
      {SECTION_CLASSIFICATION, "max-percent-mismatches 50"},
      {SECTION_CLASSIFICATION, "max-resolvents 3"},
  };
  struct Keyed {
    Section section;
    Handler handler;
  };
  const Keyed sections[] = {{SECTION_FILES, files_entry},
                            {SECTION_PROCESS, process_entry},
                            {SECTION_LEARNING, learning_entry},
                            {SECTION_CLASSIFICATION, classification_entry}};
  // The key is the text before the first blank.
  const auto key_of = [](const std::string& line) { return line.substr(0, line.find(' ')); };
  for (const Entry& entry : entries) {
    for (const Keyed& keyed : sections) {
      bool owned = false;
      // Ownership is searched over all entries, so a key listed under two sections counts as owned
      // by both.
      for (const Entry& other : entries) {
        owned =
            owned || (other.section == keyed.section && key_of(other.line) == key_of(entry.line));
      }
      auto problem = testing::make_problem();
      std::FILE* log = problem->logStream;
      // A one-attribute problem named "play" with two values lets "class-attr play" and
      // "var-priority 2 play" find their attribute.
      copy_name(problem->attributes[0].name, "play");
      problem->attributes[0].numValues = 2;
      problem->numAttributes = 1;
      ::testing::internal::CaptureStdout();  // the files section refuses keys on standard output
      const int status = apply_line(*problem, keyed.handler, entry.line);
      ::testing::internal::GetCapturedStdout();
      // The key is refused with -1 by every section that does not list it.
      EXPECT_EQ(status, owned ? 0 : -1) << entry.line << " in section " << keyed.section;
      // Output-file and log-file lines open new streams; only streams that replaced the original
      // are closed here, so the original log is closed just once.
      if (problem->outputStream != log) std::fclose(problem->outputStream);
      if (problem->logStream != log) std::fclose(problem->logStream);
      std::fclose(log);
    }
  }
}

}  // namespace
}  // namespace corvela
