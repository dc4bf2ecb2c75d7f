// corvela-report: the figures of a test run (or of the folds of a validation
// run) from its output file. Exit status: 0 done, 1 a file cannot be read, 2 a
// usage error.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/common/cli.h"
#include "tools/report/report.h"

#ifndef CORVELA_REPORT_VERSION
// Builds may define CORVELA_REPORT_VERSION to set the version the version flag prints; otherwise
// this default applies.
#define CORVELA_REPORT_VERSION "0.1"
#endif

// Reads in a fixed order: the description, then the rules file's classes, checked against the
// description's, then the output file with those classes, then the optional rule firing file; any
// failure ends the run with a message on standard error.
int main(int argc, char** argv) {
  std::string output, rules, description, format = "text";
  CLI::App app{
      "Reads the result lines of a corvela test run (its output file) "
      "and reports accuracy over\n"
      "all lines and over the classified ones, coverage, per-class "
      "precision, recall and F1\n"
      "with their macro and weighted means, and the confusion matrix "
      "with an unclassified\n"
      "column. The lines of every fold of a validation run add up; "
      "those after an\n"
      "intermediate rule set's heading are skipped.",
      "corvela-report"};
  corvela_tools::add_version_flag(app, CORVELA_REPORT_VERSION);
  app.add_option("output", output, "The output file of the test run")->required();
  app.add_option("--rules", rules,
                 "The rules file that was tested: gives the classes in their "
                 "own order, and "
                 "the per-rule figures when the test run wrote RULES.fired "
                 "(log RULE_FIRING)");
  app.add_option("--description", description,
                 "The problem description: gives the classes and the utility "
                 "table, for the "
                 "mean utility");
  app.add_option("--format", format, "text (default), csv, json or markdown")
      ->check(CLI::IsMember({"text", "csv", "json", "markdown"}));
  int status = 0;
  // When parsing reports that the run should stop, main returns the status it set.
  if (!corvela_tools::parse_command_line(app, argc, argv, status)) return status;
  corvela_report::Evaluation evaluation;
  std::string error;
  // The description's classes come only from a class attribute of type N that lists class names,
  // so they may stay empty while its utility table is filled.
  if (!description.empty() && !corvela_report::read_description(description, evaluation.classes,
                                                                evaluation.utility, error)) {
    std::fprintf(stderr, "corvela-report: %s\n", error.c_str());
    return 1;
  }
  if (!rules.empty()) {
    std::vector<std::string> classes;
    if (!corvela_report::read_rules_classes(rules, classes, error)) {
      std::fprintf(stderr, "corvela-report: %s\n", error.c_str());
      return 1;
    }
    // The order must match as well as the names: it fixes the rows and columns of the confusion
    // matrix and the indexing of the utility table.
    if (!evaluation.classes.empty() && classes != evaluation.classes) {
      std::fprintf(stderr, "corvela-report: %s: its classes are not those of %s\n", rules.c_str(),
                   description.c_str());
      return 1;
    }
    evaluation.classes = classes;
  }
  // The description gave a utility table but no class list, and no rules file supplied one, so the
  // table's rows cannot be matched to classes; this is reported as a usage error.
  if (!evaluation.utility.empty() && evaluation.classes.empty()) {
    std::fprintf(stderr,
                 "corvela-report: %s: the class is numeric; give --rules too, "
                 "for the order of "
                 "its classes\n",
                 description.c_str());
    return 2;
  }
  // With classes already known they are fixed, and a predicted class outside them fails; with
  // none, read_output collects them from the lines.
  if (!corvela_report::read_output(output, evaluation, error)) {
    std::fprintf(stderr, "corvela-report: %s\n", error.c_str());
    return 1;
  }
  std::vector<corvela_report::RuleFiring> firing;
  const std::string firingFile = rules + ".fired";
  long firingLines = 0;
  // The firing file is optional: it is read only when --rules was given and the file opens;
  // otherwise the report has no per-rule figures.
  if (!rules.empty() && std::ifstream(firingFile) &&
      !corvela_report::read_firing(firingFile, firing, firingLines, error)) {
    std::fprintf(stderr, "corvela-report: %s\n", error.c_str());
    return 1;
  }
  // A companion file of another test pass (an earlier run, or the last fold of
  // a validation) would give figures of other lines: it is left out, with a
  // warning.
  if (!firing.empty() && firingLines != evaluation.lines) {
    std::fprintf(stderr,
                 "corvela-report: %s counts %ld test lines, %s %ld: the "
                 "per-rule figures are "
                 "left out\n",
                 firingFile.c_str(), firingLines, output.c_str(), evaluation.lines);
    firing.clear();
  }
  // The --format check admits only the four names, so anything not matched below stays text.
  corvela_report::Format chosen = corvela_report::Format::Text;
  if (format == "csv") chosen = corvela_report::Format::Csv;
  if (format == "json") chosen = corvela_report::Format::Json;
  if (format == "markdown") chosen = corvela_report::Format::Markdown;
  std::string text = corvela_report::format_report(evaluation, firing, chosen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A failed flush of standard output, such as a closed pipe or a full disk, gives exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
