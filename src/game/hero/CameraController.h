#pragma once
// The run's follow camera, on the main camera. On the home screen its
// animator moves it and this only polls; once the animator has reached the
// run shot ("CameraMenuRun") it follows the hero with smoothed position and
// angles at a fixed offset, damps its rise where something is overhead, can
// follow another object or hold a fixed shot for a while.
//
// Sections: fields | routines | hand-over from the animator.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/base/Modules.h"

class CameraController : public engine::Component {
  ZEM_COMPONENT(CameraController)
  static void Declare(engine::TypeBuilder<CameraController>& t);

  float timeFollow = 0.25f;        // current follow lag, seconds
  float originTimeFollow = 0.25f;  // the normal lag (timeFollow at creation)
  engine::Vec3 originDeltaPoint{0.0f};
  engine::Vec3 originPoint{0.0f, 5.2f, -8.5f};  // home position, and the run's offset from the hero
  engine::Vec3 originAngle{16.0f, 0.0f, 0.0f};  // home angles, and the run's angle offset
  engine::Vec3 deltaPoint{0.0f};
  engine::Vec3 deltaAngle{0.0f};  // Euler degrees
  bool mesStartFollow = false;    // set at the hand-over, never cleared
  engine::Vec3 velocityPoint{0.0f};
  engine::Vec3 velocityRotate{0.0f};
  GameObjectRef objectFollow;
  float heightBasic = -1.0f;
  float heightUnder = -20.7f;
  float numConver = 2.5f;
  float heightMaxAllow = 15.0f;
  bool allowFollow = true;  // false while a fixed shot holds
  // Furthest the smoothed height may trail the followed height, in units; 0:
  // no limit. A long follow lag (1 s in a plain jump, longer in flights)
  // otherwise carries the hero off the top of the screen in a jump and off
  // the bottom in a fast drop.
  float maxLagHeight = 0.0f;
  // Where the followed hero may sit on screen, as heights in the view from
  // -1 (bottom edge) to 1 (top edge): the pitch turns just enough to keep
  // its feet (or its balloon's basket) above `frameBottom` and its head below
  // `frameTop`, whatever the lag, the flights' pitch drop or the screen's
  // shape do. frameTop <= frameBottom: no limit.
  float frameTop = 0.0f;
  float frameBottom = 0.0f;
  float heroHeight = 2.0f;   // feet to the top of the head, units
  float basketDepth = 1.0f;  // a carried balloon's basket below the feet, units

  // ---- routines
  void CallStart();
  void CheckDoneAnimation();
  void ResetTimeFollow() { timeFollow = originTimeFollow; }
  void ResetDeltaPoint() { deltaPoint = originDeltaPoint; }
  void UpdateDeltaPoint(const engine::Vec3& addMore) { deltaPoint += addMore; }
  void SetObjectFollow(engine::GameObject* newObject) { objectFollow = newObject; }
  void ResetPointAngle();
  void SetPointAngle(const engine::Vec3& newPoint, const engine::Vec3& newAngle, float timeStay, float newTimeFollow);
  void StartAllowFollow() { allowFollow = true; }
  // The climb of a flight tilts the camera down directly; the follow then
  // smooths from there. Never below 0.
  void LowerPitch(float degrees);
  // The angles the camera was last given, as plain numbers (see the .cpp).
  engine::Vec3 Angles() const { return angles_; }

  // The follow camera of the scene, or null.
  static CameraController* Current();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnLateUpdate() override;

 private:
  void Follow(float dt);
  void KeepHeroInFrame(const engine::GameObject& hero);
  void ApplyAngles();
  engine::Vec3 angles_{0.0f};
  static inline engine::Ref<CameraController> current_;
};
