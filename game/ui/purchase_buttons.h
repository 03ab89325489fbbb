// The purchase buttons: their state machine ("CanBuy", "NoMoney", "AdButton", "NoAds", "Max",
// "NoMerge"), the two-second wait before an advertisement is offered, the tap feedback shared by
// every game button and the idle wiggle.
#pragma once

#include "core/game_types.h"

#include "extensions/core/singleton_component.h"
#include "platform/object.h"
#include "platform/routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace lt {

class Button;
class Text;
class Transform;

// Seconds of game time a button waits in "NoMoney" before it offers the advertisement.
inline constexpr float kAdOfferDelaySeconds = 2.0f;

// One purchase button's state. States are not saved; a new button starts in "NoMoney" with ads off.
class ButtonClass : public ComponentOf<ButtonClass> {
 public:
  Ref<Text> goldText;       // the price
  Ref<Button> button;       // interactable as the state says
  Ref<GameObject> adImage;  // the advertisement icon
  Ref<Text> giveText;       // what a purchase gives, in a short line ("+1 car")
  std::string state{button_state::kNoMoney};
  bool adsEnabled = false;  // switched on for good when the tutorial is over

  void OnCloned(const CloneMap& map) override;

  // Waits kAdOfferDelaySeconds of game time, then offers the advertisement ("AdButton").
  // Started and stopped by its name on this component.
  Routine WaitForAdRoutine();
  void StartWaiting();
  void StopWaiting();
  [[nodiscard]] bool IsWaiting() const;

  // Sets the state with its interactable flag and icon.
  void Set(std::string_view newState, bool interactable, bool adIcon);
  [[nodiscard]] bool Is(std::string_view s) const { return state == s; }
};

// The four purchase buttons and their refresh, driven after every change of money, counts, levels
// or boosts.
class PurchaseButtons : public ext::SingletonComponent<PurchaseButtons> {
 public:
  std::vector<Ref<ButtonClass>> upgrades;  // 0 add a car, 1 size up, 2 gate income (GM::upgrades)
  Ref<ButtonClass> merge;

  // After a finished tutorial every button may offer advertisements from the start.
  void Start() override;
  void OnCloned(const CloneMap& map) override;

  // Every button: the "Max" rule of the upgrades (and, for gate income, a next gate whose road is
  // still hidden), else ProcessButtons; then ProcessMerge.
  void UpdateEconomyUI();
  // Refreshes upgrade button `index` (0..2) that is not at its maximum.
  void ProcessButtons(int index);
  // Refreshes the merge button.
  void ProcessMerge();
  // Puts upgrade button `index` in "Max": "MAX" price text, not interactable, no wait.
  void SetMax(int index);
  // Switches the advertisement option on for the three upgrade buttons and the merge button.
  void EnableAds();

  // The button of track `index` or the merge button; nullptr (logged once) when it is missing.
  [[nodiscard]] ButtonClass* Upgrade(int index);
  [[nodiscard]] ButtonClass* Merge();

 private:
  bool reportedMissing_ = false;
};

// The press feedback of every purchase and boost button.
struct SizeUpExtension {
  SizeUpExtension() = delete;
  // Reports the press `name`, plays sound 0, vibrates when vibrations are on, and pulses the
  // button to 1.2 and back over 0.5 real seconds (earlier tweens of the button are killed first).
  static void SizeUpAnimation(Transform& button, std::string_view name);
};

// The idle wiggle of a button: every `delay` real seconds a quick turn to 10 degrees, -10 and back.
class ButtonJump : public ComponentOf<ButtonJump> {
 public:
  float delay = 5;  // real seconds between wiggles

  void Start() override;
  Routine JumpRoutine();
};

// Builds the four purchase buttons at the bottom of the canvas (objects "AddCar", "SizeUp",
// "Income", "Merge", each with a price text and an ad icon), wires their clicks to PM's handlers
// and fills a PurchaseButtons on `canvasObject`. Returns it.
PurchaseButtons* CreatePurchaseButtons(GameObject& canvasObject);

}  // namespace lt
