// The production manager: purchases and their prices, merging and its animation, the tap
// speed-up and the statistics and time-scale routines.
#include "tests/support/economy_scene.h"

#include "platform/physics/collider.h"
#include "platform/render/presentation.h"
#include "platform/render/trail_renderer.h"
#include "platform/services/feedback.h"
#include "platform/services/services.h"
#include "traffic/car_collision.h"
#include "traffic/car_model.h"
#include "tuning/remote_tuning.h"
#include "ui/options.h"

#include <map>

namespace lt {
namespace {

using testing_economy::EconomyScene;

class Purchases : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
  }
};

TEST_F(Purchases, CarIsChargedAtTheLevelBeforeThePurchase) {
  gm().upgrades[kAddCarTrack].upgradeLevel = 3;  // price 37
  SetGold(100);
  ASSERT_EQ(button(kAddCarTrack).state, "CanBuy");
  pm->IncreaseCarCountButton();
  EXPECT_EQ(gm().gold, 63);
  EXPECT_EQ(gm().upgrades[kAddCarTrack].upgradeLevel, 4);
  EXPECT_EQ(store->GetInt("Car Amount"), 4);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  EXPECT_EQ(store->GetInt("K0"), 2);
  EXPECT_EQ(OnRoad(0), 1);  // placed on a road at once
  EXPECT_EQ(pm->TotalCarCount(), 2);
  // The production list follows the new counts.
  EXPECT_EQ(std::count(controller->carProductionIndex.begin(), controller->carProductionIndex.end(), 0), 2);
}

TEST_F(Purchases, EvolveBoostPutsAKindOneCarOnTheRoadButCountsKindZero) {
  ads().adDetails[kEvolveSlot].multiplierValue = 1;
  SetGold(100);
  pm->IncreaseCarCountButton();
  EXPECT_EQ(OnRoad(0), 0);
  EXPECT_EQ(OnRoad(1), 1);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  EXPECT_EQ(gm().cars[1].carLevel, 0);
}

TEST_F(Purchases, PressesOutsideCanBuyOnlyGiveFeedback) {
  for (const char* state : {"NoMoney", "NoAds", "Max", "AdButton"}) {
    SCOPED_TRACE(state);
    SetGold(1000);
    const std::map<std::string, std::int64_t> before = store->Snapshot();
    for (int track : {kAddCarTrack, kSizeUpTrack, kGateIncomeTrack}) button(track).state = state;
    pm->IncreaseCarCountButton();
    pm->IncreaseSizeButton();
    pm->IncreaseGatesButton();
    EXPECT_EQ(gm().gold, 1000);
    EXPECT_EQ(store->Snapshot(), before);
    EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{0, 0}));
    // The press animation ran on every button.
    for (int track : {kAddCarTrack, kSizeUpTrack, kGateIncomeTrack})
      EXPECT_GT(engine.tweens().CountOfTarget(&button(track).gameObject()), 0);
    Frames(40);
  }
}

TEST_F(Purchases, GateAndSizeUpPurchasesMoveTheLayout) {
  SetGold(1000);
  pm->IncreaseGatesButton();  // 100
  EXPECT_EQ(gm().gold, 900);
  EXPECT_EQ(store->GetInt("Income"), 1);
  EXPECT_TRUE(lm->gates[1]->gameObject().activeSelf());
  EXPECT_FALSE(lm->gates[2]->gameObject().activeSelf());
  pm->IncreaseSizeButton();  // 50
  EXPECT_EQ(gm().gold, 850);
  EXPECT_EQ(store->GetInt("Size Up"), 1);
  EXPECT_EQ(lm->levelIndexes, (std::array<int, 2>{0, 1}));
}

TEST_F(Purchases, RefusedByTheTutorialDoesNothingAtAll) {
  ui().tutorialProgression = 2;
  SetGold(1000);
  pm->IncreaseCarCountButton();
  pm->MergeButton();
  EXPECT_EQ(gm().gold, 1000);
  EXPECT_EQ(engine.tweens().CountOfTarget(&button(kAddCarTrack).gameObject()), 0);
  EXPECT_EQ(engine.tweens().CountOfTarget(&mergeButton().gameObject()), 0);
  EXPECT_EQ(gm().upgrades[kAddCarTrack].upgradeLevel, 0);
}

// ---------------------------------------------------------------- merging

