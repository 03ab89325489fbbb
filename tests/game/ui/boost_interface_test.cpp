// The built boost interface: every slot's button and pop-up reach the ad manager's reward flow,
// the boost presentation lands on the built widgets, and the notice and rating panel are wired.
#include "tests/support/ads_fixture.h"

#include "platform/log.h"
#include "platform/services/platform_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"
#include "ui/boost_interface.h"

#include <gmock/gmock.h>

#include <array>
#include <string>

namespace lt {
namespace {

// Per slot: the reward its advertisement grants and the slot's effect value while it runs.
struct SlotCase {
  int slot;
  const char* reward;
  float running;
};
constexpr std::array<SlotCase, kBoostSlotCount> kSlots{{
    {kFeverSlot, "FeverCar", 1},
    {kAutoTapSlot, "AutoTap", 2},
    {kSpeedSlot, "SpeedUp", 3},
    {kIncomeSlot, "AddIncome", 3},
    {kEvolveSlot, "EvolveCars", 1},
    {kNewCarSlot, "AddLastCar", 0},  // no effect value: one car of the best level
}};

class BoostInterface : public testing_ads::AdsScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    canvas = engine.scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->StretchToParent();
    CreateBoostInterface(*canvas, ads(), ui());
    Frames(1);  // the ad manager's start
  }
  AdsM::AdButtonsClass& Slot(int i) { return ads().adDetails[static_cast<std::size_t>(i)]; }
  // Presses the named button as a finger would and runs the frame that delivers the press.
  void Click(const std::string& name) {
    Button* button = engine.ui().FindButton(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(engine.ui().Click(*button)) << name;
    Frames(1);
  }
  GameObject* Layer() { return Slot(0).popUpPanel->parent()->parent(); }
  // Every slot offered once, as the ad manager's start shows them.
  void OfferAll() {
    for (const auto& s : ads().adDetails) store->SetInt(s.name + "AdOpened", 1);
    ads().PrepareAds();
  }
  GameObject* canvas = nullptr;
};

TEST_F(BoostInterface, ButtonsStayHiddenUntilOfferedAndPanelsStartClosed) {
  for (int i = 0; i < kBoostSlotCount; ++i) {
    SCOPED_TRACE(i);
    const AdsM::AdButtonsClass& s = Slot(i);
    ASSERT_TRUE(Exists(s.buttonObject) && Exists(s.text) && Exists(s.timer) && Exists(s.adImage) &&
                Exists(s.rayImage) && Exists(s.popUpPanel));
    EXPECT_EQ(s.buttonObject->name, BoostButtonName(s.name));
    EXPECT_FALSE(s.buttonObject->activeSelf());
    EXPECT_FALSE(s.popUpPanel->activeSelf());
    EXPECT_EQ(s.popUpPanel->parent()->parent(), Layer());  // one layer holds every offer panel
  }
  ASSERT_TRUE(Exists(ads().add3CarOffer) && Exists(ads().noAdsText) && Exists(ui().rateUsPanel));
  EXPECT_EQ(ads().add3CarOffer->parent()->parent(), Layer());
  EXPECT_TRUE(Exists(ads().newCarImage) && Exists(ads().newCarImagePopUp) && Exists(ads().newCarButtonImage));
  EXPECT_FALSE(Layer()->activeSelf());
  EXPECT_FALSE(ads().noAdsText->activeSelf());
  EXPECT_FALSE(ui().rateUsPanel->activeSelf());

  // A slot offered before this launch is shown by the next start.
  store->SetInt(Slot(kIncomeSlot).name + "AdOpened", 1);
  ads().PrepareAds();
  EXPECT_TRUE(Slot(kIncomeSlot).buttonObject->activeSelf());
  EXPECT_FALSE(Slot(kSpeedSlot).buttonObject->activeSelf());
}

TEST_F(BoostInterface, EveryBoostButtonGrantsItsBoostOnItsOwnWidgets) {
  OfferAll();
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.reward);
    const int carsBefore = gm().cars[0].carLevel;
    Click(BoostButtonName(Slot(c.slot).name));
    ASSERT_FALSE(adService().rewardedShown.empty());
    EXPECT_EQ(adService().rewardedShown.back(), c.reward);
    ASSERT_TRUE(adService().ResolveRewarded(RewardedResult::Finished));
    const AdsM::AdButtonsClass& s = Slot(c.slot);
    if (c.slot == kNewCarSlot) {
      EXPECT_EQ(gm().cars[0].carLevel, carsBefore + 1);  // a new player's best level is kind 0
      continue;
    }
    EXPECT_EQ(s.multiplierValue, c.running);
    // The running boost shows its countdown and glow in place of its caption and ad mark.
    Frames(1);
    EXPECT_TRUE(s.timer->activeSelf());
    EXPECT_TRUE(s.rayImage->activeSelf());
    EXPECT_FALSE(s.text->activeSelf());
    EXPECT_FALSE(s.adImage->activeSelf());
    EXPECT_FALSE(s.timer->GetComponent<Text>()->text.empty());
  }
  EXPECT_EQ(adService().rewardedShown.size(), kSlots.size());
}

