// Canvas layout: the rectangle of a widget, from anchors, pivot, position and size, in screen pixels.
#pragma once

#include "platform/scene.h"

namespace lt {

class Canvas;

// An axis-aligned rectangle; min is the bottom-left corner.
struct Rect {
  Vec2 min{0, 0};
  Vec2 max{0, 0};
  [[nodiscard]] Vec2 size() const { return max - min; }
  [[nodiscard]] Vec2 center() const { return (min + max) * 0.5f; }
  [[nodiscard]] float width() const { return max.x - min.x; }
  [[nodiscard]] float height() const { return max.y - min.y; }
  // Edges count as inside.
  [[nodiscard]] bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  bool operator==(const Rect&) const = default;
};

// Places a widget inside its parent's rectangle (or the whole canvas). Anchors and pivot are
// fractions of the parent's rectangle (0,0 bottom-left); anchoredPosition and sizeDelta are in
// canvas units. The Transform's local scale x and y scale the rectangle about the pivot and
// everything below it; the Transform's position and rotation are not used by the layout.
class RectTransform : public ComponentOf<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};  // pivot's offset from the anchors' reference point, canvas units
  Vec2 sizeDelta{100, 100};     // size beyond the anchors' span, canvas units

  // The rectangle in screen pixels, through the parents' rectangles up to the root Canvas. An
  // object without a RectTransform on the way passes its parent's rectangle through. Empty at the
  // origin when no Canvas is above.
  [[nodiscard]] Rect ScreenRect() const;
  [[nodiscard]] bool ContainsScreenPoint(Vec2 screenPoint) const {
    return ScreenRect().Contains(screenPoint);
  }
  // Fills the parent: anchors 0..1, no offset, no extra size.
  void StretchToParent();
  // The root Canvas above (or on) this object; nullptr when there is none.
  [[nodiscard]] Canvas* rootCanvas() const;
};

// Rectangle of an object laid out under a canvas; `unitScale` is screen pixels per canvas unit of
// its children on each axis. False when no root Canvas is above.
bool LayoutScreenRect(const GameObject& object, Rect& rect, Vec2& unitScale);

// The root canvas of an object: the Canvas on it or an ancestor that has no Canvas above it.
Canvas* FindRootCanvas(const GameObject& object);

}  // namespace lt
