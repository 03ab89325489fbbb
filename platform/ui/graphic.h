// Drawable widgets: the Graphic base (colour, hit-testing) and its images and texts.
#pragma once

#include "platform/ui/rect_transform.h"

#include <string>

namespace lt {

// Anything the client draws on a canvas. Its object's RectTransform gives its rectangle; with
// raycastTarget it takes the pointer where it lies on top, even when fully transparent.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  [[nodiscard]] RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  [[nodiscard]] Canvas* canvas() const { return FindRootCanvas(gameObject()); }
  // Whether the pointer at screenPoint (pixels) would hit this graphic, ignoring what lies above.
  [[nodiscard]] bool IsRaycastHit(Vec2 screenPoint) const;
};

class Image : public ComponentOf<Image, Graphic> {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string sprite;  // sprite name the client looks up; empty draws a plain rectangle of `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;  // 0..1, the shown part of a Filled image
  int fillOrigin =
      0;  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  bool preserveAspect = false;

  // fillAmount limited to 0..1, as drawn.
  [[nodiscard]] float clampedFillAmount() const { return Clamp01(fillAmount); }
};

// clang-format off
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
// clang-format on

class Text : public ComponentOf<Text, Graphic> {
 public:
  std::string text;
  float fontSize = 40;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

}  // namespace lt
