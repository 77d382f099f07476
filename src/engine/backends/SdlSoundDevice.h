#pragma once
// SDL_mixer output for the engine's sound players. Clips are converted to
// mixer chunks once; a pitched copy is made per distinct pitch (the coin's
// rising streak uses six), so pitch costs nothing per play afterwards.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/sound/SoundDevice.h"

struct Mix_Chunk;

namespace engine {

class SdlSoundDevice : public SoundDevice {
 public:
  SdlSoundDevice() = default;
  ~SdlSoundDevice() override;
  // Opens the audio device. False (and one log line) when there is none;
  // the device then plays nothing and the game runs silent.
  bool Open();
  bool IsOpen() const { return open_; }
  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  // Output format once open.
  int frequency() const { return frequency_; }

 private:
  Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
  bool open_ = false;
  int frequency_ = 0;
  int channels_ = 0;
  std::map<std::pair<const AudioClip*, int>, Mix_Chunk*> chunks_;
  std::map<int, int> voiceChannel_;  // voice id -> mixer channel
  int nextVoice_ = 1;
};

}  // namespace engine
