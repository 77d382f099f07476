#pragma once
// The hero of a run: three lanes, the four swipe commands and their queue,
// the lane change, the jump and its power-up variants, the roll and the fast
// drop, the back move, the body modes, its clips and the first-run guide.
// The hero stays at z = 0; the world streams towards it.
//
// Sections: identity and tuning | clips | scene references | movement state |
// commands | moves | clips and return to running | body modes | guide |
// collisions and falls | contacts, hits and falls | power-up and bonus road
// ends | balloon and bonus road | pickups and power-ups | display copies.
//
// Files: HeroController.cpp (fields, per-frame step, restart, body modes,
// display copies), HeroMoves.cpp (commands, lane change, jump, roll, back
// move), HeroAnimation.cpp (clips, return to running), HeroGuide.cpp (guide),
// HeroContacts.cpp (contacts, landing, fall checks, probes), HeroCollision.cpp
// (side hits, run-ending hits, save-me hand-over, stop), HeroCollisionReport.cpp
// (the run-end line's cause, segment and lane), HeroPowerUps.cpp (pickups, what
// each power-up starts, timed power-up ends, save-me clearing), HeroItems.cpp
// (worn models and their put-away copies, the flights' lane, effect and
// ends), HeroBalloonBonus.cpp (balloon flight, bonus road), HeroTypes.cpp
// (names, and the hero floor's type registrations).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/base/Modules.h"
#include "game/base/TypeItems.h"
#include "game/hero/StatusHero.h"
#include "game/hero/TypeAniRun.h"
#include "game/hero/TypeCollider.h"
#include "game/world/TypeFalling.h"

namespace engine {
class Rigidbody;
class Collider;
class Animation;
struct RaycastHit;
}  // namespace engine
class BarrierInformation;

// A clip of the hero's animation player, by name; empty means none.
using AniClip = std::string;
using AniClipList = std::vector<std::string>;

// The speed a character's clip plays at: its own factor times speedMore plus
// speedAdd, no faster than maxSpeed unless that is -1.
inline float ClipSpeed(float factor, float speedMore, float speedAdd, float maxSpeed) {
  const float speed = factor * speedMore + speedAdd;
  return maxSpeed != -1.0f ? std::min(speed, maxSpeed) : speed;
}

class HeroController : public engine::Component {
  ZEM_COMPONENT(HeroController)
  static void Declare(engine::TypeBuilder<HeroController>& t);

  // ---- identity (hero selection)
  std::string idHero = "001";
  std::string codeBody = "N01";
  float costHero = 10000.0f;
  int noteHero = 0;
  Picture iconSale;

  // ---- tuning, set per hero model
  float numSpeedAni = 3.0f;  // every clip speed is a multiple of it
  float numSpeedAct = 2.0f;  // multiplies lane-change, jump and back-move speeds and the push-down
  float moveLeftRight = 5.0f;
  float speedMoveLeftRight = 1.0f;
  float speedMoveBack = 1.0f;
  float jumpNormalHeight = 5.0f;
  float speedJumpNormal = 1.0f;
  float jumpPowerHeight = 7.0f;
  float speedJumpPower = 1.0f;
  float jumpRocketHeight = 20.0f;
  float speedJumpRocket = 1.0f;
  float jumpJumperHeight = 20.0f;
  float speedJumpJumper = 1.0f;
  float jumpCableHeight = 20.0f;
  float speedJumpCable = 1.0f;
  float jumpBonusHeight = 10.0f;
  float speedJumpBonus = 1.0f;
  float balloonHeight = 100.0f;
  float speedBalloonFly = 1.0f;
  float timeFallNormal = 0.2f;
  float timeFallPower = 0.3f;
  float timeFallJumper = 2.0f;

