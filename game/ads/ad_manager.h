// AdsM, the ad manager: the six boost slots whose effect values the game core reads directly, the
// rewarded-advertisement flow, the boost offers with their play timer, and the interstitial rhythm.
#pragma once

#include "core/game_hooks.h"
#include "core/game_types.h"

#include "extensions/core/singleton_component.h"
#include "platform/event.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/services/ad_service.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lt {

struct GameData;

// Saved keys of the offers and the interstitial rhythm.
inline constexpr const char* kPlayTimerKey = "Timer";                     // total play seconds
inline constexpr const char* kAdOpenedSuffix = "AdOpened";                // slot name + suffix: offered once
inline constexpr const char* kLastCarLevelKey = "LastCarLevel";           // newest car level offered
inline constexpr const char* kClosestCarOfferPrefix = "ClosestCarOffer";  // + level: three-car offer made
inline constexpr const char* kFirstInterKey = "FirstInter";               // first-launch rating cycle done

// Real seconds of the first-launch rating prompt before the first interstitial, and of the wait
// between the one-car reward and the three-car offer.
inline constexpr int kRatePromptLeadSeconds = 15;
inline constexpr int kThreeCarOfferDelaySeconds = 15;

class AdsM : public ext::SingletonComponent<AdsM> {
 public:
  // What the run has shown and granted, for headless reports; nothing of the game reads it.
  struct RunStats {
    int64_t rewardsGranted = 0;
    int64_t interstitialsShown = 0;
  };
  RunStats stats;

  // One boost slot.
  struct AdButtonsClass {
    std::string name;              // forms the saved key name + "AdOpened"; unique per slot
    Ref<GameObject> buttonObject;  // the boost button on the main screen
    Ref<GameObject> rayImage;      // glow behind the button while the boost runs
    Ref<GameObject> adImage;       // advertisement mark while the boost is available
    Ref<GameObject> text;          // caption, hidden while the boost runs
    Ref<GameObject> timer;         // countdown (a Text on it or its children), shown while the boost runs
    float timerValue = 0;          // the boost's length in seconds at 60 frames per second
    float multiplierValue = 0;     // the effect: the neutral value, or the running value
    Ref<GameObject> popUpPanel;    // the slot's offer pop-up; its parent's parent is the pop-up layer
  };

  // A reward an advertisement grants: its reported name and the ad manager's action granting it.
  struct RewardClass {
    std::string name;
    void (AdsM::*grant)() = nullptr;
  };

  // Six slots at their neutral values, named after their rewards; the scene data replaces the
  // names and durations.
  AdsM();

  std::vector<AdButtonsClass> adDetails;  // kFeverSlot .. kNewCarSlot
  Ref<GameObject> noAdsText;              // the notice; a Graphic on it (or a child) is faded
  Ref<GameObject> newCarImage;
  Ref<GameObject> newCarImagePopUp;
  Ref<GameObject> newCarButtonImage;
  std::vector<std::string> newCarSprites;  // one picture per car level 0..9
  Ref<GameObject> add3CarOffer;
  std::string _appKey;   // the ad service's application key; empty takes the service settings' key
  bool adReady = false;  // development mode: stands for an available rewarded advertisement
  std::optional<RewardClass> currentRewarded;  // the reward waiting for the advertisement's result
  int speedUpTimer = 120;  // play seconds before the speed boost is offered ("x2speed_time")
  int incomeTimer = 180;   // "x2money_time"
  int feverTimer = 300;    // "fever_time"
  int evolveTimer = 420;   // "evolvecars_time"
  int adIndex = 0;         // position in the rotation of periodic offers, 0..2

  // Creation: starts the ad service with the key and listens to its events; in development mode
  // prepares the ads at once.
  void Awake() override;
  // Start of play: the auto-tap slot's duration from the remote "autoclick_duration", the play
  // timer, then PrepareAds.
  void Start() override;
  // Every frame: the first-offer checks and the newest-car pictures.
  void Update() override;
  void OnDestroy() override;

  // The highest car level (kind 9 down to 0) of which the player owns a car, or 0 when none.
  [[nodiscard]] int LastCarLevel() const;

