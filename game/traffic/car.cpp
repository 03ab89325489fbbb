// Car: the driving step (look-ahead, the four rules, patience, turning, leaving) and the kind change.
#include "traffic/car.h"

#include "core/game_hooks.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/object_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/tween/tween_manager.h"
#include "traffic/car_hit_box.h"
#include "traffic/car_model.h"
#include "traffic/emoji.h"
#include "traffic/road.h"
#include "traffic/traffic_drive.h"
#include "traffic/traffic_layers.h"
#include "traffic/traffic_light.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <typeinfo>

namespace lt {
namespace {

// Hits one look-ahead probe can report. Probes are small (0.75 units), so a handful of cars at
// most overlap one; the buffer is shared because everything runs on the main thread.
constexpr int kProbeHitCapacity = 32;
std::array<Collider*, kProbeHitCapacity> g_probeHits{};

// Squared distance below which two points count as equal (the engine's vector-equality threshold).
constexpr float kSamePointSq = 9.9999994e-11f;
constexpr float kWheelSpinDegreesPerUnit = 150.0f;

constexpr float kSameLaneDistance = 1.0f;  // world units
constexpr float kTurnShare = 0.25f;        // share of the remaining turn taken per step

// Normalised linear interpolation the shortest way round.
Quat Nlerp(const Quat& from, Quat to, float t) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  return glm::normalize(Quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                             from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

// LookRotation(d, up) depends on d only through its direction d / |d|, and on a straight stretch
// every car of a lane moves in the same direction (bit for bit on an axis-aligned road), so the
// answers are kept by direction in a small table (main thread only, as everything that drives).
// A car that has settled on its lane faces the same way as the others there, so each entry also
// keeps the last turn taken towards it: the same facing turns to the same rotation.
struct FacingMemo {
  Vec3 dir{0, 0, 0};
  Quat facing{1, 0, 0, 0};
  bool used = false;
  bool turnKept = false;
  Quat turnFrom{1, 0, 0, 0};
  Quat turnTo{1, 0, 0, 0};      // Nlerp(turnFrom, facing, kTurnShare)
  Quat turnToUnit{1, 0, 0, 0};  // glm::normalize(turnTo), the root rotation a step sets from it
};
std::array<FacingMemo, 16> g_facings{};

// The rotation a body facing `from` takes when it moves by `delta`: a share of the way towards
// LookRotation(delta, up).
// `len` is glm::length(delta), that is std::sqrt(glm::dot(delta, delta)). Made in place in the
// driving step: a rotation returned from a call comes back in two halves, and the step then read
// it whole from where they were put, a load that waits for both stores.
// With `unit`, glm::normalize of the answer goes there too.
[[gnu::always_inline]] inline Quat TurnTowards(const Quat& from, Vec3 delta, float len, Quat* unit) {
  // The direction exactly as LookRotation divides it out; a tiny move takes the plain call.
  if (!(len >= 1e-6f)) {
    const Quat q = Nlerp(from, LookRotation(delta, vec3::up), kTurnShare);
    if (unit) *unit = glm::normalize(q);
    return q;
  }
  const Vec3 dir = delta / len;
  const auto bits = std::bit_cast<std::array<uint32_t, 3>>(dir);
  const uint32_t hash = (bits[0] * 0x9E3779B1u) ^ (bits[1] * 0x85EBCA77u) ^ (bits[2] * 0xC2B2AE3Du);
  FacingMemo& memo = g_facings[hash >> 28];
  if (!memo.used || !SameBits(memo.dir, dir)) {
    memo.dir = dir;
    memo.facing = LookRotation(delta, vec3::up);
    memo.used = true;
    memo.turnKept = false;
  }
  if (!memo.turnKept || !SameBits(memo.turnFrom, from)) {
    memo.turnFrom = from;
    memo.turnTo = Nlerp(from, memo.facing, kTurnShare);
    memo.turnToUnit = glm::normalize(memo.turnTo);
    memo.turnKept = true;
  }
  if (unit) *unit = memo.turnToUnit;
  return memo.turnTo;
}

GM::CarClass* KindOf(int kind) {
  GM& gm = *GM::Instance();
  if (kind < 0 || kind >= static_cast<int>(gm.cars.size())) return nullptr;
  return &gm.cars[static_cast<size_t>(kind)];
}

// A car's own hit box names its car: a component search would cost a dynamic_cast (with type-name
// compares) per component on the way up, several times the price of the rest of a probe. Nothing
// derives from CarHitBox, so comparing the exact type is enough and cheaper than a cast.
Car* HitBoxCar(const Collider& collider) {
  if (typeid(collider) != typeid(CarHitBox)) return nullptr;
  return static_cast<const CarHitBox&>(collider).car.Get();
}

}  // namespace

void Car::Awake() {
  // Max-exclusive draw: [-2147483647, 2147483647) is the whole range but INT_MIN and INT_MAX.
  priority = Random::Range(-2147483647, 2147483647);
}

void Car::OnCloned(const CloneMap& map) {
  map.Remap(cars);
  map.Remap(emoji);
  NoteActiveModel();
}

CarModel* Car::activeModel() const {
  if (carIndex < 0 || carIndex >= static_cast<int>(cars.size())) return nullptr;
  return cars[static_cast<size_t>(carIndex)].Get();
}

bool Car::HasOwnModel(int kind) const {
  if (kind < 0 || kind >= static_cast<int>(cars.size())) return false;
  const CarModel* m = cars[static_cast<size_t>(kind)].Get();
  return m && m->gameObject().parent() == &gameObject();
}

CarModel* Car::ShowModel(int kind) {
  if (kind < 0 || kind >= static_cast<int>(cars.size())) return nullptr;
  Ref<CarModel>& slot = cars[static_cast<size_t>(kind)];
  if (!HasOwnModel(kind)) {
    const CarModel* prototype = slot.Get();
    if (!prototype) return nullptr;
    // The car's own copy of the kind's model, made the first time the car shows it.
    GameObject* copy = scene().Instantiate(prototype->gameObject(), &gameObject());
    copy->SetActive(true);
    slot = Ref<CarModel>(copy->GetComponent<CarModel>());
  } else {
    slot->gameObject().SetActive(true);
  }
  if (kind == carIndex) NoteActiveModel();
  return slot.Get();
}

bool Car::isFeverCar() const {
  if (feverNotedFor_ == carIndex && !mayBeFever_) return false;
  const CarModel* m = activeModel();
  return m && m->feverCar;
}

void Car::NoteActiveModel() {
  const CarModel* m = activeModel();
  mayBeFever_ = m && m->feverCar;
  feverNotedFor_ = carIndex;
}

Car* Car::OwnerOf(const Collider& collider) {
  const GameObject& object = collider.gameObject();
  if (Car* car = HitBoxCar(collider);
      car && (&car->gameObject() == &object || &car->gameObject() == object.parent()))
    return car;
  return object.GetComponentInParent<Car>();
}

Car* Car::OnParentOf(const Collider& collider) {
  GameObject* parent = collider.gameObject().parent();
  if (!parent) return nullptr;
  if (Car* car = HitBoxCar(collider); car && &car->gameObject() == parent) return car;
  return parent->GetComponent<Car>();
}

// Where the fields other cars' steps read lie in a car, and where those its own step reads end.
// offsetof is only conditionally supported for a class with virtual functions; the compilers this
// builds with give the plain offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kSharedFrom = offsetof(Car, road);
constexpr size_t kSharedEnd = offsetof(Car, priority) + sizeof(int);
constexpr size_t kStepEnd = offsetof(Car, cars);
#pragma GCC diagnostic pop
static_assert(kSharedFrom % object_memory::kLineBytes == 0 &&
                  kSharedEnd - kSharedFrom <= object_memory::kLineBytes,
              "what other cars read of a car fills one cache line");
static_assert(kStepEnd - kSharedFrom <= Car::kStepLines * object_memory::kLineBytes &&
                  kStepEnd - kSharedFrom > (Car::kStepLines - 1) * object_memory::kLineBytes,
              "what a car's step reads of it fills kStepLines cache lines");

void Car::PrefetchSharedFields(const void* car) {
  object_memory::PrefetchLine(static_cast<const char*>(car) + kSharedFrom);
}

void Car::RemoveFromList(int kind, const Car* car) {
  // Handles to destroyed cars go too: one left behind would count for merges, and its address may
  // be reused by a newer car, so matching it would depend on the heap.
  if (GM::CarClass* k = KindOf(kind))
    std::erase_if(k->cars, [car](const Ref<Car>& r) { return !r || r.RawForIdentity() == car; });
}

bool Car::Wrecked() const {
  const Rigidbody* body = GetComponent<Rigidbody>();
  return body && !body->isKinematic();
}

void Car::MoveCar(int newCarIndex, Road* newRoad, float position, bool withAnimation) {
  carIndex = newCarIndex;
  for (size_t i = 0; i < cars.size(); ++i)
    if (static_cast<int>(i) != carIndex && HasOwnModel(static_cast<int>(i)))
      cars[i]->gameObject().SetActive(false);
  CarModel* model = ShowModel(carIndex);
  if (!model || !newRoad || !newRoad->hasPath()) {
    LT_LOG_ERROR(
        "Car \"{}\" cannot drive: {}", gameObject().name,
        !model ? fmt::format("no model for kind {}", newCarIndex) : std::string("its road has no path"));
    return;
  }
  road = newRoad;
  place = newRoad->pathLength * position;
  speed = currentSpeed = Random::Range(0.9f, 1.1f) * model->carSpeed;
  StartRoutine("MoveRoutine", MoveRoutine());
  // The first step may already have ended the trip (a car put at the very end of its road).
  if (withAnimation && IsAlive() && gameObject().activeInHierarchy()) Appear();
}

void Car::Appear() {
  CarModel* model = activeModel();
  if (!model) return;
  Transform& t = model->transform();
  t.SetLocalPosition(t.localPosition() + vec3::up * 5.0f);
  const float s = t.localScale().x;
  t.SetLocalScale(vec3::zero);
  TweenManager& tweens = engine().tweens();
  tweens.Scale(t, s, 1.5f).SetEase(Ease::OutElastic);
  tweens.LocalMoveY(t, 0.0f, 1.0f).SetEase(Ease::OutBounce);
}

void Car::LeaveRoad() {
  RemoveFromList(carIndex, this);
  RefreshEconomyUI();
  scene().Destroy(&gameObject());
}

Routine Car::MoveRoutine() {
  if (DriveStep()) co_return;
  // The later steps run in the traffic's pass, in the order this routine's own waits would have
  // run them; the seat is held for as long as the routine lives.
  const TrafficDrive::Seat seat =
      TrafficDrive::Of(engine().routines()).Join(*this, engine().time().fixedStepCount());
  co_await Park();
}

bool Car::DriveStep() {
  return DriveStep(transform(), engine());
}

bool Car::DriveStep(Transform& root, Engine& engine) {
  Road* r = road.Get();
  if (!r) {
    // The road went with its level (a size-up replaced the level object): nowhere left to drive.
    LeaveRoad();
    return true;
  }
  const GM& gm = *GM::Instance();

  if (!doubleTime) {
    // Assigned only when it changes: a handle copy writes its target's liveness count.
    Car* ahead = CheckRay(gm, engine.physics());
    if (collidedCar.Get() != ahead) GiveWayTo(ahead);
  }
  doubleTime = !doubleTime;

  float target = speed;
  float strength = gm.startMoveStrength;
  Car* other = collidedCar.Get();
  if (other && place < other->place && SameLane(*r, *other)) {
    target = 0;
    strength = gm.slowStrength;
  } else if (other &&
             (!other->collidedCar || !other->collidedCar->collidedCar || priority < other->priority)) {
    CheckLastCar(other, gm, engine.time());
    target = 0;
    strength = gm.slowStrength;
  } else if (trafficLight && !isFeverCar()) {
    target = 0;
    strength = gm.slowStrength;
  }
  const float k = Clamp01(strength);
  currentSpeed = currentSpeed + (target - currentSpeed) * k;
  place = place + currentSpeed * Time::kFixedDeltaTime;

  const Vec3 p = PointAtPlace(*r);
  // Rotate, then move: one pose change, so the car's subtree is marked moved once per step. A car
  // that has come to a stop (its place no longer grows) keeps its pose, so nothing is marked and
  // the physics does not place its hit box again.
  Quat unit;
  const Quat q = Turn(root, p, &unit);
  root.SetPositionAndRotationIfChanged(p, q, unit);

  if (place >= r->pathLength) {
    GM::Instance()->stats.carsFinished++;
    LeaveRoad();
    return true;
  }
  return false;
}

void Car::GiveWayTo(Car* other) {
  collidedCar.Set(other);
  LifeHold::Link(LifeToken(), collidedCar.Hold());
}

bool Car::SameLane(const Road& own, const Car& other) const {
  const Road* a = &own;
  const Road* b = other.road.Get();
  if (!b) return false;
  if (a == b) return true;
  const Vec3 ap = a->transform().position(), bp = b->transform().position();
  if (glm::dot(ap - bp, ap - bp) < kSameLaneDistance * kSameLaneDistance) return true;
  const Vec3 ae = a->EndPoint(), be = b->EndPoint();
  return glm::dot(ae - be, ae - be) < kSameLaneDistance * kSameLaneDistance;
}

bool Car::Ignores(const Car* other) const {
  for (const Ref<Car>& ignored : ignoredCars)
    if (ignored.Get() == other) return true;
  return false;
}

Car* Car::CheckRay() {
  return CheckRay(*GM::Instance(), engine().physics());
}

Car* Car::CheckRay(const GM& gm, PhysicsWorld& physics) {
  const Road* r = road.Get();
  if (isFeverCar() || !r || !(r->pathLength > 0)) {
    look_.valid = false;
    return nullptr;
  }
  bool sameProbes = false;
  const std::array<Vec3, kProbeCount>& probes = ProbesAlong(*r, gm.rayDistance, sameProbes);
  if (sameProbes && look_.valid && look_.ignored == ignoredCars.size() && StillSees(physics))
    return look_.answer;
  // A car's hit box carries its car as the query tag, which saves reading the collider; the last
  // car accepted is the answer's.
  Car* seen = nullptr;
  const auto sees = [this, &seen](Collider& c, const void* tag) {
    Car* owner = tag ? static_cast<Car*>(const_cast<void*>(tag)) : OwnerOf(c);
    if (!owner || owner == this || Ignores(owner)) return false;
    seen = owner;
    return true;
  };
  // The car's own hit box carries the car as its tag, and `sees` refuses the car itself.
  Collider* hit = physics.FirstOverlapAlong(probes, kProbeRadius, kProbeHitCapacity, sees, CarLayerMask(),
                                            QueryTriggers::Collide, this, &look_.searched);
  look_.valid = true;
  const PhysicsWorld::ChangeMark at = physics.CurrentChangeMark();
  look_.atWorld = at.world;
  look_.atMark = at.mark;
  // A car ignores a car at most once a patience's length, so the count never nears 2^32.
  look_.ignored = static_cast<uint32_t>(ignoredCars.size());
  look_.answer = hit ? seen : nullptr;
  return look_.answer;
}

bool Car::StillSees(PhysicsWorld& physics) {
  // Any change in the probes' box since the last answer means asking again (the box is made from
  // the points each time: kept, it would take the step's fields past their fifth line).
  return physics.UnchangedAlongSince(probes_.points, kProbeRadius, {look_.atWorld, look_.atMark});
}

const std::array<Vec3, Car::kProbeCount>& Car::ProbesAlong(const Road& r, float rayDistance, bool& reused) {
  const uint32_t rayBits = std::bit_cast<uint32_t>(rayDistance);
  reused = ProbesMadeHere(r) & (probes_.rayBits == rayBits);
  if (reused) return probes_.points;
  std::array<float, kProbeCount> fractions;
  for (int i = 0; i < kProbeCount; ++i) {
    const float ahead = rayDistance * static_cast<float>(i) / static_cast<float>(kProbeCount - 1);
    fractions[static_cast<size_t>(i)] = (place + ahead) / r.pathLength;
  }
  r.PointsAt(fractions, probes_.points);
  probes_.road = &r;
  probes_.pathTake = r.pathTake();
  probes_.placeBits = std::bit_cast<uint32_t>(place);
  probes_.rayBits = rayBits;
  // place + 0 is place: the first probe is the point at the place itself, unless the ray is not
  // finite (its zero share is not a number then).
  probes_.firstIsPlace = std::isfinite(rayDistance);
  return probes_.points;
}

bool Car::ProbesMadeHere(const Road& r) const {
  // One answer from three plain reads, not three branches: whether a car stood still varies
  // from car to car.
  return (probes_.road == &r) & (probes_.pathTake == r.pathTake()) &
         (probes_.placeBits == std::bit_cast<uint32_t>(place));
}

Vec3 Car::PointAtPlace(const Road& r) const {
  return probes_.firstIsPlace && ProbesMadeHere(r) ? probes_.points[0] : r.PointAt(place / r.pathLength);
}

void Car::PrefetchLookAhead(const PhysicsWorld& physics) const {
  if (doubleTime || !look_.valid) return;  // the next step does not look ahead, or never did
  physics.PrefetchSearched(look_.searched);
}

void Car::PrefetchLookAheadColliders(const PhysicsWorld& physics) const {
  if (doubleTime || !look_.valid) return;
  physics.PrefetchSearchedColliders(look_.searched);
}

Car* Car::CheckRayBySpheres() {
  if (isFeverCar()) return nullptr;
  const Road* r = road.Get();
  if (!r || !(r->pathLength > 0)) return nullptr;
  const float rayDistance = GM::Instance()->rayDistance;
  PhysicsWorld& physics = engine().physics();
  const uint32_t mask = CarLayerMask();
  for (int i = 0; i < kProbeCount; ++i) {
    const float ahead = rayDistance * static_cast<float>(i) / static_cast<float>(kProbeCount - 1);
    const Vec3 probe = r->PointAt((place + ahead) / r->pathLength);
    const int n = physics.OverlapSphereNonAlloc(probe, kProbeRadius, g_probeHits, mask);
    for (int j = 0; j < n; ++j) {
      Car* owner = OwnerOf(*g_probeHits[static_cast<size_t>(j)]);
      if (owner && owner != this && !Ignores(owner)) return owner;
    }
  }
  return nullptr;
}

void Car::CheckLastCar(Car* newCar, const GM& gm, const Time& time) {
  if (lastCar.Get() != newCar) {
    timer = 0;
    lastCar = Ref<Car>(newCar);
    return;
  }
  timer += time.fixedDeltaTime();
  if (timer > gm.ignoreCarWaiter) {
    ignoredCars.push_back(lastCar);
    EmojiTrigger();
  }
}

void Car::Rotate(Vec3 newPosition) {
  transform().SetRotation(Turn(transform(), newPosition));
}

Quat Car::Turn(const Transform& root, Vec3 newPosition, Quat* unit) {
  const Vec3 delta = newPosition - root.position();
  const float distanceSq = glm::dot(delta, delta);
  // glm::length(delta) too: the square root of the same dot product.
  const float distance = std::sqrt(distanceSq);
  wheelRotation.x = wheelRotation.x + distance * kWheelSpinDegreesPerUnit;
  const Quat facing = root.rotation();
  lastMove_ = delta;
  lastFacing_ = facing;
  if (distanceSq < kSamePointSq) {  // standing still
    if (unit) *unit = glm::normalize(facing);
    return facing;
  }
  return TurnTowards(facing, delta, distance, unit);
}

void Car::LastTurn(float& turnCos, float& turnSide) const {
  const float distanceSq = glm::dot(lastMove_, lastMove_);
  turnCos = 1;
  turnSide = 1;
  if (distanceSq < kSamePointSq) return;  // standing still: the wheels steer straight
  const float length = std::sqrt(distanceSq);
  const Vec3 dir = length > 1e-5f ? lastMove_ / length : vec3::zero;
  const Vec3 fwd = lastFacing_ * vec3::forward;
  const float root2 = std::sqrt(glm::dot(dir, dir) * glm::dot(fwd, fwd));
  turnCos = root2 < 1e-15f ? 1.0f : std::clamp(glm::dot(dir, fwd) / root2, -1.0f, 1.0f);
  turnSide = glm::dot(glm::cross(dir, fwd), vec3::up) >= 0.0f ? 1.0f : -1.0f;
}

void Car::PoseWheels() {
  CarModel* model = activeModel();
  if (!model) return;
  float turnCos = 1, turnSide = 1;
  LastTurn(turnCos, turnSide);
  // QuatFromEuler(x, y, z) is qy * qx * qz; the spin and the steered angles share qx * qz.
  const Quat spinXZ = glm::angleAxis(wheelRotation.x * kDeg2Rad, vec3::right) *
                      glm::angleAxis(wheelRotation.z * kDeg2Rad, vec3::forward);
  const Quat spin = glm::angleAxis(wheelRotation.y * kDeg2Rad, vec3::up) * spinXZ;
  const float steer = turnSide * std::acos(turnCos) * kRad2Deg * -2.0f;
  const Quat steered = turnCos >= 1.0f ? spin : glm::angleAxis(steer * kDeg2Rad, vec3::up) * spinXZ;
  for (size_t i = 0; i < model->wheels.size(); ++i)
    if (GameObject* w = model->wheels[i].Get()) w->transform().SetLocalRotation(i < 2 ? steered : spin);
}

void Car::EmojiTrigger() {
  Emoji* own = gameObject().GetComponentInChildren<Emoji>(true);
  if (!own) {
    const Emoji* prototype = emoji.Get();
    if (!prototype) return;
    own = scene().Instantiate(prototype->gameObject(), &gameObject())->GetComponent<Emoji>();
    emoji = Ref<Emoji>(own);
  }
  own->gameObject().SetActive(true);
}

void Car::UpgradeCar() {
  if (carIndex + 1 >= static_cast<int>(cars.size())) {
    LT_LOG_ERROR("Car \"{}\" has no model above kind {}", gameObject().name, carIndex);
    return;
  }
  if (HasOwnModel(carIndex)) cars[static_cast<size_t>(carIndex)]->gameObject().SetActive(false);
  carIndex = carIndex + 1;
  ShowModel(carIndex);
  ScaleCar();
}

void Car::ScaleCar() {
  const float s = transform().localScale().x;
  engine()
      .tweens()
      .Scale(transform(), 2.0f * s, 0.25f)
      .SetEase(Ease::OutSine)
      .OnComplete([self = Ref<Car>(this), s] {
        if (Car* car = self.Get())
          car->engine().tweens().Scale(car->transform(), s, 0.25f).SetEase(Ease::InSine);
      });
}

void Car::AllCarUpgrade() {
  if (carIndex > 9) return;  // special cars and the fever car do not evolve
  RemoveFromList(carIndex, this);
  UpgradeCar();
  if (GM::CarClass* kind = KindOf(carIndex)) kind->cars.push_back(Ref<Car>(this));
}

}  // namespace lt
