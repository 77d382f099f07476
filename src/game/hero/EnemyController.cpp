/*
 * Makes the chaser repeat the hero with a delay while a separate slide sets its distance.
 * OnFixedUpdate queues the hero's position and status and releases the oldest pair into
 * pointNewEnemy and mesRunAniNow; OnUpdate eases x and y towards that target, starts the clip for
 * a changed status and moves z when Modules::distanceEnemy changes. ReStart has to come before a
 * run, since it finds the hero, empties the queues and measures the offset the echo subtracts.
 * Without a HeroController nothing is recorded.
 */
#include "game/hero/EnemyController.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/sound/AudioSource.h"
#include "game/base/GameHooks.h"
#include "game/hero/HeroController.h"

using engine::Vec3;

void EnemyController::Declare(engine::TypeBuilder<EnemyController>& t) {
  t.Field("aniEnemy", &EnemyController::aniEnemy)
      .Field("aniRun", &EnemyController::aniRun)
      .Field("aniJump", &EnemyController::aniJump)
      .Field("aniFall", &EnemyController::aniFall)
      .Field("aniStan", &EnemyController::aniStan)
      .Field("aniAttack", &EnemyController::aniAttack)
      .Field("aniIdleStart", &EnemyController::aniIdleStart)
      .Field("numEditSpeed", &EnemyController::numEditSpeed)
      .Field("timeDelayFollow", &EnemyController::timeDelayFollow)
      .Field("playAudio", &EnemyController::playAudio)
      .Field("speedMoveNearFar", &EnemyController::speedMoveNearFar)
      .Field("pointZNear", &EnemyController::pointZNear)
      .Field("pointZFar", &EnemyController::pointZFar)
      .Field("pointX", &EnemyController::pointX);
  t.Routine("ShowMesh", &EnemyController::ShowMesh)
      .Routine("HideMesh", &EnemyController::HideMesh)
      .Routine("MoveNearFarFollow", &EnemyController::MoveNearFarFollow)
      .Routine("PlayAnimation", &EnemyController::PlayAnimation);
}

EnemyController* EnemyController::Current() {
  engine::GameObject* chaser = GameHooks::currentChaser ? GameHooks::currentChaser() : nullptr;
  return chaser ? chaser->GetComponent<EnemyController>() : nullptr;
}

// At its first frame rather than at creation: the clip player sits on a
// child, whose clips are ready only once the child has been created too.
void EnemyController::OnStart() { CallAniNew(aniIdleStart, StatusHero::idle, true, 1.0f, 0.0f, -1.0f); }

// Gates both OnFixedUpdate and OnUpdate. The over and stop states still pass, because the run-end
// reaction is started from OnUpdate.
bool EnemyController::Works() const {
  // In the menu, the start animation and a pause the main screen places it.
  if (engine::Time::timeScale() == 0.0f) return false;
  const StatusGame s = Modules::statusGame;
  return s != StatusGame::menu && s != StatusGame::start && s != StatusGame::pause;
}

// ---- clips ---------------------------------------------------------------------

void EnemyController::CallAniNew(const std::string& aniClip, StatusHero typeAni, bool loopAni, float speedMore,
                                 float speedAdd, float maxSpeed) {
  engine::Animation* player = aniEnemy.Get();
  if (!player || aniClip.empty() || !player->HasClip(aniClip)) return;
  mesRunAniNow = typeAni;
  player->PlayFromStart(aniClip, ClipSpeed(numEditSpeed, speedMore, speedAdd, maxSpeed), loopAni);
}

// Leaves mesRunAniNow and numEditSpeed out of it: the clip runs at exactly speedAni. A 3 s clip at
// speed 1.5 returns 2 s.
float EnemyController::CallAniMenu(const std::string& aniClip, float speedAni) {
  engine::Animation* player = aniEnemy.Get();
  engine::AnimationState* state = player && !aniClip.empty() ? player->GetState(aniClip) : nullptr;
  // A zero speed would never end; treat it as no clip rather than divide by it.
  if (!state || speedAni <= 0.0f) return 0.0f;
  state->speed = speedAni;
  player->Play(aniClip);
  return state->length() / speedAni;
}

