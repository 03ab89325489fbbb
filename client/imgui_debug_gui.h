// The developer overlays' immediate-mode GUI drawn with Dear ImGui.
#pragma once

#include "platform/debug_gui.h"

#include <functional>
#include <string>
#include <vector>

struct ImFont;

namespace lt::client {

// Draws one pass of DrawDebugGui with ImGui, in drawable pixels from the top-left. Make one per
// frame between ImGuiLayer::BeginFrame and EndFrame. `fontFor` picks the face for a label's font
// size in pixels (ImGuiLayer::Font); without it every label uses ImGui's current font, scaled.
class ImGuiDebugGui final : public DebugGui {
 public:
  using FontLookup = std::function<ImFont*(float pixelSize)>;
  explicit ImGuiDebugGui(FontLookup fontFor = {}) : fontFor_(std::move(fontFor)) {}

  bool ButtonAt(std::string_view id, std::string_view label, DebugGuiRect rect, Color fill) override;
  void BeginWindow(std::string_view title, DebugGuiRect rect, const DebugGuiWindowOptions& options) override;
  void EndWindow() override;
  void BeginHorizontal() override;
  void EndHorizontal() override;
  void Label(std::string_view text, const DebugGuiStyle& style, DebugGuiSize size) override;
  bool Button(std::string_view label) override;
  bool Toggle(std::string_view label, bool value) override;
  float Slider(std::string_view label, float value, float min, float max) override;

 private:
  // Keeps the items of an open row on one line.
  void PrepareItem();

  FontLookup fontFor_;
  std::vector<bool> rowHasItems_;  // one entry per open row
};

}  // namespace lt::client
