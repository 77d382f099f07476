#pragma once
// The engine's sound players on the page's Web Audio: each clip becomes one
// audio buffer the first time it plays, and each voice a buffer source with
// its own gain, so pitch is the source's playback rate and costs nothing.
// Browsers start audio only after a touch, a click or a key: until then the
// context is suspended, one-shot sounds are skipped (they would all burst
// out at the first touch) and looping music waits to start with it.
#include <map>

#include "engine/sound/SoundDevice.h"

namespace engine {

class WebSoundDevice : public SoundDevice {
 public:
  WebSoundDevice() = default;
  ~WebSoundDevice() override;
  // Makes the audio context and hooks its start to the first gesture.
  // False when the browser has no Web Audio; the game then runs silent.
  bool Open();
  // True once the browser lets the page play.
  bool Running() const;
  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;

 private:
  bool open_ = false;
  std::map<const AudioClip*, int> buffers_;  // clip -> the page's buffer number
};

}  // namespace engine
