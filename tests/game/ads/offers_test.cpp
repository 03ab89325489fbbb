// The offers and the interstitial rhythm: play timer, first offers, auto-tap and new-car offers, the
// rotation, the first-launch rating prompt and the restart after a granted reward.
#include "tests/support/ads_fixture.h"

#include "platform/log.h"
#include "platform/services/platform_service.h"
#include "tuning/remote_tuning.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace lt {
namespace {

using ::testing::ElementsAre;

// Runs the ads manager through simulated time and checks which offers, pop-ups and interstitials
// appear. SetUp builds the scene, ends the tutorial and supplies a hidden rating panel. A test
// then seeds saved keys such as "Timer" or "FirstInter" in the store, advances time with RunFrame,
// Frames or RealSeconds, and reads the outcome from the recorded reports, the scripted ad service
// and the store. The seeds matter because they decide which offers count as already made and
// whether the first-launch path runs. Checks often stand a fraction of a second before and after a
// due time to pin it from both sides.
class Offers : public testing_ads::AdsScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    GameObject* panel = engine.scene().CreateObject("RateUs");
    panel->SetActive(false);
    ui().rateUsPanel = Ref<GameObject>(panel);
  }
  // The types of the pop-ups reported so far, in order.
  std::vector<std::string> PopUps() {
    std::vector<std::string> types;
    for (const ReportedCall& c : analytics().calls)
      if (c.name == "popup_shown") types.push_back(c.params["type"].get<std::string>());
    return types;
  }
  long CountPopUps(const std::string& type) {
    const std::vector<std::string> types = PopUps();
    return std::count(types.begin(), types.end(), type);
  }
  // Marks every timed first offer as made, so only the offer under test opens.
  void AllOffered() {
    // The key is the slot's name plus "AdOpened", for example "SpeedUpAdOpened". Without these
    // marks a test with a high "Timer" would see the timed first offers mixed into its result.
    for (const auto& slot : ads().adDetails) store->SetInt(slot.name + "AdOpened", 1);
  }
  size_t Interstitials() { return adService().interstitialsShown.size(); }
  void Grant() {
    ads().ProcessAds({"Test", nullptr});
    // ASSERT fails when no advertisement was pending. In a helper it leaves the helper, not the
    // calling test, which would carry on.
    ASSERT_TRUE(adService().ResolveRewarded(RewardedResult::Finished));
  }
};

TEST_F(Offers, PlayTimerCountsRealSecondsWhateverTheTimeScale) {
  store->SetInt("Timer", 40);
  engine.RunFrame(0.1);
  engine.time().timeScale = 3;
  // At time scale 3 these ten real seconds are thirty game seconds, so 40 would become 70 if the
  // timer counted game time. The expected 50 rules that out.
  RealSeconds(10);
  EXPECT_EQ(store->GetInt("Timer"), 50);
}

TEST_F(Offers, FirstLaunchShowsTheRatingPromptFifteenSecondsBeforeTheFirstInterstitial) {
  LogCapture cap;
  // The running totals are 104.8, 105.2, 119.8, 120.2, 209.8 and 210.2 s. They bracket the prompt
  // at 105 s, the first interstitial at 120 s and the second 90 s after it.
  RealSeconds(104.8);
  EXPECT_FALSE(ui().rateUsPanel->activeSelf());
  RealSeconds(0.4);
  EXPECT_TRUE(ui().rateUsPanel->activeSelf());
  EXPECT_TRUE(cap.Contains("RateUs", LogLevel::Info));
  // The key is written with the first interstitial, not with the prompt, so up to that moment the
  // launch still counts as a first one.
  EXPECT_FALSE(store->HasKey("FirstInter"));
  RealSeconds(14.6);
  EXPECT_EQ(Interstitials(), 0u);
  RealSeconds(0.4);
  EXPECT_EQ(Interstitials(), 1u);
  EXPECT_TRUE(store->HasKey("FirstInter"));
  EXPECT_TRUE(cap.Contains("InterShown", LogLevel::Info));
  RealSeconds(89.6);
  EXPECT_EQ(Interstitials(), 1u);
  RealSeconds(0.4);
  EXPECT_EQ(Interstitials(), 2u);
}

TEST_F(Offers, LaterLaunchShowsNoPromptAndWaitsForReadiness) {
  store->SetInt("FirstInter", 1);
  adService().interstitialReady = false;
  RealSeconds(100);
  EXPECT_EQ(Interstitials(), 0u);
  EXPECT_FALSE(ui().rateUsPanel->activeSelf());
  adService().interstitialReady = true;
  // The 90 s wait ended while nothing was ready. One tenth of a second being enough now shows that
  // readiness is checked continually, not after another full wait.
  RealSeconds(0.1);
  EXPECT_EQ(Interstitials(), 1u);
  EXPECT_THAT(Events(), ::testing::Contains("event interstitial_shown 1"));
}

