// CarPresenter: what the cars show on a drawn frame only: wheel spin and steering, and trails as
// long as the simulation speed asks. Cars out of view and headless runs are left alone.
#pragma once

#include "platform/scene.h"

namespace lt {

class CameraView;

class CarPresenter : public ComponentOf<CarPresenter> {
 public:
  // World units around a car's root that count as the car for the view test.
  static constexpr float kCarReach = 3.0f;
  // Game seconds of trail per unit of simulation speed.
  static constexpr float kTrailSecondsPerSpeed = 0.5f;

  void OnEnable() override;
  void OnDisable() override;

  // Poses the wheels of every car on the roads in `view` and sets its trails' time when it differs.
  void Present(const CameraView& view);

 private:
  int presenterId_ = 0;
};

}  // namespace lt
