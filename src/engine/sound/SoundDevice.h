#pragma once
// The seam between the engine's sound players and an audio output. The
// engine core only talks to this; the SDL_mixer device lives in the
// backends, and without one everything plays into the null device.
#include <functional>
#include <string>

#include "engine/sound/AudioClip.h"

namespace engine {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Starts `clip` (owned by the caller, alive while it plays) at a volume in
  // 0..1 and a pitch factor (2 = an octave up and half as long). Returns a
  // voice id > 0, or 0 when nothing could play.
  virtual int Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
};

// Plays nothing: headless runs and machines without an audio device.
class NullSoundDevice : public SoundDevice {
 public:
  int Play(const AudioClip&, float, float, bool) override { return 0; }
  void Stop(int) override {}
  void SetVolume(int, float) override {}
};

// Process-wide sound state: the current device and the clip library.
class Sound {
 public:
  // The device sounds go to; never null (the null device by default).
  static SoundDevice& Device();
  // Replaces the device; nullptr puts the null device back. Not owned.
  static void SetDevice(SoundDevice* device);
  // A clip by name: from the clip source when it has one (the game's sound
  // files), else a built-in one synthesised on first use; nullptr when
  // neither knows the name. Kept for the rest of the run.
  static const AudioClip* Clip(const std::string& name);
  // Where named clips come from first: fills `out` and returns true when it
  // has the clip. An empty function leaves the built-in clips only. Setting
  // one forgets the clips made so far.
  using ClipSource = std::function<bool(const std::string& name, AudioClip& out)>;
  static void SetClipSource(ClipSource source);
  // Synthesises every built-in clip now, so no frame pays for it later.
  static void LoadBuiltInClips();
  // Master volume of effects and music, 0..1 (the settings dialog's switches).
  static float effectsVolume;
  static float musicVolume;
};

}  // namespace engine
