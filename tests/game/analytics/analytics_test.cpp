// The reports of the Analytics manager in their order, and the reporter component.
#include "tests/support/ads_fixture.h"

#include "analytics/controller_reporter.h"

#include <gmock/gmock.h>

namespace lt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Pins the text and order of the reports that the Analytics component sends to the analytics,
// attribution and reporter services. SetUp installs scripted services before building the scene
// and then adds the component. A test sets gold or an upgrade level, calls a Send method and
// compares the recorded calls as lines. Here an() is the component under test while analytics() is
// the recorder it writes to. The Send methods report the state they find and buy nothing, so gold
// and levels must be set beforehand.
class Reports : public testing_ads::AdsScene {
 protected:
  void SetUp() override {
    ServiceSettings settings;
    // Each token ends in the number of its level, which lets a test work out the expected one as
    // "tok00" plus the level.
    settings.attributionTokens = {"tok001", "tok002", "tok003", "tok004", "tok005"};
    settings.adNetworkName = "TestMediation";
    engine.SetServices(MakeScriptedServices(settings));
    Build();
    EndTutorial();
    analytics_ = engine.scene().CreateObject("Analytics")->AddComponent<Analytics>();
  }
  Analytics& an() { return *analytics_; }
  // Empties two of the recorders. Attribution tokens are kept apart, so a test that needs them
  // empty clears them itself.
  void Clear() {
    analytics().calls.clear();
    reporter().calls.clear();
  }
  Analytics* analytics_ = nullptr;
};

TEST_F(Reports, LevelStartedAtTheStartWithTheSizeUpLevel) {
  // Set before the first frame, because the report goes out at the start of play with the level
  // found then.
  gm().upgrades[kSizeUpTrack].upgradeLevel = 2;
  Frames(1);
  EXPECT_THAT(Events(), ::testing::Contains("event level_started 2"));
}

TEST_F(Reports, FirstSizeUpCompletesLevelZero) {
  SetGold(250);
  // The size-up level is still 0, so level 0 is reported as completed and level 1 as started. In
  // the transaction "amount" stays 0 and "final_amount" carries the balance of 250.
  an().SendSizeUp();
  EXPECT_THAT(Events(),
              ElementsAre(R"(event upgrade 1 {"source":"SizeUp"})", "level_completed level_completed 0",
                          "level_started level_started 1", "event level_started 1", "event level_completed 0",
                          "event area_unlocked 1",
                          R"(transaction cash_spent 1 {"amount":0,"final_amount":250,"source":"SizeUp"})",
                          "event money 250"));
  EXPECT_THAT(testing_ads::Lines(reporter().calls), ElementsAre("log level_completed_0"));
  EXPECT_THAT(attribution().tokens, IsEmpty());
}

TEST_F(Reports, AttributionFollowsLevelsOneToFiveAndTheReporterEveryFifth) {
  // Level 6 is included to show that attribution stops after the fifth token. The reporter is
  // silent from 1 to 4 and at 6; together with the test above, it logs at 0 and 5.
  for (int level = 1; level <= 6; ++level) {
    SCOPED_TRACE(level);
    Clear();
    attribution().tokens.clear();
    gm().upgrades[kSizeUpTrack].upgradeLevel = level;
    an().SendSizeUp();
    if (level <= 5)
      EXPECT_THAT(attribution().tokens, ElementsAre("tok00" + std::to_string(level)));
    else
      EXPECT_THAT(attribution().tokens, IsEmpty());
    EXPECT_EQ(reporter().calls.size(), level == 5 ? 1u : 0u);
  }
}

TEST_F(Reports, GrantedSizeUpReportsTheRewardThenTheSizeUpWithTheUnchangedBalance) {
  SetGold(40);
  ads().IncreaseSizeButton();
  // Clearing after the tap drops the tap and impression reports, so the completion is the first
  // event left.
  Clear();
  adService().ResolveRewarded(RewardedResult::Finished);
  const std::vector<std::string> events = Events();
  // Stops the test here if there are too few events, since the lines below index into the list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], R"(event rw_completed 1 {"activity_name":"IncreaseSize"})");
  EXPECT_EQ(events[1], R"(event booster_used 1 {"type":"IncreaseSize"})");
  // The granted size-up makes the purchase's own reports; nothing was paid, the balance stands.
  EXPECT_THAT(events, ::testing::Contains(
                          R"(transaction cash_spent 1 {"amount":0,"final_amount":40,"source":"SizeUp"})"));
}

TEST_F(Reports, GatePaymentReportsTheAmountThenTheBalanceBeforeIt) {
  SetGold(100);
  // The gold is left alone: 40 is reported as earned and the balance stays at 100. A caller that
  // added the gold first would have 140 reported as the balance.
  an().EarnedMoney(40);
  EXPECT_THAT(Events(),
              ElementsAre(R"(transaction cash_earned 1 {"amount":0,"final_amount":40,"source":"Gate"})",
                          "event money 100"));
}

TEST_F(Reports, PurchasesAndMerges) {
  SetGold(90);
  // The calls buy nothing, so each group closes with the same balance of 90. A bought car is named
  // "AddCar" in the upgrade event but "BuyCar" in the transaction.
  an().SendCarBought();
  an().SendMergeLevel(4);
  an().SendIncomeClicked();
  EXPECT_THAT(Events(),
              ElementsAre("event BuyCarCount 1", R"(event upgrade 1 {"source":"AddCar"})",
                          R"(transaction cash_spent 1 {"amount":0,"final_amount":90,"source":"BuyCar"})",
                          "event money 90", "event MergeLevel 4", R"(event upgrade 1 {"source":"Merge"})",
                          R"(transaction cash_spent 1 {"amount":0,"final_amount":90,"source":"Merge"})",
                          "event money 90", R"(event upgrade 1 {"source":"Income"})",
                          R"(transaction cash_spent 1 {"amount":0,"final_amount":90,"source":"Income"})",
                          "event money 90"));
}