class Merging : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
  }
  // `count` parked cars of `kind` on the first road, the i-th at fraction 0.5 + 0.05 i.
  std::vector<Ref<Car>> Park(int kind, int count) {
    std::vector<Ref<Car>> cars;
    for (int i = 0; i < count; ++i)
      cars.push_back(ParkCar(kind, FirstRoad(), 0.5f + 0.05f * static_cast<float>(i)));
    return cars;
  }
};

TEST_F(Merging, LastCarIndexTakesTheLowestKindWithThreeOwnedAndThreeOnTheRoad) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> owned;   // kind, owned count
    std::vector<std::pair<int, int>> onRoad;  // kind, cars on the road
    int expected;
  };
  const Case cases[] = {
      {"three owned, two on the road", {{0, 3}}, {{0, 2}}, -1},
      {"two kinds qualify", {{0, 3}, {2, 4}}, {{0, 3}, {2, 3}}, 0},
      {"the top level never merges", {{0, 0}, {9, 5}}, {{9, 5}}, -1},
      {"two owned, three on the road", {{0, 2}, {4, 3}}, {{0, 3}, {4, 3}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (GM::CarClass& kind : gm().cars) {
      kind.carLevel = 0;
      kind.cars.clear();
    }
    for (auto [kind, n] : c.owned) gm().cars[static_cast<size_t>(kind)].carLevel = n;
    for (auto [kind, n] : c.onRoad) Park(kind, n);
    EXPECT_EQ(pm->LastCarIndex(), c.expected);
    EXPECT_EQ(pm->CanMerge(), c.expected != -1);
  }
}

TEST_F(Merging, CountsAreStoredAtOnceAndTheNearestSurvivesOneKindUp) {
  gm().cars[0].carLevel = 5;
  std::vector<Ref<Car>> cars = Park(0, 4);
  // The same distance as the first car, later in the list: taken after it.
  Ref<Car> twin = ParkCar(0, FirstRoad(), 0.5f);
  gm().cars[0].carLevel = 5;
  SetGold(100);
  ASSERT_EQ(mergeButton().state, "CanBuy");
  pm->MergeButton();
  EXPECT_EQ(gm().gold, 80);
  EXPECT_EQ(gm().merge.mergeLevel, 1);
  EXPECT_EQ(store->GetInt("Merge"), 1);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  EXPECT_EQ(gm().cars[1].carLevel, 1);
  EXPECT_EQ(store->GetInt("K0"), 2);
  EXPECT_EQ(store->GetInt("K1"), 1);
  // The three leave the lists at once; the two farthest stay on the road.
  EXPECT_EQ(OnRoad(0), 2);
  EXPECT_EQ(OnRoad(1), 0);
  EXPECT_EQ(twin->transform().parent(), &cars[0]->transform());  // the twin jumps onto the first
  EXPECT_EQ(cars[1]->transform().parent(), &cars[0]->transform());
  EXPECT_FALSE(cars[1]->gameObject().GetComponentInChildren<Collider>(true)->enabled());

  Frames(10);  // mid-jump: above the survivor
  EXPECT_GT(cars[1]->transform().localPosition().y, 3.0f);
  Frames(40);  // 0.66 s and the end of the awaited fall
  ASSERT_TRUE(Exists(cars[0]));
  EXPECT_FALSE(Exists(cars[1]));
  EXPECT_FALSE(Exists(twin));
  EXPECT_EQ(cars[0]->carIndex, 1);
  ASSERT_EQ(OnRoad(1), 1);
  EXPECT_EQ(gm().cars[1].cars[0], cars[0]);
  EXPECT_TRUE(cars[0]->IsRoutineRunning("MoveRoutine"));  // drives on
  EXPECT_EQ(OnRoad(0), 2);
}

TEST_F(Merging, ASecondMergeDuringTheAnimationTakesOtherCars) {
  gm().cars[0].carLevel = 6;
  std::vector<Ref<Car>> cars = Park(0, 6);
  pm->Merge();
  EXPECT_EQ(pm->LastCarIndex(), 0);  // three owned and three more on the road
  pm->Merge();
  EXPECT_EQ(gm().cars[0].carLevel, 0);
  EXPECT_EQ(gm().cars[1].carLevel, 2);
  EXPECT_EQ(gm().merge.mergeLevel, 2);
  EXPECT_EQ(cars[4]->transform().parent(), &cars[3]->transform());
  Frames(60);
  EXPECT_EQ(OnRoad(0), 0);
  ASSERT_EQ(OnRoad(1), 2);
  EXPECT_EQ(cars[0]->carIndex, 1);
  EXPECT_EQ(cars[3]->carIndex, 1);
  for (int dead : {1, 2, 4, 5}) EXPECT_FALSE(Exists(cars[static_cast<size_t>(dead)])) << dead;
}

TEST_F(Merging, ASurvivorRunIntoWhileItWaitsStaysAWreck) {
  gm().cars[0].carLevel = 4;
  std::vector<Ref<Car>> cars = Park(0, 4);
  pm->Merge();
  Frames(10);
  // The fourth car's nose (the test cars have none of their own) meets the survivor, standing
  // while the others jump onto it.
  auto* nose = cars[3]->gameObject().AddComponent<CarCollision>();
  Collider* survivorBody = cars[0]->gameObject().GetComponentInChildren<Collider>(true);
  ASSERT_NE(survivorBody, nullptr);
  nose->OnTriggerEnter(*survivorBody);
  ASSERT_TRUE(cars[0]->Wrecked());
  Frames(60);
  ASSERT_TRUE(Exists(cars[0]));  // still tumbling to rest
  EXPECT_EQ(OnRoad(1), 0);
  EXPECT_EQ(cars[0]->carIndex, 0);
  EXPECT_FALSE(cars[0]->IsRoutineRunning("MoveRoutine"));
  EXPECT_EQ(gm().cars[1].carLevel, 1);  // the merge was paid: the production list brings the car
}

TEST_F(Merging, NothingToMergeChangesNothing) {
  gm().cars[0].carLevel = 3;
  Park(0, 2);
  pm->Merge();
  EXPECT_EQ(gm().merge.mergeLevel, 0);
  EXPECT_EQ(gm().cars[0].carLevel, 3);
  EXPECT_FALSE(store->HasKey("Merge"));
}

// ---------------------------------------------------------------- tap speed-up and timers

class SpeedAndStats : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    pm->StartRoutines();
  }
};

