// Bounded, non-throwing JSON parsing and excerpts for messages about bad input.
#include "platform/json_text.h"

#include <fmt/format.h>

namespace lt::jsontext {

// Turns bad JSON into a short reason instead of an exception. Parse measures the brackets with
// NestingDepth, then runs nlohmann's parser and shortens the text of a caught exception with Cut.
// Excerpt prints a value through Cut too.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char ch : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
      continue;
    }
    if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (ch == ']' || ch == '}') {
      // A stray closer cannot take the depth below zero, so "]][" still gives 1. Whether bracket
      // kinds match is left to the parser.
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

std::string Cut(std::string_view text, std::size_t maxChars) {
  if (text.size() <= maxChars) return std::string(text);
  // The dots count toward the limit: 40 keeps at most 37 bytes of text.
  std::size_t keep = maxChars > 3 ? maxChars - 3 : 0;
  // Never split a UTF-8 sequence: step back over continuation bytes.
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return std::string(text.substr(0, keep)) + "...";
}

namespace {

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string Reason(const nlohmann::json::exception& e) {
  std::string text = e.what();
  if (text.rfind("[json.exception.", 0) == 0)
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  return text;
}

}  // namespace

std::optional<nlohmann::json> Parse(std::string_view text, std::string& reason) {
  // Runs before the parse, so 65 open brackets are refused before a tree that deep is built.
  if (const int depth = NestingDepth(text); depth > kMaxDepth) {
    reason = fmt::format("nested {} levels deep, more than the {} allowed", depth, kMaxDepth);
    return std::nullopt;
  }
  // The out_of_range handler must come before the one for its base class, or its extra note would
  // never be added.
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::out_of_range& e) {
    // A number beyond the double range ("1e400").
    reason = Cut(Reason(e), kReasonChars) + " (a number beyond the range of a double)";
  } catch (const nlohmann::json::exception& e) {
    reason = Cut(Reason(e), kReasonChars);
  } catch (const std::exception& e) {  // allocation failure on a huge document
    reason = Cut(e.what(), kReasonChars);
  }
  return std::nullopt;
}

std::string Excerpt(const nlohmann::json& value, std::size_t maxChars) {
  try {
    // An indent of -1 keeps the text on one line; the replace handler avoids the throw that
    // invalid UTF-8 causes by default.
    return Cut(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), maxChars);
  } catch (const std::exception&) {
    return "(a value that cannot be shown)";
  }
}

}  // namespace lt::jsontext
