// The boosts of the production manager: frame-counted countdowns on the slot buttons, running and
// end values, the evolve walk and the free cars.
#include "tests/support/ads_fixture.h"

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace lt {
namespace {

class Boosts : public testing_ads::AdsScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    Frames(1);
  }
  // Gives slot `index` a button with caption, countdown, ad mark and glow.
  void Widgets(int index) {
    AdsM::AdButtonsClass& slot = ads().adDetails[static_cast<size_t>(index)];
    GameObject* b = engine.scene().CreateObject("Boost");
    button_ = b->AddComponent<Button>();
    slot.buttonObject = Ref<GameObject>(b);
    auto part = [&](const char* name, bool active) {
      GameObject* g = engine.scene().CreateObject(name);
      g->SetParent(b, false);
      g->SetActive(active);
      return g;
    };
    slot.text = Ref<GameObject>(part("Text", true));
    GameObject* timer = part("Timer", false);
    timerText_ = timer->AddComponent<Text>();
    slot.timer = Ref<GameObject>(timer);
    slot.adImage = Ref<GameObject>(part("Ad", true));
    slot.rayImage = Ref<GameObject>(part("Ray", false));
  }
  float Value(int slot) { return ads().adDetails[static_cast<size_t>(slot)].multiplierValue; }
  Button* button_ = nullptr;
  Text* timerText_ = nullptr;
};

TEST_F(Boosts, CountdownCountsFramesAndRestoresTheButton) {
  struct Case {
    float timerValue;
    int frames;  // frames until the end value is set
    const char* firstText;
  };
  for (Case c : {Case{10, 600, "10.0"}, Case{30, 1801, "30.0"}}) {
    SCOPED_TRACE(c.timerValue);
    Widgets(kSpeedSlot);
    AdsM::AdButtonsClass& slot = ads().adDetails[kSpeedSlot];
    slot.timerValue = c.timerValue;
    pm->StartRoutine("SpeedUpRoutine", pm->SpeedUpRoutine());
    EXPECT_EQ(Value(kSpeedSlot), 3);
    EXPECT_EQ(timerText_->text, c.firstText);
    EXPECT_FALSE(button_->interactable);
    EXPECT_FALSE(slot.text->activeSelf());
    EXPECT_TRUE(slot.timer->activeSelf());
    EXPECT_FALSE(slot.adImage->activeSelf());
    EXPECT_TRUE(slot.rayImage->activeSelf());
    Frames(c.frames - 1);
    EXPECT_EQ(Value(kSpeedSlot), 3);
    EXPECT_EQ(timerText_->text, "0.0");  // a float remainder just above 0
    Frames(1);
    EXPECT_EQ(Value(kSpeedSlot), 1);
    EXPECT_TRUE(button_->interactable);
    EXPECT_TRUE(slot.text->activeSelf());
    EXPECT_FALSE(slot.timer->activeSelf());
    EXPECT_TRUE(slot.adImage->activeSelf());
    EXPECT_FALSE(slot.rayImage->activeSelf());
    EXPECT_EQ(slot.buttonObject->transform().localScale(), Vec3(1));
  }
}

// A boost rewarded again while it runs lengthens it by its whole duration: one countdown runs and
// the first one's end no longer resets the slot. Granted through the real reward flow, as an
// offer pop-up accepted during the boost grants it.
TEST_F(Boosts, SecondRewardDuringARunningBoostExtendsIt) {
  struct Case {
    int slot;
    void (AdsM::*press)();
    float running, neutral;
  };
  for (Case c :
       {Case{kSpeedSlot, &AdsM::SpeedUpButton, 3, 1}, Case{kIncomeSlot, &AdsM::AddIncomeButton, 3, 1},
        Case{kAutoTapSlot, &AdsM::AutoTapButton, 2, 1}, Case{kEvolveSlot, &AdsM::EvolveCarsButton, 1, 0},
        Case{kFeverSlot, &AdsM::FeverCarButton, 1, -1}}) {
    SCOPED_TRACE(c.slot);
    Widgets(c.slot);
    ads().adDetails[static_cast<size_t>(c.slot)].timerValue = 10;  // 600 frames
    auto watch = [&] {
      (ads().*c.press)();
      ASSERT_TRUE(adService().ResolveRewarded(RewardedResult::Finished));
    };
    watch();
    Frames(300);
    const int feverCars = OnRoad(kFeverKind);
    watch();  // 5 s left: 15 s from here
    EXPECT_EQ(Value(c.slot), c.running);
    EXPECT_TRUE(pm->CountdownRunning(c.slot));
    EXPECT_NEAR(pm->CountdownRemaining(c.slot), 15 - 1.0 / 60, 1e-3);  // its first frame already counted
    if (c.slot == kFeverSlot) EXPECT_EQ(OnRoad(kFeverKind), feverCars + 1);  // its fever car at once
    Frames(1);
    EXPECT_EQ(timerText_->text, "15.0");
    Frames(400);  // past the first reward's own end
    EXPECT_EQ(Value(c.slot), c.running);
    Frames(497);
    EXPECT_EQ(Value(c.slot), c.running);
    Frames(5);
    EXPECT_EQ(Value(c.slot), c.neutral);
    EXPECT_FALSE(pm->CountdownRunning(c.slot));
    EXPECT_TRUE(button_->interactable);
    // Afterwards a reward starts a fresh countdown of its own duration.
    watch();
    EXPECT_NEAR(pm->CountdownRemaining(c.slot), 10 - 1.0 / 60, 1e-3);
    Frames(605);
    EXPECT_EQ(Value(c.slot), c.neutral);
  }
}

