// The outside services: simulated ads, the events file, the reporter's check, the platform and settings.
#include "platform/services/services.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/services/scripted_ad_service.h"
#include "platform/services/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/support/temp_dir.h"

#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace lt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Exercises the services around the game without a network or a real wait: time is passed to
// Update as a step, or read from a clock the test sets. Calls on the simulated ads and the local
// services mostly queue work, and a later Update delivers the callbacks or writes the file, so the
// tests check the state before and after that call. Results are gathered in vectors, in captured
// log lines, or by reading the events file back as JSON. Tests that touch files work in a folder
// of their own.
constexpr float kStep = 0.25f;  // exact in binary, so countdowns end on a known Update

// Console output off: the lines are read back through LogCapture.
class QuietTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsole(false); }
  // The console switch is shared by the whole process, so it has to be turned on again for the
  // tests that run afterwards.
  void TearDown() override { Log::SetConsole(true); }
};
using SimulatedAds = QuietTest;
using ScriptedAds = QuietTest;
using Platform = QuietTest;

// A folder of its own per test, removed afterwards; console output off.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::FreshTestDir("services");
    Log::SetConsole(false);
  }
  void TearDown() override {
    fs::remove_all(root_);
    Log::SetConsole(true);
  }
  // Every line must be a complete JSON document: a blank or half-written line makes parse throw,
  // which fails the test. A file that does not exist gives an empty list.
  std::vector<json> ReadLines(const fs::path& file) const {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }
  fs::path root_;
};

// --- simulated ad network ---

struct AdFixture {
  // Listeners are attached before Initialize so that no early event is missed. Update(0) then
  // delivers what is waiting without moving any countdown. The lambdas hold this pointer, so a
  // fixture must stay where it was built and must not be copied.
  explicit AdFixture(SimulatedAdConfig config) : ads(std::move(config)) {
    ads.onInitialized.AddListener([this] { ++initialised; });
    ads.onAdFailed.AddListener([this](const std::string& m) { failures.push_back(m); });
    ads.onImpression.AddListener([this](const AdImpression& i) { impressions.push_back(i); });
    ads.Initialize("123456789");
    ads.Update(0);
  }
  void Show(std::string_view placement = "FeverCar") {
    // Results are kept in order of arrival, so a test can check both the number of callbacks and
    // their sequence.
    ads.ShowRewarded(placement, [this](RewardedResult r) { results.push_back(r); });
  }
  // Updates until `seconds` of real time have passed.
  void Run(float seconds) {
    // Goes in whole steps of 0.25 s, so 2.0 s is eight Updates. A length that is not a multiple is
    // rounded up: 0.3 s would make two.
    for (float t = 0; t < seconds; t += kStep) ads.Update(kStep);
  }
  SimulatedAdNetwork ads;
  int initialised = 0;
  std::vector<std::string> failures;
  std::vector<AdImpression> impressions;
  std::vector<RewardedResult> results;
};

// Both lengths are whole multiples of kStep, so an ad ends exactly on an Update: the eighth for a
// rewarded ad, the fourth for an interstitial. With no policy the card is left to the player; with
// one, the policy decides the result.
SimulatedAdConfig Config(std::optional<AdOutcomePolicy> policy, float fillRate = 1.0f) {
  SimulatedAdConfig c;
  c.networkName = "testnet";
  c.rewardedFillRate = fillRate;
  c.rewardedSeconds = 2.0f;
  c.interstitialSeconds = 1.0f;
  c.impressionRevenue = 0.5;
  c.headlessPolicy = policy;
  return c;
}

