// The hero's clips and the rule that brings it back to running.
#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/hero/HeroController.h"

using engine::GameObject;

namespace {

// Inclusive at both ends and based on enum order, so the predicates below depend on where
// TypeAniRun places each value; an id inserted between two bounds joins that group.
bool InRange(TypeAniRun t, TypeAniRun lo, TypeAniRun hi) { return ToInt(t) >= ToInt(lo) && ToInt(t) <= ToInt(hi); }

}  // namespace

const AniClip& HeroController::PickClip(const AniClipList& list) const {
  // An empty list yields this empty clip, which CallAniNew ignores. It is static because the
  // function returns a reference. The random number is used directly as an index, so the upper
  // bound has to be exclusive.
  static const AniClip kNone;
  if (list.empty()) return kNone;
  return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

void HeroController::CallAniNew(const AniClip& aniClip, TypeAniRun typeAni, bool loopAni, float speedMore,
                                float speedAdd, float maxSpeed) {
  engine::Animation* player = aniHero.Get();
  if (!player || aniClip.empty() || !player->HasClip(aniClip)) return;
  // Written only when the clip exists, so mesAniRunNow keeps naming the last clip started here,
  // while typeAniRun holds the style to return to. The predicates and ReturnRunBasic judge by
  // mesAniRunNow.
  mesAniRunNow = typeAni;
  player->PlayFromStart(aniClip, ClipSpeed(numSpeedAni, speedMore, speedAdd, maxSpeed), loopAni);
}

float HeroController::CallAniMenu(const AniClip& aniClip, float speedAni, bool loopAni) {
  engine::Animation* player = aniHero.Get();
  engine::AnimationState* state = player && !aniClip.empty() ? player->GetState(aniClip) : nullptr;
  if (!state || speedAni <= 0.0f) return 0.0f;
  // Menu clips bypass numSpeedAni and leave mesAniRunNow alone, so the run's predicates do not see
  // them. A 4 s clip at speed 2 returns 2 s; the time is for one pass even when looping.
  state->speed = speedAni;
  state->wrapMode = loopAni ? engine::WrapMode::Loop : engine::WrapMode::Once;
  player->Play(aniClip);
  return state->length() / speedAni;
}

float HeroController::ClipLength(const AniClip& aniClip) const {
  engine::Animation* player = aniHero.Get();
  if (!player || aniClip.empty() || !player->HasClip(aniClip)) return 0.0f;
  return player->ClipLength(aniClip);
}

bool HeroController::IsAnyClipPlaying() const {
  engine::Animation* player = aniHero.Get();
  return player && player->IsPlaying();
}

// ---- predicates ---------------------------------------------------------------

bool HeroController::CheckAniRunBasic() const {
  return InRange(mesAniRunNow, TypeAniRun::runNormal, TypeAniRun::runJumper);
}

bool HeroController::CheckAniAllowReturnRun() const {
  // A finished jump or fall clip holds its last pose until the landing.
  return !InRange(mesAniRunNow, TypeAniRun::jumpNormal, TypeAniRun::fallJumper);
}

bool HeroController::CheckAniAllowJump() const {
  return !InRange(mesAniRunNow, TypeAniRun::jumpNormal, TypeAniRun::jumpSkisMagnetPower) && !Flying();
}

bool HeroController::CheckAniAllowDown() const { return !Flying(); }

bool HeroController::CheckAniAllowSkis() const { return !Modules::useSkis && !Flying(); }

// ---- clips by style -------------------------------------------------------------

bool HeroController::StartRunClip(TypeAniRun style) {
  const AniClip* clip = nullptr;
  switch (style) {
    case TypeAniRun::runNormal:
      clip = &aniRunNormal;
      break;
    case TypeAniRun::runMagnet:
      clip = &aniRunMagnet;
      break;
    case TypeAniRun::runSkis:
      clip = &aniRunSkis;
      break;
    case TypeAniRun::runSkisMagnet:
      clip = &aniRunSkisMagnet;
      break;
    case TypeAniRun::runRocket:
      clip = &aniRunRocket;
      break;
    case TypeAniRun::runRocketMagnet:
      clip = &aniRunRocketMagnet;
      break;
    case TypeAniRun::runCable:
      clip = &aniRunCable;
      break;
    case TypeAniRun::runCableMagnet:
      clip = &aniRunCableMagnet;
      break;
    case TypeAniRun::runJumper:
      clip = &aniRunJumper;
      break;
    default:
      return false;
  }
  // Run clips speed up with the run, up to a cap.
  CallAniNew(*clip, style, true, 1.0f, Modules::moreSpeedAni, Modules::maxSpeedAni);
  // True means that style is a run style, not that a clip started: CallAniNew may have found none.
  // SetReturnRunBasic tests it before showing the skis.
  return true;
}

void HeroController::PlaySideClip(bool moveLeft) {
  if (checkFalling || !(doneJumpHero || Flying())) return;
  const int style = ToInt(typeAniRun);
  if (style < ToInt(TypeAniRun::runNormal) || style > ToInt(TypeAniRun::runCableMagnet)) return;
  // i is both table column and id offset, so the enum's run and side ids must keep the order of
  // the tables. For runSkis moving right, i is 2: aniRightSkis plays as moveNormalRight + 2. The
  // cable styles, 6 and 7, index the lists as 0 and 1.
  const int i = style - ToInt(TypeAniRun::runNormal);
  const int side = moveLeft ? 0 : 1;
  const AniClip* single[2][6] = {
      {&aniLeftNormal, &aniLeftMagnet, &aniLeftSkis, &aniLeftSkisMagnet, &aniLeftRocket, &aniLeftRocketMagnet},
      {&aniRightNormal, &aniRightMagnet, &aniRightSkis, &aniRightSkisMagnet, &aniRightRocket, &aniRightRocketMagnet}};
  const AniClipList* listed[2][2] = {{&aniLeftCable, &aniLeftCableMagnet}, {&aniRightCable, &aniRightCableMagnet}};
  // Only the cable styles draw from a list, so only they use the random source.
  const AniClip& clip = i < 6 ? *single[side][i] : PickClip(*listed[side][i - 6]);
  const TypeAniRun first = moveLeft ? TypeAniRun::moveNormalLeft : TypeAniRun::moveNormalRight;
  CallAniNew(clip, static_cast<TypeAniRun>(ToInt(first) + i), false, 0.75f, 0.0f, -1.0f);
}

void HeroController::PlayJumpClip() {
  const bool power = Modules::usePower;
  // Rocket, cable and jumper styles have no case and keep their current clip. A looping power jump
  // does not end by itself, and the automatic return refuses jump ids, so it takes a non-automatic
  // return or another clip to leave it.
  switch (typeAniRun) {
    case TypeAniRun::runNormal:
      if (power)  // the jump-shoes jump loops through its long hang
        CallAniNew(PickClip(aniJumpPower), TypeAniRun::jumpPower, true, 2.0f, 0.0f, -1.0f);
      else
        CallAniNew(PickClip(aniJumpNormal), TypeAniRun::jumpNormal, false, 1.75f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runMagnet:
      if (power)
        CallAniNew(PickClip(aniJumpMagnetPower), TypeAniRun::jumpMagnetPower, true, 2.0f, 0.0f, -1.0f);
      else
        CallAniNew(PickClip(aniJumpMagnet), TypeAniRun::jumpMagnet, false, 1.75f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runSkis:
      if (power)
        CallAniNew(PickClip(aniJumpSkisPower), TypeAniRun::jumpSkisPower, false, 1.75f, 0.0f, -1.0f);
      else
        CallAniNew(PickClip(aniJumpSkis), TypeAniRun::jumpSkis, false, 1.75f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runSkisMagnet:
      if (power)
        CallAniNew(PickClip(aniJumpSkisMagnetPower), TypeAniRun::jumpSkisMagnetPower, false, 1.75f, 0.0f, -1.0f);
      else
        CallAniNew(PickClip(aniJumpSkisMagnet), TypeAniRun::jumpSkisMagnet, false, 1.75f, 0.0f, -1.0f);
      break;
    default:
      break;
  }
}

void HeroController::PlayDownClip() {
  // These clips play once; when one runs out during play, ReturnRunBasic asks for the run clip
  // again. Styles outside these four show no change.
  switch (typeAniRun) {
    case TypeAniRun::runNormal:
      CallAniNew(PickClip(aniDownNormal), TypeAniRun::downNormal, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runMagnet:
      CallAniNew(PickClip(aniDownMagnet), TypeAniRun::downMagnet, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runSkis:
      CallAniNew(PickClip(aniDownSkis), TypeAniRun::downSkis, false, 1.0f, 0.0f, -1.0f);
      break;
    case TypeAniRun::runSkisMagnet:
      CallAniNew(PickClip(aniDownSkisMagnet), TypeAniRun::downSkisMagnet, false, 1.0f, 0.0f, -1.0f);
      break;
    default:
      break;
  }
}

// ---- return to running ------------------------------------------------------------

void HeroController::ReturnRunBasic() {
  const StatusGame s = Modules::statusGame;
  const bool playing = IsAnyClipPlaying();
  // The flight goes from balloonUp to the looping balloonDriver, and from a finished balloonDown
  // back to play. Status play is set even if SetReturnRunBasic left early; the last test of this
  // method then tries again in the same call.
  if (s == StatusGame::flyScene && !playing && mesAniRunNow == TypeAniRun::balloonDown) {
    SetReturnRunBasic(true);
    Modules::statusGame = StatusGame::play;
  } else if (s == StatusGame::flyScene && !playing && mesAniRunNow == TypeAniRun::balloonUp) {
    CallAniNew(aniDriver, TypeAniRun::balloonDriver, true, 1.0f, 0.0f, Modules::maxSpeedAni);
    FlyBalloon();
  }
  if (s == StatusGame::over && statusHero == StatusHero::fallB && !playing) ShowPanelCrack();
  // Reads status and clip state afresh, since the branches above may have changed both; the copies
  // s and playing could be stale.
  if (Modules::statusGame == StatusGame::play && !CheckAniRunBasic() && !IsAnyClipPlaying()) SetReturnRunBasic(true);
}

void HeroController::SetReturnRunBasic(bool autoReturn) {
  // ResetDown is called first on each return, and a true result ends it there. With autoReturn
  // false, the jump and fall test below is skipped, so a caller can leave a held pose.
  if (ResetDown(true, true) || overBonusRoad) return;
  if (autoReturn && !CheckAniAllowReturnRun()) return;
  // From callSkis the hero goes to a ski run clip whatever typeAniRun says, with the magnet one
  // only for runSkisMagnet. This path skips skisHide and AutoControlLast.
  if (mesAniRunNow == TypeAniRun::callSkis) {
    if (typeAniRun == TypeAniRun::runSkisMagnet)
      CallAniNew(aniRunSkisMagnet, TypeAniRun::runSkisMagnet, true, 1.0f, Modules::moreSpeedAni, Modules::maxSpeedAni);
    else
      CallAniNew(aniRunSkis, TypeAniRun::runSkis, true, 1.0f, Modules::moreSpeedAni, Modules::maxSpeedAni);
    RemoveSpeedSlow();
    statusHero = StatusHero::run;
    return;
  }
  // StartRunClip must stay first in the condition: it starts the clip for every run style, and the
  // ski test only decides about skisHide.
  if (StartRunClip(typeAniRun) && (typeAniRun == TypeAniRun::runSkis || typeAniRun == TypeAniRun::runSkisMagnet)) {
    if (GameObject* shown = skisHide.Get()) shown->SetActive(true);
  }
  statusHero = StatusHero::run;
  AutoControlLast();
}