TEST_F(Reports, EveryTenthTapIsReportedWithLevelTen) {
  // Nine taps stay silent and the tenth sends one report. Ten more send a second, while the
  // counter runs on to 20 without being reset.
  for (int i = 0; i < 9; ++i) an().SendSpeedUp();
  EXPECT_THAT(Events(), IsEmpty());
  an().SendSpeedUp();
  EXPECT_THAT(Events(), ElementsAre("event SpeedUpClicked 10"));
  for (int i = 0; i < 10; ++i) an().SendSpeedUp();
  EXPECT_EQ(Events().size(), 2u);
  EXPECT_EQ(an().speedUpClicked, 20);
  Analytics fresh;  // a new scene counts from 0 again
  EXPECT_EQ(fresh.speedUpClicked, 0);
}

TEST_F(Reports, ButtonTapCarriesTheRealSecondsSinceStart) {
  engine.time().timeScale = 0.5f;
  // Two real seconds are one game second at this scale, so 2.0 proves that real time is used. The
  // parameter called "minute" holds seconds.
  RealSeconds(2);
  Clear();
  an().ButtonTapped("AddCar");
  ASSERT_EQ(analytics().calls.size(), 1u);
  EXPECT_EQ(analytics().calls[0].params["button_name"], "AddCar");
  EXPECT_NEAR(analytics().calls[0].params["minute"].get<double>(), 2.0, 1e-6);
}

TEST_F(Reports, OfferAndInterstitialReports) {
  an().PopUpShown("SpeedUp");
  an().InterstitialShown();
  an().RewardedTapped("X");
  an().RewardedImpression("X");
  an().RewardedFailed("X");
  EXPECT_THAT(Events(), ElementsAre(R"(event popup_shown 1 {"type":"SpeedUp"})", "event interstitial_shown 1",
                                    R"(event rw_tapped 1 {"activity_name":"X"})",
                                    R"(event rw_impression 1 {"activity_name":"X"})",
                                    R"(event rw_failed 1 {"activity_name":"X"})"));
}

// Installs the services but builds no scene, so the reporter is created by the test itself.
// Create() must follow SetServices, because adding the component already starts a dependency check
// with the services in place.
class Reporter : public testing_ads::AdsScene {
 protected:
  void SetUp() override {
    ServiceSettings settings;
    settings.adNetworkName = "TestMediation";
    engine.SetServices(MakeScriptedServices(settings));
  }
  ControllerReporter* Create() {
    return engine.scene().CreateObject("Reporter")->AddComponent<ControllerReporter>();
  }
};

TEST_F(Reporter, StartsOnceAndLogsEachImpressionOnceAcrossReloads) {
  ControllerReporter* first = Create();
  EXPECT_EQ(ControllerReporter::Instance.Get(), first);
  EXPECT_EQ(reporter().pendingChecks(), 1u);
  ControllerReporter* second = Create();  // a second one removes itself
  // The duplicate needs a frame to go away. The first instance stays registered, and the single
  // pending check shows that the second did not start another.
  engine.RunFrame(1.0 / 60);
  EXPECT_EQ(ControllerReporter::Instance.Get(), first);
  (void)second;
  EXPECT_EQ(reporter().pendingChecks(), 1u);

  lt::LogCapture cap;
  // A failed check is logged as an error, yet collection is switched on all the same.
  ASSERT_TRUE(reporter().CompleteDependencyCheck("missing play services"));
  EXPECT_TRUE(reporter().collectionEnabled());
  EXPECT_TRUE(
      cap.Contains("Reporter: could not resolve all dependencies: missing play services", LogLevel::Error));

  adService().FireImpression({"rewarded_video", "NetA", "inst1", std::nullopt});
  EXPECT_THAT(reporter().calls, IsEmpty());  // no revenue, nothing logged
  adService().FireImpression({"rewarded_video", "NetA", "inst1", 0.25});
  // One impression with revenue makes two log calls, the standard name and a custom one, with
  // equal parameters.
  ASSERT_EQ(reporter().calls.size(), 2u);
  EXPECT_EQ(testing_ads::Line(reporter().calls[0]),
            R"(log ad_impression {"ad_platform":"TestMediation","ad_source":"NetA","ad_unit_name":"inst1",)"
            R"("ad_format":"rewarded_video","value":0.25,"currency":"USD"})");
  EXPECT_EQ(reporter().calls[1].name, "custom_ad_impression");
  EXPECT_EQ(reporter().calls[1].params, reporter().calls[0].params);

  // A reloaded scene: the old component is gone, the new one does not start the reporter again.
  engine.scene().Clear();
  Create();
  // The first check was completed above, so 0 means that the new component began none: the started
  // state outlives the component.
  EXPECT_EQ(reporter().pendingChecks(), 0u);
  reporter().calls.clear();
  adService().FireImpression({"banner", "NetB", "inst2", 0.1});
  // Two calls, not four. The old component no longer listens, or the impression would be logged
  // twice over.
  EXPECT_EQ(reporter().calls.size(), 2u);
}

}  // namespace
}  // namespace lt
