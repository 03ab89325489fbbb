// CarCollision: a crash volume that knocks a car out of the traffic and lets physics take it.
#pragma once

#include "platform/scene.h"

namespace lt {

class CarCollision : public ComponentOf<CarCollision> {
 public:
  // Game seconds a crashed car stays in the scene before it is removed.
  static constexpr float kWreckLifetime = 4.0f;

  float forwardForce = 100;  // newtons along the car's forward axis, over one physics step

  // A car's collider (on the car's object or below it) entering: the crash, once per car.
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace lt
