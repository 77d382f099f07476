#pragma once
// The main screen's sounds: one-shot clips on the first free player of the
// registry's pool (Modules::audioSource), only while sound effects are on,
// and the looping music on an object's own player at the music volume.
// A clip name the sound library does not know is skipped: the game carries
// on silently, as it does without a sound device.
#include <string>

#include "engine/core/GameObject.h"

namespace GameAudio {

// Plays `clip` once; false when nothing played (off, none free, no clip).
bool PlayOnce(const std::string& clip);
// Loops `clip` on the object's player, adding one when there is none.
void PlayLoop(const std::string& clip, engine::GameObject* on);

}  // namespace GameAudio
