// The banner's strip under the game, and canvases that keep their whole design on screen.
#include "client/screen_layout.h"

#include "platform/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace lt::client {

// Rounds 50 points to pixels, then caps the result: at scale 2 that is 100 pixels on a 1920-pixel
// drawable, but 80 on one of 480. Scales below 0.5 count as 0.5, and a height of zero or less
// gives 0.
int BannerHeightPixels(int drawableHeight, float dpiScale) {
  constexpr float kBannerPoints = 50.0f;
  const int wanted = static_cast<int>(std::lround(kBannerPoints * std::max(dpiScale, 0.5f)));
  return std::clamp(wanted, 0, std::max(drawableHeight, 0) / 6);
}

GameArea GameAreaFor(int drawableWidth, int drawableHeight, float dpiScale, bool bannerVisible) {
  GameArea area{std::max(drawableWidth, 0), std::max(drawableHeight, 0), 0};
  if (!bannerVisible) return area;
  // Measured from the full height, before the strip is taken off: 1920 at scale 2 leaves 1820
  // above a bottom of 100.
  area.bottom = BannerHeightPixels(area.height, dpiScale);
  area.height -= area.bottom;
  return area;
}

void FitCanvasesToScreen(Engine& engine) {
  const Screen& screen = engine.screen();
  if (screen.width <= 0 || screen.height <= 0) return;
  const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
  for (Canvas* canvas : engine.ui().RootCanvasesInDrawOrder()) {
    if (canvas->uiScaleMode != Canvas::ScaleMode::ScaleWithScreenSize) continue;
    const Vec2 reference = canvas->referenceResolution;
    if (reference.x <= 0 || reference.y <= 0) continue;  // the canvas reports its own bad size
    // For a 1080 x 1920 reference (0.5625), a 1920 x 1080 screen matches height and a 1080 x 2400
    // one width.
    canvas->matchWidthOrHeight = aspect > reference.x / reference.y ? 1.0f : 0.0f;
  }
}

}  // namespace lt::client
