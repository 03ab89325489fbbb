// Car: one vehicle making one trip along one road: look-ahead, giving way, patience, turning and
// leaving at the road's end; also its move to the next kind and its emoji.
#pragma once

#include "platform/math_types.h"
#include "platform/object.h"
#include "platform/physics/physics_world.h"
#include "platform/routine.h"
#include "platform/scene.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lt {

class CarModel;
class Engine;
class GM;
class Time;
class Emoji;
class Collider;
class Road;
class TrafficLight;

class Car : public ComponentOf<Car> {
 public:
  // Every car's step tests the handles of the car it gives way to and of the one that car gives
  // way to, and the statistics test every car's each frame: the tokens sit together.
  static constexpr LivenessPool kLivenessPool = LivenessPool::kApart;

  // The handle of the car a car gives way to: read as any handle, set only through GiveWayTo,
  // which links the car's liveness block to that car's, so the traffic statistics can count the
  // cars giving way from the blocks alone (Ref::TargetAndLinkAlive). A copied car (a car made
  // from the template) gives way to none.
  class GivenWay : public Ref<Car> {
   public:
    GivenWay() = default;
    GivenWay(const GivenWay&) : Ref<Car>() {}
    GivenWay& operator=(const GivenWay&) = delete;

   private:
    friend class Car;
    void Set(Car* other) { Ref<Car>::operator=(Ref<Car>(other)); }
  };

  // What every driving step reads comes first, so a step touches few of the car's cache lines.
  Ref<Road> road;
  GivenWay collidedCar;            // the car found ahead by the last look-ahead
  Ref<TrafficLight> trafficLight;  // the red-light volume the car stands in
  float place = 0;                 // world units driven from the road's start
  float currentSpeed = 1;          // world units per game second actually driven
  float speed = 0;                 // cruising speed, world units per game second
  int priority = 0;                // tie-break at crossings, drawn when the object is created
  bool doubleTime = false;         // flips every step; the look-ahead runs when false

 private:
  // Whether the active model could be the fever car's, as noted for `feverNotedFor_` (the kind
  // index then). Models never change their fever flag and the active one changes only through
  // carIndex and ShowModel, so a car noted as not fever needs no look at its model (three cache
  // lines away) every step; a car noted as fever reads the model as before. The two sit in the
  // padding of the fields around them.
  bool mayBeFever_ = true;

 public:
  int carIndex = 1;  // kind index; selects the model and the on-road list

 private:
  int feverNotedFor_ = -1;

 public:
  float timer = 0;              // game seconds spent giving way to lastCar
  Vec3 wheelRotation{0, 0, 0};  // wheels' Euler angles in degrees; x accumulates the spin
  // Cars this car stopped seeing after losing patience; only ever added to while it drives.
  std::vector<Ref<Car>> ignoredCars;
  Ref<Car> lastCar;  // the car that last made this one give way

  // Probe sphere radius of the look-ahead, world units.
  static constexpr float kProbeRadius = 0.75f;
  // Probes per look-ahead, spread evenly from the car's place to rayDistance ahead.
  static constexpr int kProbeCount = 6;

  // Draws `priority` uniformly from [-2147483647, 2147483646].
  void Awake() override;
  void OnCloned(const CloneMap& map) override;

  // Puts the car on `newRoad` at `position` (a fraction 0..1 of its length) as kind `newCarIndex`
  // and starts "MoveRoutine", whose first step runs before this returns. The caller has placed the
  // car object at that point and added it to the kind's on-road list. The road must have its path.
  void MoveCar(int newCarIndex, Road* newRoad, float position, bool withAnimation);
  // The arrival of the active model: it falls from 5 units up and grows from nothing (game time).
  void Appear();
  // The driving routine: one DriveStep now, then one per physics step (in the traffic's pass,
  // TrafficDrive) until the car leaves or the routine is stopped.
  Routine MoveRoutine();
  // One driving step; true when the car has reached its road's end and destroyed itself.
  bool DriveStep();
  // The same with the car's root transform and engine in hand: the traffic's pass keeps them, so
  // the step need not read the car's first cache line to find them.
  bool DriveStep(Transform& root, Engine& engine);
  // Leaves the roads: off its kind's list, the buttons refreshed, the car destroyed.
  void LeaveRoad();
  // Crashed: released to gravity (its body no longer kinematic), waiting to be cleared away.
  [[nodiscard]] bool Wrecked() const;
  // Sets collidedCar (nullptr: gives way to none) and the link of the car's liveness block.
  void GiveWayTo(Car* other);
  // The look-ahead: the first other, not ignored car overlapping the probes, nearest first (within
  // a probe, the collider registered first).
  [[nodiscard]] Car* CheckRay();
  // CheckRay with the game manager and physics world the step has in hand (one lookup per step).
  [[nodiscard]] Car* CheckRay(const GM& gm, PhysicsWorld& physics);
  // The same answer from one sphere query per probe: the reference CheckRay is checked against.
  [[nodiscard]] Car* CheckRayBySpheres();
  // The patience step against `newCar`, the car this one gives way to (game seconds of `time`).
  void CheckLastCar(Car* newCar, const GM& gm, const Time& time);
  // Turns the body towards `newPosition`, the world point the car moves to next, and keeps the
  // wheels' spin and the turn for PoseWheels.
  void Rotate(Vec3 newPosition);
  // Sets the active model's wheels from the spin and the last turn: the rear ones spin, the first
  // two also steer. Drawing only: the driving step never poses wheels.
  void PoseWheels();
  // Shows the first Emoji among the car's descendants, inactive included (a copy of `emoji` made
  // under the root when there is none).
  void EmojiTrigger();