  // ---- clips (a list: one is drawn at random each time)
  AniClip aniIdleMenu, aniActionMenu, aniOhNoMenu;
  AniClip aniRunNormal, aniRunMagnet, aniRunSkis, aniRunSkisMagnet, aniRunRocket, aniRunRocketMagnet, aniRunCable,
      aniRunCableMagnet, aniRunJumper, aniRunBonus;
  AniClipList aniJumpNormal, aniJumpPower, aniJumpMagnet, aniJumpMagnetPower, aniJumpSkis, aniJumpSkisPower,
      aniJumpSkisMagnet, aniJumpSkisMagnetPower;
  AniClip aniFallNormal, aniFallMagnet, aniFallSkis, aniFallSkisMagnet, aniFallRocket, aniFallCable, aniFallJumper;
  AniClip aniLeftNormal, aniLeftMagnet, aniLeftSkis, aniLeftSkisMagnet, aniLeftRocket, aniLeftRocketMagnet;
  AniClipList aniLeftCable, aniLeftCableMagnet;
  AniClip aniRightNormal, aniRightMagnet, aniRightSkis, aniRightSkisMagnet, aniRightRocket, aniRightRocketMagnet;
  AniClipList aniRightCable, aniRightCableMagnet;
  AniClipList aniDownNormal, aniDownMagnet, aniDownSkis, aniDownSkisMagnet;
  AniClip aniCallSkis, aniMoveUp, aniMoveDown, aniDriver, aniSideLeft, aniSideRight;
  AniClip aniLeftSkisWall, aniRightSkisWall, aniLeftSkisWallMagnet, aniRightSkisWallMagnet;
  AniClip aniDieFront, aniDieBack, aniDieBackScene, aniDieCatch;

  // ---- scene references
  engine::Ref<engine::Animation> aniHero;  // the model's clip player
  GameObjectRef pointCheckRay;             // origin of the ground and ceiling probes
  GameObjectRef pointShowHero;
  GameObjectRef myCollider;  // child carrying the collision box
  GameObjectRef mySkis;      // hoverboard template worn
  GameObjectRef skisHide;    // shown when a hoverboard run clip starts
  GameObjectRef itemCamera;
  ObjectList listObjectHide;  // home-screen decorations
  GameObjectRef modelIdelStun, modelIdelWin, modelIdelLose;

  // ---- movement state
  StatusHero statusHero = StatusHero::run;
  TypeAniRun mesAniRunNow = TypeAniRun::runNormal;
  TypeAniRun typeAniRun = TypeAniRun::runNormal;
  int numberLaneOld = 0;  // -1 left, 0 middle, 1 right
  int numberLaneNew = 0;
  engine::Vec3 oldPointBefore{0.0f};  // start of the current move; x is the lane it came from
  bool mesStartMove = false;
  bool doneMoveLeftRight = true;
  bool stopMoveLeftRight = false;
  int sightCheckMove = 1;
  float speedMove = 1.0f;
  bool mesStartJump = false;
  bool doneJumpHero = true;
  bool checkFalling = false;
  float speedJump = 1.0f;
  float maxHeightJump = 100.0f;
  float timeLerpJump = 100.0f;
  float timeBeginJump = 1.0f;
  float countTimeFallNormal = 0.0f, countTimeFallPower = 0.0f, countTimeFallJumper = 0.0f;
  bool isDown = false;
  bool mesStartBack = false;
  bool doneBackHero = true;
  float speedBack = 1.0f;
  int sightCheckBack = 1;
  int addMoreMove = 0;         // queued command: 0 none, 1 left, 2 right, 3 up, 4 down
  int handleJumpSkisWall = 0;  // wall ride: 1 on a left wall, 2 on a right wall
  bool overBonusRoad = false, hideMeshBonus = false;
  int onlyShowMenu = 0;  // 1 or more: a display copy on a menu page
  float originScaleY = 1.0f, originScaleX = 1.0f, originPointY = 0.5f;

  // ---- collisions (completed with the collision rules)
  TypeCollider typeCollider = TypeCollider::front;
  uint64_t checkEnterExitCol = 0;  // instance id of the object stood on
  std::vector<engine::Ref<engine::Collider>> listCollCheck;

  // ---- commands (swipes, and the queue replay)
  void MoveLeft(bool checkMoreMove);
  void MoveRight(bool checkMoreMove);
  void MoveUp(bool checkMoreMove);
  void MoveDown(bool checkMoreMove);
  void AutoControlLast();
  void ReStart();
  void SetupShowMenu(int indexValue);
  engine::Vec3 GetOldPoint() const { return oldPointBefore; }

