// The save file of a search in progress: the rules file layout with the whole tree in full
// mode, so that a later run can pick up unexpanded and reduced nodes where they were left.

#include "rules/setree_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "rules/rules_file.h"
#include "run/file_ptr.h"
#include "run/log.h"

namespace corvela {

int write_setree_file(const Problem& problem, const char* fileName, const SEtreeNode& root) {
  return write_tree_file(problem, fileName, root, false);
}

SEtreeNode* load_setree_file(Problem& problem, const char* fileName, bool* opened) {
  // Owned, so that the file is closed even when a header that does not match ends the run.
  FilePtr file = open_file(fileName, "r");
  std::FILE* stream = file.get();
  if (opened != nullptr) *opened = stream != nullptr;
  if (stream == nullptr) {
    // The message has no line end of its own; the reason goes on the next line, which the
    // caller ends.
    const int openError = errno;
    std::fprintf(problem.logStream, "Cannot open input rules file %s", fileName);
    log_flush_at(problem, 0, "\n%s: %s", fileName, std::strerror(openError));
    return nullptr;
  }
  // A damaged file must not leave half of its header in the Problem.
  auto attributes = std::make_unique<std::array<Attribute, MAX_ATTRIBUTES>>(problem.attributes);
  const int numClasses = problem.numClasses;
  const std::array<float, MAX_CLASSES> classPriors = problem.classPriors;
  const int nodesExpanded = problem.nodesExpanded;
  const int rulesTotal = problem.rulesTotal;

  RulesReader reader{stream, fileName, 0};
  SEtreeNode* root = nullptr;
  if (read_header(problem, reader) == 0) {
    log_flush_at(problem, 0, "Finished loading process information\n");
    if (read_counters(problem, reader) == 0) root = read_node(problem, reader, problem.numClasses);
  }
  file.reset();
  if (root == nullptr) {
    problem.attributes = *attributes;
    problem.numClasses = numClasses;
    problem.classPriors = classPriors;
    problem.nodesExpanded = nodesExpanded;
    problem.rulesTotal = rulesTotal;
    return nullptr;
  }
  count_rules(root);
  return root;
}

}  // namespace corvela
