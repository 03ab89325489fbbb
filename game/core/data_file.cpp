// Shared pieces of the validating readers of the game's JSON data files.
#include "core/data_file.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace lt::datafile {

// Turns text into JSON and checks its shape, throwing a Refusal at the first problem.
// ParseDocument yields the document; the RecordChecker methods then test a value and return the
// same reference, so a reader can check and use it in one expression. Field and Element build the
// path named in a message, such as cars[2].look.speed, and Shown supplies the offending value in
// short form.
std::string ParseReason(const nlohmann::json::parse_error& e) {
  std::string text = e.what();
  // rfind from position 0 can match only at the start, so a tag elsewhere in the message is left
  // alone.
  if (text.rfind("[json.exception.", 0) == 0)
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  return text;
}

nlohmann::json ParseDocument(std::string_view text, std::string_view file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw Refusal(fmt::format("{}: not valid JSON: {}", file, ParseReason(e)));
  }
}

std::string Shown(const nlohmann::json& value) {
  std::string text = value.dump();
  // A text of 41 characters becomes 37 plus three dots, 40 in all; one of 40 stays whole.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

std::string Field(std::string_view parent, std::string_view key) {
  return parent.empty() ? std::string(key) : fmt::format("{}.{}", parent, key);
}

std::string Element(std::string_view parent, std::size_t index) {
  return fmt::format("{}[{}]", parent, index);
}

void RecordChecker::Fail(std::string_view field, std::string_view reason) const {
  throw Refusal(fmt::format("{}: {}: {}", file_, field, reason));
}

const nlohmann::json& RecordChecker::Object(const nlohmann::json& value, std::string_view field) const {
  if (!value.is_object())
    Fail(field.empty() ? "(top level)" : field, "expected an object, got " + Shown(value));
  return value;
}

const nlohmann::json& RecordChecker::Record(const nlohmann::json& value, std::string_view field,
                                            std::initializer_list<const char*> required,
                                            std::initializer_list<const char*> optional) const {
  Object(value, field);
  // Missing fields are looked for first, so a misspelt required key is refused as missing rather
  // than as unknown.
  for (const char* key : required)
    if (!value.contains(key)) Fail(Field(field, key), "missing");
  for (const auto& [key, member] : value.items()) {
    bool known = false;
    for (const char* k : required) known = known || key == k;
    for (const char* k : optional) known = known || key == k;
    if (!known) Fail(Field(field, key), "unknown field");
  }
  return value;
}

const nlohmann::json& RecordChecker::Array(const nlohmann::json& value, std::string_view field) const {
  if (!value.is_array()) Fail(field, "expected an array, got " + Shown(value));
  return value;
}

std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot be opened", file.string());
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lt::datafile
