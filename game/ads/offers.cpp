// The boost offers of the ad manager: the real-time wait, the play timer, the first offers, the
// auto-tap and new-car offers, the offer rotation, and the interstitial rhythm with the rating prompt.
#include "ads/ad_manager.h"

#include "analytics/analytics.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"
#include "platform/ui/graphic.h"
#include "tuning/remote_tuning.h"
#include "tuning/tuning_keys.h"

#include <string>

namespace lt {
namespace {

// Decides when the boost offers and interstitials appear, using coroutines that count real seconds
// and flags kept in the key-value store. Timer raises a saved play timer, which Update compares
// with a threshold per slot on every frame. InterRoutine drives the timed part: it starts the idle
// countdown and the offer rotation, then loops over interstitials. Slot offers go through
// OpenPopUp, which reports them and closes the other panels.
constexpr int kRotationLength = 3;  // slots 2, 3 and 4
constexpr int kFirstRotationSlot = kSpeedSlot;
constexpr int kDefaultLastCarLevel = 1;

void SetShown(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// The pop-up layer holding every offer panel: the panel's parent's parent.
GameObject* PopUpLayer(GameObject* panel) {
  GameObject* parent = panel ? panel->parent() : nullptr;
  return parent ? parent->parent() : nullptr;
}

void ShowSprite(const Ref<GameObject>& target, const std::vector<std::string>& sprites, int index) {
  GameObject* object = target.Get();
  if (!object || index < 0 || index >= static_cast<int>(sprites.size())) return;
  if (Image* image = object->GetComponentInChildren<Image>(true))
    image->sprite = sprites[static_cast<std::size_t>(index)];
}

}  // namespace

// Counts down by fixed steps until the value drops below zero, so 0 still waits one step and a
// negative value returns at once. When awaitedBy is given, a false flag ends the loop early.
Routine AdsM::Waiter(float value, std::shared_ptr<const bool> awaitedBy) {
  while (value >= 0 && (!awaitedBy || *awaitedBy)) {
    // One physics step is a fixed slice of game time, so dividing by the time scale gives real time.
    const float scale = engine().time().timeScale;
    // At time scale 2 a step takes off half its length, so the wait needs twice the steps but
    // lasts the same real time. At scale 0 nothing is taken off, which also avoids a division by
    // zero.
    if (scale > 0) value -= Time::kFixedDeltaTime / scale;
    co_await NextFixedStep();
  }
}

Routine AdsM::Timer() {
  for (;;) {
    co_await StartRoutine("Waiter", Waiter(1));
    KeyValueStore& store = engine().store();
    store.SetInt(kPlayTimerKey, store.GetInt(kPlayTimerKey, 0) + 1);
  }
}

void AdsM::Update() {
  FeverCarPopUp();
  ShowSpeedUpPopUp();
  AddIncomePopUp();
  EvolveCarsPopUp();
  // This is the last level offered, as GetNewCarPopUp stores it. At 3 the two new-car images show
  // sprite 3 and the button image sprite 2.
  const int last = engine().store().GetInt(kLastCarLevelKey, kDefaultLastCarLevel);
  ShowSprite(newCarImage, newCarSprites, last);
  ShowSprite(newCarImagePopUp, newCarSprites, last);
  ShowSprite(newCarButtonImage, newCarSprites, last - 1);
}

// The key's presence, not its value, marks the offer as made. Update calls this every frame, so
// without the key the pop-up would open again each time.
void AdsM::FirstOffer(int slot, int threshold) {
  KeyValueStore& store = engine().store();
  const std::string key = adDetails.at(static_cast<std::size_t>(slot)).name + kAdOpenedSuffix;
  if (store.HasKey(key)) return;
  // The timer must pass the threshold, not just reach it: with a threshold of 60 the offer opens
  // at 61.
  if (threshold >= store.GetInt(kPlayTimerKey, 0)) return;
  store.SetInt(key, 1);
  OpenPopUp(slot);
  ShowSlotButton(slot, true);
}

void AdsM::FeverCarPopUp() {
  FirstOffer(kFeverSlot, Tuning::GetInt(tuning::kFeverTime, feverTimer));
}
void AdsM::ShowSpeedUpPopUp() {
  FirstOffer(kSpeedSlot, Tuning::GetInt(tuning::kX2SpeedTime, speedUpTimer));
}
void AdsM::AddIncomePopUp() {
  FirstOffer(kIncomeSlot, Tuning::GetInt(tuning::kX2MoneyTime, incomeTimer));
}
void AdsM::EvolveCarsPopUp() {
  FirstOffer(kEvolveSlot, Tuning::GetInt(tuning::kEvolveCarsTime, evolveTimer));
}

void AdsM::AutoTapPopUp() {
  // Offered whenever the player stops tapping, even while an auto-tap boost runs.
  engine().store().SetInt(adDetails.at(kAutoTapSlot).name + kAdOpenedSuffix, 1);
  OpenPopUp(kAutoTapSlot);
  ShowSlotButton(kAutoTapSlot, true);
}

void AdsM::OpenPopUp(int index) {
  AdButtonsClass& slot = adDetails.at(static_cast<std::size_t>(index));
  Analytics::Instance()->PopUpShown(slot.name);
  for (AdButtonsClass& s : adDetails) SetShown(s.popUpPanel.Get(), false);
  SetShown(add3CarOffer.Get(), false);
  SetShown(PopUpLayer(slot.popUpPanel.Get()), true);
  SetShown(slot.popUpPanel.Get(), true);
}

void AdsM::OpenPopUpAdd3Car() {
  Analytics::Instance()->PopUpShown("Add3Car");
  for (AdButtonsClass& s : adDetails) SetShown(s.popUpPanel.Get(), false);
  SetShown(PopUpLayer(add3CarOffer.Get()), true);
  SetShown(add3CarOffer.Get(), true);
}

Routine AdsM::ShowPopUpsRoutine() {
  const int frequency = Tuning::GetInt(tuning::kPopUpFreq, tuning::kDefaultPopUpFreq);
  // Integer division: a frequency of 45 gives a first wait of 22 seconds, about half the later
  // interval.
  co_await StartRoutine("Waiter", Waiter(static_cast<float>(frequency / 2)));
  for (;;) {
    while (engine().store().GetInt(kPlayTimerKey, 0) <
           Tuning::GetInt(tuning::kPopUpLoop, tuning::kDefaultPopUpLoop))
      co_await NextFrame();
    // adIndex runs 0, 1, 2 and back to 0, counted from kSpeedSlot. It is a member, so a restarted
    // routine carries on with the next offer.
    OpenPopUp(adIndex + kFirstRotationSlot);
    adIndex = (adIndex + 1) % kRotationLength;
    co_await StartRoutine(
        "Waiter", Waiter(static_cast<float>(Tuning::GetInt(tuning::kPopUpFreq, tuning::kDefaultPopUpFreq))));
  }
}

void AdsM::ResetAutoTapTime() {
  StopRoutine("ResetAutoTapRoutine");
  StartRoutine("ResetAutoTapRoutine", ResetAutoTapRoutine());
}

Routine AdsM::ResetAutoTapRoutine() {
  // Every tap restarts this routine; its countdown ends with it, or a player tapping a few times a
  // second would leave hundreds of effect-free countdowns running.
  const auto alive = std::make_shared<bool>(true);
  // The destructor clears the flag when this coroutine ends or its frame is destroyed. The flag is
  // shared, so the Waiter can still read it afterwards and leave its loop.
  struct EndsWithRoutine {
    std::shared_ptr<bool> flag;
    ~EndsWithRoutine() { *flag = false; }
  } endsWithRoutine{alive};
  const int idle = Tuning::GetInt(tuning::kAutoClickTime, tuning::kDefaultAutoClickTime);
  co_await StartRoutine("Waiter", Waiter(static_cast<float>(idle), alive));
  AutoTapPopUp();
}

// Raises the offered level by one per call: with 2 offered and LastCarLevel at 4, this call stores
// 3 and the next one 4.
void AdsM::GetNewCarPopUp() {
  KeyValueStore& store = engine().store();
  const int offered = store.GetInt(kLastCarLevelKey, kDefaultLastCarLevel);
  if (offered >= LastCarLevel()) return;
  // One level per merge at most, so every new level gets its own offer.
  store.SetInt(kLastCarLevelKey, offered + 1);
  store.SetInt(adDetails.at(kNewCarSlot).name + kAdOpenedSuffix, 1);
  ShowSlotButton(kNewCarSlot, true);
  OpenPopUp(kNewCarSlot);
}

Routine AdsM::WaitFor3CarOffer() {
  co_await StartRoutine("Waiter", Waiter(static_cast<float>(kThreeCarOfferDelaySeconds)));
  KeyValueStore& store = engine().store();
  // The level is read after the delay, so a level offered during the wait decides the key. Each
  // level gets this offer once.
  const std::string key =
      kClosestCarOfferPrefix + std::to_string(store.GetInt(kLastCarLevelKey, kDefaultLastCarLevel));
  if (store.HasKey(key)) co_return;
  store.SetInt(key, 1);
  OpenPopUpAdd3Car();
}

// ---------------------------------------------------------------- interstitials

Routine AdsM::InterRoutine() {
  ResetAutoTapTime();
  StopRoutine("ShowPopUpsRoutine");
  StartRoutine("ShowPopUpsRoutine", ShowPopUpsRoutine());
  // On a first launch the two waits add up to this figure: with 60 seconds and a lead of 10, the
  // prompt comes at 50.
  const int initial = Tuning::GetInt(tuning::kInterInit, tuning::kDefaultInterInit);
  KeyValueStore& store = engine().store();
  if (store.HasKey(kFirstInterKey)) {
    co_await StartRoutine(
        "Waiter", Waiter(static_cast<float>(Tuning::GetInt(tuning::kInterFreq, tuning::kDefaultInterFreq))));
  } else {
    // First launch: the rating prompt comes a little before the first interstitial.
    co_await StartRoutine("Waiter", Waiter(static_cast<float>(initial - kRatePromptLeadSeconds)));
    Log::Info("RateUs");
    if (GameView* view = View()) view->ShowRatePanel();
    co_await StartRoutine("Waiter", Waiter(static_cast<float>(kRatePromptLeadSeconds)));
    // Set only after both waits, so a run that ends earlier takes the first-launch path again.
    engine().store().SetInt(kFirstInterKey, 1);
  }
  for (;;) {
    AdService* ads = Service();
    // In devMode a round counts as shown even without an ad service, hence the null check before
    // ShowInterstitial.
    if (engine().devMode || (ads && ads->IsInterstitialReady())) {
      Analytics::Instance()->InterstitialShown();
      if (ads) ads->ShowInterstitial("Interstitial");
      Log::Info("InterShown");
      stats.interstitialsShown++;
      co_await StartRoutine(
          "Waiter",
          Waiter(static_cast<float>(Tuning::GetInt(tuning::kInterFreq, tuning::kDefaultInterFreq))));
    } else {
      co_await NextFrame();
    }
  }
}

void AdsM::AndroidRate() {
  PlatformService* platform = engine().services().platform.get();
  if (!platform) {
    LT_LOG_ERROR("Ads: the rating control was pressed but no platform service exists to open the store page");
    return;
  }
  if (!platform->OpenUrl(StorePageUrl(platform->applicationId())))
    LT_LOG_WARNING("Ads: the store page for \"{}\" could not be opened", platform->applicationId());
}

}  // namespace lt
