// The calls a lower layer of the game makes into a higher one. Layers include one way only (see
// docs/architecture.md): the traffic never includes the interface, the ad manager never includes the
// production manager. Where the game's design has a lower object call a higher manager (a car
// refreshing the purchase buttons, a reward buying a size-up), the lower layer calls one of the
// interfaces below, and the start-up (play/game_hooks.cpp) installs who answers.
//
// Each hook resolves its target at the moment of the call, exactly as the direct call did (the
// scene singleton of the running scene), so it never holds on to an object of an unloaded scene.
// A hook nobody installed does nothing: a tool or test that builds only the lower layers still runs.
#pragma once

#include "platform/math_types.h"
#include "platform/object.h"

#include <cstdint>
#include <string_view>

namespace lt {

class TrafficController;
class Transform;

// The interface as the lower layers see it (the interface manager answers).
class GameView {
 public:
  // Refreshes the purchase buttons after a change of money, counts, levels or boosts.
  virtual void UpdateEconomyUI() = 0;
  // Shows the money.
  virtual void UpdateGold() = 0;
  // A floating income text of `value` at world point `position`.
  virtual void CreateText(std::int64_t value, Vec3 position) = 0;
  // The tutorial step (6 or more: over) and whether a pointer waits for its action.
  [[nodiscard]] virtual int TutorialProgression() const = 0;
  virtual void SetTutorialProgression(int step) = 0;
  [[nodiscard]] virtual bool TutorialInProgress() const = 0;
  // The camera drag's tutorial step.
  virtual void TriggerCamera() = 0;
  // Shows the rating panel.
  virtual void ShowRatePanel() = 0;
  // Puts the merge button in "CanBuy" at once (the next refresh settles it).
  virtual void SetMergeButtonCanBuy() = 0;
  // The tap feedback of a game button (sound, vibration, pulse), reported under `name`.
  virtual void ButtonFeedback(Transform& button, std::string_view name) = 0;

 protected:
  ~GameView() = default;
};

// The routines of the production manager that an advertisement's reward starts.
enum class RewardRoutine {
  kAdd3Car,
  kFeverCar,
  kAutoTap,
  kSpeedUp,
  kAddIncome,
  kEvolveCars,
  kAddClosest3Car
};

// What the player can do to the game, as the lower layers see it (the production manager answers).
class GamePlay {
 public:
  // The purchase buttons' presses.
  virtual void IncreaseCarCountButton() = 0;
  virtual void IncreaseSizeButton() = 0;
  virtual void IncreaseGatesButton() = 0;
  virtual void MergeButton() = 0;
  [[nodiscard]] virtual bool CanMerge() const = 0;
  // The kind whose three cars the next merge turns into one of the kind above, or -1.
  [[nodiscard]] virtual int LastCarIndex() const = 0;
  // Purchases without payment (the rewards of advertisements).
  virtual void IncreaseSize() = 0;
  virtual void IncreaseGates() = 0;
  virtual void Merge() = 0;
  virtual void AddLastCar() = 0;
  virtual void StartRewardRoutine(RewardRoutine routine) = 0;
  // The start of play, and one tap's speed-up.
  virtual void StartRoutines() = 0;
  virtual void SpeedUp() = 0;

 protected:
  ~GamePlay() = default;
};

// Who answers each hook; filled by InstallGameHooks at start-up.
struct GameHooks {
  GameView* (*view)() = nullptr;
  GamePlay* (*play)() = nullptr;
  // The effect value of boost slot `slot` (the ad manager's slots).
  float (*boostValue)(int slot) = nullptr;
  // Builds the level layout when the scene has a level manager.
  void (*createLevel)() = nullptr;
  // The traffic controller of the scene, if any, and the two calls the game manager makes to it.
  Ref<TrafficController> (*findTraffic)() = nullptr;
  void (*processProductionIndex)(TrafficController& traffic) = nullptr;
  void (*startTraffic)(TrafficController& traffic) = nullptr;
  // Reports money earned at a gate.
  void (*earnedMoney)(std::int64_t amount) = nullptr;
  // A one-shot sound, gated by the player's options.
  void (*playOneShot)(std::string_view clipName, float volume) = nullptr;
};

// The process's hooks (main thread only).
GameHooks& Hooks();

// The installed view or play, or nullptr.
inline GameView* View() {
  return Hooks().view ? Hooks().view() : nullptr;
}
inline GamePlay* Play() {
  return Hooks().play ? Hooks().play() : nullptr;
}

// Shorthands for the calls the lower layers make most.
inline void RefreshEconomyUI() {
  if (GameView* view = View()) view->UpdateEconomyUI();
}
// The effect value of boost slot `slot`: the running value, or the neutral one without an ad manager.
[[nodiscard]] float BoostValue(int slot);

}  // namespace lt
