#pragma once
// The game's OGG sounds in the browser: the files packed into the build are
// decoded by the browser itself (decodeAudioData, off the main thread) from
// the moment the page starts, so no frame waits for them. A clip asked for
// before its decode is done is decoded at once with the desktop's decoder;
// a name without a file is the built-in clip.
#include <string>

namespace platform {

// Makes `folder` (in the packed file system) the first place clips come
// from and starts decoding every .ogg in it. Call once the sound device is
// open (the decodes need the page's audio context); false, leaving the
// built-in clips, when there is no context or no file.
bool UseWebSoundFolder(const std::string& folder);

// Takes the clips decoded since the last call into the clip library, and
// once every file is in, the built-in clips of the names without one, so no
// later frame pays for a clip. Call once a frame.
void TakeDecodedClips();

// The files found, decoded by the browser, and taken into the library.
struct WebSoundFileCounts {
  int files = 0, decoded = 0, failed = 0, taken = 0;
  bool allTaken = false;
};
WebSoundFileCounts WebSoundFiles();

}  // namespace platform
