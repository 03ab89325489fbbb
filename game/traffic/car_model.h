// CarModel: the look of one car kind under a car's root: wheels, trail and cruising speed.
#pragma once

#include "platform/object.h"
#include "platform/scene.h"

#include <vector>

namespace lt {

class TrailRenderer;

class CarModel : public ComponentOf<CarModel> {
 public:
  std::vector<Ref<GameObject>> wheels;  // at least two; the first two are the steered front wheels
  Ref<GameObject> trail;  // carrier of the model's first trail renderer (found at creation if unset)
  float carSpeed = 12;    // world units per game second, before the car's random factor
  bool feverCar = false;  // never looks ahead and never stops at red lights

  // Finds `trail` among the descendants, inactive ones included, when the builder left it unset.
  void Awake() override;
  void OnCloned(const CloneMap& map) override;

  // The trail carrier's first trail renderer among the model's descendants, inactive included.
  void FindTrail();
  // The trail renderers on and under the trail carrier, inactive included; looked up on the first
  // call and kept (a copy of the model keeps its own).
  [[nodiscard]] const std::vector<Ref<TrailRenderer>>& trailRenderers();

 private:
  std::vector<Ref<TrailRenderer>> trailRenderers_;
  bool trailsFound_ = false;
};

}  // namespace lt