TEST_F(BoostInterface, PopUpAcceptAsksForTheSlotsRewardAndCloseOnlyCloses) {
  struct Offer {
    std::string name;
    const char* reward;
    std::function<void()> open;
  };
  std::vector<Offer> offers;
  for (const SlotCase& c : kSlots)
    offers.push_back({Slot(c.slot).name, c.reward, [this, i = c.slot] { ads().OpenPopUp(i); }});
  offers.push_back({kThreeCarOfferName, "AddClosest3Car", [this] { ads().OpenPopUpAdd3Car(); }});

  for (const Offer& o : offers) {
    SCOPED_TRACE(o.name);
    o.open();
    EXPECT_TRUE(Layer()->activeSelf());
    ASSERT_NE(engine.scene().Find(PopUpName(o.name)), nullptr);  // only active objects are found
    Click(PopUpAcceptName(o.name));
    EXPECT_FALSE(Layer()->activeSelf());
    ASSERT_FALSE(adService().rewardedShown.empty());
    EXPECT_EQ(adService().rewardedShown.back(), o.reward);
    ASSERT_TRUE(adService().ResolveRewarded(RewardedResult::Skipped));

    const std::size_t asked = adService().rewardedShown.size();
    o.open();
    Click(PopUpCloseName(o.name));
    EXPECT_FALSE(Layer()->activeSelf());
    EXPECT_EQ(adService().rewardedShown.size(), asked);
  }
}

TEST_F(BoostInterface, NoAdvertisementShowsTheNoticeAndTheRatingPanelOpensTheStore) {
  OfferAll();
  adService().rewardedAvailable = false;
  Click(BoostButtonName(Slot(kSpeedSlot).name));
  EXPECT_TRUE(ads().noAdsText->activeSelf());
  EXPECT_TRUE(adService().rewardedShown.empty());

  auto& platform = static_cast<ScriptedPlatform&>(*engine.services().platform);
  ui().rateUsPanel->SetActive(true);  // as the first-launch rating prompt shows it
  Click(kRateUsCloseName);
  EXPECT_FALSE(ui().rateUsPanel->activeSelf());
  EXPECT_TRUE(platform.opened.empty());
  ui().rateUsPanel->SetActive(true);
  Click(kRateUsRateName);
  EXPECT_FALSE(ui().rateUsPanel->activeSelf());
  EXPECT_EQ(platform.opened.size(), 1u);
}

TEST_F(BoostInterface, MissingSlotsAreReportedAndGetNoWidgets) {
  AdsM lean;
  lean.adDetails.resize(4);
  lean.adDetails[2].name.clear();
  LogCapture cap;
  GameObject* other = engine.scene().CreateObject("Other Canvas");
  other->AddComponent<Canvas>();
  CreateBoostInterface(*other, lean, ui());
  EXPECT_TRUE(
      cap.Contains("The ad manager has 4 boost slots instead of 6: the missing slots get no button or pop-up",
                   LogLevel::Error));
  EXPECT_TRUE(
      cap.Contains("Boost slot 2 has no name: its objects are named after \"Slot2\"", LogLevel::Error));
  EXPECT_TRUE(Exists(lean.adDetails[3].buttonObject));
  EXPECT_EQ(lean.adDetails[2].popUpPanel->name, "PopUpSlot2");
}

}  // namespace
}  // namespace lt
