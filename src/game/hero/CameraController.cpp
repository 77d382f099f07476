#include "game/hero/CameraController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/base/GameHooks.h"
#include "game/hero/CameraSmooth.h"
#include "game/hero/HeroController.h"
#include "game/hero/MenuCameraMove.h"

using engine::Vec3;

namespace {
constexpr const char* kStateRun = "CameraMenuRun";
constexpr float kPollSeconds = 0.1f;

// The home-screen camera moves come from an animator, or from the main
// screen's scripted stand-in for one; both answer the same questions.
struct HomeMoves {
  engine::Animator* animator = nullptr;
  MenuCameraMove* scripted = nullptr;
  explicit HomeMoves(engine::GameObject* camera) {
    animator = camera->GetComponent<engine::Animator>();
    if (!animator) scripted = camera->GetComponent<MenuCameraMove>();
  }
  bool InRunShot() const {
    if (animator) return animator->enabled() && animator->IsInState(kStateRun);
    if (scripted) return scripted->enabled() && std::string_view(scripted->State()) == kStateRun;
    return false;
  }
  void SetEnabled(bool on) const {
    if (animator) animator->SetEnabled(on);
    if (scripted) scripted->SetEnabled(on);
  }
};

// Euler degrees in (-180, 180], so that a round trip through a rotation
// that lands at 359.9999 instead of 0 does not read as a full turn.
float Wrap180(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}
Vec3 Wrap180(const Vec3& v) { return {Wrap180(v.x), Wrap180(v.y), Wrap180(v.z)}; }
}  // namespace

void CameraController::Declare(engine::TypeBuilder<CameraController>& t) {
  t.Field("timeFollow", &CameraController::timeFollow)
      .Field("originPoint", &CameraController::originPoint)
      .Field("originAngle", &CameraController::originAngle)
      .Field("heightBasic", &CameraController::heightBasic)
      .Field("heightUnder", &CameraController::heightUnder)
      .Field("numConver", &CameraController::numConver)
      .Field("heightMaxAllow", &CameraController::heightMaxAllow)
      .Field("maxLagHeight", &CameraController::maxLagHeight);
  t.Routine("CallStart", &CameraController::CallStart)
      .Routine("CheckDoneAnimation", &CameraController::CheckDoneAnimation)
      .Routine("ResetTimeFollow", &CameraController::ResetTimeFollow)
      .Routine("ResetDeltaPoint", &CameraController::ResetDeltaPoint)
      .Routine("ResetPointAngle", &CameraController::ResetPointAngle)
      .Routine("StartAllowFollow", &CameraController::StartAllowFollow);
}

CameraController* CameraController::Current() { return current_.Get(); }

void CameraController::OnCreate() {
  originTimeFollow = timeFollow;
  allowFollow = true;
  angles_ = Wrap180(transform().eulerAngles());
  current_ = this;
}

void CameraController::OnDestroy() {
  if (current_.Get() != this) return;
  current_.Reset();
}

void CameraController::OnEnable() {
  CancelInvoke();
  Invoke("CheckDoneAnimation", kPollSeconds);
}

void CameraController::OnDisable() { CancelInvoke(); }

void CameraController::CallStart() {
  CancelInvoke();
  deltaPoint = Vec3(0.0f);
  deltaAngle = Vec3(0.0f);
  allowFollow = true;
  ResetPointAngle();
  timeFollow = originTimeFollow;
  // Control goes back to the home moves. An animator poses the camera every
  // frame; the scripted stand-in only when told, so it is told here.
  HomeMoves moves(gameObject());
  moves.SetEnabled(true);
  if (moves.scripted) moves.scripted->TriReset();
  Invoke("CheckDoneAnimation", kPollSeconds);
}

void CameraController::CheckDoneAnimation() {
  HomeMoves moves(gameObject());
  if (!moves.InRunShot()) {
    Invoke("CheckDoneAnimation", kPollSeconds);
    return;
  }
  objectFollow = Modules::mainCharacter;
  moves.SetEnabled(false);
  deltaPoint = originPoint;
  originDeltaPoint = originPoint;
  deltaAngle = originAngle;
  angles_ = Wrap180(transform().eulerAngles());
  mesStartFollow = true;
}

void CameraController::ResetPointAngle() {
  // Relative to the camera rig, which the main screen puts at the hero's height.
  transform().SetLocalPosition(originPoint);
  transform().SetLocalEulerAngles(originAngle);
  angles_ = Wrap180(transform().eulerAngles());
}

void CameraController::SetPointAngle(const Vec3& newPoint, const Vec3& newAngle, float timeStay, float newTimeFollow) {
  timeFollow = newTimeFollow;
  allowFollow = false;
  transform().SetPosition(newPoint);
  angles_ = newAngle;
  ApplyAngles();
  Invoke("StartAllowFollow", timeStay);
}

void CameraController::LowerPitch(float degrees) {
  angles_.x = std::max(0.0f, angles_.x - degrees);
  ApplyAngles();
}

void CameraController::ApplyAngles() { transform().SetEulerAngles(angles_); }

void CameraController::OnLateUpdate() { Follow(engine::Time::deltaTime()); }

void CameraController::Follow(float dt) {
  engine::GameObject* target = objectFollow.Get();
  if (!mesStartFollow || !allowFollow || !target) return;
  Vec3 offset = deltaPoint;
  const Vec3 angleOffset = deltaAngle;
  const Vec3 at = target->transform().position();

  const HeroController* hero =
      target == Modules::mainCharacter.Get() ? target->GetComponent<HeroController>() : nullptr;
  // Under a roof the camera rises by only part of the hero's height, so the
  // roof does not fill the screen; flights and open sky follow in full.
  const bool heightRule = hero && !hero->hideMeshBonus && !Modules::useJumper && !Modules::useRocket &&
                          !Modules::useCable && Modules::statusGame != StatusGame::flyScene &&
                          !Modules::allowUseHoverbike;
  if (heightRule) {
    const float base = at.y < heightBasic ? heightUnder : heightBasic;
    if (at.y < base + heightMaxAllow) offset.y = deltaPoint.y - (at.y - base) / numConver;
  }

  const Vec3 want = at + offset;
  Vec3 next = camera_smooth::SmoothDamp(transform().position(), want, velocityPoint, timeFollow, dt);
  if (maxLagHeight > 0.0f && std::abs(next.y - want.y) > maxLagHeight) {
    next.y = want.y + (next.y > want.y ? maxLagHeight : -maxLagHeight);
    velocityPoint.y = 0.0f;
  }
  transform().SetPosition(next);
  // Plain numbers per component, as given; the followed object's angles are
  // read in the same (-180, 180] form as the camera's own.
  const Vec3 aim = Wrap180(target->transform().eulerAngles()) + angleOffset;
  angles_ = camera_smooth::SmoothDamp(angles_, aim, velocityRotate, timeFollow, dt);
  ApplyAngles();
}
