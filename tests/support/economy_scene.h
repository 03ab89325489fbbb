// A small game scene for the economy tests: the core managers on a memory store, the car template,
// a traffic controller, the level manager with a two-level layout, the purchase buttons and PM.
#pragma once

#include "ads/ad_manager.h"
#include "core/game_data.h"
#include "core/game_manager.h"
#include "levels/level.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/store/key_value_store.h"
#include "platform/time.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "play/game_setup.h"
#include "play/production_manager.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/car.h"
#include "traffic/car_template.h"
#include "traffic/gate.h"
#include "traffic/road.h"
#include "traffic/traffic_controller.h"
#include "ui/interface_manager.h"
#include "ui/purchase_buttons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lt::testing_economy {

// 17 kinds "K0".."K16" cruising at 12 units per second; a new player owns one K0. The add-car
// curve prices 10, 17, 24, 37, 46, ...; size-ups cost 50 each; gate income 100, 175, 250, ...;
// merges 20.
inline GameData MakeEconomyData() {
  GameData data = testing_traffic::MakeTrafficData();
  data.cars[0].startCount = 1;
  data.upgrades[1].upgradeValues = {50, 50, 50, 50, 50};
  return data;
}

// A straight lane along +z at x, from z0 to z1.
inline LevelRoad Lane(std::string id, float x, float z0, float z1) {
  return LevelRoad{std::move(id), {Vec3(x, 0, z0), Vec3(x, 0, z1)}, PathType::Linear};
}

// "Town": section 0 shows lanes a and b with gates g0 (a) and g1 (b); section 1 adds lane c with
// gate g2 and keeps a; section 2 adds lane d with gate g3. "Field": two sections of parallel lanes
// with three gates. Every section has a camera marker.
inline std::vector<LevelData> MakeLevels() {
  LevelData town;
  town.name = "Town";
  town.roads = {Lane("a", 0, -40, 40), Lane("b", 10, -40, 40), Lane("c", 20, -40, 40),
                Lane("d", 30, -40, 40)};
  town.gates = {{"g0", "a", 20}, {"g1", "b", 20}, {"g2", "c", 20}, {"g3", "d", 20}};
  town.pieces = {{"pa", {0, -40}, {0, 40}, 4},
                 {"pb", {10, -40}, {10, 40}, 4},
                 {"pc", {20, -40}, {20, 40}, 4},
                 {"pd", {30, -40}, {30, 40}, 4}};
  LevelSection s0, s1, s2;
  s0.camera = LevelCamera{Vec3(0, 50, -30), Vec3(0, 0, 0)};
  s0.roads = {"a", "b"};
  s0.pieces = {"pa", "pb"};
  s0.gates = {"g0", "g1"};
  s1.camera = LevelCamera{Vec3(10, 60, -35), Vec3(10, 0, 0)};
  s1.roads = {"a", "c"};
  s1.pieces = {"pa", "pc"};
  s1.gates = {"g0", "g2"};
  s2.camera = LevelCamera{Vec3(15, 70, -40), Vec3(15, 0, 0)};
  s2.roads = {"a", "c", "d"};
  s2.pieces = {"pa", "pc", "pd"};
  s2.gates = {"g0", "g2", "g3"};
  town.sections = {s0, s1, s2};

  LevelData field;
  field.name = "Field";
  field.roads = {Lane("e", -20, -60, 60), Lane("f", -10, -60, 60), Lane("g", 0, -60, 60)};
  field.gates = {{"h0", "e", 30}, {"h1", "f", 30}, {"h2", "g", 30}};
  field.pieces = {
      {"pe", {-20, -60}, {-20, 60}, 4}, {"pf", {-10, -60}, {-10, 60}, 4}, {"pg", {0, -60}, {0, 60}, 4}};
  LevelSection f0, f1;
  f0.camera = LevelCamera{Vec3(-10, 80, -50), Vec3(-10, 0, 0)};
  f0.roads = {"e", "f"};
  f0.pieces = {"pe", "pf"};
  f0.gates = {"h0", "h1"};
  f1.camera = LevelCamera{Vec3(-10, 90, -60), Vec3(-10, 0, 0)};
  f1.roads = {"e", "f", "g"};
  f1.pieces = {"pe", "pf", "pg"};
  f1.gates = {"h0", "h1", "h2"};
  field.sections = {f0, f1};
  return {town, field};
}

