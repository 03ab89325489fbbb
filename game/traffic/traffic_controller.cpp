// TrafficController: the production list, car creation at road starts and mid-road, the retiring of
// switched-off roads, the light cycle and the debug keys.
#include "traffic/traffic_controller.h"

#include "core/economy.h"
#include "core/game_hooks.h"
#include "core/game_manager.h"
#include "extensions/core/list_extensions.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "traffic/car.h"
#include "traffic/road.h"
#include "traffic/traffic_layers.h"
#include "traffic/traffic_light.h"

namespace lt {
namespace {

// Bounds the search in AddCar: four clearances times the roads times ten tries, so six roads cost
// at most 240 sphere casts before it gives up.
constexpr int kAddCarAttemptsPerRoad = 10;
constexpr float kAddCarClearances[] = {3.0f, 2.0f, 1.0f, 0.0f};  // world units, largest first
constexpr float kAddCarCastHeight = 15.0f;
// Longer than the height the cast starts from, so the sphere's centre travels to 5 units below the
// road point (15 - 20).
constexpr float kAddCarCastDistance = 20.0f;
constexpr float kRetireSeconds = 10.0f;  // game seconds a car of a switched-off road shrinks

}  // namespace

// Each owned car becomes one entry, so kinds come up in proportion to their counts: levels 2, 0, 1
// list 0, 0, 2 before the shuffle. Whatever was left of the old list is dropped.
void TrafficController::ProcessProductionIndex() {
  const GM& gm = *GM::Instance();
  carProductionIndex.clear();
  for (size_t i = 0; i < gm.cars.size(); ++i)
    for (int n = 0; n < gm.cars[i].carLevel; ++n) carProductionIndex.push_back(static_cast<int>(i));
  const float owned = static_cast<float>(carProductionIndex.size());
  // The chance grows with the owned cars: ten or more make a special car certain (at 0.1).
  if (Random::Value() < gm.specialCarRandomChance * owned)
    carProductionIndex.push_back(Random::Range(kFirstSpecialKind, kLastSpecialKind + 1));
  // One entry per rebuild however many cars are owned, so the fever car gets rarer in the mix as
  // the list grows.
  if (BoostValue(kFeverSlot) > 0) carProductionIndex.push_back(kFeverKind);
  ext::ListExtensions::Shuffle(carProductionIndex);
}

Routine TrafficController::StartTrafficRoutine() {
  co_await NextFrame();  // the roads take their paths first
  // Must be filled before the creation routine starts, because CreateCar picks only from this
  // list.
  paths = CollectRoads();
  StartRoutine("CreateCarRoutine", CreateCarRoutine());
  StartRoutine("GreenlightPathRoutine", GreenlightPathRoutine());
}

std::vector<Ref<Road>> TrafficController::CollectRoads() const {
  std::vector<Ref<Road>> roads;
  // A road without a taken path or without length has no usable points for placing a car.
  for (Road* r : scene().FindObjectsOfType<Road>())
    if (r->hasPath() && r->pathLength > 0) roads.emplace_back(r);
  return roads;
}

Routine TrafficController::CreateCarRoutine() {
  const GM& gm = *GM::Instance();
  for (;;) {
    // With no owned car there is nothing to produce, and the interval below would divide by zero:
    // wait until the player owns one.
    if (gm.TotalCarCount() <= 0) {
      co_await NextFrame();
      continue;
    }
    if (carProductionIndex.empty()) ProcessProductionIndex();
    if (carProductionIndex.empty()) {  // owned counts that sum above zero but list nothing
      co_await NextFrame();
      continue;
    }
    // Only read here; CreateCar removes the entry itself.
    int index = carProductionIndex.front();
    // The top level kind and everything above it stay as they are. With ten level kinds and a
    // boost of 1, kind 8 becomes 9, while 9 and the specials are unchanged.
    if (index <= kCarLevelCount - 2) index += Nearest(BoostValue(kEvolveSlot));
    CreateCar(index);

    // More owned cars shorten the wait: a base of 10 seconds, a speed-up of 2 and 5 cars give one
    // second.
    const int owned = gm.TotalCarCount();
    if (owned > 0)
      co_await WaitSeconds((gm.baseSecondCreation / gm.baseSecondCreationSpeedUp) /
                           static_cast<float>(owned));
    while (gm.trafficDensity > gm.stopCarCreationOnTrafficDensity) co_await NextFrame();
  }
}

// The first entry is spent whatever `index` is and before anything can fail; an emptied list is
// refilled at once.
Car* TrafficController::CreateCar(int index) {
  if (!carProductionIndex.empty()) carProductionIndex.erase(carProductionIndex.begin());
  if (carProductionIndex.empty()) ProcessProductionIndex();

  // A copy is shuffled so that `paths` keeps the engine's order.
  shuffled_ = paths;
  ext::ListExtensions::Shuffle(shuffled_);
  PhysicsWorld& physics = engine().physics();
  const uint32_t mask = CarLayerMask();
  Road* chosen = nullptr;
  // Every start is tested and the last free one wins, so each free road is equally likely.
  for (const Ref<Road>& r : shuffled_) {
    Road* road = r.Get();
    if (road && !physics.CheckSphere(road->PointAt(0), kRoadStartClearance, mask)) chosen = road;
  }
  if (!chosen) return nullptr;  // the entry is spent without a car

  // The point 1% further along the road gives the new car its heading.
  Car* car = SpawnCar(index, chosen->PointAt(0), chosen->PointAt(0.01f));
  if (!car) return nullptr;
  car->MoveCar(index, chosen, 0, false);
  RefreshEconomyUI();
  return car;
}

Car* TrafficController::AddCar(int index) {
  shuffled_ = paths;
  ext::ListExtensions::Shuffle(shuffled_);
  PhysicsWorld& physics = engine().physics();
  const uint32_t mask = CarLayerMask();
  // Clearance is the outer loop, so a roomy spot on any road is preferred to a tight one on the
  // first road.
  for (const float clearance : kAddCarClearances) {
    for (const Ref<Road>& r : shuffled_) {
      Road* road = r.Get();
      if (!road) continue;
      for (int attempt = 0; attempt < kAddCarAttemptsPerRoad; ++attempt) {
        // Keeps extra cars away from both ends of the road.
        const float f = Random::Range(0.2f, 0.8f);
        const Vec3 p = road->PointAt(f);
        RaycastHit hit;
        if (physics.SphereCast(p + Vec3(0, kAddCarCastHeight, 0), clearance, vec3::down, hit,
                               kAddCarCastDistance, mask))
          continue;
        Car* car = SpawnCar(index, p, road->PointAt(f + 0.01f));
        // A failure here comes from the template or the kind, not from the place, so further tries
        // would not help.
        if (!car) return nullptr;
        car->MoveCar(index, road, f, true);
        return car;
      }
    }
  }
  return nullptr;
}

Car* TrafficController::SpawnCar(int index, Vec3 at, Vec3 towards) {
  GM& gm = *GM::Instance();
  const Car* carTemplate = gm.carTemplate.Get();
  if (!carTemplate) {
    LT_LOG_ERROR("No car template: cannot create a car of kind {}", index);
    return nullptr;
  }
  // Both lists must cover the kind: GM's is indexed unchecked below, and the template's holds the
  // models.
  if (index < 0 || index >= static_cast<int>(gm.cars.size()) ||
      index >= static_cast<int>(carTemplate->cars.size())) {
    LT_LOG_ERROR("No car kind {}: cannot create the car", index);
    return nullptr;
  }
  GameObject* object =
      scene().Instantiate(carTemplate->gameObject(), at, LookRotation(towards - at, vec3::up));
  object->name = "Car";
  Car* car = object->GetComponent<Car>();
  // RecalculateTrafficElements finds the cars to retire through this list.
  gm.cars[static_cast<size_t>(index)].cars.emplace_back(car);
  gm.stats.carsCreated++;
  return car;
}

void TrafficController::RecalculateTrafficElements() {
  GM& gm = *GM::Instance();
  TweenManager& tweens = engine().tweens();
  for (GM::CarClass& kind : gm.cars) {
    for (const Ref<Car>& ref : kind.cars) {
      Car* car = ref.Get();
      if (!car) continue;
      // A car whose road no longer exists is retired like one whose road is switched off.
      const Road* road = car->road.Get();
      if (road && road->gameObject().activeInHierarchy()) continue;
      for (Collider* c : car->gameObject().GetComponentsInChildren<Collider>())
        if (c->enabled()) {
          c->SetEnabled(false);
          break;
        }
      tweens.Scale(car->transform(), 0.0f, kRetireSeconds).SetEase(Ease::Linear);
      // Without a car to yield to or a light to obey, the shrinking car is not held up by either.
      car->GiveWayTo(nullptr);
      car->trafficLight.Reset();
    }
  }
  paths = CollectRoads();
  // Two cycles running at once would set the same lights against each other. The new one also
  // gathers the lights afresh.
  StopRoutine("GreenlightPathRoutine");
  StartRoutine("GreenlightPathRoutine", GreenlightPathRoutine());
}

// When no light matches, all have been told not to pass and `timer` keeps its old value.
bool TrafficController::SetPhase(int phase, float& timer) {
  bool any = false;
  for (const Ref<TrafficLight>& ref : trafficLights) {
    TrafficLight* light = ref.Get();
    if (!light) continue;
    if (light->trafficIndex == phase) {
      light->Pass(true);
      timer = light->timer;
      any = true;
    } else {
      light->Pass(false);
    }
  }
  return any;
}

Routine TrafficController::GreenlightPathRoutine() {
  int phase = 0;
  float timer = 0;
  trafficLights.clear();
  for (TrafficLight* light : scene().FindObjectsOfType<TrafficLight>()) trafficLights.emplace_back(light);
  for (;;) {
    // The first phase number without a light sends the cycle back to 0.
    if (!SetPhase(phase, timer)) {
      // Phases must be numbered without gaps: with 0, 1 and 3, phase 2 finds no light and 3 is
      // never reached. The wrap opens phase 0 at once, with no pause between.
      phase = 0;
      SetPhase(phase, timer);
    }
    co_await WaitRealSeconds(timer);  // real time: speed-ups do not shorten the lights
    ++phase;
  }
}

void GiveCar(TrafficController* traffic, int kind, int placed, bool placeFirst) {
  // An unknown kind throws here, before anything is placed or saved. The reference stays valid
  // through AddCar, which grows only the kind's own car list.
  GM::CarClass& owned = GM::Instance()->cars.at(static_cast<std::size_t>(kind));
  if (placeFirst && traffic) traffic->AddCar(placed);
  owned.carLevel += 1;
  // The count is stored under the kind's name, so changing a name loses sight of its saved count.
  Engine::Current().store().SetInt(owned.carName, owned.carLevel);
  // The result is ignored: the car counts as owned even when no free place was found.
  if (!placeFirst && traffic) traffic->AddCar(placed);
}

void TrafficController::Update() {
  Input& input = engine().input();
  GM& gm = *GM::Instance();
  for (int d = 0; d <= 9; ++d) {
    // Relies on the digit keys having consecutive codes from Alpha0.
    if (!input.GetKeyDown(static_cast<Key>(static_cast<int>(Key::Alpha0) + d))) continue;
    if (d >= static_cast<int>(gm.cars.size())) continue;
    GiveCar(this, d, d, false);
    // Lets the new car join production now instead of after the current list runs out.
    ProcessProductionIndex();
    RefreshEconomyUI();
  }
  // This also uses up the next production entry, as each CreateCar call does.
  if (input.GetKeyDown(Key::T)) CreateCar(kFirstSpecialKind);
}

}  // namespace lt