TEST_F(Offers, GrantedRewardRestartsTheInterstitialCountdown) {
  store->SetInt("FirstInter", 1);
  RealSeconds(90.2);
  ASSERT_EQ(Interstitials(), 1u);
  RealSeconds(80);
  // The grant comes at 170.2 s, which moves the next interstitial from about 180 s to about 260.2
  // s. The two checks that follow stand at 259.8 and 260.4 s.
  Grant();
  RealSeconds(89.6);  // 169.6 s after the last interstitial, 10 s past its old time
  EXPECT_EQ(Interstitials(), 1u);
  RealSeconds(0.6);
  EXPECT_EQ(Interstitials(), 2u);
}

TEST_F(Offers, RewardDuringTheFirstLaunchPromptRestartsTheCycle) {
  RealSeconds(110);
  ASSERT_TRUE(ui().rateUsPanel->activeSelf());
  // Hidden by hand, so that the last check can pass only if the prompt opens a second time.
  ui().rateUsPanel->SetActive(false);
  Grant();
  // Now 130 s after the start, past the 120 s at which the interrupted cycle would have shown its
  // interstitial. The next step reaches 105.5 s after the grant, where a cycle begun anew shows
  // its prompt.
  RealSeconds(20);
  EXPECT_EQ(Interstitials(), 0u);
  EXPECT_FALSE(store->HasKey("FirstInter"));
  RealSeconds(85.5);
  EXPECT_TRUE(ui().rateUsPanel->activeSelf());
}

TEST_F(Offers, AutoTapOfferOpensAfterAMinuteWithoutATap) {
  store->SetInt("FirstInter", 1);
  RealSeconds(59.5);
  pm->SpeedUp();  // a tap restarts the countdown
  // 119 s have passed in all, but just 59.5 s since the tap. The next second crosses the minute
  // and brings the play time to 120 s, which is not yet enough for the timed SpeedUp offer.
  RealSeconds(59.5);
  EXPECT_TRUE(PopUps().empty());
  RealSeconds(1);
  EXPECT_THAT(PopUps(), ElementsAre("AutoTap"));
  EXPECT_EQ(store->GetInt("AutoTapAdOpened"), 1);
}

TEST_F(Offers, TapsLeaveOneAutoTapCountdownRunning) {
  store->SetInt("FirstInter", 1);
  engine.RunFrame(0.1);
  const int waitsBefore = engine.routines().RunningCount(&ads(), "Waiter");
  // The 200 taps take about 3.3 s, far less than the one-minute countdown, so no offer opens
  // meanwhile. A restart that left its old wait running would raise the count with each tap.
  for (int i = 0; i < 200; ++i) {
    pm->SpeedUp();
    engine.RunFrame(1.0 / 60);
  }
  engine.RunFrame(1.0 / 60);  // the countdowns of the stopped restarts see it and end
  EXPECT_EQ(engine.routines().RunningCount(&ads(), "Waiter"), waitsBefore);
}

TEST_F(Offers, TimedFirstOffersOpenOnceWhenThePlayTimePassesTheirThreshold) {
  store->SetInt("Timer", 120);
  engine.RunFrame(0.1);
  EXPECT_TRUE(PopUps().empty());  // strictly above the threshold
  store->SetInt("Timer", 121);
  engine.RunFrame(0.1);
  // The second frame still has the timer above 120. The saved mark is what keeps the offer from
  // opening again.
  engine.RunFrame(0.1);
  EXPECT_THAT(PopUps(), ElementsAre("SpeedUp"));
  EXPECT_EQ(store->GetInt("SpeedUpAdOpened"), 1);
}

TEST_F(Offers, OffersDueTogetherAreAllMadeAndTheLastStaysOnScreen) {
  std::vector<GameObject*> panels;
  GameObject* layer = engine.scene().CreateObject("Layer");
  GameObject* holder = engine.scene().CreateObject("Holder");
  holder->SetParent(layer, false);
  layer->SetActive(false);
  // The loop variable is a reference because the panel has to be stored in the manager's own slot,
  // not in a copy.
  for (auto& slot : ads().adDetails) {
    GameObject* panel = engine.scene().CreateObject(slot.name + "Panel");
    panel->SetParent(holder, false);
    panel->SetActive(false);
    slot.popUpPanel = Ref<GameObject>(panel);
    panels.push_back(panel);
  }
  store->SetInt("Timer", 1000);
  engine.RunFrame(0.1);
  EXPECT_THAT(PopUps(), ElementsAre("FeverCar", "SpeedUp", "AddIncome", "EvolveCars"));
  // The layer is two levels above the panels and started inactive, so opening an offer has to
  // switch on its ancestors as well as the panel itself.
  EXPECT_TRUE(layer->activeSelf());
  for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i]->activeSelf(), i == kEvolveSlot) << i;
}

