#pragma once
// The desktop's video recorder on the FFmpeg libraries: H.264 and AAC in an
// MP4 file, one file per recording, named by the local time it started, in
// the videos folder. The main thread only copies a frame into a pooled
// buffer and queues it; a worker thread per recording scales, encodes and
// writes. When the worker falls behind and the pool is empty, frames are
// dropped (and counted) rather than making the game wait.
//
// Sections: construction | VideoRecorder | for tests and benchmarks
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/VideoRecorder.h"

namespace platform {

// Where recordings go: `xdg-user-dir VIDEOS` + "/Zembrick" when the user has
// a videos folder, else `dataDir` + "/videos".
std::string DefaultVideoFolder(const std::string& dataDir);

class FfmpegVideoRecorder : public VideoRecorder {
 public:
  struct Options {
    std::string folder;  // created when missing
    std::string baseName = "Zembrick";
    int fps = 30;
    int queueFrames = 6;                   // pooled frame buffers between the game and the encoder
    int thumbnailWidth = 320;              // the thumbnail keeps the frame's shape
    std::string openProgram = "xdg-open";  // opens a folder or a video (argv, never a shell)
  };

  // ---- construction
  explicit FfmpegVideoRecorder(Options options);
  ~FfmpegVideoRecorder() override;  // finishes a running recording first

  // ---- VideoRecorder
  void SetEvents(VideoEvents events) override;
  void Poll() override;
  bool StartRecording() override;
  bool StopRecording() override;
  bool PauseRecording() override;
  bool ResumeRecording() override;
  bool IsRecording() const override { return state_ != State::idle; }
  bool IsPaused() const override { return state_ == State::paused; }
  bool TakeThumbnail() override;
  void SetMetadata(const std::string& key, const std::string& value) override;
  RecordedVideo LastVideo() const override;
  bool PlayLastRecording() override;
  bool OpenFolder() override;
  bool WantsFrame(double seconds) override;
  void SubmitFrame(const uint8_t* rgba, int width, int height, int strideBytes, bool bottomUp) override;
  bool SubmitSharedFrame(const uint8_t* rgba, int width, int height, int strideBytes, bool bottomUp,
                         std::shared_ptr<std::atomic<bool>> released) override;
  void FrameNotCaptured() override;
  void SubmitAudio(const float* stereo, int frames) override;

  // ---- for tests and benchmarks
  // Stops a running recording and waits until its file is finished (and
  // rewritten with new metadata, if asked). True when it was written.
  bool WaitFinished();
  // Frames dropped because the encoder was behind.
  int64_t DroppedFrames() const { return dropped_; }
  // Why recording is not possible here; empty when it is.
  const std::string& Unavailable() const { return unavailable_; }

  struct Session;  // one recording and its worker

 private:
  enum class State { idle, recording, paused };
  std::string NewFileName() const;
  void StartRewrite();
  void EndSession();
  bool TakePts(int64_t& pts);

  Options options_;
  VideoEvents events_;
  bool readySent_ = false;
  std::string unavailable_;
  State state_ = State::idle;
  double recordedSeconds_ = 0.0;
  int64_t lastPts_ = -1;
  bool endAfterPending_ = false;
  std::vector<int64_t> pendingPts_;  // frames asked for and not yet submitted, oldest first
  std::atomic<int64_t> dropped_{0};
  std::map<std::string, std::string> metadata_;
  bool metadataDirty_ = false;  // set after the last file was finished
  std::shared_ptr<Session> session_;
  std::thread rewrite_;
};

}  // namespace platform
