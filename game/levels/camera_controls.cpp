// The camera's drag-to-turn and drag-to-zoom gesture state machine.
#include "levels/camera_controls.h"

#include "core/game_hooks.h"
#include "extensions/input/input_panel.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/ui/pointer_event.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lt {

// Turns the input panel's pointer events into yaw of the camera's parent or a change of its field
// of view. Start subscribes Down, Drag and Up; Down notes the press point and begins listening,
// Drag picks one axis and then feeds each event's delta to Turn or Zoom, and Up returns to None.
// The panel reference and listener ids stored by Start are what OnDestroy needs to disconnect.
std::string_view CameraGestureName(CameraGesture gesture) {
  switch (gesture) {
    case CameraGesture::None:
      return "None";
    case CameraGesture::Listening:
      return "Listening";
    case CameraGesture::Horizontal:
      return "Horizontal";
    case CameraGesture::Vertical:
      return "Vertical";
  }
  return "None";
}

void CameraControls::Start() {
  // Limits of (70, 40) become (40, 70). Zoom relies on this order, since std::clamp is undefined
  // when its low bound exceeds its high one.
  if (cameraFieldOfViewLimits.x > cameraFieldOfViewLimits.y) {
    LT_LOG_ERROR(
        "CameraControls: cameraFieldOfViewLimits ({}, {}) have the smallest above the largest; using ({}, "
        "{})",
        cameraFieldOfViewLimits.x, cameraFieldOfViewLimits.y, cameraFieldOfViewLimits.y,
        cameraFieldOfViewLimits.x);
    std::swap(cameraFieldOfViewLimits.x, cameraFieldOfViewLimits.y);
  }
  ext::InputPanel* panel = ext::InputPanel::Instance();
  // Kept so that OnDestroy disconnects from the same panel that was subscribed to here.
  panel_ = Ref<ext::InputPanel>(panel);
  // The listeners may outlive this component (the panel can stay): each checks it is still there.
  const Ref<CameraControls> self(this);
  downListener_ = panel->OnPointerDownFullInfo.AddListener([self](const PointerEventData& d) {
    if (CameraControls* c = self.Get()) c->Down(d);
  });
  dragListener_ = panel->OnDragFullInfo.AddListener([self](const PointerEventData& d) {
    if (CameraControls* c = self.Get()) c->Drag(d);
  });
  upListener_ = panel->OnPointerUpFullInfo.AddListener([self](const PointerEventData& d) {
    if (CameraControls* c = self.Get()) c->Up(d);
  });
}

void CameraControls::OnDestroy() {
  ext::InputPanel* panel = panel_.Get();
  // Also the way out when Start has not run, as no panel is stored yet.
  if (!panel) return;
  panel->OnPointerDownFullInfo.RemoveListener(downListener_);
  panel->OnDragFullInfo.RemoveListener(dragListener_);
  panel->OnPointerUpFullInfo.RemoveListener(upListener_);
  panel_ = Ref<ext::InputPanel>();
}

// If a copy kept the original's panel and ids, destroying it before its own Start would disconnect
// the original.
void CameraControls::OnCloned(const CloneMap&) {
  panel_ = Ref<ext::InputPanel>();
  downListener_ = dragListener_ = upListener_ = kNoEventListener;
}

void CameraControls::Down(const PointerEventData& pointer) {
  // Otherwise a second finger would move the press point and send a decided gesture back to
  // Listening.
  if (state != CameraGesture::None) return;
  position = pointer.position;
  state = CameraGesture::Listening;
}

void CameraControls::Drag(const PointerEventData& pointer) {
  switch (state) {
    case CameraGesture::None:
      return;
    case CameraGesture::Listening:
      // Sideways is tested first, so a diagonal that passes both thresholds at once turns.
      // Both tests are strict: exactly dragActivationPixels decides nothing.
      if (std::abs(position.x - pointer.position.x) > dragActivationPixels) {
        // With a press at x = 100 and a threshold of 30, x = 130 keeps listening and 131 decides.
        // Leaving Listening here means TriggerCamera runs once per gesture. Just this event's
        // delta is applied, so the view does not jump by the whole distance spent deciding.
        state = CameraGesture::Horizontal;
        if (GameView* view = View()) view->TriggerCamera();
        Turn(pointer.delta.x);
      } else if (std::abs(position.y - pointer.position.y) > dragActivationPixels) {
        state = CameraGesture::Vertical;
        if (GameView* view = View()) view->TriggerCamera();
        Zoom(pointer.delta.y);
      }
      return;
    case CameraGesture::Horizontal:
      Turn(pointer.delta.x);
      return;
    case CameraGesture::Vertical:
      Zoom(pointer.delta.y);
      return;
  }
}

// The event is not examined: whichever finger lifts ends the gesture, and further drags do nothing
// until the next Down.
void CameraControls::Up(const PointerEventData&) {
  state = CameraGesture::None;
}

void CameraControls::Turn(float dxPixels) {
  Transform* rig = transform().parent();
  if (!rig) {
    if (!reportedNoRig_) {
      // Drag events arrive in quick succession, so the flag limits the error to one log line per
      // component.
      reportedNoRig_ = true;
      LT_LOG_ERROR(
          "CameraControls on '{}' needs its camera under a rig object to turn the view; no turn applied",
          gameObject().name);
    }
    return;
  }
  // Adding to the local yaw composes a turn about the parent's vertical axis, whichever Euler
  // triple the rotation reads back as.
  Vec3 euler = rig->localEulerAngles();
  euler.y += dxPixels * slideSpeed;
  rig->SetLocalEulerAngles(euler);
}

void CameraControls::Zoom(float dyPixels) {
  Camera* cam = GetComponent<Camera>();
  if (!cam) {
    if (!reportedNoCamera_) {
      reportedNoCamera_ = true;
      LT_LOG_ERROR("CameraControls on '{}' has no Camera on its object to zoom; no zoom applied",
                   gameObject().name);
    }
    return;
  }
  // At 65 degrees with limits 40 to 70, a dy of 10 at speed 1 gives 75, held to 70. The excess is
  // not remembered, so dragging back narrows the view at once.
  cam->fieldOfView = std::clamp(cam->fieldOfView + dyPixels * zoomSpeed, cameraFieldOfViewLimits.x,
                                cameraFieldOfViewLimits.y);
}

}  // namespace lt
