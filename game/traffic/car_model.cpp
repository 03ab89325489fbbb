// CarModel: finding the trail and rewiring references after a copy.
#include "traffic/car_model.h"

#include "platform/render/trail_renderer.h"

namespace lt {

void CarModel::Awake() {
  if (!trail) FindTrail();
}

void CarModel::FindTrail() {
  if (TrailRenderer* t = gameObject().GetComponentInChildren<TrailRenderer>(true))
    trail = Ref<GameObject>(&t->gameObject());
}

void CarModel::OnCloned(const CloneMap& map) {
  map.Remap(wheels);
  map.Remap(trail);
  // The copy looks its trails up again, under itself.
  trailRenderers_.clear();
  trailsFound_ = false;
}

const std::vector<Ref<TrailRenderer>>& CarModel::trailRenderers() {
  if (!trailsFound_) {
    trailsFound_ = true;
    if (GameObject* carrier = trail.Get())
      for (TrailRenderer* t : carrier->GetComponentsInChildren<TrailRenderer>(true))
        trailRenderers_.emplace_back(t);
  }
  return trailRenderers_;
}

}  // namespace lt
