// Reading and writing the player's presentation settings.
#include "platform/store/player_settings.h"

#include "platform/store/key_value_store.h"

#include <algorithm>
#include <cstdlib>

namespace lt {
namespace {

// Loads the presentation settings from the store into a plain struct and changes them through
// setters that update the field and the store together. Numbers are normalised both ways:
// percentages are clamped to 0..100 and text sizes snapped to an entry of kTextSizes. Read
// corrects a bad stored value only in the struct and writes nothing back. The effects volume and
// the sound switch are coupled, so SetEffectsVolume finishes through SetSoundsOn.
int Percent(int value) {
  return std::clamp(value, 0, 100);
}

int NearestTextSize(int value) {
  // Moves only to a strictly closer size: 112 stays at 100 (12 away against 13), 113 becomes 125
  // and 200 ends at 150.
  int best = PlayerSettings::kTextSizes.front();
  for (int size : PlayerSettings::kTextSizes)
    if (std::abs(size - value) < std::abs(best - value)) best = size;
  return best;
}

bool Flag(const KeyValueStore& store, std::string_view key, bool byDefault) {
  // Any nonzero value counts as on, so a stored 2 or -1 reads as true.
  return store.GetInt(key, byDefault ? 1 : 0) != 0;
}

}  // namespace

PlayerSettings PlayerSettings::Read(const KeyValueStore& store) {
  PlayerSettings s;
  s.soundsOn = Flag(store, settings_keys::kSounds, true);
  // A stored -5 clamps to 0 here and so also ends at the default 80 below.
  s.effectsVolume = Percent(store.GetInt(settings_keys::kEffectsVolume, s.effectsVolume));
  // A stored 0 cannot come from the slider; it would leave the switch on and silent.
  if (s.effectsVolume == 0) s.effectsVolume = PlayerSettings{}.effectsVolume;
  s.musicVolume = Percent(store.GetInt(settings_keys::kMusicVolume, s.musicVolume));
  s.textSize = NearestTextSize(store.GetInt(settings_keys::kTextSize, s.textSize));
  s.reducedMotion = Flag(store, settings_keys::kReducedMotion, s.reducedMotion);
  s.shadows = Flag(store, settings_keys::kShadows, s.shadows);
  s.stopLampCue = Flag(store, settings_keys::kStopLampCue, s.stopLampCue);
  return s;
}

void PlayerSettings::SetEffectsVolume(KeyValueStore& store, int percent) {
  percent = Percent(percent);
  if (percent == 0) {
    // Leaves effectsVolume and its key alone: after 60 then 0, switching sound on is heard at 60
    // again.
    SetSoundsOn(store, false);
    return;
  }
  effectsVolume = percent;
  store.SetInt(settings_keys::kEffectsVolume, percent);
  SetSoundsOn(store, true);
}

void PlayerSettings::SetSoundsOn(KeyValueStore& store, bool on) {
  soundsOn = on;
  store.SetInt(settings_keys::kSounds, on ? 1 : 0);
}

void PlayerSettings::SetMusicVolume(KeyValueStore& store, int percent) {
  musicVolume = Percent(percent);
  store.SetInt(settings_keys::kMusicVolume, musicVolume);
}

void PlayerSettings::SetTextSize(KeyValueStore& store, int percent) {
  textSize = NearestTextSize(percent);
  store.SetInt(settings_keys::kTextSize, textSize);
}

void PlayerSettings::SetReducedMotion(KeyValueStore& store, bool on) {
  reducedMotion = on;
  store.SetInt(settings_keys::kReducedMotion, on ? 1 : 0);
}

void PlayerSettings::SetShadows(KeyValueStore& store, bool on) {
  shadows = on;
  store.SetInt(settings_keys::kShadows, on ? 1 : 0);
}

void PlayerSettings::SetStopLampCue(KeyValueStore& store, bool on) {
  stopLampCue = on;
  store.SetInt(settings_keys::kStopLampCue, on ? 1 : 0);
}

}  // namespace lt
