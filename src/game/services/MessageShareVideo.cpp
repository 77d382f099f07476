/*
 * Holds game time at zero while it shows the state of the last recording. ShowVideo saves the time
 * scale, stops time and opens the box; Refresh then derives the state line, path and thumbnail
 * from the recorder's LastVideo. While the file is unfinished OnUpdate repeats Refresh, and
 * ButtonCloseClick puts the saved time scale back.
 */
#include "game/services/MessageShareVideo.h"

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PictureStore.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "platform/VideoRecorder.h"

void MessageShareVideo::Declare(engine::TypeBuilder<MessageShareVideo>& t) {
  t.Field("textTitle", &MessageShareVideo::textTitle)
      .Field("imageThumbnail", &MessageShareVideo::imageThumbnail)
      .Field("textState", &MessageShareVideo::textState)
      .Field("textPlace", &MessageShareVideo::textPlace)
      .Field("textButOpen", &MessageShareVideo::textButOpen);
  t.Routine("ButtonOpenFolderClick", &MessageShareVideo::ButtonOpenFolderClick)
      .Routine("ButtonCloseClick", &MessageShareVideo::ButtonCloseClick)
      .Routine("UpdateLanguages", &MessageShareVideo::UpdateLanguages);
}

void MessageShareVideo::ShowVideo(const std::string& picture) {
  picture_ = picture;
  finished_ = false;
  // Only the first opening saves the time scale. A second ShowVideo while the dialog is open would
  // save 0, and closing would leave the game frozen.
  if (!holding_) {
    heldTimeScale_ = engine::Time::timeScale();
    holding_ = true;
  }
  engine::Time::SetTimeScale(0.0f);
  openedFrame_ = engine::Time::frameCount();
  UiControl::OpenBox(gameObject());
  UpdateLanguages();
}

void MessageShareVideo::UpdateLanguages() {
  UiControl::SetLocalized(textTitle.Get(), "videoTitle");
  UiControl::SetLocalized(textButOpen.Get(), "videoOpenFolder");
  Refresh();
}

void MessageShareVideo::Refresh() {
  platform::VideoRecorder* sdk = platform::VideoRecorder::Current();
  // Without a recorder the video is empty, which the lines below turn into the failed state.
  const platform::RecordedVideo v = sdk ? sdk->LastVideo() : platform::RecordedVideo{};
  // Also set on an error or a missing file, because polling further would bring no news.
  finished_ = v.finished || !v.error.empty() || v.file.empty();
  // The order decides: no file means failed, a finished file counts as saved, and an error matters
  // only while the file is unfinished.
  stateKey_ = v.file.empty()     ? "videoFailed"
              : v.finished       ? "videoSaved"
              : !v.error.empty() ? "videoFailed"
                                 : "videoSaving";
  UiControl::SetLocalized(textState.Get(), stateKey_);
  UiControl::SetText(textPlace.Get(), v.file);
  // A path reads left to right in every language: one in Latin or Cyrillic
  // letters is drawn as English text (an Arabic label would move its slashes).
  if (engine::GameObject* o = textPlace.Get())
    if (auto* t = o->GetComponent<engine::Text>()) {
      bool western = true;
      // Cyrillic U+0416 is the bytes D0 96 and passes; Arabic U+0627 starts with D8 and fails, as
      // do three-byte letters, whose lead is E0 or above. An empty path stays western.
      for (unsigned char c : v.file) western = western && c < 0xd8;  // UTF-8 leads below U+0600
      t->font = western ? "EN-B" : "";
    }
  const bool thumb = !v.thumbRgba.empty() && !picture_.empty();
  if (thumb) engine::PictureStore::Set(picture_, v.thumbWidth, v.thumbHeight, v.thumbRgba);
  if (engine::GameObject* o = imageThumbnail.Get())
    if (auto* image = o->GetComponent<engine::Image>()) {
      // No picture yet: a dark frame where it will show.
      image->sprite = thumb ? picture_ : "";
      image->color = thumb ? engine::Color{1.0f} : engine::Color{0.1f, 0.12f, 0.16f, 1.0f};
    }
}

void MessageShareVideo::ButtonOpenFolderClick() {
  Modules::PlayAudioClipFree(Modules::audioButton, false);
  if (platform::VideoRecorder* sdk = platform::VideoRecorder::Current()) sdk->OpenFolder();
}

void MessageShareVideo::ButtonCloseClick() {
  Modules::PlayAudioClipFree(Modules::audioButton, false);
  // A close without an opening before it leaves the time scale alone.
  if (holding_) engine::Time::SetTimeScale(heldTimeScale_);
  holding_ = false;
  UiControl::CloseBox(gameObject());
}

void MessageShareVideo::OnUpdate() {
  // The file is finished on the side; say so once it is.
  if (finished_ || --framesToRefresh_ > 0) return;
  // Nine updates pass and the tenth refreshes. Frames are counted because scaled time stands still
  // here.
  framesToRefresh_ = 10;
  Refresh();
}

void MessageShareVideo::OnLateUpdate() {
  // A back key pressed in the opening frame must not close the dialog at once.
  if (engine::Time::frameCount() == openedFrame_) return;
  if (UiControl::TakeBackKey(gameObject())) ButtonCloseClick();
}
