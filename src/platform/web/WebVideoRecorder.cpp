/*
 * Records the canvas and the game's sound with the page's MediaRecorder. Poll settles once whether
 * that is possible, and StartRecording opens a take in Module.zemRec, which the zem_rec functions
 * share. Stopping is asynchronous: the blob and its URL come to exist only in the recorder's stop
 * event, so LastVideo asks for the take's state when called, and Poll logs the outcome in a later
 * frame. The C++ side keeps the flags, file name and thumbnail, the page side the video's bytes.
 */
#include "platform/web/WebVideoRecorder.h"

#include <emscripten.h>

#include <cstdlib>
#include <ctime>

#include "engine/core/Log.h"

namespace platform {
namespace {

// clang-format off
// Module.zemRec holds the recorder and the takes: take.blob once stopped.
EM_JS(char*, zem_rec_unavailable, (), {
  var why = "";
  var c = Module.canvas;
  if (!c || !c.captureStream) why = "this browser cannot record the game's picture";
  else if (typeof MediaRecorder === "undefined") why = "this browser has no media recorder";
  else if (!["video/webm", "video/mp4"].some(function(t) { return MediaRecorder.isTypeSupported(t); }))
    why = "this browser's media recorder writes no video this page can keep";
  var n = lengthBytesUTF8(why) + 1, p = _malloc(n);
  stringToUTF8(why, p, n);
  return p;
});

// Needs an empty answer from zem_rec_unavailable first. The plain "video/webm" and "video/mp4" at
// the end of the list are the types tested there, so find then has a match.
EM_JS(int, zem_rec_start, (const char* name), {
  var R = Module.zemRec = Module.zemRec || {};
  var type = ["video/webm;codecs=vp9,opus", "video/webm;codecs=vp8,opus", "video/webm", "video/mp4"]
      .find(function(t) { return MediaRecorder.isTypeSupported(t); });
  try {
    var stream = Module.canvas.captureStream(30);
    // The game's sound: every voice goes through the audio device's output node.
    var A = Module.zemAudio;
    if (A && A.out && A.ctx.createMediaStreamDestination) {
      // The audio destination is made once and shared by later takes; a new one per take would
      // leave the old ones connected to the output node.
      if (!A.rec) {
        A.rec = A.ctx.createMediaStreamDestination();
        A.out.connect(A.rec);
      }
      A.rec.stream.getAudioTracks().forEach(function(t) { stream.addTrack(t); });
    }
    var rec = new MediaRecorder(stream, {mimeType: type, videoBitsPerSecond: 2500000});
  } catch (e) {
    // A throw during set-up comes before R.take is replaced, so the previous take stays as it was.
    console.log("video: the page's recorder did not start: " + e);
    return 0;
  }
  var take = {name: UTF8ToString(name), type: rec.mimeType || type, chunks: [], bytes: 0, done: false, error: "", url: ""};
  rec.ondataavailable = function(e) {
    // start(1000) asks for a chunk about once a second, so bytes grows while the take runs. Empty
    // chunks are dropped.
    if (e.data && e.data.size) {
      take.chunks.push(e.data);
      take.bytes += e.data.size;
    }
  };
  rec.onerror = function(e) { take.error = String((e && e.error) || "the recorder failed"); };
  rec.onstop = function() {
    // Only the picture's tracks are stopped. The audio tracks belong to the shared A.rec, and a
    // stopped track cannot be started again for the next take.
    stream.getVideoTracks().forEach(function(t) { t.stop(); });
    // The blob's type drops the codecs: "video/webm;codecs=vp9,opus" becomes "video/webm".
    take.blob = new Blob(take.chunks, {type: take.type.split(";")[0]});
    take.chunks = [];
    take.bytes = take.blob.size;
    // Only the last video is kept: the one before lets go of its memory.
    if (R.last && R.last !== take && R.last.url) URL.revokeObjectURL(R.last.url);
    take.url = URL.createObjectURL(take.blob);
    // Set after the URL exists, so a take in state 2 can be handed over.
    take.done = true;
    R.last = take;
  };
  R.rec = rec;
  R.take = take;
  rec.start(1000);
  return 1;
});

// 0 stops, 1 pauses, anything else resumes. A call that throws, such as a pause on a recorder that
// is already inactive, becomes the take's error, and zem_rec_state then reports 3.
EM_JS(void, zem_rec_call, (int what), {
  var R = Module.zemRec;
  if (!R || !R.rec) return;
  try {
    if (what === 0) R.rec.stop();
    else if (what === 1) R.rec.pause();
    else R.rec.resume();
  } catch (e) {
    if (R.take) R.take.error = String(e);
  }
});

// The take in hand: 0 none, 1 recording, 2 finished, 3 failed; bytes so far.
EM_JS(int, zem_rec_state, (double* bytes), {
  var t = Module.zemRec && Module.zemRec.take;
  if (!t) return 0;
  HEAPF64[bytes >> 3] = t.bytes;
  return t.error ? 3 : t.done ? 2 : 1;
});

EM_JS(char*, zem_rec_error, (), {
  var t = Module.zemRec && Module.zemRec.take, e = (t && t.error) || "";
  var n = lengthBytesUTF8(e) + 1, p = _malloc(n);
  stringToUTF8(e, p, n);
  return p;
});

// The last finished video: saved as a download (save = 1) or opened in a new tab.
EM_JS(int, zem_rec_hand_over, (int save), {
  var t = Module.zemRec && Module.zemRec.last;
  if (!t || !t.url) return 0;
  if (!save) return window.open(t.url, "_blank") ? 1 : 0;
  var a = document.createElement("a");
  a.href = t.url;
  a.download = t.name;
  a.style.display = "none";
  document.body.appendChild(a);
  a.click();
  a.remove();
  return 1;
});

// The canvas as just drawn, scaled to at most `size[0]` pixels across, into
// a buffer of the module (RGBA, top row first); size becomes the picture's
// width and height, then the canvas's. False when there is no picture.
EM_JS(int, zem_rec_thumbnail, (int* size, uint8_t** out), {
  var c = Module.canvas;
  if (!c || !c.width || !c.height) return 0;
  var w = Math.min(HEAP32[size >> 2], c.width), h = Math.max(1, Math.round(c.height * w / c.width));
  HEAP32[size >> 2] = w;
  HEAP32[(size >> 2) + 1] = h;
  HEAP32[(size >> 2) + 2] = c.width;
  HEAP32[(size >> 2) + 3] = c.height;
  var t = Module.zemRec.thumb = Module.zemRec.thumb || document.createElement("canvas");
  t.width = w;
  t.height = h;
  var g = t.getContext("2d");
  g.drawImage(c, 0, 0, w, h);
  var d = g.getImageData(0, 0, w, h).data, p = _malloc(d.length);
  HEAPU8.set(d, p);
  HEAP32[out >> 2] = p;
  return 1;
});
// clang-format on

std::string Take(char* p) {
  // Takes ownership of a string the page side got from _malloc: copied, then freed, so a pointer
  // may pass through here only once. Null gives an empty string.
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

// Zembrick_YYYY-MM-DD_HH-MM-SS.webm, as the desktop names its files.
std::string FileName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "Zembrick_%Y-%m-%d_%H-%M-%S.webm", &local);
  return buf;
}

}  // namespace

