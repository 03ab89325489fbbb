// Reading the tuning file and answering typed lookups with defaults.
#include "tuning/remote_tuning.h"

#include "platform/log.h"
#include "tuning/tuning_keys.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace lt {
namespace {

// Holds the one installed tuning for the whole program. Being a function-local static, it is built
// on the first call, so code that runs during static initialisation can already ask for it. It
// starts as a null pointer, which Tuning::Current reads as "no overrides".
std::shared_ptr<const RemoteTuning>& Installed() {
  static std::shared_ptr<const RemoteTuning> installed;
  return installed;
}

const RemoteTuning& NoOverrides() {
  static const RemoteTuning none;
  return none;
}

// nlohmann's message without its "[json.exception.parse_error.101] " tag.
std::string ParseReason(const nlohmann::json::parse_error& e) {
  std::string text = e.what();
  // rfind with position 0 only tests the start of the text, so a message without the tag is
  // returned whole.
  if (text.rfind("[json.exception.", 0) == 0)
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  return text;
}

bool IsWhole(double v) {
  return std::isfinite(v) && std::trunc(v) == v;
}

// A double holds both int limits exactly, so the comparison does not round. It must pass before a
// cast to int, which is undefined outside that range.
bool FitsInt(double v) {
  return v >= static_cast<double>(std::numeric_limits<int>::min()) &&
         v <= static_cast<double>(std::numeric_limits<int>::max());
}

}  // namespace

RemoteTuning RemoteTuning::FromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    RemoteTuning none;
    // The error_code overload keeps exists() from throwing, so a file that cannot be opened still
    // ends in defaults.
    std::error_code ec;
    none.error_ = std::filesystem::exists(file, ec) ? "cannot be read" : "not found";
    LT_LOG_WARNING("Tuning file {}: {}; every tuning value takes its default", file.string(), none.error_);
    return none;
  }
  std::stringstream text;
  text << in.rdbuf();
  return FromJsonText(text.str(), file.string());
}

RemoteTuning RemoteTuning::FromJsonText(std::string_view text, std::string_view sourceName) {
  RemoteTuning result;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    result.error_ = ParseReason(e);
  }
  if (result.error_.empty() && !doc.is_object()) {
    result.error_ =
        std::string("expected a JSON object of key to number at the top level, got ") + doc.type_name();
  }
  if (!result.error_.empty()) {
    LT_LOG_ERROR("Tuning file {}: {}; every tuning value takes its default", sourceName, result.error_);
    return result;
  }

  for (const auto& [key, value] : doc.items()) {
    const tuning::KeyInfo* info = tuning::FindKey(key);
    if (!info) LT_LOG_WARNING("Tuning file {}: \"{}\" is not a key the game reads", sourceName, key);
    if (!value.is_number()) {
      LT_LOG_WARNING("Tuning file {}: \"{}\" is not a number (got {}); its default is used", sourceName, key,
                     value.type_name());
      continue;
    }
    const double number = value.get<double>();
    if (info && info->type == tuning::ValueType::Int && !(IsWhole(number) && FitsInt(number)))
      LT_LOG_WARNING("Tuning file {}: \"{}\" expects a 32-bit whole number, got {}; its default is used",
                     sourceName, key, value.dump());
    // A number that drew the warning above is stored as well. GetInt repeats the same two tests
    // and gives the default, while GetFloat would return the number as it is.
    result.numbers_.emplace(key, number);
  }
  return result;
}

int RemoteTuning::GetInt(std::string_view key, int defaultValue) const {
  auto it = numbers_.find(key);
  if (it == numbers_.end() || !IsWhole(it->second) || !FitsInt(it->second)) return defaultValue;
  return static_cast<int>(it->second);
}

float RemoteTuning::GetFloat(std::string_view key, float defaultValue) const {
  auto it = numbers_.find(key);
  if (it == numbers_.end()) return defaultValue;
  return static_cast<float>(it->second);
}

// The reference does not keep the tuning alive: a later Install may destroy the object behind it,
// so fetch it at each use.
const RemoteTuning& Tuning::Current() {
  const auto& installed = Installed();
  return installed ? *installed : NoOverrides();
}

void Tuning::Install(std::shared_ptr<const RemoteTuning> tuning) {
  Installed() = std::move(tuning);
}

// previous_ copies the installed pointer before Install replaces it. Nested guards must end in
// reverse order, or an older tuning comes back too late.
ScopedTuning::ScopedTuning(RemoteTuning tuning) : previous_(Installed()) {
  Tuning::Install(std::make_shared<const RemoteTuning>(std::move(tuning)));
}

ScopedTuning::~ScopedTuning() {
  Tuning::Install(std::move(previous_));
}

}  // namespace lt
