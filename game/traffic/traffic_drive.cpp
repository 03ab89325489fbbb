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
    if (cursor_ + 8 < current_.size()) {
      __builtin_prefetch(cars_[current_[cursor_ + 8].id]);
    }
    if (cursor_ + 4 < current_.size()) {
      if (Car* c = cars_[current_[cursor_ + 4].id]) {
        __builtin_prefetch(&c->transform());
        __builtin_prefetch(reinterpret_cast<const char*>(&c->transform()) + 64);
      }
    }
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
