#pragma once
// The main camera's home-screen moves: "TriReset" puts it on the home shot,
// "TriPlay" swings it to the run shot over `playSeconds` and then calls
// `onPlayEnd` (the main screen's StartMainGame) once, the way the end of a
// play animation would. Positions and angles are local to the camera rig.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Selectable.h"

class MenuCameraMove : public engine::Component {
  ZEM_COMPONENT(MenuCameraMove)
  static void Declare(engine::TypeBuilder<MenuCameraMove>& t) {
    t.Field("menuPosition", &MenuCameraMove::menuPosition);
    t.Field("menuAngles", &MenuCameraMove::menuAngles);
    t.Field("playPosition", &MenuCameraMove::playPosition);
    t.Field("playAngles", &MenuCameraMove::playAngles);
    t.Field("playSeconds", &MenuCameraMove::playSeconds);
    t.Field("onPlayEnd", &MenuCameraMove::onPlayEnd);
    t.Routine("TriPlay", &MenuCameraMove::TriPlay);
    t.Routine("TriReset", &MenuCameraMove::TriReset);
  }

  engine::Vec3 menuPosition{0.0f, 2.5f, 6.0f};
  engine::Vec3 menuAngles{10.0f, 180.0f, 0.0f};
  engine::Vec3 playPosition{0.0f, 5.5f, -9.0f};
  engine::Vec3 playAngles{15.0f, 0.0f, 0.0f};
  float playSeconds = 1.5f;
  std::vector<engine::UiHandler> onPlayEnd;

  // Names of the states, as an animator would report them.
  static constexpr const char* kStateMenu = "CameraMenuIdle";
  static constexpr const char* kStatePlay = "CameraMenuPlay";
  static constexpr const char* kStateRun = "CameraMenuRun";

  void TriPlay();
  void TriReset();
  const char* State() const { return state_; }

  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::vector<engine::BoundHandler> bound_;
  const char* state_ = kStateMenu;
  float time_ = 0.0f;
};
