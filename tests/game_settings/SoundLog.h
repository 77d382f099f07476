#pragma once
// A sound device that plays nothing and writes down every sound started,
// so tests compare what a player would have heard with what they expect.
#include <string>
#include <vector>

#include "engine/sound/SoundDevice.h"

struct HeardSound {
  std::string clip;
  float volume = 0.0f;
  float pitch = 0.0f;
  bool loop = false;
};

class SoundLog : public engine::SoundDevice {
 public:
  SoundLog() { engine::Sound::SetDevice(this); }
  ~SoundLog() override { engine::Sound::SetDevice(nullptr); }
  int Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) override {
    heard.push_back({clip.name, volume, pitch, loop});
    return static_cast<int>(heard.size());
  }
  void Stop(int) override {}
  void SetVolume(int, float) override {}
  int Count(const std::string& clip) const {
    int n = 0;
    for (const HeardSound& h : heard) n += h.clip == clip;
    return n;
  }
  std::vector<HeardSound> heard;
};
