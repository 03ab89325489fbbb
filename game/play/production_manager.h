// PM, the production manager: what the player buys (cars, size-ups, gates, merges), the merge
// animation, the tap speed-up and the per-frame statistics and time-scale routines.
#pragma once

#include "core/game_hooks.h"
#include "core/game_types.h"

#include "extensions/core/singleton_component.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <array>
#include <string>
#include <vector>

namespace lt {

class Car;

// The merge animation's timings, game seconds, and the height of the jump, local units of the car
// that survives.
inline constexpr float kMergeSlideSeconds = 0.66f;
inline constexpr float kMergeRiseSeconds = 0.33f;
inline constexpr float kMergeJumpHeight = 7.0f;

class PM : public ext::SingletonComponent<PM>, public GamePlay {
 public:
  // ---- Purchase buttons. Each asks the tutorial first (a refused press does nothing at all), gives
  // the press feedback, then in state "CanBuy" charges the price of the track's current level and
  // buys, in state "AdButton" asks the ad manager for the purchase as a reward, else stops there.
  void IncreaseCarCountButton() override;
  void IncreaseSizeButton() override;
  void IncreaseGatesButton() override;
  void MergeButton() override;

  // ---- The purchases without payment (advertisement rewards call them too).
  // One more owned car of kind 0, placed on a road at once (kind 1 during the evolve boost).
  void IncreaseCarCount();
  // The next size-up section of the road layout.
  void IncreaseSize() override;
  // One more money gate shown.
  void IncreaseGates() override;
  // Raises track `value` of GM::upgrades by one level, stores it, refreshes the buttons.
  void Upgrade(int value);
  // Cars owned over every kind (not the cars on the roads).
  [[nodiscard]] int TotalCarCount() const;

  // ---- Merging three cars of one level into one of the next.
  // The merge when one is possible: merge level up and stored, then MergeCars. Else nothing.
  void Merge() override;
  // The lowest kind 0..8 with at least 3 owned cars and at least 3 on the roads; -1 when none.
  [[nodiscard]] int LastCarIndex() const override;
  [[nodiscard]] bool CanMerge() const override { return LastCarIndex() != -1; }
  // Moves the owned counts (stored at once) and starts the animation on the three cars of the
  // chosen kind nearest the world origin. Its first step runs before this returns.
  void MergeCars();
  // The animation: cars[1] and cars[2] jump onto cars[0] over 0.66 game seconds and vanish, then
  // cars[0] turns into the next kind and drives on. `cars` is the whole sorted list of the kind.
  Routine MergeCarsRoutine(std::vector<Ref<Car>> cars);

  // ---- Tap speed-up and the per-frame routines.
  // One tap of the play field: double speed until tapSpeedUpTimer real seconds after the last tap.
  void SpeedUp() override;
  // Ends a tap's speed-up after GM::tapSpeedUpTimer real seconds.
  Routine SpeedUpCoolDown();
  // Every frame: the cars-on-road figure and the traffic density (share of blocked cars).
  Routine GetStatsRoutine();
  // Every frame: the simulation speed from taps and boosts, the time scale easing a fifth of the
  // way toward it and the creation divisor. (Trail lengths follow the speed on drawn frames:
  // CarPresenter.)
  Routine TimeCalculationRoutine();
  // Starts "GetStatsRoutine" and "TimeCalculationRoutine" by name (start of play).
  void StartRoutines() override;
  // Starts the routine of an advertisement's reward.
  void StartRewardRoutine(RewardRoutine routine) override;

  // ---- Boosts granted by rewarded advertisements (core/boost_effects.cpp). Each timed boost sets
  // its slot's running value, waits for the slot's countdown and sets the neutral value back. A
  // boost granted again while its countdown runs gives its effect at once (the fever car, the
  // evolve walk) and adds its duration to the running countdown instead of starting a second one,
  // so every watched advertisement lengthens the boost by its full duration.
  // One fever car at once, and one in every rebuilt production list while the slot holds 1.
  Routine FeverCarRoutine();
  // Slot 1 at 2: the traffic runs as if tapped without pause.
  Routine AutoTapRoutine();
  // Slot 2 at 3: the simulation speed is tripled.
  Routine SpeedUpRoutine();
  // Slot 3 at 3: every gate pass pays three times as much.
  Routine AddIncomeRoutine();
  // Every car of kinds 0..9 on the roads goes up one kind at once; new cars come one kind higher
  // while slot 4 holds 1.
  Routine EvolveCarsRoutine();
  // The countdown of slot `index`: the button off and pulsing, the time left shown each frame,
  // timerValue falling by 1/60 per frame (frames, not seconds), then the button restored.
  Routine WaitForAddRoutine(int index);
  // Whether slot `index`'s countdown is running, and the time it has left.
  [[nodiscard]] bool CountdownRunning(int index) const;
  [[nodiscard]] float CountdownRemaining(int index) const;
  // One more owned car of the highest owned level, placed on a road at once.
  void AddLastCar() override;
  // One more owned car of kind 0 placed at once (kind 1 during the evolve boost); no upgrade level.
  void Add3Car();
  // Three Add3Car, 0.5 game seconds apart.
  Routine Add3CarRoutine();
  // One more owned car of the level below the highest owned level (which must be at least 1).
  void AddClosest3Car();
  // Three AddClosest3Car, 0.5 game seconds apart.
  Routine AddClosest3CarRoutine();

 private:
  // The shared body of the four purchase buttons; `track` is an upgrade track or -1, the merge.
  void PurchaseButton(int track, int step, const char* pressName, void (PM::*purchase)(),
                      void (*advertisement)());
  // Adds slot `index`'s duration to its running countdown; false when none runs.
  bool ExtendCountdown(int index);

  // Per boost slot: whether its countdown runs and its time left (frames of 1/60 s).
  std::array<bool, kBoostSlotCount> counting_{};
  std::array<float, kBoostSlotCount> remaining_{};
};

}  // namespace lt