// The stop event may arrive after this object is gone; it touches only the page's take, never the
// object.
WebVideoRecorder::~WebVideoRecorder() { StopRecording(); }

// New listeners have not heard the ready event yet, so the next Poll sends it again even though
// the check itself is not repeated.
void WebVideoRecorder::SetEvents(VideoEvents events) {
  events_ = std::move(events);
  readySent_ = false;
}

void WebVideoRecorder::Poll() {
  if (!checked_) {
    checked_ = true;
    unavailable_ = Take(zem_rec_unavailable());
  }
  if (!readySent_) {
    readySent_ = true;
    if (!unavailable_.empty()) engine::Log("video: recording is not possible here: " + unavailable_);
    if (events_.readyForRecording) events_.readyForRecording(unavailable_.empty());
  }
  // Only StopRecording opens this. Until the stop event or an error arrives, both tests below fail
  // and the next Poll looks again.
  if (!finishedLogged_) {
    const RecordedVideo v = LastVideo();
    if (v.finished || !v.error.empty()) {
      finishedLogged_ = true;
      engine::Log(v.finished ? "video: " + v.file + " (" + std::to_string(Bytes()) + " bytes)"
                             : "video: not written: " + v.error);
    }
  }
}

bool WebVideoRecorder::StartRecording() {
  // A start before the first Poll would find unavailable_ empty merely because nothing was
  // checked.
  if (!checked_) Poll();
  if (!unavailable_.empty() || recording_) return false;
  const std::string name = FileName();
  // Nothing has been changed yet when this fails, so last_ still describes the earlier video.
  if (!zem_rec_start(name.c_str())) return false;
  recording_ = true;
  paused_ = false;
  thumbWanted_ = true;  // the first frame, unless the game asks for another
  finishedLogged_ = true;
  last_ = RecordedVideo{};
  last_.file = name;
  return true;
}

