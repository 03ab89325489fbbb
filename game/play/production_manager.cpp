// The purchases, the merge and its jump animation, the tap speed-up and the statistics and
// time-scale routines of the production manager.
#include "play/production_manager.h"

#include "analytics/analytics.h"
#include "ui/options.h"

#include "ads/ad_manager.h"
#include "core/economy.h"
#include "core/game_manager.h"
#include "levels/level_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/store/key_value_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/graphic.h"
#include "traffic/car.h"
#include "traffic/traffic_controller.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"
#include "ui/interface_manager.h"
#include "ui/purchase_buttons.h"
#include "ui/tutorial.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace lt {
namespace {

// The traffic gauge and the density share one easing step per frame each.
constexpr float kGaugeStep = 0.1f;
constexpr float kTimeScaleStep = 0.2f;
constexpr int kCarsPerMerge = 3;
constexpr int kMergeTrack = -1;                        // PurchaseButton's track for the merge button
constexpr int kHighestMergeKind = kCarLevelCount - 2;  // kind 8 merges into 9, the top level

void StoreCount(const GM::CarClass& kind) {
  Engine::Current().store().SetInt(kind.carName, kind.carLevel);
}

TrafficController* Traffic() {
  TrafficController* traffic = GM::Instance()->trafficController.Get();
  if (!traffic) LT_LOG_ERROR("The game manager has no traffic controller: the cars' traffic is not updated");
  return traffic;
}

void AddCarReward() {
  AdsM::Instance()->Add3CarButton();
}
void SizeUpReward() {
  AdsM::Instance()->IncreaseSizeButton();
}
void GatesReward() {
  AdsM::Instance()->IncreaseGatesButton();
}
void MergeReward() {
  AdsM::Instance()->MergeButton();
}

}  // namespace

// ---------------------------------------------------------------- purchases

void PM::PurchaseButton(int track, int step, const char* pressName, void (PM::*purchase)(),
                        void (*advertisement)()) {
  UIM& ui = *UIM::Instance();
  if (!IncreaseTutorialProgression(ui, step)) return;  // the tutorial waits for another action
  PurchaseButtons& buttons = *PurchaseButtons::Instance();
  ButtonClass* button = track == kMergeTrack ? buttons.Merge() : buttons.Upgrade(track);
  if (!button) return;
  SizeUpExtension::SizeUpAnimation(button->transform(), pressName);
  if (button->Is(button_state::kCanBuy)) {
    GM& gm = *GM::Instance();
    // The price of the level before the purchase raises it.
    const std::int64_t price =
        track == kMergeTrack ? gm.merge.Cost() : gm.upgrades.at(static_cast<std::size_t>(track)).Cost();
    gm.gold = SaturatingSub(gm.gold, price);
    ui.UpdateGold();
    (this->*purchase)();
    GM::Instance()->PlaySound(sound::kPurchase);
  } else if (button->Is(button_state::kAdButton)) {
    advertisement();
  } else {
    GM::Instance()->PlaySound(sound::kRefused);
  }
}

void PM::IncreaseCarCountButton() {
  PurchaseButton(kAddCarTrack, kAddCarStep, kAddCarPressName, &PM::IncreaseCarCount, &AddCarReward);
}
void PM::IncreaseSizeButton() {
  PurchaseButton(kSizeUpTrack, kSizeUpStep, kSizeUpPressName, &PM::IncreaseSize, &SizeUpReward);
}
void PM::IncreaseGatesButton() {
  PurchaseButton(kGateIncomeTrack, kGateIncomeStep, kGateIncomePressName, &PM::IncreaseGates, &GatesReward);
}

void PM::IncreaseCarCount() {
  Analytics::Instance()->SendCarBought();
  TrafficController* traffic = Traffic();
  // The evolve slot holds 1 while its boost runs, so the new car comes one level up.
  GiveCar(traffic, 0, Nearest(BoostValue(kEvolveSlot)), true);
  Upgrade(kAddCarTrack);
  if (traffic) traffic->ProcessProductionIndex();
}

void PM::IncreaseSize() {
  Analytics::Instance()->SendSizeUp();
  Upgrade(kSizeUpTrack);
  LM::Instance()->SwitchLevel();
}

void PM::IncreaseGates() {
  Analytics::Instance()->SendIncomeClicked();
  Upgrade(kGateIncomeTrack);
  LM::Instance()->UpdateGates();
}

