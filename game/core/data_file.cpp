// Shared pieces of the validating readers of the game's JSON data files.
#include "core/data_file.h"

#include "platform/json_text.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace lt::datafile {

std::string ParseReason(const nlohmann::json::parse_error& e) {
  std::string text = e.what();
  if (text.rfind("[json.exception.", 0) == 0)
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  return text;
}

nlohmann::json ParseDocument(std::string_view text, std::string_view file) {
  std::string reason;
  std::optional<nlohmann::json> doc = jsontext::Parse(text, reason);
  if (!doc) throw Refusal(fmt::format("{}: not valid JSON: {}", file, reason));
  return std::move(*doc);
}

std::string Shown(const nlohmann::json& value) {
  return jsontext::Excerpt(value);
}

std::string Unexpected(std::string_view file, const std::exception& e) {
  return fmt::format("{}: cannot be read: {}", file, jsontext::Cut(e.what(), jsontext::kReasonChars));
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
  for (const char* key : required)
    if (!value.contains(key)) Fail(Field(field, key), "missing");
  for (const auto& [key, member] : value.items()) {
    bool known = false;
    for (const char* k : required) known = known || key == k;
    for (const char* k : optional) known = known || key == k;
    if (!known) Fail(Field(field, jsontext::Cut(key)), "unknown field");
  }
  return value;
}

const nlohmann::json& RecordChecker::Array(const nlohmann::json& value, std::string_view field) const {
  if (!value.is_array()) Fail(field, "expected an array, got " + Shown(value));
  return value;
}

ReadResult<std::string> ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return ReadResult<std::string>::Refused(fmt::format("{}: cannot be opened", file.string()));
  std::stringstream text;
  text << in.rdbuf();
  return {text.str(), {}};
}

}  // namespace lt::datafile
