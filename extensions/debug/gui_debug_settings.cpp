// Reading the "GUIDebugSettings" asset with field-by-field checks.
#include "extensions/debug/gui_debug_settings.h"

#include "platform/asset_dir.h"
#include "platform/json_text.h"
#include "platform/log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace lt::ext {
namespace {

using nlohmann::json;

// Thrown inside the parser only; carries the field path and the reason.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Never returns, which lets the readers below test a value, call this and carry on without an
// else. ParseGUIDebugSettings catches the exception and puts the file label in front.
[[noreturn]] void Refuse(const std::string& field, const std::string& reason) {
  throw Refusal(fmt::format("{}: {}", field, reason));
}

std::string Shown(const json& value) {
  return jsontext::Excerpt(value);
}

// Refuses at the first key not in the list, so a misspelt field is reported instead of silently
// leaving its default. A key "lft" under path "guiStyle.padding" gives "guiStyle.padding.lft:
// unknown field"; at the top level, where the path is empty, the key stands alone.
void RejectUnknown(const json& object, const std::string& path,
                   std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (std::string_view k : known) found = found || key == k;
    const std::string shown = jsontext::Cut(key);
    if (!found) Refuse(path.empty() ? shown : path + "." + shown, "unknown field");
  }
}

// Must come before the key lookups on a value. An empty path means the root and is shown as "(top
// level)".
const json& RequireObject(const json& value, const std::string& path) {
  if (!value.is_object())
    Refuse(path.empty() ? "(top level)" : path, "expected an object, got " + Shown(value));
  return value;
}

int ReadInt(const json& value, const std::string& path, int min, int max) {
  // Goes by the JSON number type, not the value: 4 passes, while 4.0 and "4" are refused.
  if (!value.is_number_integer()) Refuse(path, "expected an integer, got " + Shown(value));
  const auto v = value.get<long long>();
  // Both bounds are accepted. They are ints, so a number that passes also fits the cast below.
  if (v < min || v > max) Refuse(path, fmt::format("expected an integer from {} to {}, got {}", min, max, v));
  return static_cast<int>(v);
}

float ReadPositive(const json& value, const std::string& path) {
  if (!value.is_number()) Refuse(path, "expected a number, got " + Shown(value));
  const double v = value.get<double>();
  // Written as !(v > 0) so that NaN would fail along with zero and negatives. 0.5 passes, and so
  // does 100000 itself.
  if (!(v > 0) || v > 100000)
    Refuse(path, "expected a positive number of pixels up to 100000, got " + Shown(value));
  return static_cast<float>(v);
}

// Overwrites only the sides that are given: {"left": 4} sets left to 4 and keeps the other three
// as they were in `out`. A missing key changes nothing, but a null value counts as present and is
// refused for not being an object.
void ReadOffsets(const json& parent, std::string_view key, const std::string& path, DebugGuiOffsets& out) {
  const auto it = parent.find(key);
  if (it == parent.end()) return;
  const std::string here = path + "." + std::string(key);
  RequireObject(*it, here);
  RejectUnknown(*it, here, {"left", "right", "top", "bottom"});
  // Offsets may be negative, so the range is symmetric: -10000 and 10000 are both accepted.
  constexpr int kMax = 10000;
  if (it->contains("left")) out.left = ReadInt((*it)["left"], here + ".left", -kMax, kMax);
  if (it->contains("right")) out.right = ReadInt((*it)["right"], here + ".right", -kMax, kMax);
  if (it->contains("top")) out.top = ReadInt((*it)["top"], here + ".top", -kMax, kMax);
  if (it->contains("bottom")) out.bottom = ReadInt((*it)["bottom"], here + ".bottom", -kMax, kMax);
}

// Starts from the defaults and overwrites the fields present. The first problem throws, so a
// half-filled result never reaches the caller. Unknown names are checked before values at each
// level, so they are reported ahead of a bad value in the same object.
GUIDebugSettings ReadSettings(const json& root) {
  GUIDebugSettings s;
  RequireObject(root, "");
  RejectUnknown(root, "", {"guiItemHeight", "guiItemWidth", "guiStyle"});
  if (root.contains("guiItemHeight")) s.guiItemHeight = ReadPositive(root["guiItemHeight"], "guiItemHeight");
  if (root.contains("guiItemWidth")) s.guiItemWidth = ReadPositive(root["guiItemWidth"], "guiItemWidth");
  if (const auto style = root.find("guiStyle"); style != root.end()) {
    RequireObject(*style, "guiStyle");
    RejectUnknown(*style, "guiStyle", {"fontSize", "border", "padding", "margin", "overflow"});
    if (style->contains("fontSize"))
      s.guiStyle.fontSize = ReadInt((*style)["fontSize"], "guiStyle.fontSize", 1, 1000);
    ReadOffsets(*style, "border", "guiStyle", s.guiStyle.border);
    ReadOffsets(*style, "padding", "guiStyle", s.guiStyle.padding);
    ReadOffsets(*style, "margin", "guiStyle", s.guiStyle.margin);
    ReadOffsets(*style, "overflow", "guiStyle", s.guiStyle.overflow);
  }
  return s;
}

}  // namespace

std::filesystem::path AssetPath(std::string_view assetName) {
  return AssetFile(std::string(assetName) + ".json");
}

// Turns each outcome into a result: text that does not parse, a refused field and another
// exception each set `error`, and success sets `value`.
GUIDebugSettingsResult ParseGUIDebugSettings(std::string_view text, std::string_view fileLabel) {
  GUIDebugSettingsResult result;
  std::string reason;
  std::optional<json> root = jsontext::Parse(text, reason);
  if (!root) {
    result.error = fmt::format("{}: (top level): not valid JSON: {}", fileLabel, reason);
    return result;
  }
  try {
    // Assigned only once ReadSettings has returned, so `value` stays unset when a check throws.
    result.value = ReadSettings(*root);
  } catch (const Refusal& refusal) {
    // This handler must stand before the std::exception one, which would also match a Refusal and
    // report it as "cannot be read", losing the plain field message.
    result.error = fmt::format("{}: {}", fileLabel, refusal.what());
  } catch (const std::exception& e) {
    // Takes exceptions other than Refusal, such as those of the JSON library, and cuts their text
    // to a bounded length.
    result.error =
        fmt::format("{}: cannot be read: {}", fileLabel, jsontext::Cut(e.what(), jsontext::kReasonChars));
  }
  return result;
}

GUIDebugSettingsResult LoadGUIDebugSettings(const std::filesystem::path& file) {
  GUIDebugSettingsResult result;
  // Binary mode hands the bytes to the parser without line-ending translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    result.error = fmt::format("{}: (file): cannot be opened", file.string());
  } else {
    std::ostringstream text;
    text << in.rdbuf();
    result = ParseGUIDebugSettings(text.str(), file.string());
  }
  // The one place that logs, covering both a file that cannot be opened and one that is refused,
  // since parsing itself logs nothing.
  if (!result.ok()) LT_LOG_ERROR("{}", result.error);
  return result;
}

}  // namespace lt::ext