bool WebVideoRecorder::StopRecording() {
  if (!recording_) return false;
  zem_rec_call(0);
  // The flags fall at once, but LastVideo reports finished only after the stop event has built the
  // blob.
  recording_ = paused_ = false;
  thumbWanted_ = false;
  finishedLogged_ = false;
  return true;
}

bool WebVideoRecorder::PauseRecording() {
  if (!recording_ || paused_) return false;
  zem_rec_call(1);
  paused_ = true;
  return true;
}

bool WebVideoRecorder::ResumeRecording() {
  // paused_ is set only while recording and cleared by the stop, so it implies recording_.
  if (!paused_) return false;
  zem_rec_call(2);
  paused_ = false;
  return true;
}

bool WebVideoRecorder::TakeThumbnail() {
  if (!recording_) return false;
  thumbWanted_ = true;
  return true;
}

void WebVideoRecorder::AfterFrame() {
  // While paused the wish is kept, and the first frame drawn after resuming serves it.
  if (!thumbWanted_ || !recording_ || paused_) return;
  thumbWanted_ = false;
  uint8_t* pixels = nullptr;
  // In: the widest thumbnail. Out: thumbnail and canvas sizes. With 320 and a 1280x720 canvas it
  // becomes {320, 180, 1280, 720}, and pixels holds 320 * 180 * 4 = 230400 bytes, to be freed
  // here.
  int size[4] = {thumbWidth_, 0, 0, 0};
  if (!zem_rec_thumbnail(size, &pixels) || !pixels) return;
  last_.thumbRgba.assign(pixels, pixels + static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]) * 4);
  std::free(pixels);
  last_.thumbWidth = size[0];
  last_.thumbHeight = size[1];
  last_.width = size[2];
  last_.height = size[3];
}

long long WebVideoRecorder::Bytes() const {
  // Stays 0 when there is no take, because zem_rec_state then returns without writing.
  double bytes = 0.0;
  zem_rec_state(&bytes);
  return static_cast<long long>(bytes);
}

RecordedVideo WebVideoRecorder::LastVideo() const {
  RecordedVideo v = last_;
  if (v.file.empty()) return v;
  double bytes = 0.0;
  const int state = zem_rec_state(&bytes);
  // A recorder that ends by itself can reach state 2 while recording_ is still true; the video
  // counts as finished only once StopRecording was called.
  v.finished = state == 2 && !recording_;
  if (state == 3) v.error = Take(zem_rec_error());
  return v;
}

// Finished is tested first because the page's last video may still be an earlier one while a newer
// take runs.
bool WebVideoRecorder::PlayLastRecording() { return LastVideo().finished && zem_rec_hand_over(0) != 0; }

bool WebVideoRecorder::OpenFolder() {
  const RecordedVideo v = LastVideo();
  if (!v.finished) return false;
  engine::Log("video: " + v.file + " saved to the browser's downloads");
  return zem_rec_hand_over(1) != 0;
}

}  // namespace platform
