#pragma once

#include <cstdio>

#include "learn/setree.h"
#include "run/problem.h"

namespace corvela {

// A rules or save file being read: the stream, its name and the line the reader stands on,
// so that a damaged file can be reported with the place of the damage.
struct RulesReader {
  std::FILE* stream;
  const char* fileName;
  int line;  // lines read so far
};

// Writes the header blocks: "Discretization Information:", one line per attribute,
// "Class Information:", the class names and the class priors. The "Rules:" line and the
// counters are the caller's.
void write_header(const Problem& problem, std::FILE* stream);

// Writes the record of a node and, recursively, of its children. In rules-only mode every
// node that is not a RULE is written in state E and only children with rules below them are
// written; in full mode the real state, the candidate list of a U node, the ExpandList of
// an R node and every child are written.
void write_node(std::FILE* stream, const SEtreeNode& node, int numClasses, bool rulesOnly);

// Writes a whole tree file: header, "Rules:", "Nodes Searched: %d Rules: %d" and the tree
// from the root in the given mode. The file is written under a temporary name of this run's
// own (begin_replace) and renamed over `fileName` once complete, so a failed write never
// leaves a half-written file or destroys the previous one. Returns 0, or -1 after
// "Cannot create rules file %s" or "Cannot write rules file %s" and the system's reason on
// the next line (the run may go on).
[[nodiscard]] int write_tree_file(const Problem& problem, const char* fileName,
                                  const SEtreeNode& root, bool rulesOnly);

// The rule set of a learning run, in rules-only mode. Does not change the tree. Returns 0,
// or -1 after a message on the log.
[[nodiscard]] int write_rules_file(const Problem& problem, const char* fileName,
                                   const SEtreeNode& root);

// Reads the header up to and including the "Rules:" line, checking it against the
// description: a different attribute type, discretization method or scheme ends the program
// (exit status -1). Takes over the learned intervals of statically discretized attributes,
// the number and names of the classes and the class priors. Returns 0, or -1 after a
// message when the header is damaged (the Problem may then be partly updated).
[[nodiscard]] int read_header(Problem& problem, RulesReader& reader);

// Reads "Nodes Searched: %d Rules: %d" into nodesExpanded and rulesTotal. Returns 0, or -1
// after a message.
[[nodiscard]] int read_counters(Problem& problem, RulesReader& reader);

// Reads one node record and all the records below it into a new tree (ruleCount 0, no
// TSetPtrs; each ExpandList comes back in the reverse of the file's order). Returns the new
// node, or none after a message when the file is damaged: a truncated body, a word where a
// number must be, a number out of range, an impossible state, attribute or value, a child
// or candidate count that cannot be, or nesting deeper than MAX_DEPTH conditions.
SEtreeNode* read_node(Problem& problem, RulesReader& reader, int numClasses);

// Loads a rules file: returns the root of a new tree with ruleCount rebuilt, or none when
// the file cannot be opened ("Cannot open input rules file") or is damaged. A damaged file
// leaves the Problem as it was. The caller frees the tree with free_tree.
SEtreeNode* load_rules_file(Problem& problem, const char* fileName);

// Writes the rule listing to the log in line form or tree form, and flushes the log.
void list_rules(const Problem& problem, const SEtreeNode& root, bool lineForm);

}  // namespace corvela
