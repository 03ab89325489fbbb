// Shared pieces of the validating readers of the game's JSON data files.
#include "core/data_file.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace lt::datafile {

// Builds the short texts that describe JSON parse errors, values and positions, and reads a whole
// file into a string; Field and Element nest, so Element(Field("", "maps"), 2) gives "maps[2]".
std::string ParseReason(const nlohmann::json::parse_error& e) {
  std::string text = e.what();
  if (text.rfind("[json.exception.", 0) == 0)
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  return text;
}

std::string Shown(const nlohmann::json& value) {
  std::string text = value.dump();
  // Exactly 40 bytes stay whole; from 41 on, 37 bytes plus three dots make 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

std::string Field(std::string_view parent, std::string_view key) {
  return parent.empty() ? std::string(key) : fmt::format("{}.{}", parent, key);
}

std::string Element(std::string_view parent, std::size_t index) { return fmt::format("{}[{}]", parent, index); }

std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot be opened", file.string());
    return std::nullopt;
  }
  // An empty file gives an empty string, not nullopt; only a failed open reports an error.
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lt::datafile
