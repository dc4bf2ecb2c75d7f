// The logging unit: what each helper writes at and below its level.

#include "run/log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace corvela {
namespace {

TEST(Log, EachHelperWritesOnlyAtOrAboveItsLevel) {
  struct Case {
    int logLevel;
    const char* expected;
  };
  // Each helper is called at level 3; level 0 messages are always written.
  const Case cases[] = {
      {.logLevel = 2, .expected = "zero 0\nCorvela: failed\n"},
      {.logLevel = 3,
       .expected = "zero 0\nat 3\nflushed 3\nCorvela: progress 3\nCorvela: failed\n"},
  };
  for (const Case& c : cases) {
    auto problem = testing::make_problem();
    problem->logLevel = c.logLevel;
    log_at(*problem, 0, "zero %d\n", 0);
    EXPECT_EQ(log_on(*problem, 3), c.logLevel >= 3);
    log_at(*problem, 3, "at %d\n", 3);
    log_flush_at(*problem, 3, "flushed %d\n", 3);
    log_progress(*problem, 3, "progress %d", 3);
    log_failure(*problem, "failed");
    EXPECT_EQ(testing::read_stream(problem->logStream), c.expected) << c.logLevel;
  }
}

}  // namespace
}  // namespace corvela
