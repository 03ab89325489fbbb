// The boosts of the production manager granted by rewarded advertisements: the timed boosts with
// their frame-counted countdowns on the slot buttons, the evolve walk and the free cars.
#include "play/production_manager.h"

#include "ads/ad_manager.h"
#include "core/economy.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "traffic/car.h"
#include "traffic/traffic_controller.h"
#include "ui/interface_manager.h"

namespace lt {
namespace {

// One frame at the target rate: the countdown counts frames, so it lasts timerValue seconds only
// at 60 frames per second.
constexpr float kCountdownStep = 0.016666668f;
constexpr float kPulseScale = 1.05f;
constexpr float kPulseSeconds = 0.5f;
constexpr float kPulseDelay = 0.5f;
constexpr float kThreeCarSpacingSeconds = 0.5f;  // game seconds between the free cars
constexpr int kFreeCarCount = 3;

AdsM::AdButtonsClass& Slot(int index) {
  return AdsM::Instance()->adDetails.at(static_cast<std::size_t>(index));
}

void SetShown(const Ref<GameObject>& object, bool shown) {
  if (GameObject* g = object.Get()) g->SetActive(shown);
}

void SetButtonOn(const AdsM::AdButtonsClass& slot, bool on) {
  if (GameObject* g = slot.buttonObject.Get())
    if (Button* button = g->GetComponentInChildren<Button>(true)) button->interactable = on;
}

void SetTimerText(const AdsM::AdButtonsClass& slot, float remaining) {
  GameObject* g = slot.timer.Get();
  if (!g) return;
  if (Text* text = g->GetComponentInChildren<Text>(true))
    text->text = NumberText(remaining, 1, UIM::Instance()->culture);
}

TrafficController* Traffic() {
  TrafficController* traffic = GM::Instance()->trafficController.Get();
  if (!traffic) LT_LOG_ERROR("The game manager has no traffic controller: the boost's cars are not placed");
  return traffic;
}

// The purchase sound: clip 0 of the game manager's sounds.
void PlayPurchaseSound() {
  GM::Instance()->PlaySound(0);
}

// Adds one owned car of `kind` (stored at once) and places a car of `placed` on a road.
void GiveRewardCar(int kind, int placed, bool placeFirst) {
  TrafficController* traffic = Traffic();
  GiveCar(traffic, kind, placed, placeFirst);
  PlayPurchaseSound();
  if (traffic) traffic->ProcessProductionIndex();
  UIM::Instance()->UpdateEconomyUI();
}

}  // namespace

bool PM::CountdownRunning(int index) const {
  return counting_.at(static_cast<std::size_t>(index));
}
float PM::CountdownRemaining(int index) const {
  return remaining_.at(static_cast<std::size_t>(index));
}

bool PM::ExtendCountdown(int index) {
  const auto i = static_cast<std::size_t>(index);
  if (!counting_.at(i)) return false;
  remaining_[i] += Slot(index).timerValue;
  return true;
}

Routine PM::WaitForAddRoutine(int index) {
  AdsM::AdButtonsClass& slot = Slot(index);
  const auto i = static_cast<std::size_t>(index);
  // A countdown stopped from outside (its object destroyed) must not leave the slot marked running.
  struct EndsWithRoutine {
    bool& flag;
    ~EndsWithRoutine() { flag = false; }
  } endsWithRoutine{counting_.at(i)};
  SetButtonOn(slot, false);
  SetShown(slot.text, false);
  SetShown(slot.timer, true);
  SetShown(slot.adImage, false);
  SetShown(slot.rayImage, true);
  Tween pulse;
  if (GameObject* button = slot.buttonObject.Get())
    pulse = engine()
                .tweens()
                .Scale(button->transform(), kPulseScale, kPulseSeconds)
                .SetDelay(kPulseDelay)
                .SetLoops(-1, LoopType::Yoyo)
                .SetEase(Ease::InOutQuad)
                .SetUpdate(true);
  // A boost granted again while this runs adds its duration to remaining_ (ExtendCountdown).
  remaining_[i] = slot.timerValue;
  counting_[i] = true;
  while (remaining_[i] > 0) {
    SetTimerText(slot, remaining_[i]);
    remaining_[i] -= kCountdownStep;
    co_await NextFrame();
  }
  counting_[i] = false;
  // The slot may have gone with the scene data while counting; look it up again.
  AdsM::AdButtonsClass& done = Slot(index);
  pulse.Kill();
  if (GameObject* button = done.buttonObject.Get()) button->transform().SetLocalScale(Vec3(1));
  SetShown(done.text, true);
  SetShown(done.timer, false);
  SetShown(done.adImage, true);
  SetShown(done.rayImage, false);
  SetButtonOn(done, true);
}

Routine PM::FeverCarRoutine() {
  TrafficController* traffic = Traffic();
  if (traffic) traffic->AddCar(kFeverKind);
  Slot(kFeverSlot).multiplierValue = 1;
  if (traffic) traffic->ProcessProductionIndex();
  UIM::Instance()->UpdateEconomyUI();
  if (ExtendCountdown(kFeverSlot)) co_return;
  co_await StartRoutine(WaitForAddRoutine(kFeverSlot));
  // Fever cars already in the production list are still created; rebuilt lists hold none.
  Slot(kFeverSlot).multiplierValue = kNeutralMultiplier[kFeverSlot];
  UIM::Instance()->UpdateEconomyUI();
}

Routine PM::AutoTapRoutine() {
  Slot(kAutoTapSlot).multiplierValue = 2;
  if (ExtendCountdown(kAutoTapSlot)) co_return;
  co_await StartRoutine(WaitForAddRoutine(kAutoTapSlot));
  Slot(kAutoTapSlot).multiplierValue = kNeutralMultiplier[kAutoTapSlot];
}

Routine PM::SpeedUpRoutine() {
  Slot(kSpeedSlot).multiplierValue = 3;
  if (ExtendCountdown(kSpeedSlot)) co_return;
  co_await StartRoutine(WaitForAddRoutine(kSpeedSlot));
  Slot(kSpeedSlot).multiplierValue = kNeutralMultiplier[kSpeedSlot];
}

Routine PM::AddIncomeRoutine() {
  Slot(kIncomeSlot).multiplierValue = 3;
  UIM::Instance()->UpdateEconomyUI();
  if (ExtendCountdown(kIncomeSlot)) co_return;
  co_await StartRoutine(WaitForAddRoutine(kIncomeSlot));
  Slot(kIncomeSlot).multiplierValue = kNeutralMultiplier[kIncomeSlot];
  UIM::Instance()->UpdateEconomyUI();
}

Routine PM::EvolveCarsRoutine() {
  GM& gm = *GM::Instance();
  // Downward over kinds and positions: a car moved up lands in a list already walked, so each car
  // goes up exactly once.
  for (int k = static_cast<int>(gm.cars.size()) - 1; k >= 0; --k) {
    std::vector<Ref<Car>>& onRoad = gm.cars[static_cast<std::size_t>(k)].cars;
    for (int i = static_cast<int>(onRoad.size()) - 1; i >= 0; --i) {
      if (i >= static_cast<int>(onRoad.size())) continue;
      if (Car* car = onRoad[static_cast<std::size_t>(i)].Get()) car->AllCarUpgrade();
    }
  }
  Slot(kEvolveSlot).multiplierValue = 1;
  if (ExtendCountdown(kEvolveSlot)) co_return;
  co_await StartRoutine(WaitForAddRoutine(kEvolveSlot));
  Slot(kEvolveSlot).multiplierValue = kNeutralMultiplier[kEvolveSlot];
}

void PM::AddLastCar() {
  const int kind = AdsM::Instance()->LastCarLevel();
  GiveRewardCar(kind, kind, false);
}

void PM::Add3Car() {
  // Counted as kind 0, placed one level up while the evolve boost runs.
  GiveRewardCar(0, Nearest(BoostValue(kEvolveSlot)), true);
}

void PM::AddClosest3Car() {
  const int kind = AdsM::Instance()->LastCarLevel() - 1;
  if (kind < 0) {
    LT_LOG_WARNING("The three-car reward needs a car level above 0; no car was given");
    return;
  }
  GiveRewardCar(kind, kind, true);
}

Routine PM::Add3CarRoutine() {
  for (int i = 0; i < kFreeCarCount; ++i) {
    Add3Car();
    co_await WaitSeconds(kThreeCarSpacingSeconds);
  }
}

Routine PM::AddClosest3CarRoutine() {
  for (int i = 0; i < kFreeCarCount; ++i) {
    AddClosest3Car();
    co_await WaitSeconds(kThreeCarSpacingSeconds);
  }
}

}  // namespace lt
