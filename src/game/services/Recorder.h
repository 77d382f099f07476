#pragma once
// The game's side of gameplay-video recording: start, pause, resume and stop
// from the main screen's record button, the stop at a crash and on the way
// home, and the share of the last recording with the game's title and the
// best score as its metadata. Every operation returns whether it acted and
// does nothing until the device's recorder has said recording is possible.
// The share opens the game's own dialog (MessageShareVideo) on the video.
//
// Sections: fields | operations | recorder events | lifecycle
#include <string>

#include "engine/core/Component.h"
#include "game/base/Modules.h"

namespace platform {
class VideoRecorder;
}

class Recorder : public engine::Component {
  ZEM_COMPONENT(Recorder)
  static void Declare(engine::TypeBuilder<Recorder>& t);

  // ---- fields
  // The recorder of the running game (the last one created), or null.
  static Recorder* Instance();
  bool isEnable = false;          // the device can record
  bool isAvailableVideo = false;  // a recording exists that can be shared
  GameObjectRef shareVideoBox;    // the share dialog
  // The stored picture that receives thumbnails (an image's sprite may name it).
  std::string thumbnailPicture = "videoThumbnail";

  // ---- operations
  bool StartRecord();
  bool StopRecord();
  bool PauseRecord();
  bool ResumeRecord();
  bool ShareRecord();
  bool TakeThumbnail();
  bool PlayRecord();
  void SetThumbnail(const std::string& pictureName) { thumbnailPicture = pictureName; }
  // Puts the last recording's thumbnail into `thumbnailPicture`; false when
  // it has none yet.
  bool UpdateThumbnail();

  // ---- recorder events
  void OnReadyForRecording(bool enabled);
  void OnUploadCompleted(const std::string& videoId);

  // ---- lifecycle
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  platform::VideoRecorder* Sdk() const;
  void SetScoreAndName();
  bool subscribed_ = false;
};
