// The purchase buttons: both state machines, the two-second wait in game time, the maximum rules
// and the shared tap animation.
#include "tests/support/economy_scene.h"

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace lt {
namespace {

using testing_economy::EconomyScene;

class Buttons : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    // Widgets, so the interactable flag, the icon and the price text can be read.
    for (ButtonClass* b : {&button(0), &button(1), &button(2), &mergeButton()}) {
      b->button = Ref<Button>(b->gameObject().AddComponent<Button>());
      b->goldText = Ref<Text>(engine.scene().CreateObject("Price", &b->gameObject())->AddComponent<Text>());
      b->adImage = Ref<GameObject>(engine.scene().CreateObject("Ad", &b->gameObject()));
    }
  }
  static bool Interactable(const ButtonClass& b) { return b.button->interactable; }
  static bool Icon(const ButtonClass& b) { return b.adImage->activeSelf(); }
};

TEST_F(Buttons, UpgradeTransitions) {
  struct Case {
    const char* from;
    bool affordable, ads;
    const char* to;
    bool waiting;
  };
  const Case cases[] = {
      {"NoMoney", true, false, "CanBuy", false},   {"AdButton", true, true, "CanBuy", false},
      {"NoAds", true, false, "CanBuy", false},     {"Max", true, true, "CanBuy", false},
      {"CanBuy", true, true, "CanBuy", false},     {"Max", false, true, "NoMoney", true},
      {"NoAds", false, true, "NoMoney", true},     {"CanBuy", false, true, "NoMoney", true},
      {"Max", false, false, "NoAds", false},       {"AdButton", false, false, "NoAds", false},
      {"CanBuy", false, false, "NoAds", false},    {"NoMoney", false, true, "NoMoney", false},
      {"NoMoney", false, false, "NoMoney", false}, {"AdButton", false, true, "AdButton", false},
      {"NoAds", false, false, "NoAds", false},
  };
  ButtonClass& b = button(kAddCarTrack);  // level 0 costs 10
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.from << (c.affordable ? " affordable" : " too dear") << (c.ads ? " ads" : " no ads"));
    b.StopWaiting();
    b.state = c.from;
    b.adsEnabled = c.ads;
    gm().gold = c.affordable ? 10 : 9;
    buttons->ProcessButtons(kAddCarTrack);
    EXPECT_EQ(b.state, c.to);
    EXPECT_EQ(b.IsWaiting(), c.waiting);
    EXPECT_EQ(b.goldText->text, "$10");
    if (b.state != c.from) {
      EXPECT_EQ(Interactable(b), b.state == "CanBuy" || b.state == "AdButton");
      EXPECT_EQ(Icon(b), b.state == "AdButton");
    }
  }
}

TEST_F(Buttons, MergeTransitions) {
  struct Case {
    const char* from;
    bool affordable, possible, ads;
    const char* to;
    bool waiting;
  };
  const Case cases[] = {
      {"NoMerge", true, true, false, "CanBuy", false},    {"AdButton", true, true, true, "CanBuy", false},
      {"NoAds", false, true, true, "NoMoney", true},      {"CanBuy", false, true, true, "NoMoney", true},
      {"NoMerge", false, true, true, "NoMoney", true},    {"AdButton", false, true, false, "NoAds", false},
      {"CanBuy", false, true, false, "NoAds", false},     {"NoMerge", false, true, false, "NoAds", false},
      {"CanBuy", true, false, true, "NoMerge", false},    {"AdButton", false, false, true, "NoMerge", false},
      {"NoMoney", false, false, true, "NoMoney", false},  {"NoAds", true, false, false, "NoAds", false},
      {"AdButton", false, true, true, "AdButton", false},
  };
  ButtonClass& b = mergeButton();  // costs 20
  gm().cars[0].carLevel = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.from << (c.affordable ? " affordable" : " too dear")
                 << (c.possible ? " possible" : " impossible") << (c.ads ? " ads" : " no ads"));
    gm().cars[0].cars.clear();
    if (c.possible)
      for (int i = 0; i < 3; ++i) ParkCar(0, FirstRoad(), 0.2f * static_cast<float>(i + 1));
    b.StopWaiting();
    b.state = c.from;
    b.adsEnabled = c.ads;
    gm().gold = c.affordable ? 20 : 19;
    buttons->ProcessMerge();
    EXPECT_EQ(b.state, c.to);
    EXPECT_EQ(b.IsWaiting(), c.waiting);
  }
}

