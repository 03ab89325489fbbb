// TrafficDrive: the cars' physics-step pass, merged into the routines' pass by order.
#include "traffic/traffic_drive.h"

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

TrafficDrive::Seat::~Seat() {
  if (drive_) drive_->Leave(id_, generation_);
}

TrafficDrive::Seat TrafficDrive::Join(Car& car, uint64_t currentStep) {
  uint32_t id;
  if (!freeIds_.empty()) {
    id = freeIds_.back();
    freeIds_.pop_back();
    cars_[id] = &car;
  } else {
    id = static_cast<uint32_t>(cars_.size());
    cars_.push_back(&car);
    generations_.push_back(0);
  }
  // As a routine that starts waiting now: behind everything placed so far, and inside a pass in
  // the next pass's queue.
  const Entry e{id, generations_[id], routines_.NextFixedOrder(), currentStep};
  (inPass_ ? next_ : current_).push_back(e);
  return Seat(this, id, generations_[id]);
}

void TrafficDrive::Leave(uint32_t id, uint32_t generation) {
  if (id >= generations_.size() || generations_[id] != generation) return;
  ++generations_[id];
  cars_[id] = nullptr;
  freeIds_.push_back(id);
}

void TrafficDrive::Prefetch(size_t carAt, size_t objectAt) const {
  if (carAt < current_.size()) __builtin_prefetch(cars_[current_[carAt].id]);
  if (objectAt < current_.size())
    if (const Car* c = cars_[current_[objectAt].id]) {
      const char* pose = reinterpret_cast<const char*>(&c->transform());
      __builtin_prefetch(pose);
      __builtin_prefetch(pose + 64);
    }
}

void TrafficDrive::RunBefore(uint64_t order, uint64_t step) {
  inPass_ = true;
  while (cursor_ < current_.size() && current_[cursor_].order < order) {
    Entry e = current_[cursor_++];
    if (!Seated(e)) continue;
    if (e.joined >= step) {
      // Seated during this very step (its fixed update or physics): it drives from the next one.
      e.order = routines_.NextFixedOrder();
      next_.push_back(e);
      continue;
    }
    Car* car = cars_[e.id];
    // With thousands of cars their objects no longer fit the caches: ask for the car a few seats
    // on, and for the transform of a nearer one, so they arrive while this one drives.
    Prefetch(cursor_ + kPrefetchCarAhead, cursor_ + kPrefetchObjectAhead);
    const bool arrived = car->DriveStep();
    if (!Seated(e)) continue;  // the step took the car off the road (and ended its routine)
    if (arrived) {
      // A trip that ended without the car going: end its routine as the loop's end did.
      car->StopRoutine("MoveRoutine");
      continue;
    }
    e.order = routines_.NextFixedOrder();
    e.joined = step;
    next_.push_back(e);
  }
  if (order != UINT64_MAX) return;
  // The pass is over: the next pass runs what waited again or joined meanwhile.
  current_.swap(next_);
  next_.clear();
  cursor_ = 0;
  inPass_ = false;
}

}  // namespace lt