void EnemyController::PlayAnimation() {
  switch (mesRunAniNow) {
    case StatusHero::fall:
      CallAniNew(aniFall, StatusHero::fall, false, 1.0f, 0.0f, -1.0f);
      break;
    case StatusHero::jump:
      CallAniNew(aniJump, StatusHero::jump, false, 1.0f, 0.0f, -1.0f);
      break;
    case StatusHero::run:
      CallAniNew(aniRun, StatusHero::run, true, 1.0f, Modules::moreSpeedAni, Modules::maxSpeedAni);
      break;
    default:
      break;
  }
}

// Restarts a clip that has run out. A finished fall is left alone until the echo brings another
// status, while a finished jump plays again if the status is still jump.
void EnemyController::ReturnRunBasic() {
  if (Modules::statusGame == StatusGame::over) return;
  engine::Animation* player = aniEnemy.Get();
  if (player && player->IsPlaying()) return;
  if (mesRunAniNow == StatusHero::fall) return;
  PlayAnimation();
}

// ---- places ----------------------------------------------------------------------

void EnemyController::ReStart(bool firstStart) {
  overGame = false;
  stepHero.clear();
  aniHero.clear();
  // The echo never grows in play.
  stepHero.reserve(static_cast<size_t>(std::max(timeDelayFollow, 0)) + 1);
  aniHero.reserve(static_cast<size_t>(std::max(timeDelayFollow, 0)) + 1);
  // Must precede the offset below, which is measured from the restart place. With the hero at x 0
  // and the chaser at 1.2 the offset is -1.2, so a recorded hero x of 3 later gives a target of 3
  // + 1.2 = 4.2.
  SetNearFarPoint(true);
  engine::GameObject* hero = Modules::mainCharacter.Get();
  myHero = hero ? hero->GetComponent<HeroController>() : nullptr;
  if (hero) detalPoint = hero->transform().position() - transform().position();
  if (!firstStart) CallAniNew(aniRun, StatusHero::run, true, 1.0f, Modules::moreSpeedAni, Modules::maxSpeedAni);
}

void EnemyController::SetNearFarPoint(bool newPointX) {
  const Vec3 here = transform().position();
  engine::GameObject* hero = Modules::mainCharacter.Get();
  const float y = hero ? hero->transform().position().y : here.y;
  const bool near = Modules::distanceEnemy < 2;
  const Vec3 p(newPointX ? pointX : here.x, y, near ? pointZNear : pointZFar);
  transform().SetPosition(p);
  // Resets the echo target too; OnUpdate would otherwise pull the chaser to the last run's target
  // until the queue has filled.
  pointNewEnemy = p;
  if (near)
    ShowMesh();
  else
    HideMesh();
}

void EnemyController::ShowMesh() {
  if (Modules::useBonus) return;  // the bonus road has no chaser
  for (engine::Transform* child : transform().children()) child->gameObject()->SetActive(true);
}

void EnemyController::HideMesh() {
  for (engine::Transform* child : transform().children()) child->gameObject()->SetActive(false);
}

void EnemyController::PlaySiren(const SoundClip& clip) {
  if (clip.empty()) return;
  if (GameHooks::playAudioClip) {
    GameHooks::playAudioClip(clip);
  } else if (auto* source = GetComponent<engine::AudioSource>()) {
    source->PlayOneShot(clip);
  }
}

void EnemyController::MoveNearFarFollow() {
  // Taken once: a later change of speedGame leaves a running move alone.
  speedMove = static_cast<float>(speedMoveNearFar) * Modules::speedGame;
  // Reads oldDistanceEnemy, so OnUpdate stores the new distance before calling. From -25 to -3.5
  // is 21.5 units, about 1.4 s at 15 units per second. The mesh appears at the start of an
  // approach but is hidden only at the end of a retreat.
  if (oldDistanceEnemy == 2) {
    if (playAudio) PlaySiren(Modules::audioPoFar);
    pointFinalMove = pointZFar;
    sightCheckMove = -1;
  } else if (oldDistanceEnemy == 1) {
    if (playAudio) PlaySiren(Modules::audioPoNear);
    pointFinalMove = pointZNear;
    sightCheckMove = 1;
    ShowMesh();
  }
  mesMoveNearFar = true;
}

