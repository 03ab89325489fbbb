// Hit-testing of drawable widgets.
#include "platform/ui/graphic.h"

namespace lt {

bool Graphic::IsRaycastHit(Vec2 screenPoint) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  const RectTransform* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace lt
