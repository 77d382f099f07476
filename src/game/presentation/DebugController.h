#pragma once
// On-screen frame rate and log lines for development (shown with --fps).
// Every second it adds "FPS:" and the whole frames per second of the smoothed
// real frame time; every three seconds it keeps only the last 30 lines.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class DebugController : public engine::Component {
  ZEM_COMPONENT(DebugController)
  static void Declare(engine::TypeBuilder<DebugController>& t) {
    t.Field("textDebug", &DebugController::textDebug);
    t.Field("checkFPS", &DebugController::checkFPS);
    t.Field("captureLog", &DebugController::captureLog);
    t.Routine("ShowFPS", &DebugController::ShowFPS);
    t.Routine("TrimLines", &DebugController::TrimLines);
  }

  engine::Ref<engine::GameObject> textDebug;  // the label; null: this object
  bool checkFPS = true;
  // Also shows the game's log lines (they still go to stderr).
  bool captureLog = true;

  static constexpr int kMaxLines = 30;

  void ShowFPS();
  void TrimLines();
  // Adds one line to the shown text.
  void AddLine(const std::string& line);
  const std::string& Shown() const { return shown_; }
  int LastFps() const { return lastFps_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  void Show();
  std::string shown_;
  float smoothed_ = 0.0f;
  int lastFps_ = 0;
};
