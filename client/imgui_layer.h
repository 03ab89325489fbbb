// Dear ImGui on the client's window: context, back ends, and the fonts text is drawn with.
#pragma once

#include <SDL.h>

#include <array>
#include <string>

struct ImFont;
struct ImDrawList;

namespace lt::client {

class Window;

// ImGui here works in drawable pixels with the origin at the top-left (not in window points),
// so widget rectangles and font sizes map one to one onto the framebuffer and text stays sharp
// on high-DPI displays.
class ImGuiLayer {
 public:
  // Loads DejaVu Sans (regular and bold) at a ladder of pixel sizes scaled by `dpiScale`.
  // Returns false with a reason in `error` when a back end cannot start; a missing font file
  // falls back to ImGui's built-in font with a logged warning.
  bool Start(Window& window, float dpiScale, std::string& error);
  ~ImGuiLayer();
  ImGuiLayer() = default;
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Lets ImGui see an event (its own debug windows use the mouse and keys).
  void ProcessEvent(const SDL_Event& event);
  // Reloads the fonts when the window moved to a display of another pixel density.
  void SetDpiScale(float dpiScale);
  // Starts a frame covering the window's drawable pixels.
  void BeginFrame();
  // Renders everything queued since BeginFrame on top of the 3D scene.
  void EndFrame();

  // The loaded face nearest above `pixelSize` (or the largest), to draw at `pixelSize`.
  [[nodiscard]] ImFont* Font(bool bold, float pixelSize) const;
  // The list drawn over everything else this frame.
  [[nodiscard]] ImDrawList* Overlay() const;

  static constexpr std::array<float, 5> kFontSizes{16, 24, 36, 54, 81};  // points; times dpiScale

 private:
  void LoadFonts();

  Window* window_ = nullptr;
  bool started_ = false;
  bool fontsUploaded_ = false;
  float dpiScale_ = 1.0f;
  std::array<ImFont*, kFontSizes.size()> regular_{};
  std::array<ImFont*, kFontSizes.size()> bold_{};
};

}  // namespace lt::client
