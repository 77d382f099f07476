#pragma once
// The chaser of a run: a delayed copy of the hero. Each physics step it
// records the hero's position and status; `timeDelayFollow` steps later it
// repeats them (x shifted by pointX, the hero's y), while its place along
// the running axis follows Modules::distanceEnemy: near (1) or caught (0) at
// pointZNear, far (2) at pointZFar, hidden once it has dropped back there.
//
// Sections: clips | tuning and places | echo | moves | routines.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/RingQueue.h"
#include "game/base/Modules.h"
#include "game/hero/StatusHero.h"

namespace engine {
class Animation;
}
class HeroController;

class EnemyController : public engine::Component {
  ZEM_COMPONENT(EnemyController)
  static void Declare(engine::TypeBuilder<EnemyController>& t);

  // ---- clips of the model's clip player, by name; empty means none
  engine::Ref<engine::Animation> aniEnemy;
  std::string aniRun, aniJump, aniFall, aniStan, aniAttack, aniIdleStart;
  float numEditSpeed = 0.75f;  // factor of every clip speed

  StatusHero mesRunAniNow = StatusHero::run;  // what the chaser should show now
  StatusHero mesRunAniOld = StatusHero::run;  // what it last acted on
  engine::Vec3 detalPoint{0.0f};              // hero minus chaser, taken at restart
  int timeDelayFollow = 10;                   // echo length in physics steps
  bool playAudio = true;                      // sirens on distance changes

  // ---- echo: oldest first, never longer than timeDelayFollow
  engine::RingQueue<engine::Vec3> stepHero;
  engine::RingQueue<StatusHero> aniHero;

  // ---- places and moves
  int speedMoveNearFar = 15;  // units per second at speedGame 1.0
  float pointZNear = -3.5f;
  float pointZFar = -25.0f;  // further behind the hero than pointZNear
  float pointX = 1.2f;
  int oldDistanceEnemy = 1;
  bool mesMoveNearFar = false;
  bool overGame = false;  // the run-end reaction clip has started
  engine::Ref<HeroController> myHero;
  engine::Vec3 pointNewEnemy{0.0f};  // echo target; x and y are used
  float speedMove = 1.0f;
  float pointFinalMove = 1.0f;
  int sightCheckMove = 1;  // +1 towards the hero, -1 away

  // ---- routines
  void ReStart(bool firstStart);
  void SetNearFarPoint(bool newPointX);
  void ShowMesh();
  void HideMesh();
  void MoveNearFarFollow();
  void RunMoveNearFarFollow();
  void PlayAnimation();
  void ReturnRunBasic();
  // Plays a clip at numEditSpeed * speedMore + speedAdd, capped at maxSpeed
  // unless it is -1. A missing player or clip changes nothing.
  void CallAniNew(const std::string& aniClip, StatusHero typeAni, bool loopAni, float speedMore, float speedAdd,
                  float maxSpeed);
  // Home screen and start animation: plays a clip at speedAni and returns
  // its playing time in seconds, 0 when the player or the clip is missing.
  float CallAniMenu(const std::string& aniClip, float speedAni);

  // The chaser of the live main screen, or null.
  static EnemyController* Current();

  void OnStart() override;
  void OnFixedUpdate() override;
  void OnUpdate() override;

 private:
  bool Works() const;
  void PlaySiren(const SoundClip& clip);
};