TEST_F(SimulatedAds, HeadlessPolicyEndsEveryAdAfterItsLength) {
  struct Case {
    AdOutcomePolicy policy;
    RewardedResult result;
  };
  for (Case c : {Case{AdOutcomePolicy::Accept, RewardedResult::Finished},
                 Case{AdOutcomePolicy::Skip, RewardedResult::Skipped},
                 Case{AdOutcomePolicy::Fail, RewardedResult::Failed}}) {
    SCOPED_TRACE(std::string(ToString(c.policy)));
    AdFixture f(Config(c.policy));
    EXPECT_EQ(f.initialised, 1);
    ASSERT_TRUE(f.ads.IsRewardedAvailable());
    f.Show();
    ASSERT_TRUE(f.ads.CurrentCard().has_value());
    EXPECT_EQ(f.ads.CurrentCard()->kind, AdKind::Rewarded);
    EXPECT_FALSE(f.ads.IsRewardedAvailable()) << "one full-screen ad at a time";
    // Seven of the eight steps, 1.75 s, which leaves exactly one step on the card. The Update that
    // follows is the one that must end it.
    f.Run(2.0f - kStep);
    EXPECT_TRUE(f.results.empty()) << "ended before its length";
    EXPECT_FLOAT_EQ(f.ads.CurrentCard()->secondsLeft, kStep);
    f.ads.Update(kStep);
    EXPECT_EQ(f.results, std::vector<RewardedResult>{c.result});
    EXPECT_FALSE(f.ads.CurrentCard().has_value());
    EXPECT_TRUE(f.ads.IsRewardedAvailable()) << "the next request is filled at fill rate 1";
    // Interstitials end after their own length, with no callback.
    ASSERT_TRUE(f.ads.IsInterstitialReady());
    f.ads.ShowInterstitial("inter");
    f.Run(1.0f);
    EXPECT_FALSE(f.ads.CurrentCard().has_value());
    // The count is still one, from the rewarded ad, because the interstitial reports no result.
    EXPECT_EQ(f.results.size(), 1u);
  }
}

TEST_F(SimulatedAds, PolicyNoneNeverHasAnAd) {
  AdFixture f(Config(AdOutcomePolicy::None));
  f.Run(10.0f);
  EXPECT_FALSE(f.ads.IsRewardedAvailable());
  EXPECT_FALSE(f.ads.IsInterstitialReady());
  // A request with no ad to show is still answered, so a caller waiting for a result is never left
  // hanging: it gets Failed from the next Update.
  f.Show();
  EXPECT_TRUE(f.results.empty()) << "callbacks wait for Update";
  f.ads.Update(kStep);
  EXPECT_EQ(f.results, std::vector<RewardedResult>{RewardedResult::Failed});
  EXPECT_TRUE(f.impressions.empty());
}

TEST_F(SimulatedAds, PlayerClosesOrWatchesTheCard) {
  AdFixture f(Config(std::nullopt));
  f.Show();
  f.Run(1.0f);
  EXPECT_EQ(f.ads.CurrentCard()->closeLabel, "Skip");
  // Closed after 1 s of the 2 s ad, so it counts as skipped. The card goes away at once while its
  // result waits in the queue.
  f.ads.CloseCard();
  EXPECT_FALSE(f.ads.CurrentCard().has_value());
  EXPECT_TRUE(f.results.empty()) << "the result arrives inside Update, not inside CloseCard";
  f.ads.Update(0);
  EXPECT_EQ(f.results, std::vector<RewardedResult>{RewardedResult::Skipped});

  f.Show();
  // Left open for its full length, the card ends by itself and the result is Finished.
  f.Run(2.0f);
  EXPECT_EQ(f.results.back(), RewardedResult::Finished);
  EXPECT_EQ(f.results.size(), 2u);

  // A second request while a card is up fails; the first still finishes, once.
  f.Show("first");
  // Only the later request fails. Its Failed arrives before the result of "first", whose card goes
  // on counting down undisturbed.
  f.Show("second");
  f.ads.Update(0);
  EXPECT_EQ(f.results.back(), RewardedResult::Failed);
  f.Run(2.0f);
  // Runs on past the end to show that "first" does not report a second time.
  f.Run(2.0f);
  EXPECT_EQ(f.results, (std::vector<RewardedResult>{RewardedResult::Skipped, RewardedResult::Finished,
                                                    RewardedResult::Failed, RewardedResult::Finished}));
}

