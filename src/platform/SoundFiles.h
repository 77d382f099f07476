#pragma once
// The game's sound files: OGG Vorbis, one per clip name ("EatCoin.ogg"),
// made at build time by tools/sounds/make_sounds.py. Decoded whole into
// mono samples the first time a clip is asked for.
#include <string>

#include "engine/sound/AudioClip.h"

namespace platform {

// Decodes an OGG Vorbis file into `out` (channels mixed down to mono).
// False, leaving `out` empty, when the file is missing or not Vorbis.
bool LoadOggClip(const std::string& path, engine::AudioClip& out);

// Makes `folder` the first place clips come from (engine::Sound's clip
// source); a name without a file there falls back to the built-in clip.
void UseSoundFolder(const std::string& folder);

}  // namespace platform
