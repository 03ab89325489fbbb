// Widgets' shared state: canvases, hit-testing and the pointer dispatch of a frame.
#pragma once

#include "platform/object.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/vector_sprite.h"

#include <string_view>
#include <vector>

namespace lt {

class Engine;
class Canvas;
class Graphic;
class Button;
struct PointerRecord;

// Sends each pointer record of the frame to the topmost raycast-target graphic under it: root
// canvases by sortingOrder (higher on top; equal orders: the later enabled on top), then hierarchy
// draw order inside a canvas (children over their parent, later siblings over earlier ones). A
// notification goes to the first object, from the hit object up through its parents, that has a
// handler for it. Press, up and click go to the object that took the press; drag steps go to the
// drag handler found at press, once the pointer has moved past the drag threshold; click needs the
// up over the object that took the press. Enter and exit follow the hit object and its parents.
class UiSystem {
 public:
  // Fingers pressed by Click() use this pointer id, above any id a touch screen hands out.
  static constexpr int kSimulatedPointerId = 1000;

  explicit UiSystem(Engine& engine);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Stage 3 of the frame: dispatches this frame's pointer records from Input, in order.
  void DispatchPointers();
  // Scene reload: forgets canvases and pointers.
  void Clear();

  float dragThreshold = 10;  // pixels on a screen of dpiScale 1
  // The threshold a pointer must move past (from its press position) before drag steps begin.
  [[nodiscard]] float dragThresholdPixels() const;

  // The topmost hit graphic at a screen point (pixels); nullptr over empty space.
  [[nodiscard]] Graphic* Raycast(Vec2 screenPoint) const;
  // Enabled root canvases on active objects, bottom first.
  [[nodiscard]] std::vector<Canvas*> RootCanvasesInDrawOrder() const;
  // Every active, enabled graphic under the root canvases, in the order the client draws them.
  [[nodiscard]] std::vector<Graphic*> GraphicsInDrawOrder() const;

  // Canvas units (origin at the canvas's bottom-left) from screen pixels and back.
  [[nodiscard]] static Vec2 ScreenToCanvas(const Canvas& canvas, Vec2 screenPoint);
  [[nodiscard]] static Vec2 CanvasToScreen(const Canvas& canvas, Vec2 canvasPoint);

  // Tools and tests: queues a finger down and up at the button's screen centre; the next frame's
  // dispatch delivers them like a real tap (so whatever lies on top there takes it). False, with an
  // error line, when the button has no rectangle on a canvas.
  bool Click(const Button& button);
  // The first active button on a canvas whose object has this name (canvases in draw order, each
  // depth-first); nullptr when there is none.
  [[nodiscard]] Button* FindButton(std::string_view objectName) const;

  // Named pictures an Image's sprite may refer to, beside the few the client draws itself.
  [[nodiscard]] SpriteLibrary& sprites() { return sprites_; }
  [[nodiscard]] const SpriteLibrary& sprites() const { return sprites_; }

  // Called by Canvas when it is enabled or disabled.
  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    Ref<GameObject> lastPress;             // for counting repeated clicks
    std::vector<Ref<GameObject>> hovered;  // the hit object and its parents, leaf first
  };

  PointerState* Find(int pointerId);
  PointerState& FindOrAdd(int pointerId);
  GameObject* RaycastObject(Vec2 screenPoint) const;
  void Press(PointerState& state, Vec2 position);
  void Move(PointerState& state, Vec2 position, bool trackHover);
  void Release(PointerState& state, Vec2 position);
  void UpdateHover(PointerState& state, GameObject* hit);
  void Drag(PointerState& state);
  void PruneIdlePointers();

  Engine& engine_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<PointerState> pointers_;
  SpriteLibrary sprites_;
};

}  // namespace lt
