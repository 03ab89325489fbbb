// CarPresenter: wheels and trail lengths of the cars in view.
#include "traffic/car_presenter.h"

#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/render/presentation.h"
#include "platform/render/trail_renderer.h"
#include "traffic/car.h"
#include "traffic/car_model.h"

namespace lt {

// The registered callback captures this object, so the id from Add is kept for OnDisable to remove
// it by.
void CarPresenter::OnEnable() {
  presenterId_ = engine().presentation().Add([this](const CameraView& view) { Present(view); });
}

void CarPresenter::OnDisable() {
  engine().presentation().Remove(presenterId_);
  presenterId_ = 0;
}

// Walks the on-road lists, so a crashed car, which CarCollision takes off its list, is no longer
// posed here.
void CarPresenter::Present(const CameraView& view) {
  GM* gm = GM::Instance();
  if (!gm) return;
  // At simulation speed 2 this gives 2 * 0.5 = 1 game second of trail.
  const float trailSeconds = gm->simulationSpeed * kTrailSecondsPerSpeed;
  for (const GM::CarClass& kind : gm->cars) {
    for (const Ref<Car>& ref : kind.cars) {
      Car* car = ref.Get();
      // A list entry can outlive its car, so the handle is tested before the position is read.
      if (!car || !view.Sees(car->transform().position(), kCarReach)) continue;
      car->PoseWheels();
      if (CarModel* model = car->activeModel())
        for (const Ref<TrailRenderer>& t : model->trailRenderers())
          if (TrailRenderer* trail = t.Get(); trail && trail->time != trailSeconds)
            trail->time = trailSeconds;
    }
  }
}

}  // namespace lt
