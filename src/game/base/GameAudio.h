#pragma once
// Short names for the registry's sound players (Modules::PlayAudioClipFree
// and PlayAudioClipLoop), for code that plays ordinary sounds. A clip name
// the sound library does not know is skipped: the game carries on silently,
// as it does without a sound device.
#include <string>

#include "engine/core/GameObject.h"

namespace GameAudio {

// Plays `clip` once on a free pooled player (not a coin).
void PlayOnce(const std::string& clip);
// Loops `clip` on the object's player, adding one when there is none.
void PlayLoop(const std::string& clip, engine::GameObject* on);

}  // namespace GameAudio
