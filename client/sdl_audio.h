// One-shot sounds on SDL2_mixer: the game's clips loaded once, overlapping on the mixer's channels.
#pragma once

#include "platform/services/feedback.h"
#include "platform/services/sound_rate_limit.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace lt::client {

// Main thread only. Opens the audio device when made and closes it when destroyed; destroy it
// before SDL_Quit (the window's destruction) so the mixer shuts down while SDL still runs.
// Without a device, or for a clip whose file is missing or unreadable, it logs one warning and
// that sound (or every sound) stays silent: the game plays on.
class SdlAudio final : public AudioService {
 public:
  // `clipFiles`: the game's sound list in order (e.g. "sounds/tap.wav"), each relative to
  // `assetsDir`; a clip's position in it is its index for PlayOneShot(int, ...).
  SdlAudio(const std::filesystem::path& assetsDir, std::vector<std::string> clipFiles);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // `clipName` as written in the sound list. `volume` 0..1 (clamped). Plays at once on a free
  // channel; when every channel is busy the one that started longest ago gives way.
  void PlayOneShot(std::string_view clipName, float volume) override;
  void PlayOneShot(int clipIndex, float volume) override;
  void SetPaused(bool paused) override;
  void SetVolumes(float effects, float music) override;

  // Loops `file` (relative to the assets folder) as music at the music volume; a missing or
  // unreadable file is logged once and leaves the game without music.
  void StartMusic(const std::filesystem::path& assetsDir, const std::string& file);
  // Frequent clips (the gate coin) by name: how often they may start and how they quieten.
  void SetRule(std::string_view clipName, const SoundRateLimit::Rule& rule) {
    limit_.SetRule(clipName, rule);
  }

  [[nodiscard]] bool deviceOpen() const { return open_; }
  // Clips that loaded; the others play as silence.
  [[nodiscard]] int loadedClips() const;

  static constexpr int kChannels = 16;  // one-shots that can sound at the same time

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct Clip {
    std::string name;
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk;  // empty when the file could not be loaded
  };

  void Play(const Clip& clip, float volume);

  std::vector<Clip> clips_;
  SoundRateLimit limit_;
  struct MusicFree {
    void operator()(struct _Mix_Music* music) const;
  };
  std::unique_ptr<struct _Mix_Music, MusicFree> music_;
  float effects_ = 1.0f;
  float musicLevel_ = 1.0f;
  bool paused_ = false;
  std::set<std::string, std::less<>> unknownNames_;  // each unknown name is logged once
  std::set<int> unknownIndices_;
  bool subsystem_ = false;  // SDL's audio subsystem was started here
  bool open_ = false;       // Mix_OpenAudio succeeded
};

}  // namespace lt::client
