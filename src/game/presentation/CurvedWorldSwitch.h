#pragma once
// On the object that carries the world's bend: at the scene's start it
// shows the bend only when the curved-world setting is on. After that the
// settings dialog switches the object itself.
#include "engine/core/Component.h"

class CurvedWorldSwitch : public engine::Component {
  ZEM_COMPONENT(CurvedWorldSwitch)
  void OnCreate() override;
};