TEST_F(SpeedAndStats, OneTapEasesTheTimeScaleUpAndBackAfterHalfARealSecond) {
  EXPECT_FLOAT_EQ(gm().baseSecondCreationSpeedUp, 1.0f);  // the scene's 2 is overwritten at once
  pm->SpeedUp();
  std::vector<float> scales;
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    scales.push_back(engine.time().timeScale);
  }
  EXPECT_FLOAT_EQ(scales[0], 1.2f);
  EXPECT_FLOAT_EQ(scales[1], 1.36f);
  EXPECT_FLOAT_EQ(scales[2], 1.488f);
  EXPECT_FLOAT_EQ(gm().baseSecondCreationSpeedUp, 1.0f);  // no remote value: unchanged while tapping
  Frames(25);
  EXPECT_FLOAT_EQ(gm().tapSpeed, 2.0f);
  Frames(5);  // 0.5 real seconds after the tap
  EXPECT_FLOAT_EQ(gm().tapSpeed, 1.0f);
  const float peak = engine.time().timeScale;
  Frames(30);
  EXPECT_LT(engine.time().timeScale, peak);
  EXPECT_NEAR(engine.time().timeScale, 1.0f, 0.01f);
}

TEST_F(SpeedAndStats, TapsEveryThreeTenthsKeepTheSpeedUpWithoutABreak) {
  for (int tap = 0; tap < 5; ++tap) {
    pm->SpeedUp();
    for (int f = 0; f < 18; ++f) {
      Frames(1);
      ASSERT_FLOAT_EQ(gm().tapSpeed, 2.0f) << "tap " << tap << " frame " << f;
    }
  }
}

