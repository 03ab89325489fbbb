// Button press states and clicks; slider values from the pointer.
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

namespace lt {

// ---------------------------------------------------------------- Button

void Button::Awake() {
  // A graphic that is already assigned is kept, so the tint can go to a graphic on another object.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnDisable() {
  // A button disabled while held gets no further notifications, so both flags are dropped here;
  // otherwise it would look pressed when enabled again.
  pressed_ = false;
  hovered_ = false;
}

Color Button::currentTint() const {
  if (!IsInteractable()) return disabledColor;
  // Sliding off a held button shows the normal tint, and sliding back shows the pressed one again,
  // because pressed_ outlives the exit.
  if (pressed_ && hovered_) return pressedColor;
  return normalColor;
}

void Button::OnPointerDown(PointerEventData& data) {
  if (data.button != 0 || !IsInteractable()) return;
  pressed_ = true;
}

void Button::OnPointerUp(PointerEventData& data) {
  if (data.button != 0) return;
  // Not tied to IsInteractable(), so a button made non-interactable while held still lets go of
  // its pressed state.
  pressed_ = false;
}

void Button::OnPointerClick(PointerEventData& data) {
  // Checked again at the click, since the button may have become non-interactable after the press.
  if (data.button != 0 || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
}
void Button::OnPointerExit(PointerEventData&) {
  hovered_ = false;
}

// ---------------------------------------------------------------- Slider

float Slider::ClampValue(float v) const {
  // std::clamp needs its low bound first, while a slider may run from a higher minValue to a lower
  // maxValue.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  const float next = ClampValue(v);
  // Compared after clamping, so pushing further against an end of the range raises no event. It
  // also ends the recursion when a listener sets the same value again.
  if (next == value_) return;
  // Stored and shown before the event, so a listener that reads value() gets the new one.
  value_ = next;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0;
  // Holds for a reversed range too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
  SetValue(LerpUnclamped(minValue, maxValue, Clamp01(t)));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get()) {
    // The fill grows from the end where the value is lowest: at t = 0.25 it spans anchors 0 to
    // 0.25, or 0.75 to 1 when reversed.
    fill->anchorMin[axis] = reversed ? 1 - t : 0;
    fill->anchorMax[axis] = reversed ? 1 : t;
  }
  if (RectTransform* handle = handleRect.Get()) {
    const float at = reversed ? 1 - t : t;
    handle->anchorMin[axis] = at;
    handle->anchorMax[axis] = at;
  }
}

void Slider::UpdateFromPointer(Vec2 screenPos) {
  const RectTransform* track = nullptr;
  for (const Ref<RectTransform>* part : {&handleRect, &fillRect}) {
    if (RectTransform* r = part->Get(); r && !track)
      if (GameObject* parent = r->gameObject().parent()) track = parent->GetComponent<RectTransform>();
  }
  if (!track) track = GetComponent<RectTransform>();
  if (!track) return;
  const Rect rect = track->ScreenRect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  const float span = rect.size()[axis];
  // Without a canvas above, ScreenRect() is empty; the value then stays as it is and the division
  // below never sees zero.
  if (span <= 0) return;
  // On a track from x = 100 to 300, a pointer at 150 gives 0.25, or 0.75 when reversed; beyond the
  // ends it sticks to 0 or 1.
  float t = Clamp01((screenPos[axis] - rect.min[axis]) / span);
  if (reversed) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (data.button != 0 || !IsInteractable()) return;
  UpdateFromPointer(data.position);
}

// The value follows the finger from its first movement, not only after the drag threshold.
void Slider::OnInitializePotentialDrag(PointerEventData& data) {
  data.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data) {
  if (data.button != 0 || !IsInteractable()) return;
  UpdateFromPointer(data.position);
}

}  // namespace lt
