// The traffic controller: production list, creation timer and its pause, road starts, extra cars,
// retiring switched-off roads, the light cycle in real time and the debug keys.
#include "traffic/traffic_controller.h"

#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "tests/support/traffic_fixture.h"
#include "traffic/traffic_light.h"

#include <algorithm>
#include <map>

namespace lt {
namespace {

using testing_traffic::TrafficScene;

// Runs the traffic controller through its routines and direct calls and reads the outcome from the
// lists in gm(). ProcessProductionIndex builds the production list from the owned counts, creation
// spends its entries, and CreateCar and AddCar put a car on one of the roads in controller->paths.
// Tests that call those two directly fill paths with CollectRoads first, while StartTrafficRoutine
// gathers the roads itself. Creation is timed in game seconds, which timeScale stretches or
// shortens; the light cycle is timed in real seconds.
class Controller : public TrafficScene {
 protected:
  // Sets the owned count only. The production list stays as it was until it is rebuilt.
  void Own(int kind, int count) { gm().cars[static_cast<size_t>(kind)].carLevel = count; }
  // Drops the order of the list, so tests do not depend on it. A kind without entries has no key,
  // which makes an equality check also prove that no other kind is present.
  std::map<int, int> ListCounts() {
    std::map<int, int> n;
    for (int k : controller->carProductionIndex) ++n[k];
    return n;
  }
  TrafficLight* MakeLight(int phase, float seconds) {
    GameObject* g = engine.scene().CreateObject("Light " + std::to_string(phase));
    auto* box = g->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    auto* light = g->AddComponent<TrafficLight>();
    light->trafficCollider = Ref<BoxCollider>(box);
    // Green comes first and red second, the order that Green() below relies on.
    light->lights = {Ref<GameObject>(engine.scene().CreateObject("Green", g)),
                     Ref<GameObject>(engine.scene().CreateObject("Red", g))};
    light->trafficIndex = phase;
    light->timer = seconds;
    return light;
  }
  // Both halves are needed: a light with both lamps on, or both off, does not pass as green.
  static bool Green(const TrafficLight* l) {
    return l->lights[0]->activeSelf() && !l->lights[1]->activeSelf();
  }
};

TEST_F(Controller, ProductionListHoldsOneEntryPerOwnedCarPlusSpecialAndFever) {
  Own(0, 3);
  Own(2, 1);
  gm().specialCarRandomChance = 0;
  controller->ProcessProductionIndex();
  EXPECT_EQ(ListCounts(), (std::map<int, int>{{0, 3}, {2, 1}}));

  // 4 owned cars times 0.25 gives a chance of 1, hence exactly 4 + 1 = 5 entries below.
  gm().specialCarRandomChance = 0.25f;  // 4 owned cars: a special car is certain
  controller->ProcessProductionIndex();
  ASSERT_EQ(controller->carProductionIndex.size(), 5u);
  const auto special = std::find_if(controller->carProductionIndex.begin(),
                                    controller->carProductionIndex.end(), [](int k) { return k >= 10; });
  ASSERT_NE(special, controller->carProductionIndex.end());
  EXPECT_LE(*special, 15);

  // At 0.1 a special car comes with probability 0.4; over many rebuilds every special kind shows.
  gm().specialCarRandomChance = 0.1f;
  int withSpecial = 0;
  std::map<int, int> specials;
  for (int i = 0; i < 2000; ++i) {
    controller->ProcessProductionIndex();
    for (int k : controller->carProductionIndex)
      if (k >= 10) {
        ++withSpecial;
        ++specials[k];
      }
  }
  // With probability 0.4 over 2000 rebuilds the standard deviation is about 0.011, so a margin of
  // 0.04 leaves random failures rare.
  EXPECT_NEAR(withSpecial / 2000.0, 0.4, 0.04);
  // Six different kinds with 10 as the lowest and 15 as the highest can only be 10 to 15 without a
  // gap.
  EXPECT_EQ(specials.size(), 6u);
  EXPECT_EQ(specials.begin()->first, 10);
  EXPECT_EQ(specials.rbegin()->first, 15);

  gm().specialCarRandomChance = 0;
  ads().adDetails[kFeverSlot].multiplierValue = 1;
  controller->ProcessProductionIndex();
  EXPECT_EQ(ListCounts(), (std::map<int, int>{{0, 3}, {2, 1}, {kFeverKind, 1}}));
}

TEST_F(Controller, CreatesEveryBaseOverOwnedSecondsInGameTimeAndPausesWhenJammed) {
  // The road is long so that cars stay on it: nextCreation waits for the count to change, and a
  // car leaving would look like a creation.
  MakeRoad("Long", {{0, 0, 0}, {0, 0, 5000}});
  Own(0, 12);
  gm().baseSecondCreation = 60;
  gm().baseSecondCreationSpeedUp = 1;
  gm().specialCarRandomChance = 0;
  controller->ProcessProductionIndex();
  controller->StartRoutine("StartTrafficRoutine", controller->StartTrafficRoutine());
  // The frame of the next creation, stepping one frame at a time.
  int frame = 0;
  auto nextCreation = [&] {
    const int before = OnRoad(0);
    // Gives up after 1800 frames, or 30 s, so a timer that never fires fails the checks instead of
    // hanging the test.
    for (int i = 0; i < 60 * 30 && OnRoad(0) == before; ++i) {
      Frames(1);
      ++frame;
    }
    return frame;
  };
  EXPECT_EQ(nextCreation(), 1);  // one frame for the roads, then the first car at once
  // 60 / 1 / 12 = 5 game seconds: 300 frames at scale 1.
  const int second = nextCreation();
  // The first car came at frame 1, so the interval is counted from there.
  EXPECT_NEAR(second - 1, 300, 1);
  // Double speed halves the real-time interval.
  engine.time().timeScale = 2;
  // 5 game seconds at scale 2 pass in 2.5 real seconds, which is 150 frames.
  const int third = nextCreation();
  EXPECT_NEAR(third - second, 150, 1);

  // Jammed above the threshold: nothing after the wait, until the density falls to it.
  engine.time().timeScale = 1;
  gm().trafficDensity = 0.6f;
  // 20 s is four times the 5 s interval, so the wait is long over and only the density holds the
  // fourth car back.
  Frames(60 * 20);
  EXPECT_EQ(OnRoad(0), 3);
  // Exactly 0.5 already lets cars through. The wait is not started again, so the car appears on
  // the next frame.
  gm().trafficDensity = 0.5f;
  Frames(1);
  EXPECT_EQ(OnRoad(0), 4);
}

TEST_F(Controller, WithNoOwnedCarTheTimerWaitsUntilOneIsOwned) {
  MakeRoad("Long", {{0, 0, 0}, {0, 0, 5000}});
  controller->ProcessProductionIndex();
  EXPECT_TRUE(controller->carProductionIndex.empty());
  controller->StartRoutine("StartTrafficRoutine", controller->StartTrafficRoutine());
  Frames(120);
  EXPECT_EQ(OnRoadTotal(), 0);
  // The routine must still be waiting here. Had it ended on the empty list, the car owned below
  // would never be created.
  EXPECT_TRUE(controller->IsRoutineRunning("CreateCarRoutine"));
  Own(4, 1);
  // Nobody rebuilds the list by hand here; the waiting routine has to notice the new owned car
  // itself.
  Frames(1);
  EXPECT_EQ(OnRoad(4), 1);
}

TEST_F(Controller, EvolveBoostShiftsLevelsBelowNineOnly) {
  MakeRoad("Long", {{0, 0, 0}, {0, 0, 5000}});
  ads().adDetails[kEvolveSlot].multiplierValue = 1;
  gm().specialCarRandomChance = 0;
  controller->paths = controller->CollectRoads();
  // Each pair is the list entry and the kind that must come out. Entry 4 is raised to 5, but 9
  // stays 9, since one step more would make it a special kind; 12 and 16 are left alone too.
  for (const auto& [entry, produced] : std::vector<std::pair<int, int>>{{4, 5}, {9, 9}, {12, 12}, {16, 16}}) {
    for (auto& kind : gm().cars) {
      kind.carLevel = 0;
      kind.cars.clear();
    }
    gm().cars[static_cast<size_t>(entry)].carLevel = 1;
    controller->carProductionIndex = {entry};
    // The routine of the previous entry is still running and could create a car of its own, so it
    // is stopped first.
    controller->StopRoutine("CreateCarRoutine");
    controller->StartRoutine("CreateCarRoutine", controller->CreateCarRoutine());
    // Checked without advancing a frame: a started routine runs at once up to its first wait.
    EXPECT_EQ(OnRoad(produced), 1) << "entry " << entry;
    // Clear the road start for the next entry.
    for (auto& kind : gm().cars)
      for (auto& car : kind.cars)
        if (car) engine.scene().Destroy(&car->gameObject());
    Frames(1);
  }
}

TEST_F(Controller, CreateCarSpendsTheEntryAndUsesOnlyFreeRoadStarts) {
  Road* open = MakeRoad("Open", {{0, 0, 0}, {0, 0, 500}});
  Road* busy = MakeRoad("Busy", {{20, 0, 0}, {20, 0, 500}});
  controller->paths = controller->CollectRoads();
  ASSERT_EQ(controller->paths.size(), 2u);
  Car* blocker = PlaceCar(0, busy, 0);
  Park(blocker);
  // The blocker stands 2.4 units past the start and still has to keep that start occupied.
  blocker->transform().SetPosition(busy->PointAt(0) + Vec3(0, 0, 2.4f));

  Own(0, 2);
  controller->carProductionIndex = {7, 8, 9};
  for (int i = 0; i < 20; ++i) {
    Car* car = controller->CreateCar(1);
    ASSERT_NE(car, nullptr);
    // If the busy road were eligible and the choice even, twenty picks of the open road in a row
    // would be about a one in a million chance.
    EXPECT_EQ(car->road.Get(), open);
    engine.scene().Destroy(&car->gameObject());
    gm().cars[1].cars.clear();
  }
  // 20 entries spent: the list was rebuilt from the owned counts when it ran empty.
  EXPECT_FALSE(controller->carProductionIndex.empty());

  Car* onOpen = PlaceCar(0, open, 0);
  Park(onOpen);
  controller->carProductionIndex = {3, 3};
  EXPECT_EQ(controller->CreateCar(3), nullptr);
  // An entry is spent even when no start is free and no car is made: {3, 3} becomes {3}.
  EXPECT_EQ(controller->carProductionIndex, std::vector<int>{3});
  EXPECT_EQ(OnRoad(3), 0);
}

TEST_F(Controller, AddCarFindsAFreePlaceMidRoadOrNone) {
  Road* road = MakeRoad("Lane", {{0, 0, 0}, {0, 0, 100}});
  controller->paths = controller->CollectRoads();
  Car* car = controller->AddCar(2);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(OnRoad(2), 1);
  // The free place lies between 20 and 80 on this road of length 100. The extra speed / 60 allows
  // for one frame of driving.
  EXPECT_GE(car->place, 20.0f - car->speed / 60.0f);
  EXPECT_LE(car->place, 80.0f + car->speed / 60.0f);
  // The arrival: the model drops from above and grows back.
  EXPECT_GT(car->activeModel()->transform().localPosition().y, 4.0f);
  Frames(120);
  EXPECT_NEAR(car->activeModel()->transform().localPosition().y, 0.0f, 1e-3f);
  EXPECT_NEAR(car->activeModel()->transform().localScale().x, 1.0f, 1e-3f);

  // A road covered with parked cars has no free place: no car.
  engine.scene().Destroy(&car->gameObject());
  // The list is emptied by hand so that the count of kind 2 starts from zero for the check after
  // the failed AddCar.
  gm().cars[2].cars.clear();
  // One car every 1.5 units from 0 to 99 makes 67 cars, leaving no gap wide enough anywhere along
  // the road.
  for (float z = 0; z <= 100; z += 1.5f) {
    Car* parked = PlaceCar(0, road, z / 100.0f);
    Park(parked);
  }
  EXPECT_EQ(controller->AddCar(2), nullptr);
  EXPECT_EQ(OnRoad(2), 0);
}

TEST_F(Controller, SwitchedOffRoadsRetireTheirCarsAndLeaveThePaths) {
  Road* kept = MakeRoad("Kept", {{0, 0, 0}, {0, 0, 300}});
  Road* gone = MakeRoad("Gone", {{20, 0, 0}, {20, 0, 300}});
  controller->paths = controller->CollectRoads();
  Car* stays = PlaceCar(0, kept, 0.1f);
  Car* retires = PlaceCar(0, gone, 0.1f);
  // Makes the car wait for another one. Retiring has to drop that link, or the car would stay held
  // instead of driving on while it shrinks.
  retires->GiveWayTo(stays);
  gone->gameObject().SetActive(false);
  controller->RecalculateTrafficElements();

  ASSERT_EQ(controller->paths.size(), 1u);
  EXPECT_EQ(controller->paths[0].Get(), kept);
  EXPECT_FALSE(retires->collidedCar);
  EXPECT_FALSE(retires->gameObject().GetComponentInChildren<Collider>()->enabled());
  EXPECT_TRUE(stays->gameObject().GetComponentInChildren<Collider>()->enabled());
  const float placeBefore = retires->place;
  // 300 frames are 5 s, half of the 10 s shrink, so the scale has gone from 1 to 0.5; the next 300
  // bring it to 0.
  Frames(300);
  EXPECT_NEAR(retires->transform().localScale().x, 0.5f, 0.02f);  // linear over 10 s
  EXPECT_GT(retires->place, placeBefore + 50.0f);                 // still driving
  Frames(300);
  EXPECT_NEAR(retires->transform().localScale().x, 0.0f, 1e-3f);
  EXPECT_NEAR(stays->transform().localScale().x, 1.0f, 1e-6f);
  // The test never starts the light cycle itself, so RecalculateTrafficElements must have done it.
  EXPECT_TRUE(controller->IsRoutineRunning("GreenlightPathRoutine"));
}

TEST_F(Controller, LightCycleRunsThePhasesInRealTime) {
  TrafficLight* a = MakeLight(0, 5);
  TrafficLight* b = MakeLight(1, 5);
  TrafficLight* c = MakeLight(2, 8);
  // Shares phase 0 with the first light, so the two must turn green and red together.
  TrafficLight* a2 = MakeLight(0, 5);
  engine.time().timeScale = 3;  // real time: the speed-up must not shorten anything
  controller->StartRoutine("GreenlightPathRoutine", controller->GreenlightPathRoutine());
  auto greens = [&] { return std::vector<bool>{Green(a), Green(b), Green(c), Green(a2)}; };
  const std::vector<bool> phase0{true, false, false, true}, phase1{false, true, false, false},
      phase2{false, false, true, false};
  // Checked a few frames either side of each change (frames are 1/60 real second).
  EXPECT_EQ(greens(), phase0);
  // The trigger volume moves with the lamps: its centre is at one height for green and at another
  // for red.
  EXPECT_FLOAT_EQ(a->trafficCollider->center().y, TrafficLight::kGreenHeight);
  EXPECT_FLOAT_EQ(b->trafficCollider->center().y, TrafficLight::kRedHeight);
  // The checks fall at frames 297 and 303 around the change at 300, then 597 and 603 around 600,
  // then 1077 and 1083 around 1080, where the 8 s phase ends and the cycle returns to phase 0.
  Frames(5 * 60 - 3);
  EXPECT_EQ(greens(), phase0);
  Frames(6);
  EXPECT_EQ(greens(), phase1);
  Frames(5 * 60 - 6);
  EXPECT_EQ(greens(), phase1);
  Frames(6);
  EXPECT_EQ(greens(), phase2);
  Frames(8 * 60 - 6);
  EXPECT_EQ(greens(), phase2);
  Frames(6);
  EXPECT_EQ(greens(), phase0);
}

TEST_F(Controller, APhaseAfterAGapIsNeverGreen) {
  TrafficLight* l0 = MakeLight(0, 1);
  TrafficLight* l1 = MakeLight(1, 1);
  // Phase 2 has no light, so the cycle turns back to 0 after phase 1 and never gets to 3. Ten
  // seconds of 1 s phases cover that turn several times.
  TrafficLight* l3 = MakeLight(3, 1);
  controller->StartRoutine("GreenlightPathRoutine", controller->GreenlightPathRoutine());
  for (int i = 0; i < 60 * 10; ++i) {
    ASSERT_FALSE(Green(l3));
    // Exactly one of the two is green on every frame, so a change leaves no moment with both or
    // neither.
    ASSERT_NE(Green(l0), Green(l1));
    Frames(1);
  }
}

TEST_F(Controller, DigitKeysAddOwnedCarsAndTCreatesASpecialCar) {
  MakeRoad("Lane", {{0, 0, 0}, {0, 0, 500}});
  // A second lane keeps a start free for the T key even if the car from the digit key still stands
  // at the other.
  MakeRoad("Lane2", {{20, 0, 0}, {20, 0, 500}});
  controller->paths = controller->CollectRoads();
  gm().specialCarRandomChance = 0;
  engine.input().QueueKey(Key::Alpha3, true);
  Frames(1);
  engine.input().QueueKey(Key::Alpha3, false);
  EXPECT_EQ(gm().cars[3].carLevel, 1);
  // The new count is stored in the same frame. The default of -1 tells a missing key from a stored
  // number.
  EXPECT_EQ(store->GetInt("K3", -1), 1);
  EXPECT_EQ(OnRoad(3), 1);
  EXPECT_EQ(controller->carProductionIndex, std::vector<int>{3});

  engine.input().QueueKey(Key::T, true);
  Frames(1);
  EXPECT_EQ(OnRoad(10), 1);
}

}  // namespace
}  // namespace lt
