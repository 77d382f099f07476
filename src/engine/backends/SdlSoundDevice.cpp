/*
 * Plays clips through SDL_mixer, each as a 16-bit chunk resampled to the output format. Play gets
 * the chunk from ChunkFor, which builds it on first use and caches it, then starts it on a free
 * channel and returns a voice id for Stop and SetVolume. Without a successful Open, Play returns 0
 * and no voices exist.
 */
#include "engine/backends/SdlSoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr int kMixChannels = 32;
}

SdlSoundDevice::~SdlSoundDevice() {
  if (!open_) return;
  // Playback stops first, because the mixer reads the sample buffers freed below.
  Mix_HaltChannel(-1);
  for (auto& [_, c] : chunks_) {
    // Mix_QuickLoad_RAW leaves the buffer owned by the caller, so Mix_FreeChunk would not free it.
    SDL_free(c->abuf);
    c->abuf = nullptr;
    Mix_FreeChunk(c);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundDevice::Open() {
  if (open_) return true;
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (!why.empty()) {
    Log("sound: no audio device (" + why + "); running silent");
    return false;
  }
  Uint16 format = 0;
  // The device may open with another rate or channel count than requested; ChunkFor needs the real
  // ones.
  Mix_QuerySpec(&frequency_, &format, &channels_);
  Mix_AllocateChannels(kMixChannels);
  open_ = true;
  return true;
}

Mix_Chunk* SdlSoundDevice::ChunkFor(const AudioClip& clip, float pitch) {
  // Pitch is keyed in hundredths, so 1.0 and 1.004 share key 100. The clip is keyed by address, so
  // it must outlive its chunk and stay unchanged.
  const int key = static_cast<int>(std::lround(pitch * 100.0f));
  auto it = chunks_.find({&clip, key});
  if (it != chunks_.end()) return it->second;
  // Resample to the output rate; pitch p reads the clip p times as fast.
  const double step = static_cast<double>(clip.sampleRate) * (key / 100.0) / frequency_;
  // A 22050 Hz clip at pitch 1.5 on a 44100 Hz output has step 0.75, so 3000 samples become 4000
  // frames.
  const size_t frames = static_cast<size_t>(static_cast<double>(clip.samples.size()) / step);
  const int ch = std::max(1, channels_);
  auto* pcm = static_cast<int16_t*>(SDL_malloc(std::max<size_t>(1, frames) * static_cast<size_t>(ch) * 2));
  for (size_t i = 0; i < frames; ++i) {
    const double pos = static_cast<double>(i) * step;
    const size_t a = static_cast<size_t>(pos);
    // The last sample has no successor and is blended with itself.
    const size_t b = std::min(a + 1, clip.samples.size() - 1);
    const float f = static_cast<float>(pos - static_cast<double>(a));
    const float v = std::clamp(clip.samples[a] * (1.0f - f) + clip.samples[b] * f, -1.0f, 1.0f);
    for (int c = 0; c < ch; ++c)
      pcm[i * static_cast<size_t>(ch) + static_cast<size_t>(c)] = static_cast<int16_t>(v * 32767.0f);
  }
  Mix_Chunk* chunk =
      Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm), static_cast<Uint32>(frames * static_cast<size_t>(ch) * 2));
  chunks_[{&clip, key}] = chunk;
  return chunk;
}

int SdlSoundDevice::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  if (!open_ || clip.samples.empty()) return 0;
  Mix_Chunk* chunk = ChunkFor(clip, pitch);
  if (!chunk) return 0;
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return 0;  // every channel busy: this sound is dropped
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  // A voice whose channel was taken over by a later sound is forgotten.
  for (auto v = voiceChannel_.begin(); v != voiceChannel_.end();)
    v = v->second == channel ? voiceChannel_.erase(v) : std::next(v);
  const int voice = nextVoice_++;
  voiceChannel_[voice] = channel;
  return voice;
}

void SdlSoundDevice::Stop(int voice) {
  auto it = voiceChannel_.find(voice);
  if (it == voiceChannel_.end()) return;
  // A voice that played out keeps its entry until its channel is reused; halting an idle channel
  // does nothing.
  Mix_HaltChannel(it->second);
  voiceChannel_.erase(it);
}

void SdlSoundDevice::SetVolume(int voice, float volume) {
  auto it = voiceChannel_.find(voice);
  if (it != voiceChannel_.end())
    Mix_Volume(it->second, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace engine
