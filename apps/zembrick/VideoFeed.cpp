#include "VideoFeed.h"

bool VideoFeed::Step(double seconds) {
  reader_.Deliver(sink_);
  const bool hearing = recorder_.IsRecording() && !recorder_.IsPaused();
  // The tap moves on whether or not it is heard, so a recording started
  // later joins the music where it is.
  const int frames = tap_.Mix(seconds, recorder_.SampleRate(), hearing ? &sound_ : nullptr);
  if (hearing && frames > 0) recorder_.SubmitAudio(sound_.data(), frames);
  return recorder_.WantsFrame(seconds);
}

void VideoFeed::Capture(int width, int height, bool waitForEncoder) {
  // Every buffer still with the encoder: this frame is left out, not waited for.
  if (!reader_.Capture(width, height, sink_, waitForEncoder)) recorder_.FrameNotCaptured();
}

void VideoFeed::Flush() { reader_.Deliver(sink_, true); }
