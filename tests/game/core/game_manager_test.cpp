// The game manager's saved-state load, gate income, price tracks and development shortcuts.
#include "tests/support/core_fixture.h"

#include "core/save_keys.h"
#include "platform/input/input.h"
#include "tuning/remote_tuning.h"

#include <map>

namespace lt {
namespace {

using testing_core::CoreScene;
using Snapshot = std::map<std::string, std::int64_t>;

// Builds the managers on the shared scene fixture and compares prices, income and saved keys with
// fixed figures. Whatever loading has to see, such as saved keys or the tutorial switch, is set
// before Build; later changes are made directly on the live objects. Remote tuning holds for the
// lifetime of a ScopedTuning, so the inner blocks end one set of values before the next check.
TEST_F(CoreScene, FirstLaunchLoadsDefaultsAndWritesOnlyGold) {
  Build();
  EXPECT_EQ(ui().tutorialProgression, 0);
  EXPECT_EQ(gm().gold, 3);
  for (const GM::UpgradeClass& track : gm().upgrades) EXPECT_EQ(track.upgradeLevel, 0) << track.upgradeName;
  EXPECT_EQ(gm().merge.mergeLevel, 0);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  EXPECT_EQ(gm().cars[3].carLevel, 4);
  EXPECT_EQ(gm().cars[1].carLevel, 0);
  // "TutorialProgression" stays absent until the first tutorial step completes.
  EXPECT_EQ(store->Snapshot(), (Snapshot{{"Gold", 3}}));
}

TEST_F(CoreScene, SavedValuesAreReadBack) {
  *store = MemoryKeyValueStore();
  store->SetInt("Gold", 1234);
  store->SetInt("Car Amount", 7);
  store->SetInt("Size Up", 1);
  store->SetInt("Income", 2);
  store->SetInt("Merge", 5);
  store->SetInt("K0", 0);  // a saved 0 overrides the starting count of 2
  store->SetInt("K1", 9);
  Build();
  EXPECT_EQ(gm().gold, 1234);
  EXPECT_EQ(gm().upgrades[0].upgradeLevel, 7);
  EXPECT_EQ(gm().upgrades[1].upgradeLevel, 1);
  EXPECT_EQ(gm().upgrades[2].upgradeLevel, 2);
  EXPECT_EQ(gm().merge.mergeLevel, 5);
  EXPECT_EQ(gm().cars[0].carLevel, 0);
  EXPECT_EQ(gm().cars[1].carLevel, 9);
  EXPECT_EQ(gm().cars[3].carLevel, 4);  // never saved: keeps its starting count
  EXPECT_EQ(store->GetInt("Gold"), 1234);
}

TEST_F(CoreScene, TutorialRunsOnlyInTheLaunchThatCreatesItsKey) {
  struct Case {
    bool tutorialOn;
    int savedStep;  // -1: key absent
    int expected;
    bool keyAfter;
  };
  // The key's presence decides, not the step in it: a saved 0 gives 100 just as a saved 2 does, so
  // an unfinished tutorial is not resumed. With the key absent the switch decides: on starts at 0
  // and writes nothing, off goes straight to 100 and saves it.
  for (Case c : {Case{true, -1, 0, false}, Case{true, 0, 100, true}, Case{true, 2, 100, true},
                 Case{false, -1, 100, true}}) {
    // Each case stands for a fresh launch. Without the wipe, the 100 saved by the third case would
    // still be there for the last one, which needs the key absent.
    Engine::Current().scene().Clear();
    store->DeleteAll();
    if (c.savedStep >= 0) store->SetInt("TutorialProgression", c.savedStep);
    data.gm.tutorialOn = c.tutorialOn;
    Build();
    EXPECT_EQ(ui().tutorialProgression, c.expected) << c.tutorialOn << " " << c.savedStep;
    EXPECT_EQ(store->HasKey("TutorialProgression"), c.keyAfter);
    if (c.keyAfter) {
      EXPECT_EQ(store->GetInt("TutorialProgression"), c.expected);
    }
  }
}

TEST_F(CoreScene, GateIncomeWorkedFigures) {
  Build();
  data.cars[0].carValue = 10;
  gm().cars[0].carValue = 10;
  struct Case {
    float boost;
    float carValueFactor;  // remote "car_value"; 0 means absent
    int expected;
  };
  // The multiplier is rounded to a whole number, halves to even, before it meets the car value: 1
  // x 1.5 becomes 2 and pays 20, while 3 x 1.5 = 4.5 becomes 4 and pays 40 rather than 45.
  for (Case c : {Case{1, 0, 10}, Case{3, 0, 30}, Case{1, 1.5f, 20}, Case{3, 1.5f, 40}}) {
    RemoteTuning tuning =
        c.carValueFactor > 0
            ? RemoteTuning::FromJsonText("{\"car_value\": " + std::to_string(c.carValueFactor) + "}", "test")
            : RemoteTuning();
    ScopedTuning scoped(std::move(tuning));
    ads().adDetails[kIncomeSlot].multiplierValue = c.boost;
    EXPECT_EQ(gm().GateIncome(0), c.expected) << "boost " << c.boost << " car_value " << c.carValueFactor;
  }
}

TEST_F(CoreScene, SpecialCarIncomeGrowsWithTheMergePrice) {
  Build();
  gm().cars[12].carValue = 5;  // merge price is 20 at level 0
  ads().adDetails[kIncomeSlot].multiplierValue = 3;
  ScopedTuning scoped(RemoteTuning::FromJsonText(R"({"car_value": 1, "fever_valuemult": 1.5})", "test"));
  // Car 12 is paid as merge price x car value x multiplier, here 400, so a change to the merge
  // price moves this income too.
  EXPECT_EQ(gm().GateIncome(12), 20 * 5 * 4);  // 3 x 1 x 1.5 = 4.5 rounds to 4
}

TEST_F(CoreScene, IncreaseMoneyPaysAndSavesAtOnceExceptDuringATutorialHand) {
  Build();
  gm().IncreaseMoney(0, Vec3(0, 1, 0));  // K0 earns 10
  EXPECT_EQ(gm().gold, 13);
  EXPECT_EQ(store->GetInt("Gold"), 13);

  ui().tutorialInProgress = true;
  gm().IncreaseMoney(0, Vec3(0, 1, 0));
  EXPECT_EQ(gm().gold, 13);
  EXPECT_EQ(store->GetInt("Gold"), 13);
  ui().tutorialInProgress = false;

  // Above 2^24 the amount passes through single precision: 16777217 adds 16777216.
  gm().cars[1].carValue = 16777217;
  gm().gold = 0;
  gm().IncreaseMoney(1, Vec3(0, 1, 0));
  EXPECT_EQ(gm().gold, 16777216);
}

TEST_F(CoreScene, NeutralBoostSlotsLeaveIncomeUnchanged) {
  Build();
  for (int kind : {0, 3, 9})
    EXPECT_EQ(gm().GateIncome(kind), gm().cars[static_cast<std::size_t>(kind)].carValue);
}

TEST_F(CoreScene, TrackPrices) {
  Build();
  GM::UpgradeClass& addCar = gm().upgrades[kAddCarTrack];
  GM::UpgradeClass& sizeUp = gm().upgrades[kSizeUpTrack];
  GM::UpgradeClass& income = gm().upgrades[kGateIncomeTrack];
  // The amount per level steps up after level 2: add-car costs 10 + 7n for n = 1 and 2, then 10 +
  // 9n, so level 3 is 10 + 27 = 37. Income has the same shape with 100 + 75n, then 100 + 100n.
  const int addCarPrices[] = {10, 17, 24, 37, 46};
  const int incomePrices[] = {100, 175, 250, 400, 500};
  for (int n = 0; n < 5; ++n) {
    addCar.upgradeLevel = income.upgradeLevel = n;
    EXPECT_EQ(addCar.Cost(), addCarPrices[n]) << n;
    EXPECT_EQ(income.Cost(), incomePrices[n]) << n;
  }

  // The add-car base is cut to a whole number, the income base is not; a remote base is used as is.
  addCar.upgradeLevel = income.upgradeLevel = 0;
  addCar.baseValue = income.baseValue = 12.9f;
  EXPECT_EQ(addCar.Cost(), 12);
  EXPECT_EQ(income.Cost(), 13);
  {
    ScopedTuning scoped(RemoteTuning::FromJsonText(R"({"addcar_baseValue": 12.9})", "test"));
    EXPECT_EQ(addCar.Cost(), 13);
  }

  // The table track: entries times "sizeup_mult", then one hundred million past the end.
  sizeUp.upgradeLevel = 1;
  EXPECT_EQ(sizeUp.Cost(), 76);  // 75.5 rounds to even
  {
    // The factor applies before rounding: 75.5 x 2 is exactly 151, whereas doubling the rounded 76
    // would give 152.
    ScopedTuning scoped(RemoteTuning::FromJsonText(R"({"sizeup_mult": 2})", "test"));
    EXPECT_EQ(sizeUp.Cost(), 151);
  }
  sizeUp.upgradeLevel = 2;
  EXPECT_EQ(sizeUp.Cost(), 100000000);

  gm().merge.mergeLevel = 3;
  EXPECT_EQ(gm().merge.Cost(), 20);
  ScopedTuning scoped(RemoteTuning::FromJsonText(
      R"({"mergecar_baseValue": 10, "mergecar_increment": 5, "mergecar_expoRatio": 2})", "test"));
  // At level 3 this is 10 + 3 x 9, where 9 fits the increment 5 plus twice the ratio 2.
  EXPECT_EQ(gm().merge.Cost(), 37);
}

TEST_F(CoreScene, TrackMaximum) {
  Build();
  GM::UpgradeClass& track = gm().upgrades[kSizeUpTrack];
  track.upgradeLevel = 3;
  // The first argument picks the limit that counts: size-up uses the second argument, gate income
  // the third, and add-car has no maximum here even with both at 0. Levels count from 0, so level
  // 3 is the last one for a limit of 4 but not for 5.
  EXPECT_FALSE(track.Max(kSizeUpTrack, 5, 0));
  EXPECT_TRUE(track.Max(kSizeUpTrack, 4, 0));
  EXPECT_FALSE(track.Max(kGateIncomeTrack, 0, 5));
  EXPECT_TRUE(track.Max(kGateIncomeTrack, 0, 4));
  EXPECT_FALSE(track.Max(kAddCarTrack, 0, 0));
}

TEST_F(CoreScene, DevelopmentShortcutsWorkOnlyInDevelopmentMode) {
  Build();
  Input& input = engine.input();
  input.QueueKey(Key::M, true);
  input.QueueMouseButton(2, true);
  engine.RunFrames(clock, 2);
  EXPECT_EQ(gm().gold, 3);
  EXPECT_EQ(gm().editorSpeedUp, 1);

  // The mode is read while frames run, so switching it on after Build takes effect without a
  // rebuild.
  engine.devMode = true;
  input.QueueKey(Key::M, true);
  engine.RunFrames(clock, 3);  // held: every frame adds 1000
  EXPECT_EQ(gm().gold, 3003);
  EXPECT_EQ(store->GetInt("Gold"), 3003);
  input.QueueKey(Key::M, false);

  input.QueueKey(Key::S, true);
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(gm().editorSpeedUp, 4);
  input.QueueKey(Key::S, false);
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(gm().editorSpeedUp, 1);

  // R wipes the store and reloads the game scene, which starts again from the defaults.
  engine.RegisterScene(1, [this](Engine& e) { managers = CreateCoreManagers(e.scene(), data); });
  // Gives the wipe something besides gold to remove: if this key survived, the snapshot below
  // would hold two entries.
  store->SetInt("Car Amount", 4);
  input.QueueKey(Key::R, true);
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(gm().gold, 3);
  EXPECT_EQ(store->Snapshot(), (Snapshot{{"Gold", 3}}));
}

}  // namespace
}  // namespace lt
