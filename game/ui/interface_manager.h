// UIM, the interface manager: the money display, the traffic figures of the HUD, floating income
// texts and the money text rule.
#pragma once

#include "core/game_hooks.h"
#include "extensions/core/singleton_component.h"
#include "platform/math_types.h"
#include "platform/object.h"
#include "ui/price_formatting.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace lt {

class PurchaseButtons;

class Image;
class Text;

class UIM : public ext::SingletonComponent<UIM>, public GameView {
 public:
  Ref<Text> goldText;            // the player's money
  Ref<Text> carAmount;           // cars on the roads
  Ref<Text> carAmountPerMinute;  // base seconds between two new cars
  Ref<Text> incomePerMinute;     // the money earned at the gates in the last minute
  Ref<Image> trafficDensity;     // the traffic-jam gauge, fill 0..1
  Ref<GameObject> counterText;   // template of the floating income text (a Text among its children)
  int tutorialProgression = 0;   // the tutorial step; loaded by GM
  std::vector<Ref<GameObject>> tutorialHands;
  bool tutorialInProgress = false;  // a tutorial pointer waits for its action; gates pay nothing
  Ref<GameObject> rateUsPanel;
  std::int64_t oldGold = 0;  // the money the display shows or counts from
  NumberCulture culture;     // how money and figures are written

  // oldGold takes the money loaded at creation.
  void Start() override;
  // The HUD figures: cars on the roads, seconds between new cars, income per minute.
  void Update() override;

  // Refreshes the purchase buttons after a change of money, counts, levels or boosts.
  void UpdateEconomyUI() override;
  // Saves GM.gold under "Gold" and counts the display to it over 0.5 s of game time with a pulse of
  // the money text.
  void UpdateGold() override;
  // Writes the money text for `value`.
  void UpdateGoldText(std::int64_t value);
  // A floating income text showing `value` at world point `position`, under the game's canvas.
  void CreateText(std::int64_t value, Vec3 position) override;
  // PriceFormatting in this interface's culture.
  [[nodiscard]] std::string PriceFormatting(std::int64_t value) const {
    return lt::PriceFormatting(value, culture);
  }
  // Income per minute of the owned cars with the income boost, without the speed factor.
  [[nodiscard]] std::int64_t CalculateIncome() const;
  // The money the gates really paid in the last 60 real seconds (in a session's first minute, what
  // they paid so far): the HUD's income figure, sampled once a second.
  [[nodiscard]] std::int64_t MeasuredIncomePerMinute() const;

  // The rest of the interface as the lower layers see it.
  [[nodiscard]] int TutorialProgression() const override { return tutorialProgression; }
  void SetTutorialProgression(int step) override { tutorialProgression = step; }
  [[nodiscard]] bool TutorialInProgress() const override { return tutorialInProgress; }
  void TriggerCamera() override;
  void ShowRatePanel() override;
  void SetMergeButtonCanBuy() override;
  void ButtonFeedback(Transform& button, std::string_view name) override;

 private:
  bool reportedMissingCounterText_ = false;
  struct EarnedSample {
    double time;          // real seconds
    std::int64_t earned;  // GM's money earned so far at that time
  };
  std::deque<EarnedSample> earnedSamples_;  // one a second, the oldest at most a minute old
  Ref<PurchaseButtons> purchaseButtons_;
};

}  // namespace lt
