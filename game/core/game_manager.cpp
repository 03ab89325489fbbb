// The game manager's creation, saved-state load, price tracks, gate income and dev shortcuts.
#include "core/game_manager.h"

#include "core/economy.h"
#include "core/game_hooks.h"
#include "core/save_keys.h"
#include "extensions/input/input_panel.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/canvas.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"

#include <cassert>
#include <cmath>

namespace lt {

namespace {
constexpr int kGameScene = 1;
constexpr std::int64_t kTableTrackEndPrice = 100000000;  // a table track past its last entry
}  // namespace

// ---------------------------------------------------------------- tracks

std::int64_t GM::UpgradeClass::Cost() const {
  using namespace tuning;
  if (upgradeName == save_keys::kCarAmountTrack) {
    // The add-car base defaults to the scene value cut to a whole number; a remote base is used as is.
    return CurvePrice(upgradeLevel, Tuning::GetFloat(kAddCarBaseValue, std::trunc(baseValue)),
                      Tuning::GetFloat(kAddCarIncrement, increment),
                      Tuning::GetFloat(kAddCarExpoRatio, expoRatio));
  }
  if (upgradeName == save_keys::kIncomeTrack) {
    return CurvePrice(upgradeLevel, Tuning::GetFloat(kIncomeBaseValue, baseValue),
                      Tuning::GetFloat(kIncomeIncrement, increment),
                      Tuning::GetFloat(kIncomeExpoRatio, expoRatio));
  }
  if (upgradeLevel < 0 || upgradeLevel >= static_cast<int>(upgradeValues.size())) return kTableTrackEndPrice;
  return NearestMoney(upgradeValues[static_cast<std::size_t>(upgradeLevel)] *
                      Tuning::GetFloat(kSizeUpMult, kDefaultSizeUpMult));
}

bool GM::UpgradeClass::Max(int value, int sectionCount, int gateCount) const {
  if (value == kSizeUpTrack) return upgradeLevel >= sectionCount - 1;
  if (value == kGateIncomeTrack) return upgradeLevel >= gateCount - 1;
  return false;  // adding cars never reaches a maximum
}

std::int64_t GM::MergeClass::Cost() const {
  using namespace tuning;
  return CurvePrice(mergeLevel, Tuning::GetFloat(kMergeCarBaseValue, baseValue),
                    Tuning::GetFloat(kMergeCarIncrement, increment),
                    Tuning::GetFloat(kMergeCarExpoRatio, expoRatio));
}

// ---------------------------------------------------------------- life cycle

void GM::Awake() {
  engine().time().targetFrameRate = 60;
  SetObjects();
  GetSaves();
  // Found rather than created: a scene without levels (tools, tests) has nothing to build.
  if (Hooks().createLevel) Hooks().createLevel();
  if (TrafficController* traffic = trafficController.Get(); traffic && Hooks().processProductionIndex)
    Hooks().processProductionIndex(*traffic);
  RefreshEconomyUI();
}

void GM::Start() {
  if (!startPlay) return;
  if (GamePlay* play = Play()) play->StartRoutines();
  // Exactly one listener: one touch of the play field is one speed-up.
  ext::InputPanel::Instance()->OnPointerDownEvent.AddListener([] {
    if (GamePlay* play = Play()) play->SpeedUp();
  });
  if (TrafficController* traffic = trafficController.Get(); traffic && Hooks().startTraffic)
    Hooks().startTraffic(*traffic);
}

void GM::SetObjects() {
  cam = Camera::main();
  canvas = scene().FindObjectOfType<Canvas>();
  trafficController = Hooks().findTraffic ? Hooks().findTraffic() : Ref<TrafficController>();
}

void GM::GetSaves() {
  KeyValueStore& store = engine().store();
  GameView* view = View();
  // The tutorial runs only in the launch that first creates its key: any later launch ends it.
  if (!tutorialOn || store.HasKey(save_keys::kTutorialProgression))
    store.SetInt(save_keys::kTutorialProgression, save_keys::kTutorialOver);
  if (view) view->SetTutorialProgression(store.GetInt(save_keys::kTutorialProgression, 0));

  gold = store.GetInt64(save_keys::kGold, save_keys::kGoldDefault);
  if (view) view->UpdateGold();

  for (UpgradeClass& track : upgrades) track.upgradeLevel = store.GetInt(track.upgradeName, 0);
  merge.mergeLevel = store.GetInt(merge.mergeName, 0);
  // A kind never saved keeps its starting count; a saved 0 overrides it.
  for (CarClass& kind : cars) kind.carLevel = store.GetInt(kind.carName, kind.carLevel);
}

void GM::Update() {
  if (!engine().devMode) return;
  Input& input = engine().input();
  if (input.GetKey(Key::M) || input.GetMouseButton(1)) {
    gold = SaturatingAdd(gold, 1000);
    if (GameView* view = View()) {
      view->UpdateGold();
      view->UpdateEconomyUI();
    }
  }
  if (input.GetKeyDown(Key::R) || input.GetMouseButtonDown(3)) {
    engine().store().DeleteAll();
    engine().LoadScene(kGameScene);
  }
  if (input.GetKeyDown(Key::S) || input.GetMouseButtonDown(2))
    editorSpeedUp = 4;
  else if (input.GetKeyUp(Key::S) || input.GetMouseButtonUp(2))
    editorSpeedUp = 1;
}

void GM::SolveTraffic() {
  engine().LoadScene(kGameScene);
}

// ---------------------------------------------------------------- money

std::int64_t GM::GateIncome(int carIndex) const {
  assert(carIndex >= 0 && carIndex < static_cast<int>(cars.size()) && "GateIncome: car kind out of range");
  const CarClass& kind = cars[static_cast<std::size_t>(carIndex)];
  const float boost = BoostValue(kIncomeSlot);
  const float carValueFactor = Tuning::GetFloat(tuning::kCarValue, tuning::kDefaultCarValue);
  if (!kind.specialCar) return SaturatingMul(kind.carValue, NearestMoney(boost * carValueFactor));
  // A special car's income grows with the merge price.
  const float feverFactor = Tuning::GetFloat(tuning::kFeverValueMult, tuning::kDefaultFeverValueMult);
  return SaturatingMul(SaturatingMul(merge.Cost(), kind.carValue),
                       NearestMoney(boost * carValueFactor * feverFactor));
}

void GM::IncreaseMoney(int carIndex, Vec3 position) {
  GameView* view = View();
  if (view && view->TutorialInProgress()) return;  // a tutorial hand waits for the player's tap
  const std::int64_t amount = GateIncome(carIndex);
  if (Hooks().earnedMoney) Hooks().earnedMoney(amount);
  // Above 2^24 the amount first goes through single precision, as the money display does.
  gold = SaturatingAdd(gold, NearestMoney(static_cast<float>(amount)));
  stats.gatePasses++;
  stats.moneyEarned = SaturatingAdd(stats.moneyEarned, amount);
  if (view) {
    view->UpdateGold();
    view->CreateText(amount, position);
    view->UpdateEconomyUI();
  }
}

void GM::PlaySound(int index) const {
  if (index < 0 || index >= static_cast<int>(sounds.size())) return;
  const SoundClass& s = sounds[static_cast<size_t>(index)];
  if (Hooks().playOneShot) Hooks().playOneShot(s.sound, s.volume);
}

int GM::TotalCarCount() const {
  std::int64_t total = 0;
  for (const CarClass& kind : cars) total += kind.carLevel;  // a sum of ints: exact in 64 bits
  return ClampToInt(total);
}

}  // namespace lt