void EnemyController::RunMoveNearFarFollow() {
  if (!mesMoveNearFar) return;
  Vec3 p = transform().position();
  const float step = speedMove * engine::Time::deltaTime();
  const float d = pointFinalMove - p.z;
  // The clamp stops the last step on the goal: at -24.9 with goal -25 and a step of 0.25, it moves
  // by -0.1. The signed difference is then 0 and the move ends.
  p.z += std::clamp(d, -step, step);
  transform().SetPosition(p);
  if ((pointFinalMove - p.z) * static_cast<float>(sightCheckMove) <= 0.0f) {
    mesMoveNearFar = false;
    if (oldDistanceEnemy == 2) HideMesh();
  }
}

// ---- echo and frame ---------------------------------------------------------------

void EnemyController::OnFixedUpdate() {
  if (!Works()) return;
  engine::GameObject* hero = Modules::mainCharacter.Get();
  HeroController* h = myHero.Get();
  if (!hero || !h) return;
  stepHero.push_back(hero->transform().position());
  aniHero.push_back(h->statusHero);
  // With a delay of 10, nine steps only record; the tenth releases the first sample, and from then
  // on each push is matched by a pop. The cast to int lets a zero or negative delay release at
  // once instead of comparing as a huge unsigned number.
  if (static_cast<int>(stepHero.size()) < timeDelayFollow) return;
  const Vec3 p = stepHero.front() - detalPoint;
  pointNewEnemy = Vec3(p.x, p.y, transform().position().z);
  // After the crash, the lane the hero came from, not where it was thrown.
  if (Modules::statusGame == StatusGame::over) pointNewEnemy.x = h->GetOldPoint().x;
  mesRunAniNow = aniHero.front();
  stepHero.pop_front();
  aniHero.pop_front();
}

void EnemyController::OnUpdate() {
  if (!Works()) return;
  const StatusGame s = Modules::statusGame;
  // overGame is set only once a fall status matches, so the test repeats each frame until the hero
  // has one. Without a hero, run stands in and no reaction starts.
  if ((s == StatusGame::over || s == StatusGame::stop) && !overGame) {
    const HeroController* h = myHero.Get();
    const StatusHero status = h ? h->statusHero : StatusHero::run;
    if (status == StatusHero::fallC) {
      CallAniNew(aniAttack, StatusHero::fallC, false, 1.0f, 0.0f, -1.0f);
      overGame = true;
    } else if (status == StatusHero::fallB || status == StatusHero::fallA) {
      CallAniNew(aniStan, status, false, 1.0f, 0.0f, -1.0f);
      overGame = true;
    }
  }
  if (Modules::distanceEnemy != oldDistanceEnemy && Modules::distanceEnemy != 0) {
    oldDistanceEnemy = Modules::distanceEnemy;
    MoveNearFarFollow();
  }
  RunMoveNearFarFollow();
  const Vec3 p = transform().position();
  // At 60 frames per second this closes a third of the gap each frame; the cap of 1 keeps frames
  // longer than 0.05 s from overshooting.
  const float f = std::min(1.0f, 20.0f * engine::Time::deltaTime());
  transform().SetPosition(Vec3(p.x + (pointNewEnemy.x - p.x) * f, p.y + (pointNewEnemy.y - p.y) * f, p.z));
  // Limited to play so that statuses still leaving the queue after the crash do not replace the
  // reaction clip here.
  if (mesRunAniNow != mesRunAniOld && Modules::statusGame == StatusGame::play) {
    PlayAnimation();
    mesRunAniOld = mesRunAniNow;
  }
  ReturnRunBasic();
}
