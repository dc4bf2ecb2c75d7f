#pragma once

#include <string>

namespace corvela_import {

// Writes "corvela-import: FILE:LINE: text" (or "FILE: text" when line is 0, or the text
// alone when the file is empty) and a line end on standard error.
void report(const std::string& file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace corvela_import
