#pragma once
// Passes every sound on to a device and keeps a software copy of what plays,
// so a recording can carry the game's sound as it was heard. The copy runs
// on the game's clock (Mix is called once a frame with the frame's length),
// not the audio device's, so a headless run that goes faster than real time
// still records picture and sound together.
#include <cstdint>
#include <vector>

#include "engine/sound/SoundDevice.h"

namespace engine {

class SoundTap : public SoundDevice {
 public:
  // `inner` (not owned) hears every call; nullptr: the null device.
  explicit SoundTap(SoundDevice* inner = nullptr);
  int Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;

  // Moves the copy on by `seconds`: fills `stereo` with the mix of that time
  // (interleaved left and right at `sampleRate`, cleared first) when given,
  // else only advances. Returns the number of stereo frames.
  int Mix(double seconds, int sampleRate, std::vector<float>* stereo);
  int voices() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    int id;
    int innerId;
    const AudioClip* clip;
    float volume;
    double step;  // clip samples per output sample at 1 Hz output: sampleRate * pitch
    bool loop;
    double pos;  // in clip samples
  };
  SoundDevice* inner_;
  std::vector<Voice> voices_;
  int nextId_ = 1;
  double carry_ = 0.0;  // fractions of a sample between frames
};

}  // namespace engine
