/*
 * Passes the game's recording requests to the platform's recorder. The operations reach it through
 * Sdk(), which gives null until OnReadyForRecording sets isEnable, so before that they return
 * false. OnStart and OnUpdate go round that gate, since the event that opens it has to be
 * subscribed to and polled for first. ShareRecord ends a running recording and opens the dialog;
 * OnDestroy ends one with the scene.
 */
#include "game/services/Recorder.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/ui/PictureStore.h"
#include "game/base/GameTexts.h"
#include "game/services/MessageShareVideo.h"
#include "platform/VideoRecorder.h"

namespace {
engine::Ref<Recorder>& Current() {
  static engine::Ref<Recorder> r;
  return r;
}
}  // namespace

void Recorder::Declare(engine::TypeBuilder<Recorder>& t) {
  t.Field("shareVideoBox", &Recorder::shareVideoBox).Field("thumbnailPicture", &Recorder::thumbnailPicture);
}

Recorder* Recorder::Instance() { return Current().Get(); }

platform::VideoRecorder* Recorder::Sdk() const { return isEnable ? platform::VideoRecorder::Current() : nullptr; }

void Recorder::SetScoreAndName() {
  platform::VideoRecorder* sdk = Sdk();
  if (!sdk) return;
  sdk->SetMetadata("name", GameTexts::Get("notifiTitle"));
  // The best score is a float in the metadata; a whole score is written in
  // full ("%g" would shorten 1234567 to 1.23457e+06).
  const auto best = static_cast<double>(static_cast<float>(Modules::totalScore));
  char score[64];
  // A whole score below 1e15 has at most 15 digits and a sign, well within the buffer. A score of
  // 12.5 takes the other format and stays 12.5.
  std::snprintf(score, sizeof score, best == std::floor(best) && std::fabs(best) < 1e15 ? "%.0f" : "%g", best);
  sdk->SetMetadata("score", score);
}

bool Recorder::StartRecord() {
  platform::VideoRecorder* sdk = Sdk();
  if (!sdk) return false;
  // ShareRecord sets the metadata again, because the best score may have changed since the start.
  SetScoreAndName();
  if (!sdk->StartRecording()) return false;
  // Set when recording starts, not when it stops: ShareRecord can finish a running video itself.
  isAvailableVideo = true;
  return true;
}

bool Recorder::StopRecord() {
  platform::VideoRecorder* sdk = Sdk();
  if (!sdk || !sdk->IsRecording()) return false;
  return sdk->StopRecording();
}

bool Recorder::PauseRecord() {
  platform::VideoRecorder* sdk = Sdk();
  // Pausing twice returns false the second time, as the recorder is already paused.
  if (!sdk || !sdk->IsRecording() || sdk->IsPaused()) return false;
  return sdk->PauseRecording();
}

bool Recorder::ResumeRecord() {
  platform::VideoRecorder* sdk = Sdk();
  if (!sdk || !sdk->IsPaused()) return false;
  return sdk->ResumeRecording();
}

bool Recorder::ShareRecord() {
  platform::VideoRecorder* sdk = Sdk();
  if (!sdk) return false;
  // A video still being made is finished first: what is shared is a file.
  if (sdk->IsRecording()) sdk->StopRecording();
  SetScoreAndName();
  engine::GameObject* box = shareVideoBox.Get();
  auto* dialog = box ? box->GetComponent<MessageShareVideo>() : nullptr;
  // A running recording has been stopped by now even though the share fails.
  if (!dialog) {
    engine::Log("video: no share dialog in this scene");
    return false;
  }
  dialog->ShowVideo(thumbnailPicture);
  return true;
}

bool Recorder::TakeThumbnail() {
  platform::VideoRecorder* sdk = Sdk();
  return sdk && sdk->TakeThumbnail();
}

bool Recorder::PlayRecord() {
  platform::VideoRecorder* sdk = Sdk();
  return sdk && sdk->PlayLastRecording();
}

bool Recorder::UpdateThumbnail() {
  platform::VideoRecorder* sdk = Sdk();
  if (!sdk || thumbnailPicture.empty()) return false;
  // A local copy, so its pixels can be moved into the picture store.
  platform::RecordedVideo v = sdk->LastVideo();
  if (v.thumbRgba.empty()) return false;
  return engine::PictureStore::Set(thumbnailPicture, v.thumbWidth, v.thumbHeight, std::move(v.thumbRgba));
}

void Recorder::OnReadyForRecording(bool enabled) { isEnable = enabled; }

void Recorder::OnUploadCompleted(const std::string& videoId) {
  engine::Log("video: uploaded as " + videoId);
  isAvailableVideo = false;
}

void Recorder::OnCreate() { Current() = this; }

void Recorder::OnStart() {
  platform::VideoRecorder* sdk = platform::VideoRecorder::Current();
  if (!sdk || subscribed_) return;
  // The recorder may keep these callbacks after the scene is gone, so they hold a Ref and test it
  // rather than capture a bare pointer.
  engine::Ref<Recorder> self(this);
  platform::VideoEvents e;
  e.readyForRecording = [self](bool enabled) {
    if (self) self.Get()->OnReadyForRecording(enabled);
  };
  e.uploadCompleted = [self](const std::string& id) {
    if (self) self.Get()->OnUploadCompleted(id);
  };
  sdk->SetEvents(std::move(e));
  subscribed_ = true;
}

void Recorder::OnUpdate() {
  // Uses the recorder directly: through Sdk() it would not be polled while isEnable is still
  // false.
  if (platform::VideoRecorder* sdk = platform::VideoRecorder::Current()) sdk->Poll();
}

void Recorder::OnDestroy() {
  // Clears the slot only if it is still its own; a Recorder created later has already replaced it
  // in OnCreate.
  if (Current().Get() == this) Current().Reset();
  // A recording never outlives the scene that started it.
  if (platform::VideoRecorder* sdk = Sdk(); sdk && sdk->IsRecording()) sdk->StopRecording();
}