  // ---- moves
  void MoveHero(bool moveLeft);
  void RunMoveHero();
  void SetDoneMoveLeftRight();
  void JumpHero();
  void RunJumpHero();
  void SetFallJumpHero();
  bool ResetDown(bool addFore, bool checkDown);
  void BackHero(float timeMore);
  void RunBackHero();
  void SetDoneBackHero();
  void ResetStatus();
  void HandleBackHero(float timeMore);

  // ---- clips and the return to running
  // Plays a gameplay clip at numSpeedAni * speedMore + speedAdd, capped at
  // maxSpeed unless it is -1. A missing player or clip changes nothing.
  void CallAniNew(const AniClip& aniClip, TypeAniRun typeAni, bool loopAni, float speedMore, float speedAdd,
                  float maxSpeed);
  // Plays a menu clip; returns its playing time (length / speedAni), or 0.
  float CallAniMenu(const AniClip& aniClip, float speedAni, bool loopAni);
  // Length of a clip in its own seconds; 0 when the player or clip is missing.
  float ClipLength(const AniClip& aniClip) const;
  bool IsAnyClipPlaying() const;
  void ReturnRunBasic();
  void SetReturnRunBasic(bool autoReturn);
  bool CheckAniRunBasic() const;
  bool CheckAniAllowReturnRun() const;
  bool CheckAniAllowJump() const;
  bool CheckAniAllowDown() const;
  bool CheckAniAllowSkis() const;
  // The run clip of a style (2..10), started looped; false when none.
  bool StartRunClip(TypeAniRun style);
  void PlaySideClip(bool moveLeft);
  void PlayJumpClip();
  void PlayDownClip();

  // ---- body modes
  void AddForceHero(float value);
  void RemoveForceHero(bool sleep);
  void SetRigibodyNormal();

  // ---- first-run guide
  // The awaited command of the current step was accepted: next prompt.
  void NextStepGuide(int commandStep);
  // Guide step 4: called by the hoverboard call (double tap).
  void StepGuideSkis();
  void RemoveGuide();

  // ---- collisions and falls: what the moves call
  void RemoveSpeedSlow();
  bool SetFallingAfterAction(bool addFore, bool checkDown);
  void SetAniFalling();
  bool CheckNearGround(float heightCheck);
  // Straight up or down from pointCheckRay, past the hero's own box: the
  // nearest hit, false when nothing is there.
  bool ProbeRay(bool up, engine::RaycastHit& hit) const;
  // Height of the nearest thing above the probe point; false when open sky.
  bool CeilingAbove(float& y) const;
  void GetCollWhenBack();
  void HandleOnTerrain();
  void ShowPanelCrack();
  void CheckCeintBlock();
  void UpdateFarEnemy();
  void OnContactBegin(const engine::Collision& collision) override;
  // Leaving what the hero stood on: a drop, or a fall when the ground is far.
  void OnContactEnd(const engine::Collision& collision) override;

  // ---- contacts, hits and falls (HeroContacts.cpp: contacts, landing,
  // falls, probes; HeroCollision.cpp: side hits, run-ending hits, save-me
  // hand-over, stop)
  // The class of a contact from its last point in the collision box's
  // space and the barrier's data; standOn: the hero now stands on it.
  TypeCollider ClassifyContact(const engine::Collision& collision, const BarrierInformation* barrier,
                               bool& standOn) const;
  // Side hit: the chaser steps nearer and the world slows down.
  void ColliderObjectSlowSpeed();
  // Run-ending hit of that kind (or the bonus road's end).
  void ColliderWithBarrier(TypeFalling typeDie);
  // Every frame of a back move: ends the run when the hero stands inside a
  // barrier found by GetCollWhenBack. True when it did.
  bool CheckTrappedWhenBack();
  // Ground height under the middle lane at the probe height; 0 over a gap.
  float GetGroundNear();
  void ShowBoxSaveMe();
  void SetStopGame();
  // Running into a low step of a ramp lifts the hero onto it; false when
  // it is too high to step onto.
  bool StepUpOnto(const engine::Collision& collision);
  // Rides up a side wall on the hoverboard.
  void JumpSkisWall(TypeCollider side);

