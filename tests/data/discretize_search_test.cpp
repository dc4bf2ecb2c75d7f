// The searching schemes as a run meets them: the attribute line of a problem description,
// a training set file, and the loader's second scan, which discretizes with the class coded.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/loader.h"
#include "run/description.h"
#include "tests/support/test_support.h"

namespace corvela {
namespace {

using testing::make_temp_dir;
using testing::read_file;
using testing::write_file;

struct LoadCase {
  const char* name;
  const char* attributeLine;
  const char* data;
  // The expected return of load_training_set: 0, or -1 when discretization fails.
  int status;
  std::string report;  // the log from "\nDiscretizing x\n" up to the third scan
};

// Rows 1 a, 2 b, 2 b, 3 a, 4 b, 5 a in another order: blocks 1, 2, 3, 4, 5.
const char* const FIVE_BLOCKS = "3 a\n1 a\n2 b\n5 a\n2 b\n4 b\n";
// For 1, 2, 2, 3, 4, 5: the mean is 17 / 6 = 2.83333, and the squares sum to 59. So STD = sqrt(59
// / 6 - 2.83333^2) = sqrt(1.80556) = 1.34371.
const char* const FIVE_STATS = "Min=1, Max=5, Avg=2.83333, STD=1.34371\n";

TEST(SearchingSchemes, DiscretizeWhileTheTrainingSetLoads) {
  // Separators of the searching schemes fall midway between neighbouring values (2.5, 1.5, 3.5).
  // Each interval line gives the count of class a, the count of class b, then the total. In the
  // top-down case the sorted rows are 1a 2a 3b 4b 5a 6a. After the split at 2 no split is
  // eligible, so only 2 of the 3 asked values result. In the five-block cases 1, 2 and 2 end up
  // below 2.5, and 3, 4 and 5 above it.
  const LoadCase cases[] = {
      {"top-down", "x R S top-down none none none 3", "4 b\n1 a\n6 a\n3 b\n2 a\n5 a\n", 0,
       "\nDiscretizing x\n"
       "Static, Top-Down (3 values)\n"
       "Min=1, Max=6, Avg=3.5, STD=1.70783\n"
       "Splitting at 2; score=1\n"
       "No eligible splits\n"
       "Separators:\n"
       " ( 2 0 | 2) 2.5\n"
       " ( 2 2 | 4)\n"},
      {"bottom-up, upper-case words", "x R S Bottom-Up NONE None COUNT 2", FIVE_BLOCKS, 0,
       std::string("\nDiscretizing x\n"
                   "Class Factor=none  Value Factor=none  Count Factor=count\n"
                   "Static, Bottom Up Clustering (2 values)\n") +
           FIVE_STATS +
           "Found 5 pure intervals.\n"
           "Merging (3 3) and (4 4)\n"
           "Merging (1 1) and (2 2)\n"
           "Merging (3 4) and (5 5)\n"
           "Separators:\n"
           " ( 1 2 | 3) 2.5\n"
           " ( 2 1 | 3)\n"},
      {"chi-merge", "x R S chi-merge 2 4 0.3",
       "1 a\n1 a\n1 a\n2 b\n2 b\n2 b\n3 a\n3 b\n4 a\n4 a\n4 a\n4 a\n", 0,
       "\nDiscretizing x\n"
       "Static, Chi-Merge (2 to 4 values)\n"
       "Min=1, Max=4, Avg=2.58333, STD=1.18732\n"
       "Found 4 pure intervals.\n"
       "Separators:\n"
       " ( 3 0 | 3) 1.5\n"
       " ( 1 4 | 5) 3.5\n"
       " ( 4 0 | 4)\n"},
      {"top-down-bottom-up", "x R S top-down-bottom-up none none count 2", FIVE_BLOCKS, 0,
       std::string("\nDiscretizing x\n"
                   "Static, Top-Down then Bottom-Up (2 values)\n") +
           FIVE_STATS +
           "Splitting at 2; score=3\n"
           "Splitting at 3; score=1.41421\n"
           "No eligible splits\n"
           "Merging (3 3) and (4 5)\n"
           "Separators:\n"
           " ( 1 2 | 3) 2.5\n"
           " ( 2 1 | 3)\n"},
      {"unknown word fails the load", "x R S top-down gain none none 3", FIVE_BLOCKS, -1,
       "\nDiscretizing x\n"
       "Corvela: Unknown Top-Down evaluation function\n"
       "Corvela: Discretization failed\n"},
  };
  for (const LoadCase& c : cases) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/train.dat", c.data);
    // The log-file setting sends the discretization report to run.log, which is read back after
    // the load. The class attribute is named in the process section.
    write_file(dir + "/problem.cvp", std::string("files\n") + "tset-file " + dir + "/train.dat\n" +
                                         "log-file " + dir +
                                         "/run.log\n"
                                         "attributes\n" +
                                         c.attributeLine +
                                         "\n"
                                         "class N a b\n"
                                         "process\n"
                                         "class-attr class\n");
    auto problem = std::make_unique<Problem>();
    ASSERT_GE(load_description((dir + "/problem.cvp").c_str(), *problem), 0) << c.name;
    DataSet set{};
    EXPECT_EQ(load_training_set(*problem, problem->tsetFile.data(), set), c.status) << c.name;
    // The streams are closed so that the log is flushed to disk before it is read. The output
    // stream is closed only when it is not stdout.
    std::fclose(problem->logStream);
    if (problem->outputStream != stdout) std::fclose(problem->outputStream);

    const std::string log = read_file(dir + "/run.log");
    // The slice starts at the attribute's header, so loader messages before discretization are
    // left out of the comparison.
    const std::size_t from = log.find("\nDiscretizing x\n");
    ASSERT_NE(from, std::string::npos) << c.name << "\n" << log;
    // A successful load goes on to the third scan, which ends the slice. A failed load never logs
    // it, so the rest of the log is taken.
    std::size_t to = log.find("Corvela: Third scan", from);
    if (to == std::string::npos) to = log.size();
    EXPECT_EQ(log.substr(from, to - from), c.report) << c.name;
  }
}

}  // namespace
}  // namespace corvela
