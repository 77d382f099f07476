#include "game/hero/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/base/GameHooks.h"
#include "game/hero/CameraSmooth.h"
#include "game/hero/HeroController.h"
#include "game/hero/MenuCameraMove.h"

using engine::Vec3;

namespace {
constexpr const char* kStateRun = "CameraMenuRun";
constexpr float kPollSeconds = 0.1f;
constexpr float kDegToRad = 3.14159265f / 180.0f;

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
      .Field("maxLagHeight", &CameraController::maxLagHeight)
      .Field("frameTop", &CameraController::frameTop)
      .Field("frameBottom", &CameraController::frameBottom)
      .Field("heroHeight", &CameraController::heroHeight)
      .Field("basketDepth", &CameraController::basketDepth);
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
  if (hero) KeepHeroInFrame(*target);
  ApplyAngles();
}

void CameraController::KeepHeroInFrame(const engine::GameObject& heroObject) {
  if (frameTop <= frameBottom) return;
  const auto* cam = GetComponent<engine::Camera>();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (!cam || w <= 0 || h <= 0) return;
  const float tanHalf = std::tan(cam->VerticalFieldOfView(static_cast<float>(w) / h) * 0.5f * kDegToRad);
  // Heights on screen depend only on the height above the camera and the
  // distance ahead along its heading (no roll, so the side does not count).
  const Vec3 eye = transform().position();
  const Vec3 feet = heroObject.transform().position();
  const float yaw = angles_.y * kDegToRad;
  const float ahead = (feet.x - eye.x) * std::sin(yaw) + (feet.z - eye.z) * std::cos(yaw);
  if (ahead <= 0.1f) return;
  const auto* hero = heroObject.GetComponent<HeroController>();
  const bool basket =
      hero && hero->myHotAirBalloon && hero->myHotAirBalloon->transform().parent() == &heroObject.transform();
  const float below = std::atan2(feet.y - (basket ? basketDepth : 0.0f) - eye.y, ahead);
  const float above = std::atan2(feet.y + heroHeight - eye.y, ahead);
  // A point at elevation a sits at tan(a + pitch) / tanHalf on screen (pitch
  // down positive), so each edge bounds the pitch from one side.
  const float most = (std::atan(frameTop * tanHalf) - above) / kDegToRad;
  const float least = (std::atan(frameBottom * tanHalf) - below) / kDegToRad;
  float pitch = angles_.x;
  if (least > most)
    pitch = 0.5f * (least + most);
  else
    pitch = std::clamp(pitch, least, most);
  if (pitch != angles_.x) {
    angles_.x = pitch;
    velocityRotate.x = 0.0f;
  }
}
