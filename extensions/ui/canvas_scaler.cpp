// Adapts a canvas's reference resolution to the screen's aspect ratio.
#include "extensions/ui/canvas_scaler.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace lt::ext {

// Widens or narrows the canvas's reference resolution with the screen's aspect ratio and keeps its
// height. A 1000 x 1000 screen has aspect 1, so a 1536 x 2048 design becomes about 3326 x 2048.
Vec2 CanvasReferenceScaler::ReferenceResolutionFor(Vec2 mainReference, int screenWidth, int screenHeight) {
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  return {mainReference.x * aspect / kDesignAspect, mainReference.y};
}

void CanvasReferenceScaler::Awake() {
  // A canvas assigned beforehand is kept; the lookup only fills an empty reference.
  if (!canvasScaler) canvasScaler = GetComponent<Canvas>();
  Apply();
}

void CanvasReferenceScaler::Apply() {
  Canvas* canvas = canvasScaler.Get();
  if (!canvas) return;
  const Screen& screen = engine().screen();
  // ReferenceResolutionFor divides by the height, so a screen without pixels must not reach it.
  if (screen.width <= 0 || screen.height <= 0) {
    LT_LOG_WARNING(
        "CanvasReferenceScaler: the screen is {} x {} pixels; the canvas keeps its reference resolution",
        screen.width, screen.height);
    return;
  }
  canvas->uiScaleMode = uiScaleMode;
  canvas->matchWidthOrHeight = matchWidthOrHeight;
  canvas->referenceResolution = ReferenceResolutionFor(mainReferenceResolution, screen.width, screen.height);
}

}  // namespace lt::ext
