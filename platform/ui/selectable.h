// Controls the player presses: buttons and sliders.
#pragma once

#include "platform/event.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_event.h"

namespace lt {

// A pressable control. It reacts only while interactable and enabled, and only to a finger or the
// left mouse button; a non-interactable button still lies on top and keeps the pointer from what
// is behind it.
class Button : public ComponentOf<Button>,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
 public:
  bool interactable = true;
  Event<> onClick;  // raised once per click (up on the button that took the press)
  // Tints applied to targetGraphic's colour when drawn (multiplied).
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Ref<Graphic> targetGraphic;  // defaults to the Graphic on the same object

  // The tint to draw with now: disabled, pressed (held and still over it) or normal.
  [[nodiscard]] Color currentTint() const;
  [[nodiscard]] bool isPressed() const { return pressed_; }
  [[nodiscard]] bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  void Awake() override;
  void OnDisable() override;
  void OnCloned(const CloneMap& map) override { map.Remap(targetGraphic); }
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;

 private:
  bool pressed_ = false;
  bool hovered_ = false;
};

// A value between minValue and maxValue set by pressing or dragging along its track. The track is
// the parent rectangle of handleRect (else of fillRect, else the slider's own rectangle).
class Slider : public ComponentOf<Slider>,
               public IPointerDownHandler,
               public IInitializePotentialDragHandler,
               public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;    // its anchors are set to show the value
  Ref<RectTransform> handleRect;  // its anchors follow the value
  Event<float> onValueChanged;    // raised with the new value whenever SetValue changes it

  [[nodiscard]] float value() const { return value_; }
  // Clamps to the range (rounds when wholeNumbers); raises onValueChanged when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0..1 along the range (0 when the range is empty).
  [[nodiscard]] float normalizedValue() const;
  void SetNormalizedValue(float t);
  [[nodiscard]] bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  void Awake() override { UpdateVisuals(); }
  void OnCloned(const CloneMap& map) override {
    map.Remap(fillRect);
    map.Remap(handleRect);
  }
  void OnPointerDown(PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;

 private:
  [[nodiscard]] float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateFromPointer(Vec2 screenPos);

  float value_ = 0;
};

}  // namespace lt