TEST_F(SpeedAndStats, SimulationSpeedByTapAndBoosts) {
  struct Case {
    const char* what;
    bool tapping;
    float autoTap, speed, editor, expected;
  };
  const Case cases[] = {
      {"idle", false, 1, 1, 1, 1},
      {"tapping", true, 1, 1, 1, 2},
      {"auto-tap boost", false, 2, 1, 1, 2},
      {"speed boost", false, 1, 3, 1, 3},
      {"speed boost while tapping", true, 1, 3, 1, 6},
      {"speed boost with auto-tap", false, 2, 3, 1, 6},
      {"development speed-up", false, 1, 1, 4, 4},
  };
  ParkCar(0, FirstRoad(), 0.5f);
  const ScopedTuning tuning(RemoteTuning::FromJsonText(R"({"speed_up_creation": 3})", "test"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gm().tapSpeed = c.tapping ? 2.0f : 1.0f;
    ads().adDetails[kAutoTapSlot].multiplierValue = c.autoTap;
    ads().adDetails[kSpeedSlot].multiplierValue = c.speed;
    gm().editorSpeedUp = c.editor;
    Frames(1);
    EXPECT_FLOAT_EQ(gm().simulationSpeed, c.expected);
    EXPECT_FLOAT_EQ(gm().baseSecondCreationSpeedUp, c.tapping || c.autoTap > 1 ? 3.0f : 1.0f);
    // Trails follow the speed on drawn frames.
    engine.presentation().Present(CameraView(engine.time().time()));
    const Car& car = *gm().cars[0].cars[0];
    for (const TrailRenderer* trail :
         car.activeModel()->gameObject().GetComponentsInChildren<TrailRenderer>(true))
      EXPECT_FLOAT_EQ(trail->time, c.expected * 0.5f);
  }
}

TEST_F(SpeedAndStats, DensityIsTheBlockedShareAndTheGaugeMovesATenthOfTheWay) {
  auto gauge = engine.scene().CreateObject("Gauge")->AddComponent<Image>();
  auto count = engine.scene().CreateObject("Count")->AddComponent<Text>();
  ui().trafficDensity = Ref<Image>(gauge);
  ui().carAmount = Ref<Text>(count);
  gauge->fillAmount = 0;
  std::vector<Car*> cars;
  for (int i = 0; i < 10; ++i) cars.push_back(ParkCar(0, FirstRoad(), 0.05f + 0.09f * static_cast<float>(i)));
  for (int i = 0; i < 3; ++i) cars[static_cast<size_t>(i)]->GiveWayTo(cars[static_cast<size_t>(i) + 1]);
  pm->StopRoutine("GetStatsRoutine");
  pm->StartRoutine("GetStatsRoutine", pm->GetStatsRoutine());  // one step at once
  EXPECT_FLOAT_EQ(gm().trafficDensity, 0.3f);
  EXPECT_FLOAT_EQ(gauge->fillAmount, 0.03f);
  EXPECT_EQ(count->text, "10");

  // A car that gave way to a car now gone is not held up by it: two of nine.
  engine.scene().Destroy(&cars[3]->gameObject());
  Frames(1);
  EXPECT_FLOAT_EQ(gm().trafficDensity, 2.0f / 9.0f);
  EXPECT_EQ(count->text, "9");

  // With every car gone the density and the gauge keep their values.
  for (size_t i = 0; i < cars.size(); ++i)
    if (i != 3) engine.scene().Destroy(&cars[i]->gameObject());
  gm().cars[0].cars.clear();
  const float fill = gauge->fillAmount;
  Frames(3);
  EXPECT_FLOAT_EQ(gm().trafficDensity, 2.0f / 9.0f);
  EXPECT_FLOAT_EQ(gauge->fillAmount, fill);
  EXPECT_EQ(count->text, "0");
}

}  // namespace
}  // namespace lt

namespace lt {
namespace {

// Each purchase press sounds its tap, then what came of it: the purchase, or the refusal.
class PurchaseSounds : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    gm().sounds.clear();
    for (const char* clip :
         {"tap", "coin", "purchase", "merge", "size up", "boost start", "boost end", "refused", "pop up"})
      gm().sounds.push_back({clip, 1});
    auto scripted = std::make_unique<ScriptedAudio>();
    audio = scripted.get();
    engine.services().audio = std::move(scripted);
    Options::Instance()->soundsOn = true;
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const ScriptedAudio::Played& p : audio->played) names.push_back(p.clipName);
    audio->played.clear();
    return names;
  }
  ScriptedAudio* audio = nullptr;
};

TEST_F(PurchaseSounds, ABoughtCarSoundsThePurchaseAndAPressWithoutMoneyTheRefusal) {
  SetGold(100);
  ASSERT_EQ(button(kAddCarTrack).state, "CanBuy");
  pm->IncreaseCarCountButton();
  EXPECT_EQ(Played(), (std::vector<std::string>{"tap", "purchase"}));
  button(kAddCarTrack).state = "NoMoney";
  pm->IncreaseCarCountButton();
  EXPECT_EQ(Played(), (std::vector<std::string>{"tap", "refused"}));
  // A gate pass pays with the coin.
  gm().IncreaseMoney(0, Vec3(0));
  EXPECT_EQ(Played(), (std::vector<std::string>{"coin"}));
}

}  // namespace
}  // namespace lt
