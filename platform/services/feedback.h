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
  std::vector<Played> played;
  void PlayOneShot(std::string_view clipName, float volume) override {
    played.push_back({std::string(clipName), -1, volume});
  }
  void PlayOneShot(int clipIndex, float volume) override {
    played.push_back({std::string(), clipIndex, volume});
  }
};

}  // namespace lt
