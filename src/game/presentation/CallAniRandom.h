#pragma once
// An idle flourish on a home-screen object: fires its trigger after a random
// pause, again and again, but only while the home page is shown.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class CallAniRandom : public engine::Component {
  ZEM_COMPONENT(CallAniRandom)
  static void Declare(engine::TypeBuilder<CallAniRandom>& t);

  engine::Ref<engine::Animator> myAnimator;
  std::string nameTrigger = "TriPlay";
  engine::Vec2 timeRandom{1.0f, 5.0f};  // pause between two plays, seconds, both ends included

  void PlayAnimation();
  void OnCreate() override;

 private:
  void ScheduleNext();
};
