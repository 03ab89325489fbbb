// The play field's touch surface: republishes the pointer on it as events for gameplay input.
#pragma once

#include "extensions/core/singleton_component.h"
#include "platform/event.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_event.h"

namespace lt::ext {

using PointerEventDataEvent = Event<const PointerEventData&>;
using PositionEvent = Event<Vec2>;
using EmptyEvent = Event<>;

// Sits on a full-screen, invisible Image behind the buttons, so it gets the pointer wherever no
// widget lies on top. Each notification is republished at once, with no filtering of its own, in
// three shapes: the raw pointer record (screen pixels), a position or movement in reference units
// (pixels x 1536 / screen width, the same factor on both axes), and a bare notification.
class InputPanel : public SingletonComponent<InputPanel>,
                   public IPointerDownHandler,
                   public IDragHandler,
                   public IPointerUpHandler,
                   public IPointerExitHandler {
 public:
  static constexpr float kReferenceWidth = 1536.0f;

  PointerEventDataEvent OnDragFullInfo;
  PointerEventDataEvent OnPointerDownFullInfo;
  PointerEventDataEvent OnPointerUpFullInfo;
  PointerEventDataEvent OnPointerExitFullInfo;
  PositionEvent OnDragDelta;            // movement since the previous drag step, reference units
  PositionEvent OnDragPosition;         // reference units
  PositionEvent OnPointDownPosition;    // reference units
  PositionEvent OnPointerUpPosition;    // reference units
  PositionEvent OnPointerExitPosition;  // reference units
  EmptyEvent OnPointerDownEvent;
  EmptyEvent OnPointerUpEvent;
  EmptyEvent OnPointerExitEvent;
  Ref<Image> inputImage;  // the hit surface: the Image on this object, cached at creation

  // A full-screen panel as the last child of `canvasObject`: an object "InputPanel" with a
  // stretched RectTransform, a transparent raycast-target Image and the panel. Later siblings draw
  // above it, so create it before the widgets that must take the pointer first.
  static InputPanel* CreateUnder(GameObject& canvasObject);

  // Switch the hit image on or off; while off the panel receives and raises nothing.
  void Enable();
  void Disable();
  [[nodiscard]] bool IsEnabled() const;
  // Screen pixels to reference units, for the engine's current screen width.
  [[nodiscard]] float ReferenceFactor() const;

  void Awake() override;
  void OnCloned(const CloneMap& map) override { map.Remap(inputImage); }
  void OnPointerDown(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;

 private:
  void SetImageEnabled(bool on);
};

}  // namespace lt::ext
