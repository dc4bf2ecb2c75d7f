#pragma once

namespace corvela {

// Copies the file `source` over `destination` (created or truncated), or appends it to
// `destination` when `append` is true. The names are used as they are: blanks, quotes and
// semicolons are ordinary characters, and no command interpreter is involved.
// Returns 0, or -1 with errno set when either file cannot be opened, read or written.
[[nodiscard]] int copy_file(const char* source, const char* destination, bool append);

// Deletes a file. A file that is already gone is not a failure. Returns 0 or -1.
[[nodiscard]] int delete_file(const char* name);

// Writes the lines of `source` to `destination` ordered by the number at the start of the
// field that follows the first `skip` fields, as a numeric sort on that field orders them
// (fields are runs of non-blanks; leading blanks, an optional minus sign, digits and one
// decimal point make the number; anything else, a missing field included, counts as 0).
// Lines of equal keys keep their order in the file. Returns 0, or -1 with errno set.
[[nodiscard]] int sort_lines_by_field(const char* source, const char* destination, int skip);

// The numeric key that sort_lines_by_field gives a line.
double numeric_field_key(const char* line, int skip);

}  // namespace corvela
