// TrafficDrive: the cars' physics-step pass, merged into the routines' pass by order.
#include "traffic/traffic_drive.h"

#include "platform/engine.h"
#include "platform/object_memory.h"
#include "platform/physics/physics_world.h"
#include "traffic/car.h"

#include <memory>

namespace lt {

TrafficDrive& TrafficDrive::Of(RoutineScheduler& routines) {
  if (auto* drive = dynamic_cast<TrafficDrive*>(routines.fixedBatch())) return *drive;
  auto drive = std::make_unique<TrafficDrive>(routines);
  TrafficDrive& d = *drive;
  routines.SetFixedBatch(std::move(drive));
  return d;
}

TrafficDrive::TrafficDrive(RoutineScheduler& routines)
    : queue_(routines), deepPrefetchFrom_(object_memory::ItemsFillingCoreCache(kBytesPerCarStep)) {}

TrafficDrive::Seat::~Seat() {
  if (drive_) drive_->Leave(id_, generation_);
}

TrafficDrive::Seat TrafficDrive::Join(Car& car, uint64_t currentStep) {
  uint32_t id;
  engine_ = &car.engine();
  if (!freeIds_.empty()) {
    id = freeIds_.back();
    freeIds_.pop_back();
    riders_[id] = {&car, &car.transform()};
  } else {
    id = static_cast<uint32_t>(riders_.size());
    riders_.push_back({&car, &car.transform()});
    generations_.push_back(0);
  }
  queue_.Join({id, generations_[id]}, currentStep);
  return Seat(this, id, generations_[id]);
}

void TrafficDrive::Leave(uint32_t id, uint32_t generation) {
  if (id >= generations_.size() || generations_[id] != generation) return;
  ++generations_[id];
  riders_[id] = {};
  freeIds_.push_back(id);
}

void TrafficDrive::Prefetch(bool deep) const {
  // With thousands of cars their objects no longer fit the caches. The pass asks the memory for
  // what a car's step reads in stages, each reading only what an earlier one brought in: the car
  // (the lines its step reads); then its transform, the liveness blocks and fields of the car it
  // gives way to and of its light, and the grid cells its last look-ahead searched (read from the
  // car); then the transforms of the watched parts its move tells, the records of the colliders in
  // those cells and the liveness of the car the other gives way to; then the physics world's
  // bookkeeping of its hit box. The first stages are always asked for: a drawn frame shares the
  // caches, so even a few hundred cars find their objects gone by their next step. The deeper
  // ones, from the cells on, only when `deep`.
  if (const Entry* e = queue_.Ahead(kPrefetchEntryAhead)) object_memory::PrefetchLine(e);
  // The lines of the car its step reads: not the first (the pass keeps its transform and engine),
  // nor the last (its models and emoji).
  if (const Entry* e = queue_.Ahead(kPrefetchCarAhead))
    if (const Car* c = riders_[e->id].car) Car::PrefetchStepFields(c);
  if (const Entry* e = queue_.Ahead(kPrefetchObjectAhead))
    if (const Rider& r = riders_[e->id]; const Car* c = r.car) {
      r.root->Prefetch();
      // The liveness blocks the step reads first: those of the car it gives way to and of the
      // light it stands at.
      c->collidedCar.PrefetchLiveness();
      c->trafficLight.PrefetchLiveness();
      // Not through Get(), which would wait for the other car's liveness block first: the line
      // with the other car's place, road, priority and answer (the car's own when it gives way to
      // none: a select, not a branch that guesses wrong from car to car).
      const void* other = c->collidedCar.Address();
      Car::PrefetchSharedFields(other ? other : c);
      if (deep) c->PrefetchLookAhead(engine_->physics());
    }
  if (!deep) return;
  if (const Entry* e = queue_.Ahead(kPrefetchPartsAhead))
    if (const Rider& r = riders_[e->id]; const Car* c = r.car) {
      r.root->PrefetchWatchedKids();
      c->PrefetchLookAheadColliders(engine_->physics());
      // The other car is in by now: whether the car it gives way to is still there decides the
      // step's priority rule.
      if (const Car* other = c->collidedCar.Get()) other->collidedCar.PrefetchLiveness();
    }
  if (const Entry* e = queue_.Ahead(kPrefetchMoveAhead))
    if (const Transform* t = riders_[e->id].root) {
      const PhysicsWorld& physics = engine_->physics();
      t->ForEachWatchedKid([&physics](const Transform& kid) { physics.PrefetchMoveOf(kid); });
    }
}

void TrafficDrive::RunBefore(uint64_t order, uint64_t step) {
  const bool deep = riders_.size() - freeIds_.size() >= deepPrefetchFrom_;
  queue_.RunBefore(order, step, [this, deep](const Entry& e) {
    if (!Seated(e)) return false;
    Prefetch(deep);
    const Rider rider = riders_[e.id];  // a copy: a car made in the step may take a new seat
    Car* car = rider.car;
    PhysicsWorld& physics = engine_->physics();
    const bool arrived = car->DriveStep(*rider.root, *engine_);
    // The hit boxes of the last few cars are placed again while their transforms are still in
    // the cache, not at the next query or step, thousands of cars later.
    if ((++stepsSinceFlush_ & 7u) == 0) physics.FlushMoves();
    if (!Seated(e)) return false;  // the step took the car off the road (and ended its routine)
    if (arrived) {
      // A trip that ended without the car going: end its routine as the loop's end did.
      car->StopRoutine("MoveRoutine");
      return false;
    }
    return true;
  });
}

}  // namespace lt
