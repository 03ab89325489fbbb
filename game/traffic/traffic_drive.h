// TrafficDrive: every car's driving step, run as one pass per physics step instead of a routine
// resumed per car, in exactly the order the cars' routines would run.
#pragma once

#include "platform/routine.h"

#include <cstdint>
#include <vector>

namespace lt {

class Car;
class Engine;
class Transform;

class TrafficDrive final : public FixedStepBatch {
 public:
  // The drive of the engine whose routines these are, made on first use.
  static TrafficDrive& Of(RoutineScheduler& routines);

  // A car's place in the drive: while it is held, the car makes one DriveStep each physics step
  // (until a step ends its trip). The car's "MoveRoutine" holds it, so stopping that routine,
  // deactivating the car or destroying it leaves the drive, as it ended the routine before.
  class Seat {
   public:
    Seat() = default;
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;
    Seat(Seat&& o) noexcept : drive_(o.drive_), id_(o.id_), generation_(o.generation_) { o.drive_ = nullptr; }
    Seat& operator=(Seat&&) = delete;
    ~Seat();

   private:
    friend class TrafficDrive;
    Seat(TrafficDrive* drive, uint32_t id, uint32_t generation)
        : drive_(drive), id_(id), generation_(generation) {}
    TrafficDrive* drive_ = nullptr;
    uint32_t id_ = 0;
    uint32_t generation_ = 0;
  };

  explicit TrafficDrive(RoutineScheduler& routines);

  // Seats `car`, which has made its first step already; it drives from the next physics step.
  [[nodiscard]] Seat Join(Car& car, uint64_t currentStep);
  void RunBefore(uint64_t order, uint64_t step) override;

 private:
  struct Entry {
    uint32_t id;
    uint32_t generation;
  };
  // How many entries ahead of the driving one the pass asks the memory for the queue's entry, for
  // a car, for its transform (with the car it gives way to and the cells its last look-ahead
  // searched), and for the parts under it (with the records of the colliders in those cells).
  static constexpr size_t kPrefetchEntryAhead = 16;
  static constexpr size_t kPrefetchCarAhead = 8;
  static constexpr size_t kPrefetchObjectAhead = 5;
  static constexpr size_t kPrefetchPartsAhead = 2;
  static constexpr size_t kPrefetchMoveAhead = 1;  // and the physics bookkeeping of those parts
  // While the seated cars' data mostly stays in the core's own cache, the deeper hints only cost
  // (a fifth of a step's instructions, 15 % of its time at 1,000-2,000 cars with 1 MiB), and the
  // pass gives only the first stages: below the cache's size over this many bytes a car (2,621
  // cars with 1 MiB; every hint broke even at about 3,000 cars there, and they halve the step's
  // time at 5,000 on a busy host).
  static constexpr size_t kBytesPerCarStep = 400;
  void Leave(uint32_t id, uint32_t generation);
  void Prefetch(bool deep) const;
  [[nodiscard]] bool Seated(const Entry& e) const { return generations_[e.id] == e.generation; }

  FixedStepQueue<Entry> queue_;
  // A seated car and its root transform (which never changes): the pass and its hints read the
  // transform here, not through the car's first cache line.
  struct Rider {
    Car* car = nullptr;
    Transform* root = nullptr;
  };
  // Per seat id; a seat's generation grows when its car leaves, so old entries read as empty.
  std::vector<Rider> riders_;
  Engine* engine_ = nullptr;  // the cars' engine (the one whose routines these are)
  std::vector<uint32_t> generations_;
  std::vector<uint32_t> freeIds_;
  uint32_t stepsSinceFlush_ = 0;  // cars driven; every eighth has the moved hit boxes placed
  size_t deepPrefetchFrom_ = 0;   // seated cars from which the pass gives every hint
};

}  // namespace lt
