// CarCollision: releasing a car to gravity with a push, and clearing the wreck away.
#include "traffic/car_collision.h"

#include "core/game_hooks.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "traffic/car.h"
#include "traffic/traffic_layers.h"

namespace lt {

void CarCollision::OnTriggerEnter(Collider& other) {
  Car* car = Car::OwnerOf(other);
  if (!car) return;
  Rigidbody* body = car->GetComponent<Rigidbody>();
  if (!body || car->Wrecked()) return;  // no body, or crashed already
  car->StopAllRoutines();
  body->SetKinematic(false);
  body->useGravity = true;
  car->gameObject().SetLayer(CrashLayer());
  body->AddForce(car->transform().forward() * forwardForce, ForceMode::Force);

  // A wreck never reaches its road's end, where a car leaves its kind's on-road list. Left in the
  // list it would count as traffic and as jammed for ever and merges could pick it, so it leaves
  // the list now and the scene a few seconds later, once it has tumbled to rest.
  Car::RemoveFromList(car->carIndex, car);
  car->GiveWayTo(nullptr);
  car->trafficLight.Reset();
  scene().DestroyAfter(&car->gameObject(), kWreckLifetime);
  RefreshEconomyUI();
}

}  // namespace lt
