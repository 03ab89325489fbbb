// The sound and vibration switches: read at scene start, toggled by the player, saved at once.
#include "ui/options.h"

#include "core/save_keys.h"
#include "platform/engine.h"
#include "platform/services/feedback.h"
#include "platform/services/services.h"
#include "platform/store/key_value_store.h"

namespace lt {
namespace {

// Start loads both flags from the store, shows the matching objects and hands the engine's
// services an adapter over this component. A change made through that adapter goes through
// ChangeSounds or ChangeVibrations, which flip the flag, store it and refresh the objects. The
// static play methods test the same flags on the singleton before they reach a service.
constexpr int kOn = 1;
constexpr int kOff = 0;

void ShowPair(const std::array<Ref<GameObject>, 2>& pair, bool on) {
  if (GameObject* g = pair[0].Get()) g->SetActive(on);
  if (GameObject* g = pair[1].Get()) g->SetActive(!on);
}

bool ReadSwitch(std::string_view key) {
  // A fresh install has both switches on; any stored value but 0 counts as on.
  return Engine::Current().store().GetInt(key, kOn) != kOff;
}

void WriteSwitch(std::string_view key, bool on) {
  Engine::Current().store().SetInt(key, on ? kOn : kOff);
}

// The switches as the client's settings page sees them: these options while they exist.
class OptionsSwitches final : public FeedbackSwitches {
 public:
  explicit OptionsSwitches(Ref<Options> options) : options_(options) {}
  bool soundsOn() const override { return options_ && options_->soundsOn; }
  bool vibrationsOn() const override { return options_ && options_->vibrationsOn; }
  void SetSoundsOn(bool on) override {
    // ChangeSounds can only invert, so the comparison turns it into a set: asking for on while
    // already on would otherwise switch the sound off.
    if (options_ && options_->soundsOn != on) options_->ChangeSounds();
  }
  void SetVibrationsOn(bool on) override {
    if (options_ && options_->vibrationsOn != on) options_->ChangeVibrations();
  }

 private:
  // The services own this adapter, so it can outlast the component; after that both switches read
  // as off and sets are ignored.
  Ref<Options> options_;
};

}  // namespace

void Options::Start() {
  soundsOn = ReadSwitch(save_keys::kSounds);
  vibrationsOn = ReadSwitch(save_keys::kVibrations);
  // Must follow both reads, since it shows the objects from both flags.
  ProcessOptions();
  engine().services().switches = std::make_unique<OptionsSwitches>(Ref<Options>(this));
}

void Options::OnCloned(const CloneMap& map) {
  for (Ref<GameObject>& r : vibrations) map.Remap(r);
  for (Ref<GameObject>& r : sounds) map.Remap(r);
}

void Options::ChangeSounds() {
  soundsOn = !soundsOn;
  // Written after the flip: from on, the flag becomes false and 0 is stored, which ReadSwitch
  // returns as off at the next Start.
  WriteSwitch(save_keys::kSounds, soundsOn);
  ProcessOptions();
}

void Options::ChangeVibrations() {
  vibrationsOn = !vibrationsOn;
  WriteSwitch(save_keys::kVibrations, vibrationsOn);
  ProcessOptions();
}

void Options::ProcessOptions() {
  ShowPair(vibrations, vibrationsOn);
  ShowPair(sounds, soundsOn);
}

void Options::PlayOneShot(std::string_view clipName, float volume) {
  // Tested only when a sound is requested, so switching off here does not stop one already
  // playing.
  if (!Instance()->soundsOn) return;
  if (AudioService* audio = Engine::Current().services().audio.get()) audio->PlayOneShot(clipName, volume);
}

void Options::LightImpulse() {
  if (!Instance()->vibrationsOn) return;
  if (Haptics* haptics = Engine::Current().services().haptics.get()) haptics->Light();
}

void Options::MediumImpulse() {
  if (!Instance()->vibrationsOn) return;
  if (Haptics* haptics = Engine::Current().services().haptics.get()) haptics->Medium();
}

}  // namespace lt
