/*
 * Forwards sounds to the inner device and mixes its own copy of them in software. Play records a
 * voice, Mix moves the voices on by the given time, and Stop or the end of a one-shot removes
 * them. A voice keeps only a pointer to its clip, so the clip must outlive it.
 */
#include "engine/sound/SoundTap.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
NullSoundDevice g_null;
}

SoundTap::SoundTap(SoundDevice* inner) : inner_(inner ? inner : &g_null) { voices_.reserve(64); }

int SoundTap::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  const int innerId = inner_->Play(clip, volume, pitch, loop);
  if (clip.samples.empty() || clip.sampleRate <= 0) return innerId;
  // The tap's own id is above 0 even when the inner device returned 0, so a headless voice can
  // still be stopped.
  const int id = nextId_++;
  voices_.push_back({id, innerId, &clip, std::clamp(volume, 0.0f, 1.0f),
                     static_cast<double>(clip.sampleRate) * std::max(0.01f, pitch), loop, 0.0});
  return id;
}

void SoundTap::Stop(int voice) {
  for (auto it = voices_.begin(); it != voices_.end(); ++it)
    if (it->id == voice) {
      if (it->innerId) inner_->Stop(it->innerId);
      voices_.erase(it);
      return;
    }
}

void SoundTap::SetVolume(int voice, float volume) {
  for (Voice& v : voices_)
    if (v.id == voice) {
      v.volume = std::clamp(volume, 0.0f, 1.0f);
      if (v.innerId) inner_->SetVolume(v.innerId, volume);
    }
}

int SoundTap::Mix(double seconds, int sampleRate, std::vector<float>* stereo) {
  if (sampleRate <= 0 || seconds <= 0.0) return 0;
  // At 60 calls a second and 22050 Hz each call wants 367.5 frames; the carry makes that 367, then
  // 368, so sound keeps pace with the picture.
  const double want = seconds * sampleRate + carry_;
  const int frames = static_cast<int>(want);
  carry_ = want - frames;
  if (stereo) stereo->assign(static_cast<size_t>(frames) * 2, 0.0f);
  for (Voice& v : voices_) {
    // A 22050 Hz clip at pitch 2 mixed at 44100 Hz steps one clip sample per frame.
    const double step = v.step / sampleRate;
    const std::vector<float>& s = v.clip->samples;
    const double len = static_cast<double>(s.size());
    if (stereo) {
      float* out = stereo->data();
      double pos = v.pos;
      for (int i = 0; i < frames; ++i) {
        if (pos >= len) {
          if (!v.loop) break;
          pos = std::fmod(pos, len);
        }
        const size_t a = static_cast<size_t>(pos);
        // The last sample blends into the first when looping, otherwise into itself.
        const size_t b = a + 1 < s.size() ? a + 1 : (v.loop ? 0 : a);
        const float f = static_cast<float>(pos - static_cast<double>(a));
        const float x = (s[a] * (1.0f - f) + s[b] * f) * v.volume;
        out[i * 2] += x;
        out[i * 2 + 1] += x;
        pos += step;
      }
    }
    // Advanced apart from the loop above, so a call without a buffer moves on just as far.
    v.pos += step * frames;
    if (v.loop && v.pos >= len) v.pos = std::fmod(v.pos, len);
  }
  // A one-shot that has played out is forgotten (its id stops nothing).
  voices_.erase(
      std::remove_if(voices_.begin(), voices_.end(),
                     [](const Voice& v) { return !v.loop && v.pos >= static_cast<double>(v.clip->samples.size()); }),
      voices_.end());
  // Clamped only after all voices are summed.
  if (stereo)
    for (float& x : *stereo) x = std::clamp(x, -1.0f, 1.0f);
  return frames;
}

}  // namespace engine