TEST_F(Offers, RotationStartsAtThePopUpLoopTime) {
  AllOffered();
  store->SetInt("FirstInter", 1);
  store->SetInt("Timer", 500);
  RealSeconds(45.5);
  EXPECT_EQ(CountPopUps("SpeedUp"), 0);
  store->SetInt("Timer", 555);  // checked again every frame once the first wait is over
  RealSeconds(0.1);
  std::vector<std::string> rotation;
  // AutoTap offers also come up during these tapless minutes and would break the exact order, so
  // they are filtered out and the list is rebuilt on each call.
  auto rotated = [&] {
    rotation.clear();
    for (const std::string& t : PopUps())
      if (t != "AutoTap") rotation.push_back(t);
    return rotation;
  };
  EXPECT_THAT(rotated(), ElementsAre("SpeedUp"));
  RealSeconds(90.5);
  EXPECT_THAT(rotated(), ElementsAre("SpeedUp", "AddIncome"));
  RealSeconds(90.5);
  EXPECT_THAT(rotated(), ElementsAre("SpeedUp", "AddIncome", "EvolveCars"));
  // The index is back at 0 after three offers, so the next one would be SpeedUp again.
  EXPECT_EQ(ads().adIndex, 0);
}

TEST_F(Offers, NegativeTuningWaitsNeverSpinTheRotationOrTheInterstitials) {
  AllOffered();
  store->SetInt("FirstInter", 1);
  store->SetInt("Timer", 600);
  const ScopedTuning tuning(RemoteTuning::FromJsonText(R"({"popup_freq": -90, "inter_freq": -90})", "test"));
  Grant();         // restarts the rotation and the interstitial cycle under the tuning above
  RealSeconds(2);  // used to never return: each wait ended without suspending
  EXPECT_LE(PopUps().size(), 2u * 60u + 2u) << "at most one pop-up per physics step";
  EXPECT_LE(Interstitials(), 2u * 60u + 2u);
}

TEST_F(Offers, NewCarOfferFollowsANewHighestLevelOncePerMerge) {
  Frames(1);
  ads().GetNewCarPopUp();  // only kind 0 owned
  EXPECT_TRUE(PopUps().empty());
  // Going straight from kind 0 to kind 3 is offered in steps. The saved level reads 2 after the
  // first call and 3 after the next two, and the four calls make two pop-ups in total.
  gm().cars[3].carLevel = 1;
  ads().GetNewCarPopUp();
  EXPECT_EQ(store->GetInt("LastCarLevel"), 2);  // one level per merge
  ads().GetNewCarPopUp();
  ads().GetNewCarPopUp();
  EXPECT_EQ(store->GetInt("LastCarLevel"), 3);
  EXPECT_THAT(PopUps(), ElementsAre("AddLastCar", "AddLastCar"));
  EXPECT_EQ(store->GetInt("AddLastCarAdOpened"), 1);
}

TEST_F(Offers, ThreeCarOfferFifteenSecondsAfterTheOneCarRewardOncePerLevel) {
  AllOffered();
  store->SetInt("FirstInter", 1);
  gm().cars[2].carLevel = 1;
  RealSeconds(0.1);
  for (int round = 0; round < 2; ++round) {
    ads().AddLastCarButton();
    adService().ResolveRewarded(RewardedResult::Finished);
    RealSeconds(14.8);
    // The round number doubles as the expected count: 0 before the first offer is due, then 1 left
    // over from the first round.
    EXPECT_EQ(CountPopUps("Add3Car"), round) << round;
    RealSeconds(0.4);
    EXPECT_EQ(CountPopUps("Add3Car"), 1) << round;  // not again for the same level
  }
  EXPECT_EQ(store->GetInt("ClosestCarOffer1"), 1);
}

TEST_F(Offers, RatingControlOpensTheStorePage) {
  ads().AndroidRate();
  auto& platform = static_cast<ScriptedPlatform&>(*engine.services().platform);
  // The expected page is built from the platform's own application id, so the check holds for
  // whichever id the double carries.
  EXPECT_THAT(platform.opened, ElementsAre(StorePageUrl(platform.applicationId())));
}

}  // namespace
}  // namespace lt
