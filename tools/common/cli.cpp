// The one answer of the companion programs to --help, --version and a usage error, so that
// corvela-import, corvela-report and corvela-tune say them alike and end with the same
// statuses: 0 for help and version, 2 for a usage error.

#include "tools/common/cli.h"

#include <cstdio>

namespace corvela_tools {

void add_version_flag(CLI::App& app, const std::string& version) {
  app.set_version_flag("--version", app.get_name() + " " + version);
}

bool parse_command_line(CLI::App& app, int argc, char** argv, int& exitStatus) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    exitStatus = app.exit(e);
    return false;
  } catch (const CLI::CallForVersion& e) {
    exitStatus = app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\nRun with --help for more information.\n", app.get_name().c_str(),
                 e.what());
    exitStatus = 2;
    return false;
  }
  return true;
}

}  // namespace corvela_tools