  // The next kind: model swap and pulse; the caller keeps the on-road lists.
  void UpgradeCar();
  // The pulse: twice the size and back over 0.5 s of game time.
  void ScaleCar();
  // The evolve step: next kind with its on-road list membership, unless special or fever (> 9).
  void AllCarUpgrade();

  // The car's active model, or nullptr when carIndex names none.
  [[nodiscard]] CarModel* activeModel() const;
  // Shows the model of `kind` (copying it under the root first if the car has no copy yet) and
  // returns it; nullptr when there is no such model. Hiding the others is the caller's.
  CarModel* ShowModel(int kind);
  // Whether the model of `kind` is the car's own copy (under its root) rather than the template's.
  [[nodiscard]] bool HasOwnModel(int kind) const;
  [[nodiscard]] bool isFeverCar() const;

  // The Car on the collider's object or its nearest ancestor.
  static Car* OwnerOf(const Collider& collider);
  // The Car on the collider's parent object only (the template's trigger collider sits directly
  // under the car's root).
  static Car* OnParentOf(const Collider& collider);
  // A hint for the traffic pass: asks the memory for the grid cells the last look-ahead searched,
  // where the car's next one will most likely search.
  void PrefetchLookAhead(const PhysicsWorld& physics) const;
  // The next stage, a few cars later: the records of the colliders in those cells.
  void PrefetchLookAheadColliders(const PhysicsWorld& physics) const;
  // Takes `car` out of the on-road list of kind `kind` (every entry naming it, and dead entries).
  static void RemoveFromList(int kind, const Car* car);
  // A hint from a car's address alone (its liveness unread): asks the memory for the fields the
  // step of the car behind and the statistics read of it, its road to its priority (one line).
  static void PrefetchSharedFields(const void* car);
  // A hint for the traffic pass: every line of the car its step reads (from its road on).
  static constexpr size_t kStepLines = 5;
  static void PrefetchStepFields(const Car* car) {
    object_memory::PrefetchBytes(&car->road, kStepLines * object_memory::kLineBytes);
  }

 private:
  void NoteActiveModel();

  // The look-ahead's probe points as last made, with what they were made from. A car that has
  // stopped (its place no longer grows) asks for the same points every step, and each is a search
  // along the road's samples.
  struct Probes {
    const Road* road = nullptr;
    uint64_t pathTake = 0;
    uint32_t placeBits = 0, rayBits = 0;
    bool firstIsPlace = false;  // points[0] is the road's point at `place` itself (a finite ray)
    std::array<Vec3, kProbeCount> points{};
  };
  // The probes from `place` along `road`, made now if need be (`reused`: the last ones, unchanged).
  const std::array<Vec3, kProbeCount>& ProbesAlong(const Road& road, float rayDistance, bool& reused);
  // Whether the probes were made along `road` (as it is) from the car's place as it is.
  [[nodiscard]] bool ProbesMadeHere(const Road& road) const;
  // The road's point at `place`: the first probe's when that was made at this very place.
  [[nodiscard]] Vec3 PointAtPlace(const Road& road) const;

  Probes probes_;
  // The last look-ahead's answer and what it was asked over. A car that stands asks the same
  // question every other step; the answer can only differ once a collider was placed, moved or
  // removed in the cells the probes cover, or the car stopped seeing another.
  struct Look {
    // The world's change mark then, as its two parts (a ChangeMark's padding would take the room
    // of `ignored`).
    uint64_t atWorld = 0;
    uint32_t atMark = 0;
    uint32_t ignored = 0;                  // ignoredCars.size() then
    Car* answer = nullptr;                 // its hit box's removal marks its cells, so never stale
    PhysicsWorld::SearchedCells searched;  // where the query searched, asked for ahead of the next
    bool valid = false;                    // made over the probes the car has now
  };
  Look look_;
  // Whether the last answer still holds for the (unchanged) probes.
  [[nodiscard]] bool StillSees(PhysicsWorld& physics);

  // The last step's move and the rotation the car had before it, from which PoseWheels works out
  // the front wheels' steering (drawing only, so the driving step only keeps them).
  Vec3 lastMove_{0, 0, 0};
  Quat lastFacing_{1, 0, 0, 0};
  // The last step's turn: the cosine of the angle between the way the car faced and the way it
  // moved, and the side (1 or -1); 1 and 1 when it stood still.
  void LastTurn(float& turnCos, float& turnSide) const;

  // Rotate's work: keeps the spin and the turn and returns the root's new world rotation. Made in
  // place in the driving step, which runs it every step: the call alone cost a fifth of its work.
  // With `unit`, glm::normalize of the rotation returned goes there too (kept with the usual
  // turn, so a moving car's step does not work it out each time).
  [[nodiscard, gnu::always_inline]] inline Quat Turn(const Transform& root, Vec3 newPosition,
                                                     Quat* unit = nullptr);
  // Whether `other` drives the lane of this car, which is on `own` (its road, alive).
  [[nodiscard]] bool SameLane(const Road& own, const Car& other) const;
  [[nodiscard]] bool Ignores(const Car* other) const;

  // What the driving step does not read comes last: with it the step's fields end the car's sixth
  // cache line (the first holds the component's own).
 public:
  // One model per kind index 0..16; only cars[carIndex] is active. A kind the car has never shown
  // names the template's model, which the car copies under its root when it first shows it.
  std::vector<Ref<CarModel>> cars;
  // The emoji EmojiTrigger shows when the car has none under its root yet: the template's, which
  // the car copies under its root the first time.
  Ref<Emoji> emoji;
};

}  // namespace lt
