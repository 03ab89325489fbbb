// Canvas scaling to the screen and its registration with the widget system.
#include "platform/ui/canvas.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui/ui_system.h"

#include <cmath>

namespace lt {

// Works out how many screen pixels one canvas unit takes and enters the canvas in the widget
// system's list while it is enabled. Layout and coordinate conversion ask scaleFactor(), which
// reads the engine's screen afresh at each call and leaves the blend of width and height ratios to
// the static ScaleForScreen.
float Canvas::ScaleForScreen(Vec2 screenPixels, Vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screenPixels.x <= 0 || screenPixels.y <= 0) return 1.0f;
  const float logWidth = std::log2(screenPixels.x / reference.x);
  const float logHeight = std::log2(screenPixels.y / reference.y);
  // Adding logs multiplies ratios: with a match of 0, a 768 pixel wide screen on a 1536 wide
  // reference gives log2 of -1 and so a scale of 0.5.
  return std::exp2(LerpUnclamped(logWidth, logHeight, Clamp01(match)));
}

float Canvas::scaleFactor() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor;
  const Screen& screen = engine().screen();
  const Vec2 pixels{static_cast<float>(screen.width), static_cast<float>(screen.height)};
  if ((referenceResolution.x <= 0 || referenceResolution.y <= 0 || pixels.x <= 0 || pixels.y <= 0) &&
      !reportedBadSize_) {
    // Set once and not cleared here, so a canvas that is asked for its scale over and over logs
    // the problem a single time.
    reportedBadSize_ = true;
    LT_LOG_ERROR("Canvas \"{}\" cannot scale: reference resolution {} x {} on a {} x {} screen; using 1",
                 gameObject().name, referenceResolution.x, referenceResolution.y, screen.width,
                 screen.height);
  }
  return ScaleForScreen(pixels, referenceResolution, matchWidthOrHeight);
}

Rect Canvas::screenRect() const {
  const Screen& screen = engine().screen();
  return Rect{{0, 0}, {static_cast<float>(screen.width), static_cast<float>(screen.height)}};
}

void Canvas::OnEnable() {
  engine().ui().Register(*this);
}
void Canvas::OnDisable() {
  engine().ui().Unregister(*this);
}

}  // namespace lt
