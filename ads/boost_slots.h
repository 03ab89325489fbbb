// AdsM, the ad manager: the six boost slots whose effect values the game core reads directly, and
// the fields of the advertisement flow.
#pragma once

#include "extensions/core/singleton_component.h"
#include "platform/object.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lt {

// Slot indices of AdsM::adDetails.
inline constexpr int kFeverSlot = 0;
inline constexpr int kAutoTapSlot = 1;
inline constexpr int kSpeedSlot = 2;
inline constexpr int kIncomeSlot = 3;
inline constexpr int kEvolveSlot = 4;
inline constexpr int kNewCarSlot = 5;
inline constexpr int kBoostSlotCount = 6;

// The effect value of each slot while no boost runs. Any fever value not above 0 is neutral; the
// new-car slot's value is never read.
inline constexpr std::array<float, kBoostSlotCount> kNeutralMultiplier{-1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};

class AdsM : public ext::SingletonComponent<AdsM> {
 public:
  // One boost slot.
  struct AdButtonsClass {
    std::string name;              // forms the saved key name + "AdOpened"; unique per slot
    Ref<GameObject> buttonObject;  // the boost button on the main screen
    Ref<GameObject> rayImage;      // glow behind the button while the boost runs
    Ref<GameObject> adImage;       // advertisement mark while the boost is available
    Ref<GameObject> text;          // caption, hidden while the boost runs
    Ref<GameObject> timer;         // countdown, shown while the boost runs
    float timerValue = 0;          // the boost's length in seconds at 60 frames per second
    float multiplierValue = 0;     // the effect: the neutral value, or the running value
    Ref<GameObject> popUpPanel;    // the slot's offer pop-up
  };

  // Six slots at their neutral values, named after their rewards; the scene data replaces the
  // names and durations.
  AdsM();

  std::vector<AdButtonsClass> adDetails;  // kFeverSlot .. kNewCarSlot
  Ref<GameObject> noAdsText;
  Ref<GameObject> newCarImage;
  Ref<GameObject> newCarImagePopUp;
  Ref<GameObject> newCarButtonImage;
  std::vector<std::string> newCarSprites;  // one picture per car level 0..9
  Ref<GameObject> add3CarOffer;
  std::string _appKey;  // the ad service's application key, from the settings
  bool adReady = false;  // development mode: stands for an available rewarded advertisement
  std::function<void()> currentRewarded;  // the reward waiting for the advertisement's result
  int speedUpTimer = 120;  // play seconds before the speed boost is offered ("x2speed_time")
  int incomeTimer = 180;   // "x2money_time"
  int feverTimer = 300;    // "fever_time"
  int evolveTimer = 420;   // "evolvecars_time"
  int adIndex = 0;         // position in the rotation of periodic offers, 0..2

  // Replaces the auto-tap slot's duration with the remote "autoclick_duration".
  void Start() override;
  [[nodiscard]] bool WantsUpdate() const override { return false; }
  [[nodiscard]] bool WantsFixedUpdate() const override { return false; }
  [[nodiscard]] bool WantsLateUpdate() const override { return false; }

  // The highest car level (kind 9 down to 0) of which the player owns a car, or 0 when none.
  [[nodiscard]] int LastCarLevel() const;

  // Rewarded-advertisement requests of the purchase buttons in their "AdButton" state; the reward
  // is the purchase. The advertisement flow owns what happens.
  void Add3CarButton();
  void IncreaseSizeButton();
  void IncreaseGatesButton();
  void MergeButton();
  // After every merge: the new-car offer when a merge made a new highest level.
  void GetNewCarPopUp();
  // Restarts the idle countdown after which the auto-tap offer opens; every tap calls it.
  void ResetAutoTapTime();
};

}  // namespace lt