TEST_F(SimulatedAds, FillRateZeroNeverFillsAndOneAlwaysDoes) {
  // Fills are drawn at random, so a fixed seed keeps the run repeatable.
  Random::Seed(7);
  SimulatedAdConfig never = Config(std::nullopt, 0.0f);
  // Retrying after a single step gives the service many chances to fill during the 40 Updates, so
  // a fill at rate 0 would show up.
  never.reloadSeconds = kStep;
  AdFixture empty(never);
  for (int i = 0; i < 40; ++i) {
    empty.ads.Update(kStep);
    ASSERT_FALSE(empty.ads.IsRewardedAvailable()) << "Update " << i;
  }
  empty.Show();
  empty.ads.Update(0);
  EXPECT_EQ(empty.results, std::vector<RewardedResult>{RewardedResult::Failed});

  AdFixture full(Config(AdOutcomePolicy::Accept, 1.0f));
  for (int i = 0; i < 20; ++i) {
    // Checked before each request: at rate 1 the next ad must be ready as soon as the last one has
    // ended, with no extra Update in between.
    ASSERT_TRUE(full.ads.IsRewardedAvailable()) << "ad " << i;
    full.Show();
    full.Run(2.0f);
  }
  EXPECT_EQ(full.results, std::vector<RewardedResult>(20, RewardedResult::Finished));
}

TEST_F(SimulatedAds, ImpressionsCarryTheAdsData) {
  AdFixture f(Config(AdOutcomePolicy::Accept));
  f.Show("SpeedUp");
  EXPECT_TRUE(f.impressions.empty());
  // Impressions are queued like results, so the list stays empty until this Update.
  f.ads.Update(0);
  ASSERT_EQ(f.impressions.size(), 1u);
  EXPECT_EQ(f.impressions[0].adUnit, "rewarded_video");
  EXPECT_EQ(f.impressions[0].adNetwork, "testnet");
  // The instance name joins the ad unit and the placement with an underscore.
  EXPECT_EQ(f.impressions[0].instanceName, "rewarded_video_SpeedUp");
  EXPECT_EQ(f.impressions[0].revenue, std::optional<double>(0.5));
  // The rewarded ad has to end first, because only one full-screen ad can be up. The banner is not
  // full-screen and loads while the interstitial is showing.
  f.Run(2.0f);
  f.ads.ShowInterstitial("inter");
  f.ads.LoadBanner();
  f.ads.Update(0);
  ASSERT_EQ(f.impressions.size(), 3u);
  EXPECT_EQ(f.impressions[1].adUnit, "interstitial");
  EXPECT_EQ(f.impressions[2].adUnit, "banner");
  EXPECT_TRUE(f.ads.IsBannerVisible());
  f.ads.HideBanner();
  EXPECT_FALSE(f.ads.IsBannerVisible());
}

TEST_F(SimulatedAds, RefusedKeyAndEarlyBannerRaiseAdFailed) {
  // Built without AdFixture, which would initialise the service before the banner could be
  // requested too early.
  SimulatedAdNetwork ads(Config(AdOutcomePolicy::Accept));
  std::vector<std::string> failures;
  ads.onAdFailed.AddListener([&](const std::string& m) { failures.push_back(m); });
  LogCapture log;
  ads.LoadBanner();
  ads.Initialize("");
  ads.Update(0);
  // Both failures are reported, in the order of the calls that caused them.
  EXPECT_EQ(failures, (std::vector<std::string>{"banner requested before the ad service was initialised",
                                                "no application key"}));
  EXPECT_TRUE(
      log.Contains("Ads: no application key (setting adAppKey); no ads will be shown", LogLevel::Error));
  EXPECT_FALSE(ads.IsInitialized());
  EXPECT_FALSE(ads.IsRewardedAvailable());
}

