// The value debugger's look: item size and label style, read from the "GUIDebugSettings" asset.
#pragma once

#include "platform/read_result.h"

#include "platform/debug_gui.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lt::ext {

// The label style of every value row.
using GUIStyleSettings = DebugGuiStyle;

struct GUIDebugSettings {
  float guiItemHeight = 72;  // screen pixels
  float guiItemWidth = 144;  // screen pixels
  GUIStyleSettings guiStyle = DefaultGUIStyle();

  [[nodiscard]] static GUIStyleSettings DefaultGUIStyle() {
    GUIStyleSettings style;
    style.fontSize = 24;
    return style;
  }
};

// The settings, or why the file was refused: "<file>: <field>: <reason>", e.g.
// ".../GUIDebugSettings.json: guiStyle.padding.left: expected an integer, got "4"".
using GUIDebugSettingsResult = ReadResult<GUIDebugSettings>;

// Where the asset of that name lives: <source>/assets/<name>.json.
[[nodiscard]] std::filesystem::path AssetPath(std::string_view assetName);
inline constexpr std::string_view kGUIDebugSettingsAsset = "GUIDebugSettings";

// Reads and checks the file. Fields left out keep their defaults; unknown fields, wrong types and
// out-of-range values refuse the whole file. A refused file is logged as an error.
[[nodiscard]] GUIDebugSettingsResult LoadGUIDebugSettings(const std::filesystem::path& file);
// Checks JSON text; `fileLabel` starts every error message. Logs nothing.
[[nodiscard]] GUIDebugSettingsResult ParseGUIDebugSettings(std::string_view text, std::string_view fileLabel);

}  // namespace lt::ext
