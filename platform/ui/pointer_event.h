// The pointer record handed to widgets, and the handler interfaces widgets implement to receive it.
#pragma once

#include "platform/math_types.h"
#include "platform/object.h"

namespace lt {

class GameObject;

// One pointer as the dispatch sees it. Positions and movement are engine screen pixels (origin
// bottom-left, y up). Handed out by reference during the dispatch only: copy what you keep.
struct PointerEventData {
  Vec2 position{0, 0};       // where the pointer is now
  Vec2 delta{0, 0};          // movement since the pointer's previous step (the last drag step while dragging)
  int pointerId = 0;         // finger id (0 and up) or mouse pointer (-1 left, -2 right, -3 middle)
  Vec2 pressPosition{0, 0};  // where the pointer went down
  int button = 0;            // 0 for a finger or the left mouse button, 1 right, 2 middle
  bool dragging = false;     // a drag has begun (moved past the drag threshold)
  int clickCount = 0;        // clicks in quick succession (within 0.3 real seconds), set at press
  double clickTime = 0;      // real seconds of the last click
  bool eligibleForClick = false;  // cleared when a drag on another object takes the press over
  bool useDragThreshold = true;   // a drag handler may clear it to drag from the first movement
  Ref<GameObject> pointerPress;   // the object that took the press (down or click handler)
  Ref<GameObject> pointerDrag;    // the object that receives drag steps
  Ref<GameObject> pointerEnter;   // the topmost hit object under the pointer, if any

  [[nodiscard]] bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

// Handler interfaces: a component implementing one receives that notification when the dispatch
// chooses its object (the hit object or the first ancestor with such a handler). Only enabled
// components on active objects are handlers.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};

// Up over the same object that took the press.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& data) = 0;
};

// At press, on the drag handler found then; may clear data.useDragThreshold.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};

// Every movement step of a dragging pointer; the drag target is fixed at press.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};

}  // namespace lt
