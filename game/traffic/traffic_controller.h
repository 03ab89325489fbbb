// TrafficController: turns the owned cars into traffic (production list, creation timer, extra
// cars) and runs the light cycle that opens the roads phase after phase.
#pragma once

#include "platform/math_types.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene.h"

#include <vector>

namespace lt {

class Car;
class Road;
class TrafficLight;

class TrafficController : public ComponentOf<TrafficController> {
 public:
  // A road start with a car this close (world units) is not free.
  static constexpr float kRoadStartClearance = 2.5f;

  std::vector<Ref<Road>> paths;                  // roads new cars may use, in the engine's order
  std::vector<Ref<TrafficLight>> trafficLights;  // lights of the running light cycle
  std::vector<int> carProductionIndex;           // kinds still to create this cycle; first is next

  // Debug keys, in every build: digits add an owned car of that kind, "T" a special car.
  void Update() override;

  // Rebuilds the production list from the owned counts (plus a chance of a special car and the
  // fever car while its boost runs), shuffled.
  void ProcessProductionIndex();
  // Waits one frame, collects the roads, starts "CreateCarRoutine" and "GreenlightPathRoutine".
  Routine StartTrafficRoutine();
  // Spends the first production entry and starts a car of kind `index` at a free road start.
  // Returns the car, or nullptr when no road start was free.
  Car* CreateCar(int index);
  // An extra car of kind `index` in the middle of a road, with the arrival animation; nullptr when
  // no free place was found. The owned counts are the caller's.
  Car* AddCar(int index);
  // After a size-up: cars of roads switched off fade out without blocking anyone, the active roads
  // are collected again and the light cycle restarts at phase 0.
  void RecalculateTrafficElements();

  // The creation timer (game time); runs for the rest of the game.
  Routine CreateCarRoutine();
  // The light cycle (real time); runs until restarted.
  Routine GreenlightPathRoutine();

  // Every active road that has taken its path, in the engine's order.
  [[nodiscard]] std::vector<Ref<Road>> CollectRoads() const;

 private:
  // A car of kind `index` from GM's car template at `at` looking towards `towards`, put in its
  // kind's on-road list; nullptr (logged) without a template or model for that kind.
  Car* SpawnCar(int index, Vec3 at, Vec3 towards);
  // Sets every light for `phase`; false when no light has that phase. `timer` takes the last
  // matching light's timer.
  bool SetPhase(int phase, float& timer);
  std::vector<Ref<Road>> shuffled_;  // reused for the shuffled road order
};

// One more owned car of kind `kind`, saved at once, and a car of kind `placed` put on a road by
// `traffic` (when there is one) before or after the count changes. Rebuilding the production list
// and refreshing the interface are left to the caller.
void GiveCar(TrafficController* traffic, int kind, int placed, bool placeFirst);

}  // namespace lt
