#pragma once
// An obstacle on a segment. Each time its segment is placed it decides
// whether it shows up or gives way to `objectOther`. A live obstacle moves
// on its own once within range (vehicles driving at the hero), sounds its
// horn and switches its lights on once as it nears the hero's lane, and
// hides itself when it is far enough behind.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/base/Modules.h"

class BarrierController : public engine::Component {
  ZEM_COMPONENT(BarrierController)
  static void Declare(engine::TypeBuilder<BarrierController>& t);

  float lengthBarrier = 0.0f;  // extent along z; spans centre +- half
  int percentShow = 100;
  float speedMove = 0.0f;  // along z per physics step at speed 1; negative drives at the hero
  engine::Ref<engine::GameObject> objectOther;
  float farMoreHide = 0.0f;  // extra distance behind the hero before a moving obstacle goes
  engine::Ref<engine::GameObject> listLights;
  SoundClip audioHorn;
  int percentPlay = 100;
  float distancePlay = 70.0f;  // centre this close ahead: the one horn check
  bool statusPlay = false;     // the horn check was made
  bool startNow = false;       // live on a placed segment

  // Decides whether the obstacle shows up.
  void CallStart();
  // A revival ends the live state: it stops moving and checking, but stays.
  void ResetBarrier() { startNow = false; }

  void OnFixedUpdate() override;
};

// Shows an alternative and lets it decide in turn: its own obstacle or
// collectible, or else every child as a collectible.
void ShowObjectOther(engine::GameObject& other);
