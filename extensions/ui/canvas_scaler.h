// Adapts a canvas's reference resolution to the screen's aspect ratio, so wider screens get more
// canvas units across instead of a smaller interface.
#pragma once

#include "platform/ui/canvas.h"

namespace lt::ext {

// Placed beside the interface's Canvas; sets it up once when it wakes (the engine's screen size
// at that moment).
class CanvasReferenceScaler : public ComponentOf<CanvasReferenceScaler> {
 public:
  // The width-to-height ratio the design resolution was made for (a tall phone).
  static constexpr float kDesignAspect = 0.4618f;

  Ref<Canvas> canvasScaler;                  // found on the same object when it wakes
  Vec2 mainReferenceResolution{1536, 2048};  // design resolution, canvas units
  float matchWidthOrHeight = 0;
  Canvas::ScaleMode uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;

  // The reference resolution for a screen of that many pixels: the design height, and the design
  // width times the screen's aspect ratio over kDesignAspect.
  [[nodiscard]] static Vec2 ReferenceResolutionFor(Vec2 mainReferenceResolution, int screenWidth,
                                                   int screenHeight);

  void Awake() override;
  // Sets the canvas up for the engine's current screen; nothing without a canvas. A screen without
  // pixels (minimised) is logged and leaves the canvas as it is.
  void Apply();

  void OnCloned(const CloneMap& map) override { map.Remap(canvasScaler); }
};

}  // namespace lt::ext