TEST_F(Buttons, AnAdvertisementIsOfferedTwoGameSecondsAfterTheMoneyRanShort) {
  ButtonClass& b = button(kAddCarTrack);
  b.adsEnabled = true;
  SetGold(10);
  ASSERT_EQ(b.state, "CanBuy");
  SetGold(0);
  ASSERT_EQ(b.state, "NoMoney");
  EXPECT_FALSE(Interactable(b));
  engine.time().timeScale = 2;  // game time runs twice as fast: one real second
  Frames(58);
  EXPECT_EQ(b.state, "NoMoney");
  Frames(3);
  EXPECT_EQ(b.state, "AdButton");
  EXPECT_TRUE(Interactable(b));
  EXPECT_TRUE(Icon(b));
  // Offered while the money stays short, bought as soon as it suffices.
  Refresh();
  EXPECT_EQ(b.state, "AdButton");
  SetGold(10);
  EXPECT_EQ(b.state, "CanBuy");
  EXPECT_FALSE(Icon(b));
}

TEST_F(Buttons, ABecomingAffordableButtonStopsItsWait) {
  ButtonClass& b = button(kAddCarTrack);
  b.adsEnabled = true;
  SetGold(10);
  SetGold(0);
  SetGold(10);
  Frames(150);
  EXPECT_EQ(b.state, "CanBuy");
}

TEST_F(Buttons, SizeUpReachesMaxAtTheLastSectionOfTheLastLevel) {
  ButtonClass& b = button(kSizeUpTrack);
  b.adsEnabled = true;
  gm().upgrades[kSizeUpTrack].upgradeLevel = 3;  // (1, 0): the next level is not the end
  SetGold(0);
  EXPECT_EQ(b.state, "NoMoney");
  gm().upgrades[kSizeUpTrack].upgradeLevel = 4;  // (1, 1), the last of five sections
  Refresh();
  EXPECT_EQ(b.state, "Max");
  EXPECT_EQ(b.goldText->text, "MAX");
  EXPECT_FALSE(Interactable(b));
  EXPECT_FALSE(b.IsWaiting());
  Frames(180);
  EXPECT_EQ(b.state, "Max");  // never an advertisement
  SetGold(100000);
  EXPECT_EQ(b.state, "Max");
}

TEST_F(Buttons, GateIncomeWaitsForTheNextGatesRoad) {
  ButtonClass& b = button(kGateIncomeTrack);
  gm().upgrades[kGateIncomeTrack].upgradeLevel = 1;  // next gate g2 stands on lane c, hidden in section 0
  SetGold(100000);
  EXPECT_EQ(b.state, "Max");
  EXPECT_EQ(b.goldText->text, "Size up first");  // not finished: MAX would read as the end
  gm().upgrades[kSizeUpTrack].upgradeLevel = 1;
  lm->SwitchLevel();  // section 1 shows lane c
  Refresh();
  EXPECT_EQ(b.state, "CanBuy");
  EXPECT_EQ(b.goldText->text, "$175");
  gm().upgrades[kGateIncomeTrack].upgradeLevel = 3;  // the last of four gates
  Refresh();
  EXPECT_EQ(b.state, "Max");
  EXPECT_EQ(b.goldText->text, "MAX");
}

