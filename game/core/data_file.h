// Shared pieces of the validating readers of the game's JSON data files (game data, levels).
#pragma once

#include "platform/log.h"
#include "platform/read_result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lt::datafile {

// Thrown by a reader at the first bad field; its text is the whole message for the player.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// nlohmann's parse message without its "[json.exception.parse_error.101] " tag.
[[nodiscard]] std::string ParseReason(const nlohmann::json::parse_error& e);
// The file's text as JSON; text that is not JSON, holds a number beyond the double range or nests
// deeper than jsontext::kMaxDepth throws a Refusal "<file>: not valid JSON: <reason>".
[[nodiscard]] nlohmann::json ParseDocument(std::string_view text, std::string_view file);
// The value as a message shows it: its JSON text, cut short when long; never throws.
[[nodiscard]] std::string Shown(const nlohmann::json& value);
// The message for an exception other than a Refusal that escaped a reader's checks (say an
// allocation failure): "<file>: cannot be read: <what>". Readers catch everything at their edge.
[[nodiscard]] std::string Unexpected(std::string_view file, const std::exception& e);
// A reader's edge: what `read` returns, or the refusal it threw (any other exception is reported
// as Unexpected), so no exception leaves a reader.
template <class T, class Read>
[[nodiscard]] ReadResult<T> Guarded(std::string_view file, Read&& read) {
  try {
    return {read(), {}};
  } catch (const Refusal& refusal) {
    return ReadResult<T>::Refused(refusal.what());
  } catch (const std::exception& e) {
    return ReadResult<T>::Refused(Unexpected(file, e));
  }
}

// The checks every data file's reader shares; the readers add their own value checks. Every failure
// throws a Refusal "<file>: <field>: <reason>".
class RecordChecker {
 public:
  explicit RecordChecker(std::string_view file) : file_(file) {}

  [[noreturn]] void Fail(std::string_view field, std::string_view reason) const;
  const nlohmann::json& Object(const nlohmann::json& value, std::string_view field) const;
  // An object with every required field and nothing beyond the optional ones.
  const nlohmann::json& Record(const nlohmann::json& value, std::string_view field,
                               std::initializer_list<const char*> required,
                               std::initializer_list<const char*> optional = {}) const;
  const nlohmann::json& Array(const nlohmann::json& value, std::string_view field) const;

 private:
  std::string file_;
};

// "parent.key", or "key" at the top level.
[[nodiscard]] std::string Field(std::string_view parent, std::string_view key);
// "parent[index]".
[[nodiscard]] std::string Element(std::string_view parent, std::size_t index);
// The whole file, or the refusal "<file>: cannot be opened".
[[nodiscard]] ReadResult<std::string> ReadText(const std::filesystem::path& file);

// Reads `file` and hands its text to `parse` (which names the file in its messages).
template <class T>
[[nodiscard]] ReadResult<T> LoadFile(const std::filesystem::path& file,
                                     ReadResult<T> (*parse)(std::string_view text,
                                                            std::string_view fileLabel)) {
  ReadResult<std::string> text = ReadText(file);
  if (!text.ok()) return ReadResult<T>::Refused(std::move(text.error));
  return parse(*text.value, file.string());
}

// LoadFile for the game's own data files, whose refusal is also logged as an error.
template <class T>
[[nodiscard]] ReadResult<T> LoadDataFile(const std::filesystem::path& file,
                                         ReadResult<T> (*parse)(std::string_view text,
                                                                std::string_view fileLabel)) {
  ReadResult<T> result = LoadFile(file, parse);
  if (!result.ok()) LT_LOG_ERROR("{}", result.error);
  return result;
}

}  // namespace lt::datafile
