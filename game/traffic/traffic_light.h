// TrafficLight: a trigger box in the road that holds the cars inside it while the light is red.
#pragma once

#include "platform/object.h"
#include "platform/scene.h"

#include <vector>

namespace lt {

class BoxCollider;

class TrafficLight : public ComponentOf<TrafficLight> {
 public:
  // Local height of the box centre: in the cars' reach while red, far above them while green.
  static constexpr float kRedHeight = 0.5f;
  static constexpr float kGreenHeight = 10.0f;

  std::vector<Ref<GameObject>> lights;  // [0] shown while green, [1] while red; at least two
  // Optional dark lamps standing in for the unlit ones: [0] (green, dark) shown while red, [1] (red,
  // dark) while green.
  std::vector<Ref<GameObject>> unlitLamps;
  Ref<BoxCollider> trafficCollider;  // the trigger box, on this light's own object
  float timer = 5;                   // real seconds of this light's green phase
  int trafficIndex = 0;              // the phase of the light cycle in which it is green

  // true: green (lamp 0 and dark lamp 1, box lifted away); false: red (lamp 1 and dark lamp 0, box
  // in the road).
  void Pass(bool value);

  // A car's collider (directly under the car's root) entering or leaving the box.
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCloned(const CloneMap& map) override;

 private:
  bool reportedLamps_ = false;
};

}  // namespace lt
