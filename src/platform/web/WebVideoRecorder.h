#pragma once
// Videos of runs in the browser: the page's own media recorder over the
// canvas's picture (captureStream) and the game's sound (the Web Audio
// output node), WebM where the browser has it. The finished video is a blob
// of the page: "open folder" saves it as a download (the browser's own
// folder), "play" opens it in a new tab. The browser encodes as the canvas
// draws, so the game hands it no frames (WantsFrame is always false); the
// thumbnail is read from the canvas right after a frame is drawn.
// Nothing outlives the page: a reload forgets the last video.
#include <map>
#include <string>

#include "platform/VideoRecorder.h"

namespace platform {

class WebVideoRecorder : public VideoRecorder {
 public:
  // Width of the thumbnail in pixels (its height keeps the canvas's shape).
  explicit WebVideoRecorder(int thumbnailWidth = 320) : thumbWidth_(thumbnailWidth) {}
  ~WebVideoRecorder() override;

  void SetEvents(VideoEvents events) override;
  void Poll() override;

  bool StartRecording() override;
  bool StopRecording() override;
  bool PauseRecording() override;
  bool ResumeRecording() override;
  bool IsRecording() const override { return recording_; }
  bool IsPaused() const override { return paused_; }
  bool TakeThumbnail() override;
  void SetMetadata(const std::string& key, const std::string& value) override { metadata_[key] = value; }

  RecordedVideo LastVideo() const override;
  bool PlayLastRecording() override;
  bool OpenFolder() override;

  bool WantsFrame(double) override { return false; }
  void SubmitFrame(const uint8_t*, int, int, int, bool) override {}
  void SubmitAudio(const float*, int) override {}

  // Call after each drawn frame (in the same browser task as the drawing):
  // takes the thumbnail when one is wanted.
  void AfterFrame();
  // Why recording is not possible here; empty when it is.
  const std::string& Unavailable() const { return unavailable_; }
  // Bytes of the last video so far (the figure a check reads).
  long long Bytes() const;
  const std::map<std::string, std::string>& Metadata() const { return metadata_; }

 private:
  VideoEvents events_;
  bool readySent_ = false, checked_ = false;
  std::string unavailable_;
  bool recording_ = false, paused_ = false, thumbWanted_ = false;
  bool finishedLogged_ = true;
  int thumbWidth_;
  RecordedVideo last_;
  std::map<std::string, std::string> metadata_;
};

}  // namespace platform
