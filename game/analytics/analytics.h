// Analytics, the scene singleton through which the game reports what the player does to the
// analytics service, the crash and analytics reporter and the attribution service.
#pragma once

#include "extensions/core/singleton_component.h"

#include <string>

namespace lt {

// Every report is fire-and-forget and goes through Engine::Current().services(). Event levels
// are the int "level" value of a custom event; "gold" below is GM.gold at the moment of the call.
class Analytics : public ext::SingletonComponent<Analytics> {
 public:
  int speedUpClicked = 0;  // taps of the tap speed-up in this run (not saved)

  // Reports "level_started" with the size-up level.
  void Start() override;

  // Just before an interstitial is shown.
  void InterstitialShown();
  // The rewarded-ad flow; `value` is the handler's tap name or the reward's name.
  void RewardedTapped(const std::string& value);
  void RewardedImpression(const std::string& value);
  void RewardedCompleted(const std::string& value);
  void RewardedFailed(const std::string& value);
  void BoosterUsed(const std::string& value);
  // An offer pop-up opened; `value` is the slot's name or "Add3Car".
  void PopUpShown(const std::string& value);
  // Every tap feedback of a purchase or boost button, with the real seconds since start.
  void ButtonTapped(const std::string& value);
  // A car bought with money (not for cars given as rewards).
  void SendCarBought();
  // Every merge that takes place; `level` is the merge count after it.
  void SendMergeLevel(int level);
  // Every size-up, paid or granted, before the size-up level is raised.
  void SendSizeUp();
  // Every gate-income upgrade, paid or granted.
  void SendIncomeClicked();
  // Every gate payment of `value`, before it is added to the money.
  void EarnedMoney(std::int64_t value);
  // Every tap of the tap speed-up; each tenth tap of the run is reported.
  void SendSpeedUp();

 private:
  // "cash_spent" from `source` with the balance after paying, then "money" with the balance.
  void Spent(const char* source);
};

}  // namespace lt
