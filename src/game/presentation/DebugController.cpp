#include "game/presentation/DebugController.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/base/UiControl.h"

void DebugController::OnEnable() {
  InvokeRepeating("ShowFPS", 1.0f, 1.0f);
  InvokeRepeating("TrimLines", 3.0f, 3.0f);
  if (captureLog) {
    engine::Ref<DebugController> self(this);
    engine::SetLogSink([self](std::string_view line) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      if (DebugController* d = self.Get()) d->AddLine(std::string(line));
    });
  }
}

void DebugController::OnDisable() {
  CancelInvoke();
  if (captureLog) engine::SetLogSink({});
}

void DebugController::OnUpdate() {
  // The wall clock's frame where the driver measures one: fixed-length
  // frames (pictures) would otherwise always read the fixed rate.
  const float real = engine::Time::realDeltaTime();
  const float dt = real > 0.0f ? real : engine::Time::unscaledDeltaTime();
  if (dt <= 0.0f) return;
  // A tenth of each new frame: steady enough to read, quick to follow a drop.
  smoothed_ = smoothed_ <= 0.0f ? dt : smoothed_ + (dt - smoothed_) * 0.1f;
}

void DebugController::ShowFPS() {
  if (!checkFPS || smoothed_ <= 0.0f) return;
  // Rounded: a steady 60 Hz must not read 59 through float error.
  lastFps_ = static_cast<int>(std::lround(1.0f / smoothed_));
  shown_ += "\nFPS:" + std::to_string(lastFps_);
  Show();
}

void DebugController::AddLine(const std::string& line) {
  shown_ += "\n" + line;
  Show();
}

void DebugController::TrimLines() {
  size_t lines = 0, cut = shown_.size();
  while (cut > 0) {
    const size_t nl = shown_.rfind('\n', cut - 1);
    if (nl == std::string::npos) break;
    if (++lines == kMaxLines) {
      shown_.erase(0, nl);
      break;
    }
    cut = nl;
  }
  Show();
}

void DebugController::Show() { UiControl::SetText(textDebug ? textDebug.Get() : gameObject(), shown_); }
