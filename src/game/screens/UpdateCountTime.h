#pragma once
// The counting number of the resume countdown. Its own clip, playing in
// real time while the game is paused, calls UpdateValueCount once a count.
#include "engine/core/Component.h"
#include "game/base/Modules.h"

class UpdateCountTime : public engine::Component {
  ZEM_COMPONENT(UpdateCountTime)
  static void Declare(engine::TypeBuilder<UpdateCountTime>& t) {
    t.Field("myText", &UpdateCountTime::myText);
    t.Routine("UpdateValueCount", &UpdateCountTime::UpdateValueCount);
  }
  GameObjectRef parentMe;  // the countdown box
  int timeBegin = 3;
  GameObjectRef myText;

  void Show();
  void UpdateValueCount();
};