TEST_F(ScriptedAds, TestResolvesRewardedByHand) {
  ScriptedAdService ads;
  std::vector<RewardedResult> results;
  ads.rewardedAvailable = false;
  EXPECT_FALSE(ads.IsRewardedAvailable());
  // The request is queued even though no ad is marked as available: the flag only changes what
  // IsRewardedAvailable answers.
  ads.ShowRewarded("Merge", [&](RewardedResult r) { results.push_back(r); });
  EXPECT_EQ(ads.pendingRewarded(), 1u);
  // The callback runs inside ResolveRewarded, with no Update needed. The return value tells
  // whether a request was waiting; with none left, the call below returns false and logs one
  // error.
  EXPECT_TRUE(ads.ResolveRewarded(RewardedResult::Skipped));
  EXPECT_EQ(results, std::vector<RewardedResult>{RewardedResult::Skipped});
  LogCapture log;
  EXPECT_FALSE(ads.ResolveRewarded(RewardedResult::Finished));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// --- events file ---

class EventsFile : public TempDirTest {
 protected:
  double now = 0;
  // Reads the member on each call, so a test moves time for every service holding this clock by
  // assigning now.
  RealClockFn clock = [this] { return now; };
};

TEST_F(EventsFile, EveryServiceWritesOneLinePerCall) {
  auto services = MakeLocalServices(ServiceSettings{}, {root_, clock, true, false});
  now = 0.5;
  services->analytics->CustomEvent("rw_tapped", 1, {{"activity_name", "FeverCar"}, {"minute", 2.5}});
  services->analytics->Transaction("cash_spent", 1, 0, 120, "BuyCar");
  services->analytics->LevelStarted(3);
  services->reporter->LogEvent("watch_rewarded");  // before collection: kept, written with its time
  now = 0.75;
  services->reporter->EnableCollection();
  services->reporter->LogEvent("ad_impression", {{"value", 0.25}});
  services->attribution->TrackEvent("abc123");
  // Writes out the waiting lines now, since no Update runs in this test.
  services->Flush();

  const auto lines = ReadLines(root_ / kEventsFileName);
  // Three lines from analytics, one for collection, two reporter events and one from attribution.
  ASSERT_EQ(lines.size(), 7u);
  // Compares the whole object, so an added, renamed or missing field fails here too.
  EXPECT_EQ(lines[0],
            json::parse(R"({"t":0.5,"service":"analytics","kind":"event","name":"rw_tapped","level":1,
                                      "params":{"activity_name":"FeverCar","minute":2.5}})"));
  EXPECT_EQ(lines[1]["params"], json::parse(R"({"amount":0,"final_amount":120,"source":"BuyCar"})"));
  EXPECT_EQ(lines[1]["kind"], "transaction");
  EXPECT_EQ(lines[2]["kind"], "level_started");
  EXPECT_EQ(lines[2]["level"], 3);
  EXPECT_EQ(lines[3]["kind"], "collection");
  EXPECT_EQ(lines[4]["name"], "watch_rewarded");
  EXPECT_EQ(lines[4]["t"], 0.5);
  // Reporter events have no level, and the field is left out instead of being written as zero.
  EXPECT_FALSE(lines[4].contains("level"));
  EXPECT_EQ(lines[5]["params"]["value"], 0.25);
  EXPECT_EQ(lines[6], json::parse(R"({"t":0.75,"service":"attribution","kind":"track","name":"abc123",
                                      "params":{}})"));
}

TEST_F(EventsFile, UpdateWritesOnceASecond) {
  auto log = std::make_shared<EventLog>(root_ / "sub" / kEventsFileName, clock);
  LocalAnalytics analytics(log);
  analytics.CustomEvent("money", 100);
  now = 0.9;
  analytics.Update(0.9f);
  // Only 0.9 s have passed, so the line is still in memory and the file has not been created.
  EXPECT_FALSE(fs::exists(root_ / "sub" / kEventsFileName));
  now = 1.0;
  // Completes the first second, so the line is written, and the missing folder "sub" is created on
  // the way.
  analytics.Update(0.1f);
  EXPECT_EQ(ReadLines(root_ / "sub" / kEventsFileName).size(), 1u);
  analytics.CustomEvent("money", 200);
  now = 1.5;
  analytics.Update(0.5f);
  // Half a second after the last write the second event is still waiting.
  EXPECT_EQ(ReadLines(root_ / "sub" / kEventsFileName).size(), 1u);
  log.reset();  // the analytics service still holds it
  now = 2.0;
  // The log must outlive the test's own pointer for this write to happen.
  analytics.Update(0.5f);
  EXPECT_EQ(ReadLines(root_ / "sub" / kEventsFileName).size(), 2u);
}

TEST_F(EventsFile, UnwritableFolderIsLoggedOnceAndKeepsTheLines) {
  // A plain file stands where a folder is needed, so creating "data" beneath it fails whatever
  // rights the user running the test has.
  std::ofstream(root_ / "plain") << "x";
  const fs::path file = root_ / "plain" / "data" / kEventsFileName;
  LogCapture cap;
  {
    auto log = std::make_shared<EventLog>(file, clock);
    LocalAnalytics analytics(log);
    // Each pass is a full second and so a new attempt to write. All three fail, yet the lines stay
    // queued for a later try.
    for (int second = 1; second <= 3; ++second) {
      analytics.CustomEvent("money", second);
      now = second;
      analytics.Update(1.0f);
    }
    EXPECT_EQ(log->waitingLines(), 3u);
  }
  // Counted after the log has been destroyed, so a repeated error on the way out would be caught
  // as well.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1);
  EXPECT_TRUE(cap.Contains(
      "Event log: cannot write " + file.string() + ": Not a directory; events are kept in memory and retried",
      LogLevel::Error));
}

// --- the reporter's dependency check ---

TEST_F(EventsFile, DependencyCheckContinuesOnTheMainThread) {
  auto log = std::make_shared<EventLog>(root_ / kEventsFileName, clock);
  std::thread::id checkThread;
  // The check function runs on a thread of its own and only returns a status; it must not touch
  // state that belongs to the main thread.
  LocalCrashReporter reporter(log, [&] {
    checkThread = std::this_thread::get_id();
    return std::string(CrashReporter::kAvailable);
  });
  std::thread::id continuationThread;
  std::string status;
  reporter.CheckDependenciesAsync([&](const std::string& s) {
    continuationThread = std::this_thread::get_id();
    status = s;
    reporter.EnableCollection();
  });
  // Returns once the check has finished, so checkThread can be read without a race. The
  // continuation has not run yet: it is queued for Update.
  reporter.WaitForChecks();
  EXPECT_NE(checkThread, std::this_thread::get_id());
  EXPECT_TRUE(status.empty()) << "the continuation waits for Update";
  EXPECT_FALSE(reporter.collectionEnabled());
  // Runs the continuation on the calling thread, which is why it may switch collection on
  // directly.
  reporter.Update(0);
  EXPECT_EQ(continuationThread, std::this_thread::get_id());
  EXPECT_EQ(status, "available");
  EXPECT_TRUE(reporter.collectionEnabled());
}

TEST_F(EventsFile, DefaultDependencyCheckNamesAnUncreatableFolder) {
  std::ofstream(root_ / "plain") << "x";
  // Without a check function of its own, a reporter tests whether the folder of its events file
  // can be created. "d" can be made under the test folder but not beneath the plain file, and the
  // status then names the folder and the system's reason.
  LocalCrashReporter good(std::make_shared<EventLog>(root_ / "d" / kEventsFileName, clock));
  LocalCrashReporter bad(std::make_shared<EventLog>(root_ / "plain" / "d" / kEventsFileName, clock));
  std::string goodStatus, badStatus;
  good.CheckDependenciesAsync([&](const std::string& s) { goodStatus = s; });
  bad.CheckDependenciesAsync([&](const std::string& s) { badStatus = s; });
  good.WaitForChecks();
  bad.WaitForChecks();
  good.Update(0);
  bad.Update(0);
  EXPECT_EQ(goodStatus, "available");
  EXPECT_EQ(badStatus,
            "unavailable: cannot create " + (root_ / "plain" / "d").string() + ": Not a directory");
}

// --- platform ---

TEST_F(Platform, HeadlessRunLogsInsteadOfOpening) {
  DesktopPlatform platform("com.lanetown.game", false, /*headless=*/true);
  const std::string store = StorePageUrl(platform.applicationId());
  EXPECT_EQ(store, "https://play.google.com/store/apps/details?id=com.lanetown.game");
  LogCapture log;
  // Returns false because nothing was opened; the address goes to the log instead.
  EXPECT_FALSE(platform.OpenUrl(store));
  EXPECT_TRUE(log.Contains("Platform: headless run, not opening " + store, LogLevel::Info));
  // Addresses that are not absolute are refused before anything else (an option for the opener,
  // a bare word, an embedded space).
  for (const char* address : {"", "-x", "store", "https://a b", "1http://x", "http:"}) {
    EXPECT_FALSE(IsOpenableAddress(address)) << address;
    EXPECT_FALSE(platform.OpenUrl(address));
  }
  // Schemes other than http and https are accepted as well, as the store link needs.
  EXPECT_TRUE(IsOpenableAddress("market://details?id=com.lanetown.game"));
}

// --- settings ---

class Settings : public TempDirTest {
 protected:
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
    return root_ / name;
  }
  // Takes the place of the real environment, so variables set on the machine running the tests
  // cannot change the outcome.
  std::map<std::string, std::string> env;
  EnvironmentLookup lookup = [this](const std::string& name) -> std::optional<std::string> {
    auto it = env.find(name);
    // A variable that is not set is reported as no value, which is different from one that is set
    // to an empty text.
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
};

TEST_F(Settings, FileThenEnvironmentOverDefaults) {
  const ServiceSettings defaults = LoadServiceSettings({}, lookup);
  EXPECT_EQ(defaults.adAppKey, "");
  EXPECT_EQ(defaults.applicationId, "com.lanetown.game");
  EXPECT_EQ(defaults.rewardedFillRate, 1.0f);
  EXPECT_EQ(defaults.adOutcome, AdOutcomePolicy::Accept);
  // --dev grants rewards at once unless a settings file or LANETOWN_AD_READY says otherwise.
  EXPECT_TRUE(defaults.adReady);

  const fs::path file = Write("settings.json", R"({"adAppKey": "111222333", "rewardedFillRate": 0.25,
      "attributionTokenLevel2": "abc123", "interstitialsReady": false, "adOutcome": "skip"})");
  // The file says 0.25 and the environment 0.75; the environment is applied last and wins.
  env["LANETOWN_REWARDED_FILL_RATE"] = "0.75";
  env["LANETOWN_AD_READY"] = "true";
  LogCapture log;
  const ServiceSettings s = LoadServiceSettings({file, root_ / "absent.json"}, lookup);
  // The list includes a file that does not exist. That is a normal case and is passed over without
  // a message.
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(s.adAppKey, "111222333");
  EXPECT_EQ(s.rewardedFillRate, 0.75f);
  EXPECT_FALSE(s.interstitialsReady);
  EXPECT_TRUE(s.adReady);
  EXPECT_EQ(s.adOutcome, AdOutcomePolicy::Skip);
  EXPECT_EQ(s.AttributionTokenForLevel(2), "abc123");
  // Levels count from 1 to 5; a number outside that range gives an empty token and no error.
  EXPECT_EQ(s.AttributionTokenForLevel(0), "");
  EXPECT_EQ(s.AttributionTokenForLevel(6), "");
  // A field that neither source mentions keeps its default.
  EXPECT_EQ(s.rewardedSeconds, ServiceSettings{}.rewardedSeconds);
}

