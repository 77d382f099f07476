#pragma once
// What the game asks of a gameplay-video recorder: start, pause, resume and
// stop a recording, its thumbnail and metadata, and the frames and sound to
// put in it. Events arrive on the main thread from Poll(), never inside the
// call that caused them. The desktop binding is FfmpegVideoRecorder; without
// one set, nothing records and the game says recording is not possible.
//
// Sections: events | recording | the last video | frames and sound | current
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct VideoEvents {
  // Whether recording is possible here (an encoder and a writable folder).
  std::function<void(bool enabled)> readyForRecording;
  // A shared video went up to a service (its id). The desktop keeps videos
  // as files and never sends this.
  std::function<void(const std::string& videoId)> uploadCompleted;
};

// The last recording, as kept for sharing.
struct RecordedVideo {
  std::string file;       // the MP4 file; empty before the first recording
  std::string thumbnail;  // its picture (PNG) beside it; empty until written
  bool finished = false;  // the file is complete and playable
  std::string error;      // why it could not be written, if it could not
  int width = 0, height = 0;
  int64_t frames = 0;  // video frames written
  // The thumbnail's pixels, RGBA, top row first (empty until taken).
  int thumbWidth = 0, thumbHeight = 0;
  std::vector<uint8_t> thumbRgba;
};

class VideoRecorder {
 public:
  virtual ~VideoRecorder() = default;

  // ---- events
  virtual void SetEvents(VideoEvents events) = 0;
  // Delivers the events that are due. Called once a frame.
  virtual void Poll() = 0;

  // ---- recording: each returns whether it acted
  virtual bool StartRecording() = 0;     // a new file; the previous one is kept on disk
  virtual bool StopRecording() = 0;      // when recording or paused; the file is finished on the side
  virtual bool PauseRecording() = 0;     // when recording
  virtual bool ResumeRecording() = 0;    // when paused
  virtual bool IsRecording() const = 0;  // recording or paused
  virtual bool IsPaused() const = 0;
  // The next frame becomes the thumbnail; false when nothing records.
  virtual bool TakeThumbnail() = 0;
  // Sets a metadata value of the last recording (written into the file,
  // also after it was finished).
  virtual void SetMetadata(const std::string& key, const std::string& value) = 0;

  // ---- the last video
  virtual RecordedVideo LastVideo() const = 0;
  // Plays the last recording in the desktop's player; false when none.
  virtual bool PlayLastRecording() = 0;
  // Opens the folder that holds the last recording; false when none.
  virtual bool OpenFolder() = 0;

  // ---- frames and sound, from the main thread
  // Whether a frame should be captured now, `seconds` of game time after the
  // previous call (the recorder keeps its own frame rate).
  virtual bool WantsFrame(double seconds) = 0;
  // One frame of RGBA pixels; `bottomUp` when the first row is the bottom
  // one (GL read-back). Copied before returning; never waits for the encoder.
  virtual void SubmitFrame(const uint8_t* rgba, int width, int height, int strideBytes, bool bottomUp) = 0;
  // The same without a copy: the pixels stay valid until the recorder sets
  // `released` (from any thread). Returns false when it did not keep them
  // (then `released` is already set). By default the frame is copied.
  virtual bool SubmitSharedFrame(const uint8_t* rgba, int width, int height, int strideBytes, bool bottomUp,
                                 std::shared_ptr<std::atomic<bool>> released) {
    SubmitFrame(rgba, width, height, strideBytes, bottomUp);
    released->store(true);
    return false;
  }
  // A frame asked for by WantsFrame will not come (its read-back was dropped).
  virtual void FrameNotCaptured() {}
  // Interleaved stereo samples at SampleRate(), the sound of the frame just
  // played. Ignored while not recording or paused.
  virtual void SubmitAudio(const float* stereo, int frames) = 0;
  virtual int SampleRate() const { return 44100; }

  // ---- current
  // The recorder of the process, or null when there is none.
  static VideoRecorder* Current();
  static void SetCurrent(VideoRecorder* recorder);
};

}  // namespace platform
