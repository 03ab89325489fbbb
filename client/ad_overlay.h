// The simulated network's advertisements on screen: the full-screen card and the banner strip.
#pragma once

#include <SDL.h>

namespace lt {
class AdService;
struct AdCard;
}  // namespace lt

namespace lt::client {

class ImGuiLayer;
class Window;

// A rectangle in drawable pixels with the origin at the top-left (ImGui's frame).
struct PixelRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  [[nodiscard]] bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Where the card's parts go on a drawable of width x height pixels; `dpiScale` is pixels per
// window point. Pure, so the layout and the hit test agree.
struct CardLayout {
  float unit = 1;      // pixels per design unit of a 540-wide portrait card
  PixelRect close;     // the close control
  PixelRect creative;  // the panel standing in for the ad itself
  PixelRect progress;  // the bar of the time watched
};
[[nodiscard]] CardLayout LayoutCard(int width, int height, float dpiScale);

// Draws over everything else (after the widgets and the debug windows) and owns the pointer and
// the keyboard while a card is up: a press and release on the close control closes the card,
// anything else is swallowed so it never reaches the game underneath.
class AdOverlay {
 public:
  // The card's background, also what the screenshot test looks for.
  static constexpr unsigned char kCardRgb[3] = {34, 24, 58};

  // Takes an input event while `ads` shows a card: returns true when the event was the card's
  // (every mouse, touch and key event then), false otherwise. Calls CloseCard on a release over the
  // close control that was pressed there.
  bool HandleEvent(const SDL_Event& event, const Window& window, AdService& ads);

  // Queues the card (when one is up) and the banner strip (when `bannerHeight` > 0, drawn along
  // the lower edge) on ImGui's foreground list. Sizes in drawable pixels.
  void Draw(const ImGuiLayer& imgui, const AdService& ads, int width, int height, float dpiScale,
            int bannerHeight) const;

 private:
  void DrawCard(const ImGuiLayer& imgui, const AdCard& card, int width, int height, float dpiScale) const;
  void DrawBanner(const ImGuiLayer& imgui, int width, int height, int bannerHeight, float dpiScale) const;

  bool closePressed_ = false;
};

}  // namespace lt::client