TEST_F(Settings, BadValuesNameTheSourceFieldAndReason) {
  const fs::path file = Write("settings.json", R"({"adAppKey": "12345", "rewardedFillRate": 1.5,
      "rewardedSeconds": 8, "adOutcome": "maybe", "colour": 3})");
  env["LANETOWN_INTERSTITIAL_SECONDS"] = "soon";
  LogCapture log;
  const ServiceSettings s = LoadServiceSettings({file}, lookup);
  const std::string f = file.string();
  EXPECT_TRUE(log.Contains(
      "Settings: " + f + ": field \"adAppKey\" must be 9 decimal digits, got \"12345\"; keeping \"\"",
      LogLevel::Error));
  // A number out of range is rejected, not clamped: 1.5 does not become the limit, the earlier
  // value stays. It happens to be 1.0 as well, so the message is what shows the rejection.
  EXPECT_TRUE(log.Contains(
      "Settings: " + f + ": field \"rewardedFillRate\" must be a number from 0 to 1, got 1.5; keeping 1.0",
      LogLevel::Error));
  EXPECT_TRUE(
      log.Contains("Settings: " + f +
                       ": field \"adOutcome\" must be \"accept\", \"skip\", \"fail\" or \"none\", got "
                       "\"maybe\"; keeping \"accept\"",
                   LogLevel::Error));
  // An unknown field is only a warning, since it changes no setting.
  EXPECT_TRUE(log.Contains("Settings: " + f + ": unknown field \"colour\" is ignored", LogLevel::Warning));
  EXPECT_TRUE(
      log.Contains("Settings: environment variable LANETOWN_INTERSTITIAL_SECONDS must be a number, got "
                   "\"soon\"; keeping 3.0",
                   LogLevel::Error));
  // Three bad fields in the file and one bad variable, with one error each.
  EXPECT_EQ(log.Count(LogLevel::Error), 4);
  EXPECT_EQ(s.rewardedSeconds, 8.0f) << "the file's good values are still used";
  EXPECT_EQ(s.rewardedFillRate, 1.0f);
  EXPECT_EQ(s.adAppKey, "");
}