class EconomyScene : public ::testing::Test {
 protected:
  EconomyScene() {
    Random::Seed(7);
    engine.SetStore(store);
  }

  // The scene as start-up makes it, from the store as it is now: managers, camera, traffic, level;
  // the purchase buttons as bare states, or with withWidgets as the game builds them on a canvas.
  void Build() {
    GameObject* cameraObject = engine.scene().CreateObject("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<Camera>();
    if (withWidgets) {
      GameObject* canvasObject = engine.scene().CreateObject("Canvas");
      canvasObject->AddComponent<Canvas>();
      canvasObject->AddComponent<RectTransform>()->StretchToParent();
      buttons = CreatePurchaseButtons(*canvasObject);
    } else {
      buttons = engine.scene().CreateObject("Buttons")->AddComponent<PurchaseButtons>();
      for (const char* name : {"AddCar", "SizeUp", "Income"})
        buttons->upgrades.emplace_back(engine.scene().CreateObject(name)->AddComponent<ButtonClass>());
      buttons->merge = Ref<ButtonClass>(engine.scene().CreateObject("Merge")->AddComponent<ButtonClass>());
    }
    lm = engine.scene().CreateObject("LM")->AddComponent<LM>();
    lm->levels = levels;
    pm = engine.scene().CreateObject("PM")->AddComponent<PM>();
    managers = CreateCoreManagers(engine.scene(), data);
    gm().startPlay = false;  // these tests start routines and traffic themselves
    gm().carTemplate = Ref<Car>(BuildCarTemplate(engine.scene(), data));
    controller = engine.scene().CreateObject("Traffic")->AddComponent<TrafficController>();
    gm().trafficController = Ref<TrafficController>(controller);
    controller->paths = controller->CollectRoads();
    Refresh();
  }

  GM& gm() { return *managers.gm; }
  UIM& ui() { return *managers.ui; }
  AdsM& ads() { return *managers.ads; }
  ButtonClass& button(int track) { return *buttons->upgrades[static_cast<size_t>(track)]; }
  ButtonClass& mergeButton() { return *buttons->merge; }
  void Refresh() { buttons->UpdateEconomyUI(); }
  void SetGold(std::int64_t gold) {
    gm().gold = gold;
    Refresh();
  }
  void EndTutorial() { ui().tutorialProgression = 100; }

  // A car of `kind` on `road` at `fraction` of its length, held still (its driving stopped).
  Car* ParkCar(int kind, Road* road, float fraction) {
    Car* car = testing_traffic::PlaceCarOn(engine, gm(), kind, road, fraction);
    const Vec3 at = road->PointAt(fraction);
    car->StopRoutine("MoveRoutine");
    car->transform().SetPosition(at);  // undoes the first driving step, so places are exact
    return car;
  }
  Road* FirstRoad() { return lm->level->built.roads.front().Get(); }

  void Frames(int n) { engine.RunFrames(clock, n); }
  int OnRoad(int kind) { return static_cast<int>(gm().cars[static_cast<size_t>(kind)].cars.size()); }

  Engine engine;
  ManualClock clock;
  std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
  GameData data = MakeEconomyData();
  std::vector<LevelData> levels = MakeLevels();
  bool withWidgets = false;
  CoreManagers managers;
  PurchaseButtons* buttons = nullptr;
  LM* lm = nullptr;
  PM* pm = nullptr;
  TrafficController* controller = nullptr;
};

}  // namespace lt::testing_economy
