// Options: the sound and vibration switches the player toggles, saved at once, and the gates that
// keep one-shot sounds and haptic impulses silent while a switch is off.
#pragma once

#include "extensions/core/singleton_component.h"
#include "platform/object.h"

#include <array>
#include <string_view>

namespace lt {

class Options : public ext::SingletonComponent<Options> {
 public:
  std::array<Ref<GameObject>, 2> vibrations;  // [0] shown while vibration is on, [1] while off
  std::array<Ref<GameObject>, 2> sounds;      // [0] shown while sound is on, [1] while off
  // Both read as off until Start, so a sound asked for while the scene is being built is silent.
  bool soundsOn = false;
  bool vibrationsOn = false;

  // Reads "Sounds" and "Vibrations" (1 when absent) and shows the matching switch objects.
  void Start() override;
  void OnCloned(const CloneMap& map) override;

  // Inverts the switch, writes it to the store at once (1 on, 0 off) and refreshes the objects.
  void ChangeSounds();
  void ChangeVibrations();
  // Shows each switch's on object exactly while it is on and its off object exactly while off.
  void ProcessOptions();

  // The scene's options, gating the outside services: each does nothing while its switch is off
  // (or the service is absent). `volume` runs from 0 to 1.
  static void PlayOneShot(std::string_view clipName, float volume);
  static void LightImpulse();   // the tap speed-up's tap
  static void MediumImpulse();  // a button's tap feedback, the end of a merge
};

}  // namespace lt