void PM::Upgrade(int value) {
  GM& gm = *GM::Instance();
  GM::UpgradeClass& track = gm.upgrades.at(static_cast<std::size_t>(value));
  track.upgradeLevel += 1;
  engine().store().SetInt(track.upgradeName, track.upgradeLevel);
  UIM::Instance()->UpdateEconomyUI();
}

int PM::TotalCarCount() const {
  return GM::Instance()->TotalCarCount();
}

// ---------------------------------------------------------------- merging

void PM::MergeButton() {
  PurchaseButton(kMergeTrack, kMergeStep, kMergePressName, &PM::Merge, &MergeReward);
}

void PM::Merge() {
  if (LastCarIndex() == -1) return;
  GM& gm = *GM::Instance();
  gm.merge.mergeLevel += 1;
  engine().store().SetInt(gm.merge.mergeName, gm.merge.mergeLevel);
  Analytics::Instance()->SendMergeLevel(gm.merge.mergeLevel);
  MergeCars();
}

int PM::LastCarIndex() const {
  const GM& gm = *GM::Instance();
  const int last = std::min(kHighestMergeKind, static_cast<int>(gm.cars.size()) - 2);
  for (int k = 0; k <= last; ++k) {
    const GM::CarClass& kind = gm.cars[static_cast<std::size_t>(k)];
    if (kind.carLevel >= kCarsPerMerge && static_cast<int>(kind.cars.size()) >= kCarsPerMerge) return k;
  }
  return -1;
}

void PM::MergeCars() {
  const int k = LastCarIndex();
  if (k == -1) return;
  GM& gm = *GM::Instance();
  GM::CarClass& from = gm.cars[static_cast<std::size_t>(k)];
  GM::CarClass& to = gm.cars[static_cast<std::size_t>(k + 1)];
  std::vector<Ref<Car>> sorted = from.cars;
  // Nearest the world origin first; equal distances keep their order in the list.
  auto distance = [](const Ref<Car>& car) { return car ? glm::length(car->transform().position()) : 0.0f; };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Ref<Car>& a, const Ref<Car>& b) { return distance(a) < distance(b); });
  from.carLevel = std::max(0, from.carLevel - kCarsPerMerge);
  to.carLevel += 1;
  StoreCount(from);
  StoreCount(to);
  if (TrafficController* traffic = Traffic()) traffic->ProcessProductionIndex();
  StartRoutine("MergeCarsRoutine", MergeCarsRoutine(std::move(sorted)));
}

Routine PM::MergeCarsRoutine(std::vector<Ref<Car>> cars) {
  if (cars.size() < kCarsPerMerge) co_return;
  const Ref<Car> survivor = cars[0];
  const Ref<Car> jumpers[2] = {cars[1], cars[2]};
  TweenManager& tweens = engine().tweens();
  if (survivor) survivor->StopRoutine("MoveRoutine");
  for (int i = 0; i < kCarsPerMerge; ++i)
    if (Car* car = cars[static_cast<std::size_t>(i)].Get()) Car::RemoveFromList(car->carIndex, car);
  UIM::Instance()->UpdateEconomyUI();

  for (const Ref<Car>& ref : jumpers) {
    Car* car = ref.Get();
    if (!car || !survivor) continue;
    car->StopAllRoutines();
    // Switched off, the jumping car triggers no gate, light or crash on its way.
    if (Collider* collider = car->gameObject().GetComponentInChildren<Collider>(true))
      collider->SetEnabled(false);
    car->gameObject().SetParent(&survivor->gameObject(), true);
    Transform& t = car->transform();
    tweens.LocalRotate(t, Quat(1, 0, 0, 0), kMergeSlideSeconds);
    tweens.LocalMoveX(t, 0.0f, kMergeSlideSeconds);
    tweens.LocalMoveZ(t, 0.0f, kMergeSlideSeconds);
    tweens.LocalMoveY(t, kMergeJumpHeight, kMergeRiseSeconds).SetEase(Ease::OutSine);
  }
  co_await WaitSeconds(kMergeRiseSeconds);

  Tween lastFall;
  for (const Ref<Car>& ref : jumpers)
    if (Car* car = ref.Get())
      lastFall = tweens.LocalMoveY(car->transform(), 0.0f, kMergeRiseSeconds).SetEase(Ease::InSine);
  co_await lastFall;

  for (const Ref<Car>& ref : jumpers)
    if (Car* car = ref.Get()) scene().Destroy(&car->gameObject());
  Car* car = survivor.Get();
  if (!car) co_return;  // gone with its level while the others jumped
  // Run into while it waited: a wreck on its way out, which must not come back to the lists.
  if (car->Wrecked()) co_return;
  car->UpgradeCar();
  car->StartRoutine("MoveRoutine", car->MoveRoutine());
  // The first driving step may already have ended the trip (its road went with a size-up).
  if (survivor) GM::Instance()->cars.at(static_cast<std::size_t>(car->carIndex)).cars.push_back(survivor);
  GM::Instance()->PlaySound(sound::kMerge);
  Options::MediumImpulse();
  UIM::Instance()->UpdateEconomyUI();
  AdsM::Instance()->GetNewCarPopUp();
}

