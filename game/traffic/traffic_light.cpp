// TrafficLight: lamps, the box height and which car holds the light.
#include "traffic/traffic_light.h"

#include "platform/log.h"
#include "platform/physics/collider.h"
#include "traffic/car.h"

namespace lt {

void TrafficLight::Pass(bool value) {
  if (lights.size() >= 2) {
    if (GameObject* g = lights[0].Get()) g->SetActive(value);
    if (GameObject* r = lights[1].Get()) r->SetActive(!value);
  } else if (!reportedLamps_) {
    reportedLamps_ = true;
    LT_LOG_ERROR("Traffic light \"{}\" needs two lamps (green, red), has {}", gameObject().name,
                 lights.size());
  }
  if (unlitLamps.size() >= 2) {
    if (GameObject* g = unlitLamps[0].Get()) g->SetActive(!value);
    if (GameObject* r = unlitLamps[1].Get()) r->SetActive(value);
  }
  if (BoxCollider* box = trafficCollider.Get())
    box->SetCenter(Vec3(box->center().x, value ? kGreenHeight : kRedHeight, box->center().z));
}

void TrafficLight::OnTriggerEnter(Collider& other) {
  if (Car* car = Car::OnParentOf(other)) car->trafficLight = Ref<TrafficLight>(this);
}

void TrafficLight::OnTriggerExit(Collider& other) {
  // Whatever light the car held: boxes do not overlap on one lane.
  if (Car* car = Car::OnParentOf(other)) car->trafficLight.Reset();
}

void TrafficLight::OnCloned(const CloneMap& map) {
  map.Remap(lights);
  map.Remap(unlitLamps);
  map.Remap(trafficCollider);
}

}  // namespace lt
