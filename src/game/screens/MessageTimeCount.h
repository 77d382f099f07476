#pragma once
// The countdown that resumes a paused run: a number counts 3, 2, 1 while
// the game stands still, then time runs again.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/base/Modules.h"

class MessageTimeCount : public engine::Component {
  ZEM_COMPONENT(MessageTimeCount)
  static void Declare(engine::TypeBuilder<MessageTimeCount>& t);

  GameObjectRef effectTimeShow;  // template of the counting number
  engine::Vec3 pointShow{0.0f, -35.0f, 0.0f};
  int numberBegin = 3;
  GameObjectRef textStartIn;

  void StartCount();
};
