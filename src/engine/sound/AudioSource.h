#pragma once
// A sound player on an object: plays one clip at a time, once or looped,
// with a volume and a pitch. Whether it is playing is tracked from the
// clip's length in real time, so headless runs answer the same as windowed.
#include <string>

#include "engine/core/Component.h"
#include "engine/sound/AudioClip.h"

namespace engine {

class AudioSource : public Component {
  ZEM_COMPONENT(AudioSource)
  static void Declare(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("music", &AudioSource::music);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Routine("Play", &AudioSource::Play);
    t.Routine("Stop", &AudioSource::Stop);
  }
  ~AudioSource() override;

  std::string clip;     // built-in clip name (see SoundSynth::ClipNames)
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // speed factor
  bool loop = false;
  bool music = false;  // scaled by Sound::musicVolume instead of effectsVolume
  bool playOnAwake = false;

  // Starts `clip` from the beginning (stopping what played before). An
  // unknown clip name throws UsageError.
  void Play();
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
  void Stop();
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  int voice_ = 0;
  bool looping_ = false;
  double endTime_ = -1.0;  // unscaled seconds
};

}  // namespace engine
