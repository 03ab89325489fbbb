// Draws the canvases' widgets (texts, images, buttons, sliders) with ImGui draw lists.
#pragma once

#include "platform/math_types.h"

#include <string>
#include <string_view>
#include <unordered_map>

struct ImDrawList;
struct ImVec2;

namespace lt {
class Engine;
class Graphic;
class Image;
class Text;
class Slider;
struct Rect;
}  // namespace lt

namespace lt::client {

class ImGuiLayer;

// Paints in the widget system's draw order (the reverse of its hit order: what takes a tap is on
// top), under ImGui's own windows. Call between ImGuiLayer::BeginFrame and EndFrame.
class WidgetPainter {
 public:
  explicit WidgetPainter(const ImGuiLayer& imgui) : imgui_(imgui) {}

  void Paint(Engine& engine);

  // Corner radius of image rectangles, as a share of the shorter side.
  float cornerShare = 0.18f;

 private:
  void PaintImage(ImDrawList& list, const Image& image, const Rect& rect, Color color) const;
  // The few named pictures the game asks for ("ad", "hand", "car1".."car10"), drawn as vector
  // shapes in the image's colour. Returns false for a name it does not know.
  bool PaintSprite(ImDrawList& list, const std::string& sprite, const ImVec2& topLeft,
                   const ImVec2& bottomRight, Color color) const;
  void PaintText(ImDrawList& list, const Text& text, const Rect& rect, float unitScale, Color color) const;
  void PaintBareSlider(ImDrawList& list, const Slider& slider, const Rect& rect) const;

  const ImGuiLayer& imgui_;
  float screenWidth_ = 0;
  float screenHeight_ = 0;
  std::unordered_map<const Graphic*, Color> tints_;  // button tints by target graphic, this frame
};

}  // namespace lt::client