  // ---- power-up and bonus-road ends: the flag and the clip; the models,
  // panels and effects come with the power-ups and the bonus road.
  void RemoveJumperItem(bool setAni);
  void RemoveRocketItem(bool setAni);
  void RemoveCableItem(bool setAni);
  void SetDownBonusRoad(int typeDown);

  // ---- balloon and bonus road (HeroBalloonBonus.cpp)
  GameObjectRef myHotAirBalloon;  // the balloon carried, then left on the ground
  float speedFlying = 1.0f;
  float timeFlying = 2.5f;  // seconds at the flight height before the drop
  float runTimeFlying = 0.0f;
  bool isFlying = false;       // the flight height was reached and the scene switched
  bool mesFlyBalloon = false;  // the climb and the stay run
  static void DeclareBalloonBonus(engine::TypeBuilder<HeroController>& t);
  // The picked balloon is carried from here on.
  void TakeBalloon(engine::GameObject& item);
  void RunBalloonItem(float pointXItems);
  void SetAniAddBalloon();
  void FlyBalloon();
  void RunFlyBalloon();
  void SetFallBalloon();
  // Landing from the balloon on `ground`: the balloon stays there a while.
  void LandBalloon(engine::GameObject& ground);
  void DestroyBalloon();
  void RunBonusItem(float pointXItems);
  void SetAniAddBonus();
  // Every frame at the top of the bonus-road launch; true while the hero
  // keeps hanging there.
  bool HoldBonusTop();
  void EatBonusBox();
  void CheckEffectBonusDone();

  // ---- pickups and power-ups (HeroPowerUps.cpp: pickups, effects, the
  // hoverboard, panels; HeroItems.cpp: worn models, flights, clean-up)
  GameObjectRef skisNow;  // the hoverboard worn now
  std::string valueChallenge;
  int indexChallenge = -1;
  GameObjectRef itemCameraParent;  // where the gate goes back after its look
  static void DeclarePowerUps(engine::TypeBuilder<HeroController>& t);
  void OnTriggerBegin(engine::Component* otherCollider) override;
  void RunFunctionItem(TypeItems codeItem, float pointXItems, bool useBuy);
  void UseSkis();
  void RebornSkis();
  void RemoveSkisItem(bool setAni);
  void RemovePowerItem();
  void RemoveMagnetItem(bool setAni);
  void RemoveXPointItem();
  // The panel ends of the magnet and the hoverboard (removal routines of
  // their rows in ItemKinds), with their clips.
  void RemoveMagnetItemAni();
  void RemoveSkisItemAni();
  // Wears the kind's models (unless it runs already), sets its flag and
  // starts or restarts its countdown panel.
  void StartTimedItem(TypeItems codeItem);
  // Closes every running countdown panel of the kind, ending its power-up.
  void RemoveProgress(TypeItems codeItem);
  void ResetItemUse();
  void SetLaneFollowItem(float pointItems);
  void CreateEffectItemFly(float speedMore);
  void RemoveEffectItemFly();
  void UpdateXPoint();
  void AudoHideChallenge();
  // Goal pickups (HeroGoals.cpp): a mission item counts towards the active
  // mission, a letter towards the challenge when it is the next one.
  void EatItemMissions();
  void EatTextChallenge();
  void SetBackObjectFollow();
  void SetAniAddMagnet();
  void SetAniAfterFall();
  void SetAniAddRocket();
  void SetAniAddCable();
  void SetAniAddJumper();

  engine::Rigidbody* Body() const;

  void OnStart() override;
  void OnUpdate() override;

 private:
  bool Flying() const { return Modules::useRocket || Modules::useJumper || Modules::useCable; }
  void PlaySound(const SoundClip& clip) const;
  // The head-start lock: its owner's routine when bound, else just the flag.
  void SetAllowHoverbike(bool value) const;
  void ResetTimeFollow() const;
  void SetTimeFollow(float value) const;
  void SetColliderDown(bool down);
  // Once: the collision box's shape before any roll.
  void ReadOrigin();
  engine::Vec3 Position() const;
  void SetPosition(const engine::Vec3& p);
  const AniClip& PickClip(const AniClipList& list) const;
  bool readOrigin_ = false;
  GameObjectRef balloonHome_;  // the segment part the carried balloon came from
};
