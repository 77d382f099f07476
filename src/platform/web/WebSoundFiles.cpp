#include "platform/web/WebSoundFiles.h"

#include <emscripten.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/sound/SoundDevice.h"
#include "platform/SoundFiles.h"

namespace platform {
namespace {

// clang-format off
// Module.zemAudio is the sound device's (WebSoundDevice): its files map a
// clip name to its decoded AudioBuffer (null while decoding, false when the
// browser could not decode it), which the device plays directly.
EM_JS(int, zem_sound_files_start, (const char* folder), {
  var S = Module.zemAudio;
  if (!S || !S.ctx || !S.ctx.decodeAudioData) return 0;
  var dir = UTF8ToString(folder), names;
  try { names = FS.readdir(dir); } catch (e) { return 0; }
  S.files = {};
  S.filesDone = [];
  S.filesFailed = 0;
  var count = 0;
  names.forEach(function(f) {
    var m = /^(.+)[.]ogg$/.exec(f);
    if (!m) return;
    var name = m[1], bytes = FS.readFile(dir + "/" + f);
    ++count;
    S.files[name] = null;
    // readFile gives a buffer of the file's own, which the decode takes over.
    var whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
    S.ctx.decodeAudioData(whole ? bytes.buffer : bytes.slice().buffer).then(function(b) {
      S.files[name] = b;
      S.filesDone.push(name);
    }, function(e) {
      S.files[name] = false;
      S.filesFailed++;
      console.log("sound: the browser did not decode " + f + " (" + e + ")");
    });
  });
  return count;
});

// The next clip decoded since the last call, written to `out`; 0 when none.
EM_JS(int, zem_sound_files_next, (char* out, int room), {
  var S = Module.zemAudio;
  if (!S || !S.filesDone || !S.filesDone.length) return 0;
  stringToUTF8(S.filesDone.shift(), out, room);
  return 1;
});

EM_JS(int, zem_sound_files_failed, (), {
  return Module.zemAudio && Module.zemAudio.filesFailed | 0;
});

// Frames of a decoded clip and its rate; -1 when there is no such file, 0
// while it decodes or when it did not.
EM_JS(int, zem_sound_file_frames, (const char* name, int* rate), {
  var S = Module.zemAudio, n = UTF8ToString(name);
  if (!S || !S.files || !(n in S.files)) return -1;
  var b = S.files[n];
  if (!b) return 0;
  HEAP32[rate >> 2] = b.sampleRate;
  return b.length;
});

// The clip's samples, its channels mixed down to mono.
EM_JS(void, zem_sound_file_copy, (const char* name, float* out, int frames), {
  var b = Module.zemAudio.files[UTF8ToString(name)];
  var dst = HEAPF32.subarray(out >> 2, (out >> 2) + frames);
  dst.set(b.getChannelData(0).subarray(0, frames));
  if (b.numberOfChannels > 1) {
    for (var c = 1; c < b.numberOfChannels; ++c) {
      var src = b.getChannelData(c);
      for (var i = 0; i < frames; ++i) dst[i] += src[i];
    }
    for (var i = 0; i < frames; ++i) dst[i] /= b.numberOfChannels;
  }
});
// clang-format on

struct State {
  std::string folder;
  int files = 0, decoded = 0, taken = 0;
  bool allTaken = false;
};
State& Files() {
  static State s;
  return s;
}

}  // namespace

bool UseWebSoundFolder(const std::string& folder) {
  State& s = Files();
  s = State{};
  s.files = zem_sound_files_start(folder.c_str());
  if (s.files <= 0) {
    s.files = 0;
    return false;
  }
  s.folder = folder;
  engine::Sound::SetClipSource([folder](const std::string& name, engine::AudioClip& out) {
    int rate = 0;
    const int frames = zem_sound_file_frames(name.c_str(), &rate);
    if (frames < 0) return false;
    if (frames == 0) {
      // Wanted before the browser is done (or it could not decode the file).
      const bool ok = LoadOggClip(folder + "/" + name + ".ogg", out);
      if (ok) ++Files().taken;
      return ok;
    }
    out.sampleRate = rate;
    out.samples.resize(static_cast<size_t>(frames));
    zem_sound_file_copy(name.c_str(), out.samples.data(), frames);
    ++Files().taken;
    return true;
  });
  engine::Log("sound: " + std::to_string(s.files) + " sound files, decoding");
  return true;
}

void TakeDecodedClips() {
  State& s = Files();
  if (s.files == 0 || s.allTaken) return;
  char name[256];
  while (zem_sound_files_next(name, sizeof name)) {
    ++s.decoded;
    engine::Sound::Clip(name);
  }
  if (s.decoded + zem_sound_files_failed() < s.files) return;
  // The names without a file (and a file the browser could not decode) get
  // their clips now too.
  engine::Sound::LoadBuiltInClips();
  s.allTaken = true;
  engine::Log("sound: " + std::to_string(s.decoded) + " of " + std::to_string(s.files) +
              " sound files decoded by the browser");
}

WebSoundFileCounts WebSoundFiles() {
  const State& s = Files();
  return {s.files, s.decoded, s.files ? zem_sound_files_failed() : 0, s.taken, s.allTaken};
}

}  // namespace platform