TEST_F(Boosts, NoDurationEndsAtOnce) {
  Widgets(kIncomeSlot);
  ads().adDetails[kIncomeSlot].timerValue = 0;
  pm->StartRoutine("AddIncomeRoutine", pm->AddIncomeRoutine());
  EXPECT_EQ(Value(kIncomeSlot), 1);
  EXPECT_TRUE(button_->interactable);
}

TEST_F(Boosts, IncomeTriplesTheGatePayment) {
  pm->StartRoutine("AddIncomeRoutine", pm->AddIncomeRoutine());
  EXPECT_EQ(gm().GateIncome(0), 30);  // carValue 10
}

TEST_F(Boosts, SpeedAndAutoTapCombineToSix) {
  pm->StartRoutines();
  pm->StartRoutine("SpeedUpRoutine", pm->SpeedUpRoutine());
  pm->StartRoutine("AutoTapRoutine", pm->AutoTapRoutine());
  EXPECT_EQ(Value(kAutoTapSlot), 2);
  Frames(1);
  EXPECT_FLOAT_EQ(gm().simulationSpeed, 6);
  Frames(1900);
  EXPECT_EQ(Value(kAutoTapSlot), 1);
  EXPECT_EQ(Value(kSpeedSlot), 1);
}

TEST_F(Boosts, EvolveMovesEveryLevelCarUpOnceAndEndsAtZero) {
  Car* two = ParkCar(2, FirstRoad(), 0.3f);
  Car* three = ParkCar(3, FirstRoad(), 0.5f);
  Car* special = ParkCar(12, FirstRoad(), 0.7f);
  ads().adDetails[kEvolveSlot].timerValue = 1;
  pm->StartRoutine("EvolveCarsRoutine", pm->EvolveCarsRoutine());
  EXPECT_EQ(two->carIndex, 3);
  EXPECT_EQ(three->carIndex, 4);
  EXPECT_EQ(special->carIndex, 12);
  EXPECT_EQ(OnRoad(2), 0);
  EXPECT_EQ(OnRoad(3), 1);
  EXPECT_EQ(OnRoad(4), 1);
  EXPECT_EQ(Value(kEvolveSlot), 1);
  Frames(61);
  EXPECT_EQ(Value(kEvolveSlot), 0);
  EXPECT_EQ(gm().cars[2].carLevel, 0);  // owned counts are untouched
}

TEST_F(Boosts, FeverPlacesAFeverCarAndEndsAtMinusOne) {
  ads().adDetails[kFeverSlot].timerValue = 1;
  pm->StartRoutine("FeverCarRoutine", pm->FeverCarRoutine());
  EXPECT_EQ(OnRoad(kFeverKind), 1);
  EXPECT_EQ(Value(kFeverSlot), 1);
  EXPECT_EQ(
      std::count(controller->carProductionIndex.begin(), controller->carProductionIndex.end(), kFeverKind),
      1);
  Frames(61);
  EXPECT_EQ(Value(kFeverSlot), -1);
  controller->ProcessProductionIndex();
  EXPECT_EQ(
      std::count(controller->carProductionIndex.begin(), controller->carProductionIndex.end(), kFeverKind),
      0);
}

TEST_F(Boosts, FreeCarsOfTheHighestLevelAndTheLevelBelow) {
  // Only kind 0 owned: the new-car reward adds kind 0.
  pm->AddLastCar();
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  EXPECT_EQ(store->GetInt("K0"), 2);
  EXPECT_EQ(OnRoad(0), 1);

  gm().cars[4].carLevel = 1;
  pm->AddLastCar();
  EXPECT_EQ(gm().cars[4].carLevel, 2);
  pm->StartRoutine("AddClosest3CarRoutine", pm->AddClosest3CarRoutine());
  Frames(61);
  EXPECT_EQ(gm().cars[3].carLevel, 3);
  EXPECT_EQ(store->GetInt("K3"), 3);
  EXPECT_EQ(OnRoad(3), 3);
}

TEST_F(Boosts, ThreeCarRewardComesOneLevelUpDuringEvolve) {
  ads().adDetails[kEvolveSlot].multiplierValue = 1;
  pm->Add3Car();
  EXPECT_EQ(OnRoad(1), 1);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  EXPECT_EQ(gm().cars[1].carLevel, 0);
}

}  // namespace
}  // namespace lt
