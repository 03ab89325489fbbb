// Checks of command-line values that give their reason in words: numbers with their range, a word
// from a list, an output file that can be written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lt::app {

// The values an option takes: whole or not, the bounds (inclusive) and what the number counts.
struct NumberRule {
  long double min = 0;
  long double max = 0;
  bool whole = false;
  std::string_view unit;  // "seconds", "frames", "points"; empty for a bare number
};

// Empty when `text` is a number the rule allows, else the reason: expected a whole number of
// frames from 1 to 10000000, got "abc". Bounds print as written, never as 300 digits.
[[nodiscard]] std::string CheckNumber(std::string_view text, const NumberRule& rule);

// Empty when `text` is one of `choices`, else: expected accept, skip, fail or none, got "loud".
[[nodiscard]] std::string CheckOneOf(std::string_view text, const std::vector<std::string>& choices);

// Empty when `file` can be written (an existing file is opened for appending and left as it was; a
// new one is created and removed again), else the system's reason ("No such file or directory").
[[nodiscard]] std::string CheckWritable(const std::filesystem::path& file);

}  // namespace lt::app
