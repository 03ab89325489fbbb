// One-shot sounds on SDL2_mixer.
#include "client/sdl_audio.h"

#include "platform/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace lt::client {
namespace {

// 512 frames at 44.1 kHz is about 12 ms from a tap to its sound, small enough to feel immediate
// and large enough that a busy frame does not starve the device.
constexpr int kRate = 44100;
constexpr int kBufferFrames = 512;

int MixerVolume(float volume) {
  if (!(volume > 0)) return 0;  // NaN too
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlAudio::ChunkFree::operator()(Mix_Chunk* chunk) const {
  Mix_FreeChunk(chunk);
}

SdlAudio::SdlAudio(const std::filesystem::path& assetsDir, std::vector<std::string> clipFiles) {
  clips_.reserve(clipFiles.size());
  for (std::string& file : clipFiles) clips_.push_back(Clip{std::move(file), nullptr});

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LT_LOG_WARNING("Sound is off: no audio device ({})", SDL_GetError());
    return;
  }
  subsystem_ = true;
  if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
    LT_LOG_WARNING("Sound is off: the audio device cannot be opened ({})", Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  for (Clip& clip : clips_) {
    const std::filesystem::path file = assetsDir / clip.name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      LT_LOG_WARNING("Sound {} is silent: there is no file {}", clip.name, file.string());
      continue;
    }
    // The file is opened and closed here rather than by Mix_LoadWAV: on a file in no format it
    // knows, SDL_mixer returns without closing what it opened.
    SDL_RWops* source = SDL_RWFromFile(file.string().c_str(), "rb");
    if (source) {
      clip.chunk.reset(Mix_LoadWAV_RW(source, 0));
      SDL_RWclose(source);
    }
    if (!clip.chunk)
      LT_LOG_WARNING("Sound {} is silent: {} cannot be read ({})", clip.name, file.string(), Mix_GetError());
  }
}

SdlAudio::~SdlAudio() {
  // SDL_Quit may already have shut the audio subsystem down under the mixer; then there is no
  // device left to stop and only the clips' memory is freed.
  const bool stillRunning = subsystem_ && SDL_WasInit(SDL_INIT_AUDIO) != 0;
  if (open_ && stillRunning) Mix_HaltChannel(-1);
  clips_.clear();
  if (open_) Mix_CloseAudio();
  if (stillRunning) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::loadedClips() const {
  return static_cast<int>(
      std::count_if(clips_.begin(), clips_.end(), [](const Clip& c) { return c.chunk != nullptr; }));
}

void SdlAudio::PlayOneShot(std::string_view clipName, float volume) {
  const auto it =
      std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.name == clipName; });
  if (it == clips_.end()) {
    if (unknownNames_.emplace(clipName).second)
      LT_LOG_WARNING("Sound {} is not in the game's sound list; it stays silent", clipName);
    return;
  }
  Play(*it, volume);
}

void SdlAudio::PlayOneShot(int clipIndex, float volume) {
  if (clipIndex < 0 || clipIndex >= static_cast<int>(clips_.size())) {
    if (unknownIndices_.insert(clipIndex).second)
      LT_LOG_WARNING("Sound index {} is outside the game's sound list of {}; it stays silent", clipIndex,
                     clips_.size());
    return;
  }
  Play(clips_[static_cast<std::size_t>(clipIndex)], volume);
}

void SdlAudio::Play(const Clip& clip, float volume) {
  if (!open_ || !clip.chunk) return;  // already logged when the device or the file failed
  // The channel's volume is set while it is silent, so no sample of the new sound mixes at the
  // previous one's level; that is why the channel is chosen here rather than by Mix_PlayChannel(-1).
  int channel = -1;
  for (int i = 0; i < kChannels && channel < 0; ++i)
    if (Mix_Playing(i) == 0) channel = i;
  if (channel < 0) {
    channel = Mix_GroupOldest(-1);
    if (channel < 0) channel = 0;
    Mix_HaltChannel(channel);
  }
  Mix_Volume(channel, MixerVolume(volume));
  if (Mix_PlayChannel(channel, clip.chunk.get(), 0) < 0)
    LT_LOG_WARNING("Sound {} cannot be played ({})", clip.name, Mix_GetError());
}

}  // namespace lt::client
