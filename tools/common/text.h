// Small text helpers that more than one companion program writes or reads with: one copy
// each, so that a table of corvela-tune and one of corvela-report quote alike.
#pragma once

#include <string>

namespace corvela_tools {

// The text with its ASCII capitals made small; other bytes (UTF-8 included) stay as they are.
std::string lower(std::string text);

// A field of a CSV table: the text as it is, or, when it holds a comma or a quote, in
// quotes with each quote doubled.
std::string csv_field(const std::string& text);

// The value with four decimals ("%.4f"), as the figures of the tables and summaries are
// printed; at most 63 characters.
std::string fixed4(double value);

}  // namespace corvela_tools
