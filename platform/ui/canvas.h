// The root of a widget tree: its reference resolution, how it scales to the screen, its draw order.
#pragma once

#include "platform/ui/rect_transform.h"

namespace lt {

// A screen-space canvas covering the whole screen. Widgets below it are laid out in canvas units;
// scaleFactor() turns them into screen pixels.
class Canvas : public ComponentOf<Canvas> {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1536, 2048};  // canvas units the design was made for
  float matchWidthOrHeight = 0;          // 0 follows the width ratio, 1 the height ratio
  float constantScaleFactor = 1;         // screen pixels per unit in ConstantPixelSize mode
  int sortingOrder = 0;                  // higher draws on top and is hit first

  // Screen pixels per canvas unit for the engine's current screen.
  [[nodiscard]] float scaleFactor() const;
  // Scale-with-screen-size rule: the width and height ratios are blended in log space, so a
  // match of 0.5 on a screen twice as wide and equally high gives sqrt(2), not 1.5.
  [[nodiscard]] static float ScaleForScreen(Vec2 screenPixels, Vec2 reference, float match);
  // The whole screen in pixels.
  [[nodiscard]] Rect screenRect() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  mutable bool reportedBadSize_ = false;
};

}  // namespace lt
