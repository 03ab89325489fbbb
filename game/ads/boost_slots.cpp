// The boost slots' neutral start, the ad manager's creation and start, and the slot queries.
#include "ads/ad_manager.h"

#include "core/game_data.h"
#include "core/game_manager.h"
#include "platform/engine.h"
#include "platform/services/services.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"

#include <algorithm>

namespace lt {

AdsM::AdsM() {
  // A name's position is its slot index, so this order must match kNeutralMultiplier and the slot
  // constants.
  static constexpr std::array<const char*, kBoostSlotCount> kNames{"FeverCar",  "AutoTap",    "SpeedUp",
                                                                   "AddIncome", "EvolveCars", "AddLastCar"};
  adDetails.resize(kBoostSlotCount);
  for (int i = 0; i < kBoostSlotCount; ++i) {
    adDetails[i].name = kNames[i];
    adDetails[i].multiplierValue = kNeutralMultiplier[i];
  }
}

void AdsM::Awake() {
  Services& services = engine().services();
  // Values already set on the component win; the settings fill in only an empty key or a false
  // flag.
  if (_appKey.empty()) _appKey = services.settings.adAppKey;
  if (!adReady) adReady = services.settings.adReady;
  AdService* ads = Service();
  if (!ads) return;
  ads->Initialize(_appKey);
  // The service outlives the scene, so the listeners check that this manager still exists.
  const Ref<AdsM> self(this);
  // The ids are kept so that OnDestroy can remove both listeners from the longer-lived service.
  initListener_ = ads->onInitialized.AddListener([self] {
    if (AdsM* m = self.Get()) m->OnSdkInit();
  });
  failListener_ = ads->onAdFailed.AddListener([self](const std::string& message) {
    if (AdsM* m = self.Get()) m->OnBannerFailed(message);
  });
  if (engine().devMode) PrepareAds();
}

void AdsM::Start() {
  AdButtonsClass& autoTap = adDetails.at(kAutoTapSlot);
  // The slot's present duration is the fallback, so ApplyGameData has to run before this to have a
  // say in it.
  autoTap.timerValue = Tuning::GetFloat(tuning::kAutoClickDuration, autoTap.timerValue);
  StartRoutine("Timer", Timer());
  PrepareAds();
}

void AdsM::OnDestroy() {
  if (AdService* ads = Service()) {
    ads->onInitialized.RemoveListener(initListener_);
    ads->onAdFailed.RemoveListener(failListener_);
  }
}

AdService* AdsM::Service() const {
  // With no current engine this gives null, which lets OnDestroy skip the removal during teardown.
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->services().ads.get() : nullptr;
}

int AdsM::LastCarLevel() const {
  const GM& gm = *GM::Instance();
  // Bounded by the shorter of the level count and the list; an empty list gives -1, so the loop is
  // skipped and 0 returned, the same answer as owning just level 0.
  const int top = std::min<int>(kCarLevelCount, static_cast<int>(gm.cars.size())) - 1;
  for (int i = top; i >= 0; --i)
    if (gm.cars[i].carLevel > 0) return i;
  return 0;
}

void ApplyGameData(const GameData& data, AdsM& ads) {
  // Slots are matched by position, so the data must keep the order of the slot constants; object
  // references in surviving slots stay untouched.
  ads.adDetails.resize(data.boostSlots.size());
  for (std::size_t i = 0; i < data.boostSlots.size(); ++i) {
    ads.adDetails[i].name = data.boostSlots[i].name;
    ads.adDetails[i].timerValue = data.boostSlots[i].duration;
    ads.adDetails[i].multiplierValue = data.boostSlots[i].multiplierValue;
  }
}
}  // namespace lt
