// CarHitBox: the car's box collider on layer "Car", which knows its car, so the look-ahead and the
// trigger volumes find the car behind a collider without searching components.
#pragma once

#include "platform/object.h"
#include "platform/physics/collider.h"

namespace lt {

class Car;

class CarHitBox final : public ComponentOf<CarHitBox, BoxCollider> {
 public:
  Ref<Car> car;  // the car whose root this box sits directly under

  void OnCloned(const CloneMap& map) override { map.Remap(car); }
  // The look-ahead reads the car from the physics world's record (the query tag), not from here.
  void OnEnable() override {
    queryTag = car.Get();
    BoxCollider::OnEnable();
  }
};

}  // namespace lt
