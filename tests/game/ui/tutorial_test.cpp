// The tutorial: steps offered and completed in order, refused presses, income paused while a
// pointer waits, the advertisement option after the last step, and a restart ending it.
#include "tests/support/economy_scene.h"

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "ui/hand.h"
#include "ui/tutorial.h"

namespace lt {
namespace {

using testing_economy::EconomyScene;

class Tutorial : public EconomyScene {
 protected:
  void SetUp() override {
    Build();
    for (int i = 0; i < kTutorialStepCount; ++i) {
      GameObject* hand = engine.scene().CreateObject("Hand " + std::to_string(i));
      hand->SetActive(false);
      ui().tutorialHands.emplace_back(hand);
    }
  }
  bool HandShown(int step) { return ui().tutorialHands[static_cast<size_t>(step)]->activeSelf(); }
  int ShownHands() {
    int n = 0;
    for (int i = 0; i < kTutorialStepCount; ++i) n += HandShown(i) ? 1 : 0;
    return n;
  }
};

TEST_F(Tutorial, WalksTheSixStepsAndPausesIncomeWhileAPointerWaits) {
  ASSERT_EQ(ui().tutorialProgression, 0);
  SetGold(9);  // the first car costs 10: nothing offered yet
  EXPECT_EQ(ShownHands(), 0);
  EXPECT_FALSE(ui().tutorialInProgress);
  gm().IncreaseMoney(0, Vec3(0));  // a K0 pass pays 10
  EXPECT_EQ(gm().gold, 19);
  Refresh();
  EXPECT_TRUE(HandShown(0));
  EXPECT_TRUE(ui().tutorialInProgress);
  gm().IncreaseMoney(0, Vec3(0));  // the pointer waits: the gates pay nothing
  EXPECT_EQ(gm().gold, 19);
  EXPECT_FALSE(store->HasKey("TutorialProgression"));

  pm->IncreaseCarCountButton();  // step 0 done, the tap offered at once
  EXPECT_EQ(gm().gold, 9);
  EXPECT_EQ(store->GetInt("TutorialProgression"), 1);
  EXPECT_FALSE(HandShown(0));
  EXPECT_TRUE(HandShown(1));
  EXPECT_TRUE(ui().tutorialInProgress);

  pm->SpeedUp();  // step 1
  EXPECT_EQ(ui().tutorialProgression, 2);
  EXPECT_FALSE(ui().tutorialInProgress);
  EXPECT_EQ(ShownHands(), 0);

  // Step 2: the other purchase buttons are refused, taps still speed the traffic up.
  SetGold(1000);
  EXPECT_TRUE(HandShown(kGateIncomeStep));
  pm->IncreaseCarCountButton();
  pm->MergeButton();
  pm->IncreaseSizeButton();
  EXPECT_EQ(gm().gold, 1000);
  gm().tapSpeed = 1;
  pm->SpeedUp();
  EXPECT_FLOAT_EQ(gm().tapSpeed, 2.0f);
  EXPECT_EQ(ui().tutorialProgression, 2);
  pm->IncreaseGatesButton();
  EXPECT_EQ(ui().tutorialProgression, 3);

  // Step 3 is offered on the merge price alone, before three equal cars exist.
  Refresh();
  EXPECT_TRUE(HandShown(kMergeStep));
  EXPECT_FALSE(pm->CanMerge());
  pm->MergeButton();
  EXPECT_EQ(ui().tutorialProgression, 4);

  Refresh();
  EXPECT_TRUE(HandShown(kSizeUpStep));
  pm->IncreaseSizeButton();
  EXPECT_EQ(ui().tutorialProgression, 5);
  EXPECT_TRUE(HandShown(kCameraStep));  // offered at once
  EXPECT_FALSE(button(0).adsEnabled);

  TriggerCamera(ui());
  EXPECT_EQ(ui().tutorialProgression, 6);
  EXPECT_EQ(store->GetInt("TutorialProgression"), 6);
  EXPECT_EQ(ShownHands(), 0);
  for (ButtonClass* b : {&button(0), &button(1), &button(2), &mergeButton()}) EXPECT_TRUE(b->adsEnabled);
  // Over: every action may run.
  EXPECT_TRUE(IncreaseTutorialProgression(ui(), 0));
  EXPECT_EQ(ui().tutorialProgression, 6);
}

TEST_F(Tutorial, ButtonsOfferNoAdvertisementUntilTheTutorialIsOver) {
  ui().tutorialProgression = 5;
  ButtonClass& b = button(kAddCarTrack);
  SetGold(10);
  SetGold(0);
  EXPECT_EQ(b.state, "NoAds");
  TriggerCamera(ui());
  Refresh();
  EXPECT_EQ(b.state, "NoMoney");
  Frames(125);
  EXPECT_EQ(b.state, "AdButton");
}

TEST_F(Tutorial, ARestartAfterStepZeroEndsIt) {
  SetGold(100);
  pm->IncreaseCarCountButton();
  ASSERT_EQ(store->GetInt("TutorialProgression"), 1);

  engine.scene().Clear();
  Build();  // the next launch
  EXPECT_EQ(ui().tutorialProgression, 100);
  EXPECT_EQ(store->GetInt("TutorialProgression"), 100);
  SetGold(1000);
  EXPECT_FALSE(ui().tutorialInProgress);
  gm().IncreaseMoney(0, Vec3(0));
  EXPECT_EQ(gm().gold, 1010);
  // A finished tutorial lets the buttons offer advertisements from the start.
  Frames(1);
  EXPECT_TRUE(button(0).adsEnabled);
}

TEST(HandImage, PressesExactlyWhileTheFingerTouchesAndFollowsIt) {
  Engine engine;
  ManualClock clock;
  GameObject* canvasObject = engine.scene().CreateObject("Canvas");
  auto* canvas = canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<RectTransform>()->StretchToParent();
  GameObject* handObject = engine.scene().CreateObject("Hand", canvasObject);
  auto* rect = handObject->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = Vec2(0, 0);
  Hand* hand = handObject->AddComponent<Hand>();
  Image* pressing = engine.scene().CreateObject("Down", handObject)->AddComponent<Image>();
  Image* resting = engine.scene().CreateObject("Up", handObject)->AddComponent<Image>();
  hand->handSpriteRenderers = {Ref<Image>(pressing), Ref<Image>(resting)};

  engine.RunFrames(clock, 1);
  EXPECT_FALSE(pressing->enabled());
  EXPECT_TRUE(resting->enabled());
  engine.input().QueuePointerDown(0, Vec2(270, 480));
  engine.RunFrames(clock, 1);
  EXPECT_TRUE(pressing->enabled());
  EXPECT_FALSE(resting->enabled());
  const float scale = canvas->scaleFactor();
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 270 / scale);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 480 / scale);
  engine.input().QueuePointerUp(0, Vec2(270, 480));
  engine.RunFrames(clock, 1);
  EXPECT_FALSE(pressing->enabled());
  EXPECT_TRUE(resting->enabled());
}

}  // namespace
}  // namespace lt