// ---------------------------------------------------------------- tap speed-up and statistics

void PM::SpeedUp() {
  // Every tap speeds the traffic up; the tutorial's answer only matters for its tapping step.
  IncreaseTutorialProgression(*UIM::Instance(), kTapStep);
  Analytics::Instance()->SendSpeedUp();
  Options::LightImpulse();
  AdsM::Instance()->ResetAutoTapTime();
  StopRoutine("SpeedUpCoolDown");
  GM& gm = *GM::Instance();
  gm.tapSpeed = gm.tapSpeedUpMultiplier;
  StartRoutine("SpeedUpCoolDown", SpeedUpCoolDown());
}

Routine PM::SpeedUpCoolDown() {
  co_await WaitRealSeconds(GM::Instance()->tapSpeedUpTimer);
  GM::Instance()->tapSpeed = 1;
}

Routine PM::GetStatsRoutine() {
  for (;;) {
    GM& gm = *GM::Instance();
    UIM& ui = *UIM::Instance();
    size_t onRoad = 0, blocked = 0;
    // Whether a car gives way to a car that is still there, from the two cars' liveness blocks
    // (a car's block links to the other's): the walk reads no car, so ten thousand of them cost
    // no cache line from memory each frame.
    for (const GM::CarClass& kind : gm.cars) {
      for (const Ref<Car>& ref : kind.cars) {
        if (!ref.Get()) continue;
        ++onRoad;
        blocked += ref.TargetAndLinkAlive() ? 1 : 0;
        assert(ref.TargetAndLinkAlive() == Exists(ref->collidedCar) && "a car's link follows its handle");
      }
    }
    if (Text* text = ui.carAmount.Get()) text->text = std::to_string(onRoad);
    if (onRoad > 0) {
      gm.trafficDensity = static_cast<float>(blocked) / static_cast<float>(onRoad);
      if (Image* gauge = ui.trafficDensity.Get())
        gauge->fillAmount = gauge->fillAmount + (gm.trafficDensity - gauge->fillAmount) * kGaugeStep;
    }
    co_await NextFrame();
  }
}

Routine PM::TimeCalculationRoutine() {
  for (;;) {
    GM& gm = *GM::Instance();
    // The auto-tap boost acts as a tap held without pause.
    const float tap = std::max(gm.tapSpeed, BoostValue(kAutoTapSlot));
    gm.baseSecondCreationSpeedUp =
        tap > 1 ? Tuning::GetFloat(tuning::kSpeedUpCreation, tuning::kDefaultSpeedUpCreation) : 1.0f;
    gm.simulationSpeed = tap * BoostValue(kSpeedSlot) * gm.editorSpeedUp;
    float& scale = engine().time().timeScale;
    scale += (gm.simulationSpeed - scale) * kTimeScaleStep;
    co_await NextFrame();
  }
}

void PM::StartRoutines() {
  StartRoutine("GetStatsRoutine", GetStatsRoutine());
  StartRoutine("TimeCalculationRoutine", TimeCalculationRoutine());
}

void PM::StartRewardRoutine(RewardRoutine routine) {
  switch (routine) {
    case RewardRoutine::kAdd3Car:
      StartRoutine("Add3CarRoutine", Add3CarRoutine());
      return;
    case RewardRoutine::kFeverCar:
      StartRoutine("FeverCarRoutine", FeverCarRoutine());
      return;
    case RewardRoutine::kAutoTap:
      StartRoutine("AutoTapRoutine", AutoTapRoutine());
      return;
    case RewardRoutine::kSpeedUp:
      StartRoutine("SpeedUpRoutine", SpeedUpRoutine());
      return;
    case RewardRoutine::kAddIncome:
      StartRoutine("AddIncomeRoutine", AddIncomeRoutine());
      return;
    case RewardRoutine::kEvolveCars:
      StartRoutine("EvolveCarsRoutine", EvolveCarsRoutine());
      return;
    case RewardRoutine::kAddClosest3Car:
      StartRoutine("AddClosest3CarRoutine", AddClosest3CarRoutine());
      return;
  }
}

}  // namespace lt
