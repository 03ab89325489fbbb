// Haptic impulses and one-shot sounds: the interfaces the game calls, with null and recording twins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lt {

// Main thread only. A device without rumble does nothing.
class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Light() = 0;   // a short, soft impulse (a tap)
  virtual void Medium() = 0;  // a firmer impulse (a merge, a purchase)
};

// Main thread only. Sounds overlap; each plays once to its end.
class AudioService {
 public:
  virtual ~AudioService() = default;
  // `volume` from 0 (silent) to 1 (full); an unknown clip is logged by the implementation.
  virtual void PlayOneShot(std::string_view clipName, float volume) = 0;
  // By the clip's index in the game's sound list.
  virtual void PlayOneShot(int clipIndex, float volume) = 0;
  // Holds every sound where it is (true) or lets it play on (false); one-shots asked for while
  // held are dropped.
  virtual void SetPaused(bool /*paused*/) {}
  // The player's volume levels, 0..1: every one-shot's own volume is multiplied by `effects`,
  // the music loop plays at `music`.
  virtual void SetVolumes(float /*effects*/, float /*music*/) {}
};

// The game's own sound and vibration switches (saved as "Sounds" and "Vibrations"), so that the
// client's settings page and the game's options panel show and change the same two switches.
class FeedbackSwitches {
 public:
  virtual ~FeedbackSwitches() = default;
  [[nodiscard]] virtual bool soundsOn() const = 0;
  [[nodiscard]] virtual bool vibrationsOn() const = 0;
  // Each saves the switch at once, like the game's own toggles.
  virtual void SetSoundsOn(bool on) = 0;
  virtual void SetVibrationsOn(bool on) = 0;
};

// Headless runs and builds without a device.
class NullHaptics final : public Haptics {
 public:
  void Light() override {}
  void Medium() override {}
};

class NullAudio final : public AudioService {
 public:
  void PlayOneShot(std::string_view, float) override {}
  void PlayOneShot(int, float) override {}
};

// Tests read what was asked for.
class ScriptedHaptics final : public Haptics {
 public:
  std::vector<std::string> impulses;  // "Light" or "Medium", in call order
  void Light() override { impulses.emplace_back("Light"); }
  void Medium() override { impulses.emplace_back("Medium"); }
};

class ScriptedAudio final : public AudioService {
 public:
  struct Played {
    std::string clipName;  // empty when played by index
    int clipIndex = -1;    // -1 when played by name
    float volume = 0;
  };
  std::vector<Played> played;  // what was asked for while not held
  bool paused = false;
  float effects = 1, music = 1;
  void PlayOneShot(std::string_view clipName, float volume) override {
    if (!paused) played.push_back({std::string(clipName), -1, volume});
  }
  void PlayOneShot(int clipIndex, float volume) override {
    if (!paused) played.push_back({std::string(), clipIndex, volume});
  }
  void SetPaused(bool held) override { paused = held; }
  void SetVolumes(float effectsLevel, float musicLevel) override {
    effects = effectsLevel;
    music = musicLevel;
  }
};

}  // namespace lt
