/*
 * Plays the recording service with three flags and a file counter, so a test can compare the exact
 * list of calls. The constructor makes the object the current recorder and the destructor leaves
 * none. Start, stop, pause and resume look at the state first: a refused call returns false and
 * leaves no entry in calls. SetEvents stores the callbacks that Poll and Upload fire later.
 */
#pragma once
// A recording service that writes down every call the game makes, in order,
// and answers as a device's recorder would: it says whether it can record at
// the first poll, and keeps a pretend file of the last recording.
#include <string>
#include <vector>

#include "platform/VideoRecorder.h"

class FakeRecorder : public platform::VideoRecorder {
 public:
  explicit FakeRecorder(bool enabled = true) : enabled_(enabled) { SetCurrent(this); }
  ~FakeRecorder() override { SetCurrent(nullptr); }

  std::vector<std::string> calls;
  bool opened = false;

  void SetEvents(platform::VideoEvents e) override { events_ = std::move(e); }
  void Poll() override {
    // The answer is given once. sent_ is set even when no callback is stored, so SetEvents must
    // come before the first Poll.
    if (sent_) return;
    sent_ = true;
    if (events_.readyForRecording) events_.readyForRecording(enabled_);
  }
  void Upload(const std::string& id) {
    if (events_.uploadCompleted) events_.uploadCompleted(id);
  }
  bool StartRecording() override {
    if (recording_) return false;
    calls.push_back("start");
    recording_ = true;
    paused_ = false;
    // Counted at the start, so LastVideo names a file while recording still runs, with finished
    // false.
    ++files_;
    return true;
  }
  bool StopRecording() override {
    if (!recording_) return false;
    calls.push_back("stop");
    recording_ = paused_ = false;
    return true;
  }
  bool PauseRecording() override {
    if (!recording_ || paused_) return false;
    calls.push_back("pause");
    paused_ = true;
    return true;
  }
  bool ResumeRecording() override {
    // paused_ implies recording_, since stopping clears both.
    if (!paused_) return false;
    calls.push_back("resume");
    paused_ = false;
    return true;
  }
  bool IsRecording() const override { return recording_; }
  bool IsPaused() const override { return paused_; }
  bool TakeThumbnail() override { return recording_; }
  void SetMetadata(const std::string& key, const std::string& value) override { calls.push_back(key + "=" + value); }
  platform::RecordedVideo LastVideo() const override {
    platform::RecordedVideo v;
    if (files_ == 0) return v;
    v.file = "/videos/Zembrick_" + std::to_string(files_) + ".mp4";
    v.finished = !recording_;
    v.thumbWidth = 2;
    v.thumbHeight = 1;
    // Two RGBA pixels, 2 x 1 x 4 = 8 bytes: opaque red, then opaque blue.
    v.thumbRgba = {255, 0, 0, 255, 0, 0, 255, 255};
    return v;
  }
  bool PlayLastRecording() override { return files_ > 0; }
  bool OpenFolder() override {
    calls.push_back("open folder");
    return files_ > 0;
  }
  bool WantsFrame(double) override { return false; }
  void SubmitFrame(const uint8_t*, int, int, int, bool) override {}
  void SubmitAudio(const float*, int) override {}

 private:
  platform::VideoEvents events_;
  bool enabled_;
  bool sent_ = false, recording_ = false, paused_ = false;
  int files_ = 0;
};
