// The reports of the Analytics manager, each in the order the outside services expect them.
#include "analytics/analytics.h"

#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/services/services.h"

namespace lt {
namespace {

// Turns game events into calls on the analytics, reporter and attribution services, each of which
// may be absent and is then skipped. Simple events go straight through Report; a purchase combines
// Upgrade with a source, any events of its own and finally Spent with the balance. Gold and
// SizeUpLevel read the GM singleton directly, so it must exist, with its upgrade tracks filled,
// before a report that uses them.
constexpr int kTapReportEvery = 10;
constexpr int kReporterLevelEvery = 5;

Services& Out() {
  return Engine::Current().services();
}

std::int64_t Gold() {
  return GM::Instance()->gold;
}

int SizeUpLevel() {
  return GM::Instance()->upgrades.at(kSizeUpTrack).upgradeLevel;
}

void Report(const char* name, std::int64_t level, const EventParams& params = {}) {
  if (Out().analytics) Out().analytics->CustomEvent(name, level, params);
}

void Upgrade(const char* source) {
  Report("upgrade", 1, {{"source", std::string(source)}});
}

}  // namespace

void Analytics::Start() {
  Report("level_started", SizeUpLevel());
}

void Analytics::InterstitialShown() {
  Report("interstitial_shown", 1);
}

void Analytics::RewardedTapped(const std::string& value) {
  Report("rw_tapped", 1, {{"activity_name", value}});
}

void Analytics::RewardedImpression(const std::string& value) {
  Report("rw_impression", 1, {{"activity_name", value}});
}

void Analytics::RewardedCompleted(const std::string& value) {
  if (Out().reporter) Out().reporter->LogEvent("watch_rewarded");
  Report("rw_completed", 1, {{"activity_name", value}});
}

void Analytics::RewardedFailed(const std::string& value) {
  Report("rw_failed", 1, {{"activity_name", value}});
}

void Analytics::BoosterUsed(const std::string& value) {
  Report("booster_used", 1, {{"type", value}});
}

void Analytics::PopUpShown(const std::string& value) {
  Report("popup_shown", 1, {{"type", value}});
}

void Analytics::ButtonTapped(const std::string& value) {
  Report("rw_ad_tapped", 1, {{"button_name", value}, {"minute", engine().time().unscaledTime()}});
}

void Analytics::Spent(const char* source) {
  // Read once, so the transaction and the "money" event carry the same balance.
  const std::int64_t gold = Gold();
  if (Out().analytics) Out().analytics->Transaction("cash_spent", 1, 0, gold, source);
  Report("money", gold);
}

void Analytics::SendCarBought() {
  Report("BuyCarCount", 1);
  Upgrade("AddCar");
  Spent("BuyCar");
}

void Analytics::SendMergeLevel(int level) {
  Report("MergeLevel", level);
  Upgrade("Merge");
  Spent("Merge");
}

void Analytics::SendSizeUp() {
  const int level = SizeUpLevel();  // the level being completed
  Upgrade("SizeUp");
  if (AnalyticsService* analytics = Out().analytics.get()) {
    analytics->LevelCompleted(level);
    // The level has not been raised yet: at level 4 this reports 4 as completed and 5 as started.
    analytics->LevelStarted(level + 1);
  }
  Report("level_started", level + 1);
  Report("level_completed", level);
  Report("area_unlocked", level + 1);
  Spent("SizeUp");
  // Levels 5 and 10 are logged here, each under its own event name; level 7 is not.
  if (level % kReporterLevelEvery == 0 && Out().reporter)
    Out().reporter->LogEvent("level_completed_" + std::to_string(level));
  // Attribution only follows the first five completed levels; each has its own token.
  if (level >= 1 && level <= kAttributionTokenCount && Out().attribution)
    Out().attribution->TrackEvent(Out().settings.AttributionTokenForLevel(level));
}

void Analytics::SendIncomeClicked() {
  Upgrade("Income");
  Spent("Income");
}

void Analytics::EarnedMoney(std::int64_t value) {
  // The transaction carries the payment, while "money" carries the balance at the call: 5 earned
  // on 100 reports 5 and 100 when the caller adds the payment afterwards.
  if (Out().analytics) Out().analytics->Transaction("cash_earned", 1, 0, value, "Gate");
  Report("money", Gold());
}

void Analytics::SendSpeedUp() {
  speedUpClicked += 1;
  // Taps 10, 20 and so on send one event whose level is the ten taps it covers, so the literal 10
  // has to change together with kTapReportEvery.
  if (speedUpClicked % kTapReportEvery == 0) Report("SpeedUpClicked", 10);
}

}  // namespace lt
