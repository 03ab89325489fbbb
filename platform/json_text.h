// Reading JSON from outside the game without exceptions, deep nesting or unbounded messages.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lt::jsontext {

// Deepest nesting of arrays and objects a file may have: the game's files need four or five, and
// every reader after the parse (printing a value, comparing, freeing) recurses once per level.
inline constexpr int kMaxDepth = 64;
// Longest excerpt of a value or a reason a message shows.
inline constexpr std::size_t kExcerptChars = 40;
inline constexpr std::size_t kReasonChars = 160;

// `text` as JSON, or nullopt with `reason` saying why: not JSON (nlohmann's message, position
// included), a number beyond the double range, or nesting deeper than kMaxDepth. Never throws.
[[nodiscard]] std::optional<nlohmann::json> Parse(std::string_view text, std::string& reason);
// The deepest nesting of brackets and braces outside strings (0 for a scalar).
[[nodiscard]] int NestingDepth(std::string_view text);
// The value's JSON text, cut to about `maxChars` with "..." when longer; bytes that are not UTF-8
// are replaced, so it never throws.
[[nodiscard]] std::string Excerpt(const nlohmann::json& value, std::size_t maxChars = kExcerptChars);
// Raw text cut the same way, for messages that quote what a file or a variable held.
[[nodiscard]] std::string Cut(std::string_view text, std::size_t maxChars = kExcerptChars);

}  // namespace lt::jsontext
