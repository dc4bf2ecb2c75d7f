#pragma once

#include "run/problem.h"

namespace corvela {

// The run tag: the process identifier, or 99 when it is below 0 or above 99999. It seeds
// the partition of a cross-validation and is the first number tried for temporary names.
int run_tag();

// The number in the temporary file names of one validation run, and the advisory lock that
// keeps it. Names are "<number>.<i>.tmp" for fold i, "<number>.tset.tmp" for the training
// part, "<number>.pset.tmp" and "<number>.sorted.tmp" for the test part and the ordered
// file of a sequential validation. The number is the run tag unless a live run in the same
// folder holds the lock (flock) on its "<number>.tset.tmp"; then the next free number is
// taken. Files that ended runs left behind hold no lock and are reused.
struct TempNames {
  int number;
  int lockFd;  // open on "<number>.tset.tmp" and locked for the whole run, or -1
};

// Takes the first free number from `tag` up and locks it. Returns 0, or -1 after a message.
[[nodiscard]] int reserve_temp_names(const Problem& problem, int tag, TempNames& names);

// Unlocks and closes; the files stay.
void release_temp_names(TempNames& names);

// Splits the leading lines of `fileName` (those of 1 to 60 words, up to the first blank or
// longer line) at random into k fold files "<names.number>.<i>.tmp", each holding at most
// n / k + 0.999 lines (cut to an integer) and at least one. The stream is seeded with `tag`
// once; up to 10 attempts are made. Lines are written with single blanks between words.
// Returns k, or -1 when no attempt filled every fold or the file cannot be read (with a
// message naming it).
[[nodiscard]] int partition_data_set(const Problem& problem, const char* fileName, int k, int tag,
                                     const TempNames& names);

// The cross-validation driver with a given run tag (cross_validate uses run_tag()): the
// partition, one learn+test or scope run per fold, the mean PCC and Util with their
// deviations. The fold files are deleted on every way out. Returns 0, or the first negative
// status of the partition or of a fold.
[[nodiscard]] int cross_validate_tagged(Problem& problem, int tag);

}  // namespace corvela
