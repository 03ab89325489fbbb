// Rise, fade and self-removal of the floating income texts.
#include "ui/floating_text.h"

#include "core/destroy_object.h"
#include "platform/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

#include <algorithm>

namespace lt {

// Moves a floating text up and fades it by its age, then removes its object. Start keeps the
// placed position and opacity, and Update works out both afresh from them, so no rounding error
// builds up.
void FloatingText::Start() {
  if (auto* rect = gameObject().GetComponent<RectTransform>()) start_ = rect->anchoredPosition;
  if (Text* text = gameObject().GetComponentInChildren<Text>(true)) startAlpha_ = text->color.a;
}

void FloatingText::Update() {
  age_ += engine().time().unscaledDeltaTime();
  // A lifetime of zero or less counts as finished, which avoids the division.
  const float t = lifetime > 0 ? std::min(age_ / lifetime, 1.0f) : 1.0f;
  if (auto* rect = gameObject().GetComponent<RectTransform>()) {
    // Fast at first, slowing towards the top.
    const float eased = 1 - (1 - t) * (1 - t);
    rect->anchoredPosition = Vec2(start_.x, start_.y + rise * eased);
  }
  if (Text* text = gameObject().GetComponentInChildren<Text>(true)) {
    // With fadeFrom 0.5, t = 0.75 gives 0.25 / 0.5, so half the starting opacity is left.
    const float fade = t <= fadeFrom ? 0 : (t - fadeFrom) / std::max(1 - fadeFrom, 1e-6f);
    text->color.a = startAlpha_ * (1 - fade);
  }
  if (t < 1) return;
  if (auto* remover = gameObject().GetComponent<DestroyObject>()) {
    remover->DestroyIt();
  } else {
    engine().scene().Destroy(&gameObject());
  }
}

}  // namespace lt
