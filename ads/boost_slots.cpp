// The boost slots' neutral start, the auto-tap duration from remote tuning, and the slot queries.
#include "ads/boost_slots.h"

#include "core/game_manager.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"

#include <algorithm>

namespace lt {

AdsM::AdsM() {
  static constexpr std::array<const char*, kBoostSlotCount> kNames{"FeverCar", "AutoTap",    "SpeedUp",
                                                                  "AddIncome", "EvolveCars", "AddLastCar"};
  adDetails.resize(kBoostSlotCount);
  for (int i = 0; i < kBoostSlotCount; ++i) {
    adDetails[i].name = kNames[i];
    adDetails[i].multiplierValue = kNeutralMultiplier[i];
  }
}

void AdsM::Start() {
  AdButtonsClass& autoTap = adDetails.at(kAutoTapSlot);
  autoTap.timerValue = Tuning::GetFloat(tuning::kAutoClickDuration, autoTap.timerValue);
}

int AdsM::LastCarLevel() const {
  const GM& gm = *GM::Instance();
  const int top = std::min<int>(kCarLevelCount, static_cast<int>(gm.cars.size())) - 1;
  for (int i = top; i >= 0; --i)
    if (gm.cars[i].carLevel > 0) return i;
  return 0;
}

// The advertisement flow decides these; until it exists a request shows nothing and grants nothing.
void AdsM::Add3CarButton() {}
void AdsM::IncreaseSizeButton() {}
void AdsM::IncreaseGatesButton() {}
void AdsM::MergeButton() {}
void AdsM::GetNewCarPopUp() {}
void AdsM::ResetAutoTapTime() {}

}  // namespace lt
