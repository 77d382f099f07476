#pragma once
// The game's sounds, made in code from oscillators, noise and envelopes, so
// the game ships no sound files. Deterministic: the same name always gives
// the same samples.
#include <string>
#include <vector>

#include "engine/sound/AudioClip.h"

namespace engine {

class SoundSynth {
 public:
  // Every clip name this synthesiser knows, music loops first.
  static const std::vector<std::string>& ClipNames();
  // True for the clips made to loop seamlessly (the music).
  static bool IsLoop(const std::string& name);
  // The clip of that name at `sampleRate`; an empty clip for an unknown name.
  static AudioClip Make(const std::string& name, int sampleRate = 22050);
};

}  // namespace engine
