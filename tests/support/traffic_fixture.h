// A small traffic scene for the tests: the core managers on a memory store, the car template, a
// traffic controller, and helpers that lay roads and put cars on them.
#pragma once

#include "ads/ad_manager.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "platform/store/key_value_store.h"
#include "platform/time.h"
#include "play/game_setup.h"
#include "tests/support/game_test_data.h"
#include "traffic/car.h"
#include "traffic/car_model.h"
#include "traffic/car_template.h"
#include "traffic/road.h"
#include "traffic/traffic_controller.h"
#include "ui/interface_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lt::testing_traffic {

// 17 kinds "K0".."K16" that all cruise at 12 units per second; nobody owns a car.
inline GameData MakeTrafficData() {
  GameData data = testing_data::MakeGameTestData();
  for (CarKindData& kind : data.cars) {
    kind.look.speed = 12;
    kind.look.bodySize = Vec3(1, 0.8f, 2);
  }
  return data;
}

// A copy of the game's car template of `kind` put on `road` at `fraction` of its length and into
// its kind's on-road list, as the traffic controller places one.
inline Car* PlaceCarOn(Engine& engine, GM& gm, int kind, Road* road, float fraction) {
  const Vec3 at = road->PointAt(fraction);
  GameObject* g = engine.scene().Instantiate(gm.carTemplate->gameObject(), at,
                                             LookRotation(road->PointAt(fraction + 0.01f) - at));
  Car* car = g->GetComponent<Car>();
  gm.cars[static_cast<size_t>(kind)].cars.emplace_back(car);
  car->MoveCar(kind, road, fraction, false);
  return car;
}

class TrafficScene : public ::testing::Test {
 protected:
  TrafficScene() {
    Random::Seed(7);
    engine.SetStore(store);
    managers = CreateCoreManagers(engine.scene(), data);
    gm().startPlay = false;  // these tests start routines and traffic themselves
    gm().carTemplate = Ref<Car>(BuildCarTemplate(engine.scene(), data));
    controller = engine.scene().CreateObject("Traffic")->AddComponent<TrafficController>();
    gm().trafficController = Ref<TrafficController>(controller);
  }

  GM& gm() { return *managers.gm; }
  AdsM& ads() { return *managers.ads; }

  // A lane through `wps` (world units); its object stands at the first waypoint.
  Road* MakeRoad(const std::string& name, std::vector<Vec3> wps) {
    GameObject* g = engine.scene().CreateObject(name);
    g->transform().SetPosition(wps.front());
    auto* road = g->AddComponent<Road>();
    road->path.wps = std::move(wps);
    road->TakePath();
    return road;
  }

  // A car of `kind` put on `road` at `fraction` of its length, as the controller places one.
  Car* PlaceCar(int kind, Road* road, float fraction) {
    return PlaceCarOn(engine, gm(), kind, road, fraction);
  }

  // Holds a car where it is: its driving routine stops (as a merge does).
  static void Park(Car* car) { car->StopRoutine("MoveRoutine"); }

  void Frames(int n) { engine.RunFrames(clock, n); }
  int OnRoad(int kind) { return static_cast<int>(gm().cars[static_cast<size_t>(kind)].cars.size()); }
  int OnRoadTotal() {
    int n = 0;
    for (const GM::CarClass& k : gm().cars) n += static_cast<int>(k.cars.size());
    return n;
  }

  Engine engine;
  ManualClock clock;
  std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
  GameData data = MakeTrafficData();
  CoreManagers managers;
  TrafficController* controller = nullptr;
};

}  // namespace lt::testing_traffic
