// Layout of widget rectangles through the parent chain up to the root canvas.
#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"

namespace lt {

Canvas* FindRootCanvas(const GameObject& object) {
  Canvas* root = nullptr;
  for (const GameObject* g = &object; g; g = g->parent())
    if (auto* c = g->GetComponent<Canvas>()) root = c;
  return root;
}

bool LayoutScreenRect(const GameObject& object, Rect& rect, Vec2& unitScale) {
  // A nested canvas lays out like any widget; only the root one spans the screen.
  auto* canvas = object.GetComponent<Canvas>();
  if (canvas && !(object.parent() && FindRootCanvas(*object.parent()))) {
    rect = canvas->screenRect();
    const float s = canvas->scaleFactor();
    unitScale = {s, s};
    return true;
  }
  const GameObject* parent = object.parent();
  if (!parent || !LayoutScreenRect(*parent, rect, unitScale)) return false;
  const auto* rt = object.GetComponent<RectTransform>();
  if (!rt) return true;
  const Vec2 parentMin = rect.min;
  const Vec2 parentSize = rect.size();
  const Vec3 scale3 = object.transform().localScale();
  const Vec2 ownScale{scale3.x, scale3.y};
  const Vec2 anchorRef = parentMin + parentSize * glm::mix(rt->anchorMin, rt->anchorMax, rt->pivot);
  const Vec2 size = (parentSize * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta * unitScale) * ownScale;
  const Vec2 pivotPos = anchorRef + rt->anchoredPosition * unitScale;
  rect.min = pivotPos - size * rt->pivot;
  rect.max = rect.min + size;
  // A negative size (mirrored scale) still gives a rectangle with min below max.
  const Vec2 lo = glm::min(rect.min, rect.max);
  rect.max = glm::max(rect.min, rect.max);
  rect.min = lo;
  unitScale *= ownScale;
  return true;
}

Rect RectTransform::ScreenRect() const {
  Rect rect;
  Vec2 unitScale{1, 1};
  if (!LayoutScreenRect(gameObject(), rect, unitScale)) return Rect{};
  return rect;
}

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Canvas* RectTransform::rootCanvas() const {
  return FindRootCanvas(gameObject());
}

}  // namespace lt
