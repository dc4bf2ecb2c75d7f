// The command-line setup that the companion programs share. Each program builds its own
// CLI11 App (its description, options and checks); this unit gives every one the same
// --version flag and the same answer to --help, --version and a usage error.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace corvela_tools {

// Adds --version, which prints "NAME VERSION" (NAME being the app's name) on standard
// output; parse_command_line then ends the program with status 0.
void add_version_flag(CLI::App& app, const std::string& version);

// Parses the command line into the app's options. Returns true when the program goes on.
// Returns false when it is to end now with exitStatus: 0 after CLI11 printed the help or
// the version; 2 after a usage error, written on standard error as "NAME: what is wrong"
// and a line that points to --help.
[[nodiscard]] bool parse_command_line(CLI::App& app, int argc, char** argv, int& exitStatus);

}  // namespace corvela_tools
