// Command-line value checks with reasons in words.
#include "app/command_line.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace lt::app {
namespace {

// A bound as a reader writes it: 10000000, 0.5, 18446744073709551615.
std::string Bound(long double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e20L) {
    return value < 0 ? fmt::format("-{}", static_cast<unsigned long long>(-value))
                     : fmt::format("{}", static_cast<unsigned long long>(value));
  }
  return fmt::format("{}", static_cast<double>(value));
}

std::string Expected(const NumberRule& rule) {
  std::string what = rule.whole ? "a whole number" : "a number";
  if (!rule.unit.empty()) what += fmt::format(" of {}", rule.unit);
  return fmt::format("expected {} from {} to {}", what, Bound(rule.min), Bound(rule.max));
}

// A whole number of any size that fits 64 bits, as a long double (exact on x86-64).
bool ParseWhole(std::string_view text, long double& value) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec == std::errc::result_out_of_range) {
    // Every digit, but too many: still a whole number, just out of every range we allow.
    value = negative ? -1e30L : 1e30L;
    return end == text.data() + text.size();
  }
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = negative ? -static_cast<long double>(magnitude) : static_cast<long double>(magnitude);
  return true;
}

bool ParseReal(std::string_view text, long double& value) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  value = std::strtold(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return false;
  return std::isfinite(value) || errno == ERANGE;
}

}  // namespace

std::string CheckNumber(std::string_view text, const NumberRule& rule) {
  long double value = 0;
  const bool parsed = rule.whole ? ParseWhole(text, value) : ParseReal(text, value);
  if (!parsed || std::isnan(value) || value < rule.min || value > rule.max)
    return fmt::format("{}, got \"{}\"", Expected(rule), text);
  return {};
}

std::string CheckOneOf(std::string_view text, const std::vector<std::string>& choices) {
  for (const std::string& c : choices)
    if (text == c) return {};
  std::string list;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
    list += choices[i];
  }
  return fmt::format("expected {}, got \"{}\"", list, text);
}

std::string CheckWritable(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return "it is a folder";
  const bool existed = std::filesystem::exists(file, ec);
  // Appending creates a missing file and leaves an existing one as it was.
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (f == nullptr) return std::strerror(errno);
  std::fclose(f);
  if (!existed) std::filesystem::remove(file, ec);
  return {};
}

}  // namespace lt::app