// Each purchase button says in a short second line what it gives; the merge names the kind it
// makes.
TEST_F(Buttons, SecondLineSaysWhatAPurchaseGives) {
  for (ButtonClass* b : {&button(0), &button(1), &button(2), &mergeButton()})
    b->giveText = Ref<Text>(engine.scene().CreateObject("Gives", &b->gameObject())->AddComponent<Text>());
  gm().upgrades[kSizeUpTrack].upgradeLevel = 1;
  lm->SwitchLevel();
  Refresh();
  EXPECT_EQ(button(kAddCarTrack).giveText->text, "+1 car");
  EXPECT_EQ(button(kSizeUpTrack).giveText->text, "next area");
  EXPECT_EQ(button(kGateIncomeTrack).giveText->text, "+1 gate");
  EXPECT_EQ(mergeButton().giveText->text, "needs 3 alike");
  gm().cars[0].carLevel = 3;
  for (int i = 0; i < 3; ++i) ParkCar(0, FirstRoad(), 0.1f + 0.2f * static_cast<float>(i));
  Refresh();
  EXPECT_EQ(mergeButton().giveText->text, "3 \u2192 1 K1");
}

TEST_F(Buttons, RepeatedTapsRestartThePulseWithoutGrowing) {
  Transform& t = button(kAddCarTrack).transform();
  float largest = 0;
  for (int tap = 0; tap < 4; ++tap) {
    SizeUpExtension::SizeUpAnimation(t, "AddCar");
    for (int f = 0; f < 8; ++f) {
      Frames(1);
      largest = std::max(largest, t.localScale().x);
    }
  }
  EXPECT_LE(largest, 1.2f + 1e-5f);
  engine.time().timeScale = 0;  // real time: a paused game still pulses
  Frames(40);
  EXPECT_FLOAT_EQ(t.localScale().x, 1.0f);
}

TEST_F(Buttons, TheIdleWiggleTurnsEveryDelayRealSeconds) {
  auto* jump = button(kAddCarTrack).gameObject().AddComponent<ButtonJump>();
  jump->delay = 1;
  engine.time().timeScale = 0;  // real time: it wiggles in a paused game too
  auto angle = [&] {            // signed degrees about z
    const float z = jump->transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  Frames(60);
  EXPECT_NEAR(angle(), 0.0f, 1e-3f);
  float highest = 0, lowest = 0;
  for (int f = 0; f < 40; ++f) {  // the wiggle takes 0.375 s
    Frames(1);
    highest = std::max(highest, angle());
    lowest = std::min(lowest, angle());
  }
  EXPECT_NEAR(highest, 10.0f, 1e-3f);
  EXPECT_NEAR(lowest, -10.0f, 1e-3f);
  EXPECT_NEAR(angle(), 0.0f, 1e-3f);
  Frames(56);  // into the next wiggle, one second after the first ended
  EXPECT_GT(angle(), 1.0f);
}

class BuiltButtons : public EconomyScene {
 protected:
  void SetUp() override {
    withWidgets = true;
    Build();
    EndTutorial();
  }
};

TEST_F(BuiltButtons, AFingerOnAddCarBuysThroughTheDispatch) {
  SetGold(100);
  Button* addCar = engine.ui().FindButton("AddCar");
  ASSERT_NE(addCar, nullptr);
  for (const char* name : {"SizeUp", "Income", "Merge"})
    EXPECT_NE(engine.ui().FindButton(name), nullptr) << name;
  EXPECT_EQ(button(kAddCarTrack).goldText->text, "$10");
  ASSERT_TRUE(engine.ui().Click(*addCar));
  Frames(1);
  EXPECT_EQ(gm().gold, 90);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
  // A button that is not interactable takes the finger and buys nothing.
  SetGold(0);
  ASSERT_FALSE(addCar->interactable);
  engine.ui().Click(*addCar);
  Frames(1);
  EXPECT_EQ(gm().cars[0].carLevel, 2);
}

}  // namespace
}  // namespace lt
