// The input panel's republishing of pointer notifications and its on/off switch.
#include "extensions/input/input_panel.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace lt::ext {

// Builds a stretched, transparent image that catches the pointer and re-raises each pointer
// callback as events. Awake caches that image, and its enabled flag is the one switch: Enable and
// Disable set it, and the four handlers test it before raising anything. Scaled values go out
// first and the raw record last.
InputPanel* InputPanel::CreateUnder(GameObject& canvasObject) {
  GameObject* object = canvasObject.scene().CreateObject("InputPanel", &canvasObject);
  object->AddComponent<RectTransform>()->StretchToParent();
  Image* image = object->AddComponent<Image>();
  image->color = Color::Clear();
  image->raycastTarget = true;
  return object->AddComponent<InputPanel>();
}

void InputPanel::Awake() {
  inputImage = GetComponent<Image>();
}

void InputPanel::SetImageEnabled(bool on) {
  Image* image = inputImage.Get();
  if (!image) {
    LT_LOG_ERROR("InputPanel on \"{}\" has no input image to switch {}", gameObject().name,
                 on ? "on" : "off");
    return;
  }
  image->SetEnabled(on);
}

void InputPanel::Enable() {
  SetImageEnabled(true);
}
void InputPanel::Disable() {
  SetImageEnabled(false);
}

bool InputPanel::IsEnabled() const {
  // A missing image counts as off, so the handlers then raise nothing.
  const Image* image = inputImage.Get();
  return image && image->enabled();
}

float InputPanel::ReferenceFactor() const {
  const int width = engine().screen().width;
  // Guards the division below; with factor 1, positions pass through unscaled.
  if (width <= 0) {
    LT_LOG_ERROR("InputPanel: screen width is {} pixels; reference units fall back to pixels", width);
    return 1.0f;
  }
  // On a 768 pixel wide screen the factor is 2, so a pointer at x = 100 is reported at 200.
  return kReferenceWidth / static_cast<float>(width);
}

// A drag that began before Disable() still reaches its drag handler, so each notification checks
// the switch itself.
void InputPanel::OnPointerDown(PointerEventData& data) {
  // Tested once per notification: a listener that calls Disable() does not hold back the remaining
  // events of this one.
  if (!IsEnabled()) return;
  OnPointDownPosition.Invoke(data.position * ReferenceFactor());
  OnPointerDownEvent.Invoke();
  OnPointerDownFullInfo.Invoke(data);
}

void InputPanel::OnDrag(PointerEventData& data) {
  if (!IsEnabled()) return;
  const float factor = ReferenceFactor();
  OnDragDelta.Invoke(data.delta * factor);
  OnDragPosition.Invoke(data.position * factor);
  OnDragFullInfo.Invoke(data);
}

void InputPanel::OnPointerUp(PointerEventData& data) {
  if (!IsEnabled()) return;
  OnPointerUpPosition.Invoke(data.position * ReferenceFactor());
  OnPointerUpEvent.Invoke();
  OnPointerUpFullInfo.Invoke(data);
}

void InputPanel::OnPointerExit(PointerEventData& data) {
  if (!IsEnabled()) return;
  OnPointerExitPosition.Invoke(data.position * ReferenceFactor());
  OnPointerExitEvent.Invoke();
  OnPointerExitFullInfo.Invoke(data);
}

}  // namespace lt::ext
