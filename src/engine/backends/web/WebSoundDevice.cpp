/*
 * Plays clips through Web Audio. The context, buffers and live voices stay on the JavaScript side
 * in Module.zemAudio, and C++ refers to them by integer, with 0 meaning none. Open must succeed
 * first, as the other calls do nothing without it. Play uploads a clip on its first use and starts
 * a new voice, whose number Stop and SetVolume take.
 */
#include "engine/backends/web/WebSoundDevice.h"

#include <emscripten.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, zem_audio_open, (), {
  var A = window.AudioContext || window.webkitAudioContext;
  if (!A) return 0;
  // The page makes one while the game downloads (index.html).
  var ctx = Module.zemAudioContext || new A();
  // Every voice goes through one output node, which a recording of the page
  // (WebVideoRecorder) also listens to.
  var S = Module.zemAudio = {ctx: ctx, out: ctx.createGain(), buffers: [null], voices: {}, nextVoice: 1};
  S.out.connect(ctx.destination);
  var start = function() {
    // Browsers hold audio back until the user acts, so each gesture resumes a context that is not
    // running, also one suspended later.
    if (S.ctx.state !== "running") S.ctx.resume();
  };
  ["pointerdown", "touchend", "keydown", "mousedown"].forEach(function(e) {
    window.addEventListener(e, start, {capture: true, passive: true});
  });
  return 1;
});

EM_JS(int, zem_audio_running, (), {
  return Module.zemAudio && Module.zemAudio.ctx.state === "running" ? 1 : 0;
});

// Copies the samples into a new buffer and returns its index. The shift turns a byte address into
// a float index: 4096 becomes 1024.
EM_JS(int, zem_audio_buffer, (const char* name, const float* samples, int count, int rate), {
  var S = Module.zemAudio;
  // A sound file the browser decoded plays as it is (WebSoundFiles).
  var decoded = S.files && S.files[UTF8ToString(name)];
  if (decoded) {
    S.buffers.push(decoded);
    return S.buffers.length - 1;
  }
  var b = S.ctx.createBuffer(1, Math.max(1, count), rate);
  b.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
  S.buffers.push(b);
  return S.buffers.length - 1;
});

// A source node can start only once, so each play makes its own. A finished voice removes itself;
// a looping one stays until stopped.
EM_JS(int, zem_audio_play, (int buffer, double volume, double pitch, int loop), {
  var S = Module.zemAudio, ctx = S.ctx;
  var src = ctx.createBufferSource(), gain = ctx.createGain();
  src.buffer = S.buffers[buffer];
  src.playbackRate.value = pitch;
  src.loop = loop !== 0;
  gain.gain.value = volume;
  src.connect(gain);
  gain.connect(S.out);
  var id = S.nextVoice++;
  S.voices[id] = {src: src, gain: gain};
  src.onended = function() { delete S.voices[id]; };
  src.start();
  return id;
});

EM_JS(void, zem_audio_stop, (int voice), {
  var v = Module.zemAudio.voices[voice];
  if (!v) return;
  try { v.src.stop(); } catch (e) {}
  delete Module.zemAudio.voices[voice];
});

EM_JS(void, zem_audio_volume, (int voice, double volume), {
  var v = Module.zemAudio.voices[voice];
  if (v) v.gain.gain.value = volume;
});
// clang-format on

}  // namespace

WebSoundDevice::~WebSoundDevice() = default;

bool WebSoundDevice::Open() {
  open_ = zem_audio_open() != 0;
  if (!open_) Log("sound: this browser has no Web Audio; the game runs silent");
  return open_;
}

bool WebSoundDevice::Running() const { return open_ && zem_audio_running(); }

int WebSoundDevice::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
  if (!open_ || clip.samples.empty() || clip.sampleRate <= 0) return 0;
  // A one-shot started on a suspended context would sound late, on resume, so it is dropped. A
  // loop is started anyway and is heard from then on.
  if (!loop && !Running()) return 0;
  // Keyed by the clip's address, so samples changed after the first play are not uploaded again.
  auto it = buffers_.find(&clip);
  if (it == buffers_.end())
    it = buffers_
             .emplace(&clip,
                      zem_audio_buffer(clip.name.c_str(), clip.samples.data(), static_cast<int>(clip.samples.size()),
                                       std::clamp(clip.sampleRate, 8000, 96000)))
             .first;
  return zem_audio_play(it->second, std::clamp(volume, 0.0f, 1.0f), std::clamp(pitch, 0.0625f, 16.0f), loop ? 1 : 0);
}

// Accepts the 0 of a refused Play and voices already finished; both are ignored.
void WebSoundDevice::Stop(int voice) {
  if (open_ && voice > 0) zem_audio_stop(voice);
}

void WebSoundDevice::SetVolume(int voice, float volume) {
  if (open_ && voice > 0) zem_audio_volume(voice, std::clamp(volume, 0.0f, 1.0f));
}

}  // namespace engine
