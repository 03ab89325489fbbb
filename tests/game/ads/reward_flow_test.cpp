// The rewarded-advertisement flow: one pending reward, the notice, the service's results, the
// granted purchases and boosts, and development mode.
#include "tests/support/ads_fixture.h"

#include "platform/ui/graphic.h"

#include <gmock/gmock.h>

namespace lt {
namespace {

using ::testing::ElementsAre;

// Follows a rewarded advertisement from the button tap to the grant. A button method reports the
// tap, then either shows the notice or leaves its request in currentRewarded while the service
// shows the advertisement. ResolveRewarded plays the service's answer, and of the results tried
// here Finished is the one that grants. SetUp supplies a hidden notice with a Text whose alpha can
// be read, runs one frame so that play has started, and then clears the reports. That order
// matters, because the exact event lists would otherwise include reports from the start of play.
class RewardFlow : public testing_ads::AdsScene {
 protected:
  void SetUp() override {
    Build();
    EndTutorial();
    GameObject* notice = engine.scene().CreateObject("NoAds");
    noticeText = notice->AddComponent<Text>();
    notice->SetActive(false);
    ads().noAdsText = Ref<GameObject>(notice);
    Frames(1);  // start of play
    analytics().calls.clear();
  }
  bool NoticeShown() { return ads().noAdsText->activeSelf(); }
  Text* noticeText = nullptr;
};

TEST_F(RewardFlow, NoAdvertisementShowsTheNoticeAndReportsOnlyTheTap) {
  adService().rewardedAvailable = false;
  ads().AddIncomeButton();
  EXPECT_TRUE(NoticeShown());
  EXPECT_FLOAT_EQ(noticeText->color.a, 1);
  EXPECT_TRUE(adService().rewardedShown.empty());
  // Nothing may stay pending after a refusal, or the next tap would be refused as well.
  EXPECT_FALSE(ads().currentRewarded.has_value());
  EXPECT_THAT(Events(), ElementsAre(R"(event rw_tapped 1 {"activity_name":"AddIncome"})"));
  // Full for half a second, fading for another half, then gone.
  Frames(45);
  // At 60 frames a second, 45 frames are 0.75 s, in the middle of the fade. Twenty more make about
  // 1.08 s, just past its end.
  EXPECT_TRUE(NoticeShown());
  EXPECT_LT(noticeText->color.a, 1);
  Frames(20);
  EXPECT_FALSE(NoticeShown());
}

TEST_F(RewardFlow, SecondRequestWhilePendingShowsTheNoticeAndTheFirstIsStillGranted) {
  ads().SpeedUpButton();
  // The refused request still reports its tap, but it gets no impression and does not replace the
  // pending SpeedUp.
  ads().AddIncomeButton();
  EXPECT_TRUE(NoticeShown());
  EXPECT_THAT(adService().rewardedShown, ElementsAre("SpeedUp"));
  ASSERT_TRUE(adService().ResolveRewarded(RewardedResult::Finished));
  EXPECT_EQ(ads().adDetails[kSpeedSlot].multiplierValue, 3);
  // 1 is this slot's neutral value, so the refused request left no boost behind.
  EXPECT_EQ(ads().adDetails[kIncomeSlot].multiplierValue, 1);
  EXPECT_FALSE(ads().currentRewarded.has_value());
  EXPECT_THAT(Events(), ElementsAre(R"(event rw_tapped 1 {"activity_name":"SpeedUp"})",
                                    R"(event rw_impression 1 {"activity_name":"SpeedUp"})",
                                    R"(event rw_tapped 1 {"activity_name":"AddIncome"})",
                                    R"(event rw_completed 1 {"activity_name":"SpeedUp"})",
                                    R"(event booster_used 1 {"type":"SpeedUp"})"));
  EXPECT_THAT(testing_ads::Lines(reporter().calls), ElementsAre("log watch_rewarded"));
}

TEST_F(RewardFlow, AutoTapIsTappedUnderTheButtonNameAndRewardedUnderItsOwn) {
  ads().AutoTapButton();
  adService().ResolveRewarded(RewardedResult::Failed);
  // The tap and the later reports carry different names, so matching them by activity_name has to
  // allow for both.
  EXPECT_THAT(Events(), ElementsAre(R"(event rw_tapped 1 {"activity_name":"AutoTapButton"})",
                                    R"(event rw_impression 1 {"activity_name":"AutoTap"})",
                                    R"(event rw_failed 1 {"activity_name":"AutoTap"})"));
  EXPECT_EQ(ads().adDetails[kAutoTapSlot].multiplierValue, 1);
  EXPECT_FALSE(ads().currentRewarded.has_value());
}

TEST_F(RewardFlow, SkippedAndFailedGrantNothingAndTheNextRequestIsShown) {
  // Both results run in one scene on purpose. If the skipped request stayed pending, the second
  // tap would be refused and the final count of shown advertisements would be 1 instead of 2.
  for (RewardedResult result : {RewardedResult::Skipped, RewardedResult::Failed}) {
    SCOPED_TRACE(static_cast<int>(result));
    analytics().calls.clear();
    ads().IncreaseSizeButton();
    adService().ResolveRewarded(result);
    EXPECT_EQ(gm().upgrades[kSizeUpTrack].upgradeLevel, 0);
    EXPECT_FALSE(ads().currentRewarded.has_value());
    const bool failed = result == RewardedResult::Failed;
    EXPECT_EQ(Events().size(), failed ? 3u : 2u);  // tap, impression and the failure only
  }
  EXPECT_EQ(adService().rewardedShown.size(), 2u);
}

TEST_F(RewardFlow, FinishedGrantsExactlyOnceAndALateResultIsIgnored) {
  SetGold(7);
  ads().IncreaseSizeButton();
  adService().ResolveRewarded(RewardedResult::Finished);
  EXPECT_EQ(gm().upgrades[kSizeUpTrack].upgradeLevel, 1);
  // Calls the manager directly, past the service. Had the first result not cleared the pending
  // request, the level would rise to 2 here.
  ads().RewardedAdResultCallback(RewardedResult::Finished);  // nothing pending any more
  EXPECT_EQ(gm().upgrades[kSizeUpTrack].upgradeLevel, 1);
  EXPECT_EQ(gm().gold, 7);  // a granted purchase is not paid for
}

TEST_F(RewardFlow, PurchaseButtonsInTheirAdvertisementStatePayOutThroughTheAd) {
  // With no gold an ordinary purchase cannot be paid for, so a higher level has to come from the
  // advertisement.
  SetGold(0);
  const int gatesBefore = gm().upgrades[kGateIncomeTrack].upgradeLevel;
  // The button's state decides the route: in "AdButton" the purchase method asks for an
  // advertisement.
  button(kGateIncomeTrack).state = "AdButton";
  pm->IncreaseGatesButton();
  EXPECT_THAT(adService().rewardedShown, ElementsAre("IncreaseGates"));
  adService().ResolveRewarded(RewardedResult::Finished);
  EXPECT_EQ(gm().upgrades[kGateIncomeTrack].upgradeLevel, gatesBefore + 1);

  // The add-car reward: three kind-0 cars, half a game second apart, no upgrade level.
  button(kAddCarTrack).state = "AdButton";
  const int owned = gm().cars[0].carLevel;
  pm->IncreaseCarCountButton();
  adService().ResolveRewarded(RewardedResult::Finished);
  // The first car arrives with the result itself. The others follow at 30 and 60 frames, so the
  // checks at 31 and 61 frames each leave one spare, and the last 60 frames show that there is no
  // fourth.
  EXPECT_EQ(gm().cars[0].carLevel, owned + 1);
  Frames(31);
  EXPECT_EQ(gm().cars[0].carLevel, owned + 2);
  Frames(30);
  EXPECT_EQ(gm().cars[0].carLevel, owned + 3);
  Frames(60);
  EXPECT_EQ(gm().cars[0].carLevel, owned + 3);
  EXPECT_EQ(store->GetInt("K0"), owned + 3);
  EXPECT_EQ(gm().upgrades[kAddCarTrack].upgradeLevel, 0);
}

TEST_F(RewardFlow, AdvertisementMergeLeavesTheMergeButtonInCanBuy) {
  gm().cars[0].carLevel = 3;
  // The parked cars match the owned count of three, so the merge finds real cars to use up and
  // yields one of kind 1.
  for (float f : {0.2f, 0.4f, 0.6f}) ParkCar(0, FirstRoad(), f);
  SetGold(0);
  ads().MergeButton();
  adService().ResolveRewarded(RewardedResult::Finished);
  EXPECT_EQ(gm().merge.mergeLevel, 1);
  EXPECT_EQ(gm().cars[1].carLevel, 1);
  // The button ends in "CanBuy" even though the gold is 0, so this state does not mean that the
  // next merge is affordable.
  EXPECT_EQ(mergeButton().state, "CanBuy");
}

TEST_F(RewardFlow, DevelopmentModeGrantsWithoutAnAdvertisementOnlyWhenReady) {
  engine.devMode = true;
  // In development mode this flag takes the place of the service's own availability. When it is
  // false the tap is refused with the usual notice.
  ads().adReady = false;
  ads().EvolveCarsButton();
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(ads().adDetails[kEvolveSlot].multiplierValue, 0);
  ads().adReady = true;
  analytics().calls.clear();
  ads().EvolveCarsButton();
  EXPECT_EQ(ads().adDetails[kEvolveSlot].multiplierValue, 1);
  EXPECT_TRUE(adService().rewardedShown.empty());
  // No rw_impression stands between the tap and the completion, because no advertisement was
  // shown.
  EXPECT_THAT(Events(), ElementsAre(R"(event rw_tapped 1 {"activity_name":"EvolveCars"})",
                                    R"(event rw_completed 1 {"activity_name":"EvolveCars"})",
                                    R"(event booster_used 1 {"type":"EvolveCars"})"));
}

TEST_F(RewardFlow, ServiceIsStartedWithTheKeyAndLoadsTheBannerOnceReady) {
  EXPECT_EQ(adService().initializeKeys.size(), 1u);
  // The banner waits for the service's initialized callback, so right after the start the count is
  // still 0.
  EXPECT_EQ(adService().bannerLoads, 0);
  adService().FireInitialized();
  EXPECT_EQ(adService().bannerLoads, 1);
  adService().FireAdFailed("no fill");  // received and ignored
}

}  // namespace
}  // namespace lt