TEST_F(Settings, MalformedFileIsIgnoredAsAWhole) {
  // The text breaks off after a good value. That value must not be used, so the duration below has
  // to equal the default and not 8.
  const fs::path broken = Write("broken.json", R"({"rewardedSeconds": 8,)");
  // Valid JSON, but an array has no named fields, so it is refused with a message of its own.
  const fs::path list = Write("list.json", R"([1, 2])");
  LogCapture log;
  const ServiceSettings s = LoadServiceSettings({broken, list}, lookup);
  EXPECT_EQ(s.rewardedSeconds, ServiceSettings{}.rewardedSeconds);
  ASSERT_EQ(log.Count(LogLevel::Error), 2);
  // Only the start is compared, because the JSON parser's own wording follows the bracket.
  EXPECT_TRUE(log.ContainsSubstring("Settings: " + broken.string() + ": not valid JSON ("));
  EXPECT_TRUE(
      log.Contains("Settings: " + list.string() +
                       ": must hold a JSON object of settings, got array; none of its values are used",
                   LogLevel::Error));
}

TEST_F(Settings, ShippedFileIsValidAndComplete) {
  LogCapture log;
  const ServiceSettings s =
      LoadServiceSettings({fs::path(LANETOWN_SOURCE_DIR) / "assets" / "settings.json"}, lookup);
  // No warnings either, so the shipped file has no unknown field and no value that was refused.
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
  EXPECT_EQ(s.adAppKey.size(), 9u);
  EXPECT_FALSE(s.adNetworkName.empty());
  // A set drops duplicates, so five entries mean five different tokens.
  const std::set<std::string> tokens(s.attributionTokens.begin(), s.attributionTokens.end());
  EXPECT_EQ(tokens.size(), 5u) << "one distinct token per level";
  // Needed besides the size check: a single empty token would still count as one of the five.
  EXPECT_EQ(tokens.count(""), 0u);
  EXPECT_TRUE(s.adReady) << "--dev makes rewarded ads ready";
}

}  // namespace
}  // namespace lt
