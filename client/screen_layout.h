// Where the game draws inside the window: the banner's strip, and canvases fitted to the screen.
#pragma once

namespace lt {
class Engine;
}

namespace lt::client {

// The part of the drawable the game owns, in drawable pixels: the full width, from `bottom`
// pixels above the lower edge up to the top. The strip below it belongs to the banner.
struct GameArea {
  int width = 0;
  int height = 0;
  int bottom = 0;
};

// A banner is 50 window points tall (the common phone banner), but never more than a sixth of a
// short window. `dpiScale` is drawable pixels per window point.
[[nodiscard]] int BannerHeightPixels(int drawableHeight, float dpiScale);

// The game's area of a drawable of width x height pixels: all of it, or all but the banner strip
// while a banner is shown (the game's lower buttons sit above the banner, not under it).
[[nodiscard]] GameArea GameAreaFor(int drawableWidth, int drawableHeight, float dpiScale, bool bannerVisible);

// Root canvases that scale with the screen match the width on screens narrower than their
// reference resolution and the height on wider ones, so the whole design stays on screen in
// landscape windows instead of spilling past the bottom edge. Call once a frame, before the
// engine frame, after the engine's screen has been set.
void FitCanvasesToScreen(Engine& engine);

}  // namespace lt::client
