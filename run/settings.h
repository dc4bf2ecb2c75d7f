#pragma once

#include "run/problem.h"

namespace corvela {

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
// as their messages say.
[[nodiscard]] int files_entry(Problem& problem, const EntryLine& line);
[[nodiscard]] int attributes_entry(Problem& problem, const EntryLine& line);
[[nodiscard]] int process_entry(Problem& problem, const EntryLine& line);
// `rowCount` is the number of utility rows read since the section header; it grows by one.
[[nodiscard]] int utility_row(Problem& problem, const EntryLine& line, int& rowCount);
[[nodiscard]] int learning_entry(Problem& problem, const EntryLine& line);
[[nodiscard]] int classification_entry(Problem& problem, const EntryLine& line);

// Code of a lower-cased process type word (1..6), or -1. Clears `scope` first and sets it
// for "learn+test", "x-validation" and "s-validation" when `third` is "scope".
[[nodiscard]] int process_type_of(Problem& problem, const char* word, const char* third);

// Sets the flag of one lower-cased exploration-policy word; returns 0, or -1 when the word
// names no policy (nothing changes then).
[[nodiscard]] int set_exploration_policy(Problem& problem, const char* word);

}  // namespace corvela
