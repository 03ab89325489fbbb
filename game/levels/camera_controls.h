// One-finger camera control: a sideways drag turns the camera rig, a vertical drag zooms.
#pragma once

#include "platform/event.h"
#include "platform/math_types.h"
#include "platform/object.h"
#include "platform/scene.h"

#include <string_view>

namespace lt {

struct PointerEventData;
namespace ext {
class InputPanel;
}

// What the current gesture does. It is decided once, when the finger has moved far enough from
// where it went down, and holds until the finger is lifted.
enum class CameraGesture { None, Listening, Horizontal, Vertical };

// "None", "Listening", "Horizontal" or "Vertical".
[[nodiscard]] std::string_view CameraGestureName(CameraGesture gesture);

// Sits on the main camera, whose parent object is the rig the view turns about. Takes its pointer
// input from the input panel's full pointer records, all in screen pixels. The first decided
// gesture completes the tutorial's camera step. The level manager's glide to a section marker
// moves the camera object itself, so it never fights the rig's turn or the field of view set here.
class CameraControls : public ComponentOf<CameraControls> {
 public:
  Vec2 cameraFieldOfViewLimits{40.0f, 70.0f};  // smallest (x) and largest (y) field of view, degrees
  float slideSpeed = 1.0f;                     // degrees of rig turn per pixel of sideways movement
  float zoomSpeed = 1.0f;                      // degrees of field of view per pixel of vertical movement
  float dragActivationPixels = 30.0f;          // movement from the press, along one axis, that decides
  CameraGesture state = CameraGesture::None;
  Vec2 position{0.0f, 0.0f};  // screen pixels where the current gesture's pointer went down

  // Connects Down, Drag and Up to the input panel's full-record events. Limits given with x above
  // y are reported and used swapped.
  void Start() override;
  // Disconnects from the panel, if it still exists.
  void OnDestroy() override;
  // A copy starts unconnected: it connects itself at its own Start.
  void OnCloned(const CloneMap& map) override;

  // The gesture state machine. A second pointer going down does not restart the gesture.
  void Down(const PointerEventData& pointer);
  // Decides the gesture once the pointer lies more than dragActivationPixels from the press
  // (sideways first), then turns or zooms by this step's movement.
  void Drag(const PointerEventData& pointer);
  void Up(const PointerEventData& pointer);

 private:
  // Yaw of the camera's parent by dx x slideSpeed degrees, about its own vertical axis, no limit.
  void Turn(float dxPixels);
  // Field of view plus dy x zoomSpeed degrees within the limits; finger up widens the view.
  void Zoom(float dyPixels);

  Ref<ext::InputPanel> panel_;
  EventListenerId downListener_ = kNoEventListener;
  EventListenerId dragListener_ = kNoEventListener;
  EventListenerId upListener_ = kNoEventListener;
  bool reportedNoRig_ = false;
  bool reportedNoCamera_ = false;
};

}  // namespace lt
