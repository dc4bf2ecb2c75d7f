#pragma once

#include "run/problem.h"

namespace corvela {

// The six sections of a problem description, numbered in the order of their header words.
enum Section : int {
  SECTION_NONE = 0,
  SECTION_FILES = 1,
  SECTION_ATTRIBUTES = 2,
  SECTION_PROCESS = 3,
  SECTION_UTILITY = 4,
  SECTION_LEARNING = 5,
  SECTION_CLASSIFICATION = 6,
};

// One entry line of the problem description as the section handlers see it: the words as
// written (slots at and beyond `count` hold empty words), and lower-cased copies of the
// first three words for the comparisons with keys and keywords.
struct EntryLine {
  const Name* words;
  int count;
  Name key;
  Name second;
  Name third;
};

// The section handlers. Each applies one entry line to the Problem and returns 0, or -1
// after writing its message (the load then fails). A few faults end the program at once,
// as their messages say. The keyed sections (files, process, learning, classification)
// look the key up in the settings table; a key that is not there is refused with the
// section's own message.
[[nodiscard]] int files_entry(Problem& problem, const EntryLine& line);
[[nodiscard]] int attributes_entry(Problem& problem, const EntryLine& line);
[[nodiscard]] int process_entry(Problem& problem, const EntryLine& line);
// `rowCount` is the number of utility rows read since the section header; it grows by one.
[[nodiscard]] int utility_row(Problem& problem, const EntryLine& line, int& rowCount);
[[nodiscard]] int learning_entry(Problem& problem, const EntryLine& line);
[[nodiscard]] int classification_entry(Problem& problem, const EntryLine& line);

// Sets the flag of one lower-cased exploration-policy word; returns 0, or -1 when the word
// names no policy (nothing changes then).
[[nodiscard]] int set_exploration_policy(Problem& problem, const char* word);

}  // namespace corvela