  // ---- Advertisement requests. Each reports the tap, then asks for one rewarded advertisement
  // whose reward is the purchase or boost. The boost handlers first play the tap feedback on their
  // slot's button. The purchase buttons call the first four in their "AdButton" state.
  void Add3CarButton();
  void IncreaseSizeButton();
  void IncreaseGatesButton();
  void MergeButton();
  void FeverCarButton();
  void AutoTapButton();
  void SpeedUpButton();
  void AddIncomeButton();
  void EvolveCarsButton();
  void AddLastCarButton();
  void AddClosest3CarButton();

  // ---- The reward flow.
  // One rewarded advertisement for `reward`, or the notice when none can be shown or one is pending.
  void ProcessAds(const RewardClass& reward);
  // No reward pending and the service has a rewarded advertisement.
  [[nodiscard]] bool RewardedCanBeShown() const;
  // The service's result for the pending reward; a result with nothing pending is ignored.
  void RewardedAdResultCallback(RewardedResult result);
  // Reports and grants the pending reward, clears it and restarts the interstitial rhythm.
  void AcceptReward();
  // Shows the no-advertisement notice: full for 0.5 game seconds, then fading over 0.5.
  void NoAds();
  void OnSdkInit();
  void OnBannerFailed(const std::string& errorMessage);
  // Starts "InterRoutine" and shows the button of every slot already offered.
  void PrepareAds();

  // ---- The rewards (named actions granted by AcceptReward).
  void Add3Car();
  void IncreaseSize();
  void IncreaseGates();
  void Merge();
  void FeverCar();
  void AutoTap();
  void SpeedUp();
  void AddIncome();
  void EvolveCars();
  void AddLastCar();
  void AddClosest3Car();

  // ---- Offers and timers (real seconds).
  // Waits `value` real seconds, counted down per physics step whatever the time scale. With
  // `awaitedBy`, the wait also ends (without effect) once that flag reads false: the routine that
  // waits on it has been stopped and nobody is left to resume.
  Routine Waiter(float value, std::shared_ptr<const bool> awaitedBy = nullptr);
  // Adds one to the saved play time every real second, forever.
  Routine Timer();
  // The rotation of the speed-up, income and evolve offers once the play time reaches "popup_loop".
  Routine ShowPopUpsRoutine();
  // Restarts the idle countdown after which the auto-tap offer opens; every tap calls it.
  void ResetAutoTapTime();
  Routine ResetAutoTapRoutine();
  // First-offer checks of the timed boosts: each opens its slot's offer once, when the play time
  // has passed the slot's remote threshold.
  void FeverCarPopUp();
  void ShowSpeedUpPopUp();
  void AddIncomePopUp();
  void EvolveCarsPopUp();
  // The auto-tap offer, every time it is due.
  void AutoTapPopUp();
  void OpenPopUp(int index);
  void OpenPopUpAdd3Car();
  // After every merge: the new-car offer when a merge made a new highest level.
  void GetNewCarPopUp();
  // Started after the one-car reward: the three-car offer 15 real seconds later, once per level.
  Routine WaitFor3CarOffer();

  // ---- Interstitials and the rating prompt.
  // The interstitial rhythm; also restarts the offer rotation and the auto-tap countdown.
  Routine InterRoutine();
  // Opens the app store page of this application.
  void AndroidRate();

 private:
  // A first offer of slot `slot` once the play time has passed `threshold` seconds.
  void FirstOffer(int slot, int threshold);
  // Shows or hides slot `slot`'s button when it exists.
  void ShowSlotButton(int slot, bool shown);
  void RequestBoost(int slot, const char* tapName, const RewardClass& reward);
  [[nodiscard]] AdService* Service() const;
  // Starts a reward's routine on the production manager.
  static void StartReward(RewardRoutine routine);

  EventListenerId initListener_ = kNoEventListener;
  EventListenerId failListener_ = kNoEventListener;
};

// The boost slots of the scene data: names, durations and neutral values.
void ApplyGameData(const GameData& data, AdsM& ads);

}  // namespace lt
