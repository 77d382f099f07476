/*
 * Starts and stops clips through Sound::Device(); Play stores the voice, loop flag and end time
 * that Stop clears and isPlaying reads.
 */
#include "engine/sound/AudioSource.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/sound/SoundDevice.h"

namespace engine {
namespace {
double Now() { return World::Current() ? Time::unscaledTime() : 0.0; }
}  // namespace

AudioSource::~AudioSource() {
  if (voice_) Sound::Device().Stop(voice_);
}

void AudioSource::Play() {
  Stop();
  const AudioClip* c = Sound::Clip(clip);
  if (!c) throw UsageError("AudioSource: unknown clip \"" + clip + "\"");
  // The floor keeps the division below finite; a 2 s clip at pitch 2 ends after 1 s.
  const float p = pitch > 0.01f ? pitch : 0.01f;
  const float v = volume * (music ? Sound::musicVolume : Sound::effectsVolume);
  voice_ = Sound::Device().Play(*c, v, p, loop);
  looping_ = loop;
  endTime_ = Now() + c->length() / p;
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  const AudioClip* c = Sound::Clip(clipName);
  if (!c) throw UsageError("AudioSource: unknown clip \"" + clipName + "\"");
  // The voice id is dropped, so Stop and isPlaying know nothing of this sound.
  Sound::Device().Play(*c, volume * volumeScale * Sound::effectsVolume, 1.0f, false);
}

void AudioSource::Stop() {
  if (voice_) Sound::Device().Stop(voice_);
  voice_ = 0;
  looping_ = false;
  // Below the 0 that Now() gives without a world, so a stopped source never counts as playing
  // there.
  endTime_ = -1.0;
}

bool AudioSource::isPlaying() const { return looping_ || Now() < endTime_; }

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
