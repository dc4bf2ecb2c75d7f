// corvela-import: turns a CSV or ARFF file into Corvela's training and test files and a
// ready problem description. The options are parsed by CLI11, with the answers to --help,
// --version and a usage error that every companion program shares (tools/common/cli.h);
// the work is run_import's.
// Exit status: 0 done, 1 the input cannot be imported, 2 a usage error.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "tools/common/cli.h"
#include "tools/import/importer.h"

#ifndef CORVELA_IMPORT_VERSION
#define CORVELA_IMPORT_VERSION "0.1"
#endif

// Checks the options that CLI11 cannot check by itself and returns 2 on the first one that fails,
// before any input file is opened; only options that pass every check reach run_import.
int main(int argc, char** argv) {
  corvela_import::ImportOptions options;
  CLI::App app{
      "Turns a CSV file (with a header row) or a dense ARFF file into Corvela's data files\n"
      "NAME.trn and NAME.tst and a problem description NAME.cvp, in the current folder.",
      "corvela-import"};
  corvela_tools::add_version_flag(app, CORVELA_IMPORT_VERSION);
  app.add_option("input", options.input, "The CSV or ARFF (.arff) file to import")->required();
  app.add_option("--class", options.className, "The class column (default: the last one kept)");
  // One column per --drop, so that "--drop a data.csv" leaves the input file alone.
  app.add_option("--drop", options.drops, "Leave this column out (repeat it for more columns)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--name", options.name, "Base name of the files written (default: the input's)");
  app.add_option("--description", options.description,
                 "File name of the problem description (default: NAME.cvp)");
  app.add_option("--test", options.testFile,
                 "Take the test rows from this file (same columns) instead of splitting the input");
  app.add_option("--test-fraction", options.testFraction,
                 "Share of each class's rows kept for testing, 0 to below 1 (default 0.333333)")
      ->check(CLI::Range(0.0, 0.999999));
  app.add_option("--seed", options.seed,
                 "Seed of the split (default 1); the same seed, the same files");
  std::string delimiter = ",";
  app.add_option("--delimiter", delimiter,
                 "Field delimiter of a CSV file: one character or 'tab' (default ,)");
  int status = 0;
  // When the parser reports that the program should stop, main returns the status that the call
  // set.
  if (!corvela_tools::parse_command_line(app, argc, argv, status)) return status;
  // A shell often passes '\t' as the two characters backslash and t, so both that and the word tab
  // become one real tab byte.
  if (delimiter == "tab" || delimiter == "\\t") delimiter = "\t";
  // libcsv uses the quote for quoting and line ends for ending records, so neither can also
  // separate fields.
  if (delimiter.size() != 1 || delimiter[0] == '"' || delimiter[0] == '\n' ||
      delimiter[0] == '\r') {
    std::fprintf(
        stderr,
        "corvela-import: --delimiter: give one character other than a quote or a line end\n");
    return 2;
  }
  options.delimiter = delimiter[0];
  // count() counts only what the user typed, so the default fraction never clashes with --test;
  // only an explicit --test-fraction does.
  if (!options.testFile.empty() && app.count("--test-fraction") > 0) {
    std::fprintf(stderr, "corvela-import: --test and --test-fraction exclude each other\n");
    return 2;
  }
  // The name must come back from legal_name unchanged and must leave 4 bytes for ".trn", ".tst" or
  // ".cvp". For example, a 59-byte name gives 63-byte file names, and a 60-byte name is refused.
  if (!options.name.empty() && (options.name != corvela_import::legal_name(options.name, false) ||
                                options.name.find('/') != std::string::npos ||
                                options.name.size() + 4 > corvela_import::MAX_NAME)) {
    std::fprintf(
        stderr,
        "corvela-import: --name %s: give a name of at most %zu characters without blanks or /\n",
        options.name.c_str(), corvela_import::MAX_NAME - 4);
    return 2;
  }
  const std::string& description = options.description;
  // The description is a whole file name, so it gets the full MAX_NAME and no room for a suffix.
  if (!description.empty() && (description != corvela_import::legal_name(description, false) ||
                               description.find('/') != std::string::npos ||
                               description.size() > corvela_import::MAX_NAME)) {
    std::fprintf(
        stderr,
        "corvela-import: --description %s: give a file name of at most %zu characters without blanks or /\n",
        description.c_str(), corvela_import::MAX_NAME);
    return 2;
  }
  // A usage error has already returned 2, so from here the status can only be run_import's 0 or 1.
  return corvela_import::run_import(options);
}
