// Gate: a money gate over a road; every car entering it pays, and its barrier swings up and back down.
#pragma once

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace lt {

class Gate : public ComponentOf<Gate> {
 public:
  Ref<GameObject> model;    // the gate's look, dropped in on arrival
  Ref<GameObject> barrier;  // the arm's pivot, swung on passes; the model itself when unset
  float openAngle = 80;     // degrees the arm (the pivot's local +z) lifts when open
  Ease gateOpenEase = Ease::OutElastic;
  Ease gateCloseEase = Ease::OutElastic;
  float openTime = 1;              // game seconds of the opening swing
  float closeTime = 1;             // game seconds of the closing swing
  float delay = 0.5f;              // real seconds before the arrival animation
  Ref<GameObject> particleObject;  // the landing effect; hidden until then
  float value = 0;                 // the gate's number in its level, from 1

  // The first time the gate becomes active it drops in (real time).
  void OnEnable() override;
  // A car's collider (directly under the car's root) entering pays through GM and lifts the arm;
  // leaving lowers it back to the pose it had when the gate was first shown.
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCloned(const CloneMap& map) override;

  // The drop-in: falls 5 units while shrinking from four times its size, bouncing into place; the
  // landing effect then flashes outwards and hides again.
  void Arrive();
  [[nodiscard]] bool arrived() const { return arrived_; }

 private:
  GameObject* Pivot() const { return barrier ? barrier.Get() : model.Get(); }
  void Swing(bool open, float seconds, Ease ease);
  bool arrived_ = false;
  bool closedKnown_ = false;
  Quat closedRotation_{1, 0, 0, 0};
  Tween swing_;
};

}  // namespace lt
