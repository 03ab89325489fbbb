// The player's presentation settings (volumes, text size, motion, picture quality, the traffic
// light cue), kept in the key-value store next to the game's own sound switch.
#pragma once

#include <array>
#include <string_view>

namespace lt {

class KeyValueStore;

namespace settings_keys {
// Percent, 0..100; default 80. Holds the last level above 0: silence is the "Sounds" switch.
inline constexpr std::string_view kEffectsVolume = "EffectsVolume";
// Percent, 0..100; default 50.
inline constexpr std::string_view kMusicVolume = "MusicVolume";
// Percent of the interface's text size: 100, 125 or 150; default 100.
inline constexpr std::string_view kTextSize = "TextSize";
// 1 on, 0 off: no camera shake or dust when a size-up lands; default 0.
inline constexpr std::string_view kReducedMotion = "ReducedMotion";
// 1 on, 0 off: the sun's shadows; default 1.
inline constexpr std::string_view kShadows = "Shadows";
// 1 on, 0 off: a bar on lit red lamps, so stop reads without telling red from green; default 1.
inline constexpr std::string_view kStopLampCue = "ColourBlindCue";
// The game's sound switch (the options' "Sounds", 1 on and 0 off, 1 when absent).
inline constexpr std::string_view kSounds = "Sounds";
// The window's last place and size in window points, written when the window closes.
inline constexpr std::string_view kWindowX = "WindowX";
inline constexpr std::string_view kWindowY = "WindowY";
inline constexpr std::string_view kWindowWidth = "WindowWidth";
inline constexpr std::string_view kWindowHeight = "WindowHeight";
}  // namespace settings_keys

struct PlayerSettings {
  static constexpr std::array<int, 3> kTextSizes{100, 125, 150};

  bool soundsOn = true;    // the game's switch: off plays every effect at volume 0
  int effectsVolume = 80;  // percent
  int musicVolume = 50;    // percent
  int textSize = 100;      // percent, one of kTextSizes
  bool reducedMotion = false;
  bool shadows = true;
  bool stopLampCue = true;

  // Reads every setting; absent keys give the defaults above and out-of-range values are brought
  // into range (a text size that is none of the three becomes the nearest one).
  [[nodiscard]] static PlayerSettings Read(const KeyValueStore& store);

  // The effects volume the player hears: 0 while the sound switch is off.
  [[nodiscard]] int heardEffectsVolume() const { return soundsOn ? effectsVolume : 0; }
  // Fractions 0..1 for the mixer.
  [[nodiscard]] float effectsGain() const { return static_cast<float>(heardEffectsVolume()) / 100.0f; }
  [[nodiscard]] float musicGain() const { return static_cast<float>(musicVolume) / 100.0f; }

  // Each setter clamps, stores the value and writes it to the store at once.
  // The effects slider and the sound switch are one control: 0 switches sound off ("Sounds" 0)
  // and keeps the last level above 0; any level above 0 switches it on and is kept.
  void SetEffectsVolume(KeyValueStore& store, int percent);
  void SetSoundsOn(KeyValueStore& store, bool on);
  void SetMusicVolume(KeyValueStore& store, int percent);
  void SetTextSize(KeyValueStore& store, int percent);
  void SetReducedMotion(KeyValueStore& store, bool on);
  void SetShadows(KeyValueStore& store, bool on);
  void SetStopLampCue(KeyValueStore& store, bool on);
};

}  // namespace lt
