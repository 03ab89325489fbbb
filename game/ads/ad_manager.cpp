// The rewarded-advertisement flow of the ad manager: the button handlers, one pending reward at a
// time, the service's result, the granted rewards and the no-advertisement notice.
#include "ads/ad_manager.h"

#include "analytics/analytics.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/graphic.h"

namespace lt {
namespace {

// The notice stays fully visible for this long, then fades over as long again (game seconds).
constexpr float kNoticeHoldSeconds = 0.5f;
constexpr float kNoticeFadeSeconds = 0.5f;

void SetAlpha(Graphic& graphic, float alpha) {
  graphic.color.a = alpha;
}

}  // namespace

// ---------------------------------------------------------------- handlers

void AdsM::Add3CarButton() {
  Analytics::Instance()->RewardedTapped("Add3Car");
  ProcessAds({"Add3Car", &AdsM::Add3Car});
}
void AdsM::IncreaseSizeButton() {
  Analytics::Instance()->RewardedTapped("IncreaseSize");
  ProcessAds({"IncreaseSize", &AdsM::IncreaseSize});
}
void AdsM::IncreaseGatesButton() {
  Analytics::Instance()->RewardedTapped("IncreaseGates");
  ProcessAds({"IncreaseGates", &AdsM::IncreaseGates});
}
void AdsM::MergeButton() {
  Analytics::Instance()->RewardedTapped("Merge");
  ProcessAds({"Merge", &AdsM::Merge});
}

void AdsM::RequestBoost(int slot, const char* tapName, const RewardClass& reward) {
  if (GameObject* button = adDetails.at(static_cast<std::size_t>(slot)).buttonObject.Get())
    if (GameView* view = View()) view->ButtonFeedback(button->transform(), tapName);
  Analytics::Instance()->RewardedTapped(tapName);
  ProcessAds(reward);
}

void AdsM::FeverCarButton() {
  RequestBoost(kFeverSlot, "FeverCar", {"FeverCar", &AdsM::FeverCar});
}
// The tap is reported under the button's name, the reward under its own.
void AdsM::AutoTapButton() {
  RequestBoost(kAutoTapSlot, "AutoTapButton", {"AutoTap", &AdsM::AutoTap});
}
void AdsM::SpeedUpButton() {
  RequestBoost(kSpeedSlot, "SpeedUp", {"SpeedUp", &AdsM::SpeedUp});
}
void AdsM::AddIncomeButton() {
  RequestBoost(kIncomeSlot, "AddIncome", {"AddIncome", &AdsM::AddIncome});
}
void AdsM::EvolveCarsButton() {
  RequestBoost(kEvolveSlot, "EvolveCars", {"EvolveCars", &AdsM::EvolveCars});
}
void AdsM::AddLastCarButton() {
  RequestBoost(kNewCarSlot, "AddLastCar", {"AddLastCar", &AdsM::AddLastCar});
}
// The three-car offer has no slot of its own; it pulses the new-car slot's button.
void AdsM::AddClosest3CarButton() {
  RequestBoost(kNewCarSlot, "AddClosest3Car", {"AddClosest3Car", &AdsM::AddClosest3Car});
}

// ---------------------------------------------------------------- flow

void AdsM::ProcessAds(const RewardClass& reward) {
  if (engine().devMode) {
    // Inside the editor no advertisement is shown: adReady stands for one being available.
    if (!adReady) {
      NoAds();
      return;
    }
    currentRewarded = reward;
    AcceptReward();
    return;
  }
  if (!RewardedCanBeShown()) {
    NoAds();
    return;
  }
  currentRewarded = reward;
  Analytics::Instance()->RewardedImpression(reward.name);
  const Ref<AdsM> self(this);
  Service()->ShowRewarded(reward.name, [self](RewardedResult result) {
    if (AdsM* m = self.Get()) m->RewardedAdResultCallback(result);
  });
}

bool AdsM::RewardedCanBeShown() const {
  const AdService* ads = Service();
  return !currentRewarded && ads && ads->IsRewardedAvailable();
}

void AdsM::RewardedAdResultCallback(RewardedResult result) {
  if (!currentRewarded) return;
  switch (result) {
    case RewardedResult::Failed:
      Analytics::Instance()->RewardedFailed(currentRewarded->name);
      currentRewarded.reset();
      break;
    case RewardedResult::Skipped:
      currentRewarded.reset();
      break;
    case RewardedResult::Finished:
      AcceptReward();
      break;
  }
}

void AdsM::AcceptReward() {
  if (!currentRewarded) return;
  // Cleared before granting, so a grant that asks for another advertisement is not refused.
  const RewardClass reward = *currentRewarded;
  currentRewarded.reset();
  Analytics& analytics = *Analytics::Instance();
  analytics.RewardedCompleted(reward.name);
  analytics.BoosterUsed(reward.name);
  stats.rewardsGranted++;
  if (reward.grant) (this->*reward.grant)();
  // A player who has just watched an advertisement gets the whole interval before an interstitial.
  StopRoutine("InterRoutine");
  StartRoutine("InterRoutine", InterRoutine());
}

void AdsM::NoAds() {
  GameObject* notice = noAdsText.Get();
  if (!notice) {
    LT_LOG_WARNING("Ads: no advertisement can be shown and the notice object is missing");
    return;
  }
  Graphic* graphic = notice->GetComponentInChildren<Graphic>(true);
  TweenManager& tweens = engine().tweens();
  tweens.KillTarget(notice);
  if (graphic) tweens.KillTarget(graphic);
  notice->SetActive(true);
  if (!graphic) return;
  SetAlpha(*graphic, 1);
  const Ref<GameObject> target(notice);
  const Ref<Graphic> fading(graphic);
  tweens
      .Float(1, 0, kNoticeFadeSeconds,
             [fading](float a) {
               if (Graphic* g = fading.Get()) SetAlpha(*g, a);
             })
      .SetDelay(kNoticeHoldSeconds)
      .SetTarget(graphic)
      .OnComplete([target] {
        if (GameObject* g = target.Get()) g->SetActive(false);
      });
}

void AdsM::OnSdkInit() {
  if (AdService* ads = Service()) ads->LoadBanner();
}

void AdsM::OnBannerFailed(const std::string&) {}

void AdsM::PrepareAds() {
  StartRoutine("InterRoutine", InterRoutine());
  for (int i = 0; i < static_cast<int>(adDetails.size()); ++i)
    ShowSlotButton(i, engine().store().HasKey(adDetails[static_cast<std::size_t>(i)].name + kAdOpenedSuffix));
}

void AdsM::ShowSlotButton(int slot, bool shown) {
  if (GameObject* button = adDetails.at(static_cast<std::size_t>(slot)).buttonObject.Get())
    button->SetActive(shown);
}

// ---------------------------------------------------------------- rewards

void AdsM::Add3Car() {
  StartReward(RewardRoutine::kAdd3Car);
}
void AdsM::IncreaseSize() {
  if (GamePlay* play = Play()) play->IncreaseSize();
}
void AdsM::IncreaseGates() {
  if (GamePlay* play = Play()) play->IncreaseGates();
}
void AdsM::Merge() {
  if (GamePlay* play = Play()) play->Merge();
  // Settled by the next refresh of the buttons.
  if (GameView* view = View()) view->SetMergeButtonCanBuy();
}
void AdsM::FeverCar() {
  StartReward(RewardRoutine::kFeverCar);
}
void AdsM::AutoTap() {
  StartReward(RewardRoutine::kAutoTap);
}
void AdsM::SpeedUp() {
  StartReward(RewardRoutine::kSpeedUp);
}
void AdsM::AddIncome() {
  StartReward(RewardRoutine::kAddIncome);
}
void AdsM::EvolveCars() {
  StartReward(RewardRoutine::kEvolveCars);
}
void AdsM::AddLastCar() {
  if (GamePlay* play = Play()) play->AddLastCar();
  StartRoutine("WaitFor3CarOffer", WaitFor3CarOffer());
}
void AdsM::AddClosest3Car() {
  StartReward(RewardRoutine::kAddClosest3Car);
}

void AdsM::StartReward(RewardRoutine routine) {
  if (GamePlay* play = Play()) play->StartRewardRoutine(routine);
}

}  // namespace lt
