// The game manager's creation, saved-state load, price tracks, gate income and dev shortcuts.
#include "core/game_manager.h"

#include "core/economy.h"
#include "core/game_hooks.h"
#include "core/save_keys.h"
#include "extensions/input/input_panel.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/canvas.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>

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
  // Offline earnings before anything writes the time of this launch.
  const std::int64_t now = wallClock ? wallClock() : WallClockSeconds();
  KeyValueStore& store = engine().store();
  std::optional<std::int64_t> stamp;
  if (awaySeconds >= 0)
    stamp = now - awaySeconds;
  else if (store.HasKey(save_keys::kLastSaveTime))
    stamp = store.GetInt64(save_keys::kLastSaveTime, 0);
  offline = ComputeOfflineEarnings(
      stamp, now, OfflineIncomePerMinute(),
      Tuning::GetFloat(tuning::kOfflineEfficiency, tuning::kDefaultOfflineEfficiency),
      Tuning::GetFloat(tuning::kOfflineMaxHours, tuning::kDefaultOfflineMaxHours), tutorialLaunch);
  if (offline.earned > 0)
    LT_LOG_INFO("Offline earnings: {} earned in {} s away", offline.earned, offline.awaySeconds);
  else
    LT_LOG_INFO("Offline earnings: none ({})", offline.reason);
  offlineReady = true;
  SaveTime();

  if (!startPlay) return;
  StartRoutine("SaveTimeRoutine", SaveTimeRoutine());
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

namespace {

// The saved value under `key` kept to [min, max]: a value outside is clamped, saved back and
// reported once; an absent key gives `fallback` untouched.
std::int64_t SavedInRange64(KeyValueStore& store, std::string_view key, std::int64_t fallback,
                            std::int64_t min, std::int64_t max) {
  if (!store.HasKey(key)) return fallback;
  const std::int64_t value = store.GetInt64(key, fallback);
  if (value >= min && value <= max) return value;
  const std::int64_t clamped = std::clamp(value, min, max);
  LT_LOG_WARNING("Saved \"{}\" is {}, outside {} to {}; it is set to {}", key, value, min, max, clamped);
  store.SetInt64(key, clamped);
  return clamped;
}

int SavedInRange(KeyValueStore& store, std::string_view key, int fallback, int min, int max) {
  return static_cast<int>(SavedInRange64(store, key, fallback, min, max));
}

}  // namespace

void GM::GetSaves() {
  KeyValueStore& store = engine().store();
  (void)SavedInRange(store, save_keys::kTimer, 0, 0, save_keys::kMaxTimer);
  (void)SavedInRange(store, save_keys::kLastCarLevel, save_keys::kLastCarLevelDefault, 0,
                     save_keys::kMaxLastCarLevel);
  GameView* view = View();
  // The tutorial runs only in the launch that first creates its key: any later launch ends it.
  tutorialLaunch = tutorialOn && !store.HasKey(save_keys::kTutorialProgression);
  if (!tutorialOn || store.HasKey(save_keys::kTutorialProgression))
    store.SetInt(save_keys::kTutorialProgression, save_keys::kTutorialOver);
  const int progression =
      SavedInRange(store, save_keys::kTutorialProgression, 0, 0, save_keys::kTutorialOver);
  if (view) view->SetTutorialProgression(progression);

  gold = SavedInRange64(store, save_keys::kGold, save_keys::kGoldDefault, 0, save_keys::kMaxGold);
  if (view) view->UpdateGold();

  for (UpgradeClass& track : upgrades)
    track.upgradeLevel = SavedInRange(store, track.upgradeName, 0, 0, save_keys::kMaxTrackLevel);
  merge.mergeLevel = SavedInRange(store, merge.mergeName, 0, 0, save_keys::kMaxTrackLevel);
  // A kind never saved keeps its starting count; a saved 0 overrides it.
  for (CarClass& kind : cars)
    kind.carLevel = SavedInRange(store, kind.carName, kind.carLevel, 0, save_keys::kMaxCarsPerKind);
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

std::int64_t GM::OfflineIncomePerMinute() const {
  std::int64_t perCycle = 0;
  for (int k = 0; k < kCarLevelCount && k < static_cast<int>(cars.size()); ++k) {
    const CarClass& kind = cars[static_cast<std::size_t>(k)];
    perCycle = SaturatingAdd(perCycle, SaturatingMul(kind.carLevel, kind.carValue));
  }
  const std::int64_t gates = upgrades.size() > static_cast<std::size_t>(kGateIncomeTrack)
                                 ? upgrades[kGateIncomeTrack].upgradeLevel + 1
                                 : 1;
  const std::int64_t carValue = NearestMoney(Tuning::GetFloat(tuning::kCarValue, tuning::kDefaultCarValue));
  const double cyclesPerMinute =
      baseSecondCreation > 0 ? 60.0 / static_cast<double>(baseSecondCreation) : 0.0;
  const double perMinute =
      static_cast<double>(SaturatingMul(SaturatingMul(perCycle, gates), carValue)) * cyclesPerMinute;
  return perMinute >= 9223372036854775808.0 ? std::numeric_limits<std::int64_t>::max()
                                            : static_cast<std::int64_t>(std::nearbyint(perMinute));
}

void GM::CollectOffline(int factor) {
  if (!OfflinePending()) return;
  const std::int64_t amount = SaturatingMul(offline.earned, factor);
  offlineTaken = true;
  offlineCollected = amount;
  gold = SaturatingAdd(gold, amount);
  LT_LOG_INFO("Offline earnings collected: {}", amount);
  if (GameView* view = View()) {
    view->UpdateGold();
    view->UpdateEconomyUI();
  }
}

void GM::SaveTime() {
  const std::int64_t now = wallClock ? wallClock() : WallClockSeconds();
  engine().store().SetInt64(save_keys::kLastSaveTime, now);
}

Routine GM::SaveTimeRoutine() {
  for (;;) {
    co_await WaitRealSeconds(1);
    SaveTime();
  }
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
  PlaySound(sound::kCoin);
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
