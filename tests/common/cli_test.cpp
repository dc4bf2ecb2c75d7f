// The answers that every companion program gives through the shared option setup: help and
// version end with status 0, a usage error with status 2 and a message under the program's
// own name.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace corvela_tools {
namespace {

using corvela::testing::make_temp_dir;
using corvela::testing::ProgramResult;
using corvela::testing::run_program;

struct Program {
  const char* path;
  const char* name;
};

const Program PROGRAMS[] = {{.path = CORVELA_IMPORT_BIN, .name = "corvela-import"},
                            {.path = CORVELA_REPORT_BIN, .name = "corvela-report"},
                            {.path = CORVELA_TUNE_BIN, .name = "corvela-tune"}};

TEST(CommandLine, EveryProgramAnswersHelpVersionAndUsageErrorsAlike) {
  const std::string dir = make_temp_dir();
  for (const Program& program : PROGRAMS) {
    const std::string name = program.name;
    ProgramResult help = run_program(program.path, dir, {"--help"});
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << name;
    EXPECT_EQ(help.err, "") << name;

    ProgramResult version = run_program(program.path, dir, {"--version"});
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << version.out;
    EXPECT_EQ(version.err, "") << name;

    ProgramResult unknown = run_program(program.path, dir, {"x", "--no-such-option"});
    EXPECT_EQ(unknown.status, 2) << name;
    EXPECT_EQ(unknown.out, "") << name;
    EXPECT_EQ(unknown.err, name +
                               ": The following argument was not expected: --no-such-option\n"
                               "Run with --help for more information.\n");
  }
}

}  // namespace
}  // namespace corvela_tools
