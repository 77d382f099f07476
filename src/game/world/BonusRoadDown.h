#pragma once
// A bonus-road piece that gives way under the hero: stepped on, it dips,
// springs back, waits a moment and then drops away (the trap).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class BonusRoadDown : public engine::Component {
  ZEM_COMPONENT(BonusRoadDown)
  static void Declare(engine::TypeBuilder<BonusRoadDown>& t);

  engine::Ref<engine::GameObject> parentTran;  // what moves
  engine::Vec2 timeFall{0.1f, 0.5f};           // range of the wait before the drop, seconds
  float timeDownStart = 0.2f;
  float timeDownEnd = 0.4f;
  float timeDownTrap = 2.0f;
  float speedDownStart = 16.0f;  // units per second down
  float speedDownEnd = 8.0f;     // units per second up
  float speedDownTrap = 70.0f;   // units per second down
  bool statusRun = false;        // stepped on
  float runStart = 0.0f, runEnd = 0.0f, runTrap = 0.0f;
  bool startRunStart = false, startRunEnd = false, startRunTrap = false;
  int percentPlay = 100;
  // Shown where the piece gives way (a one-shot: it plays its sound and goes).
  engine::Ref<engine::GameObject> effectTrap;

  // True while the piece is dropping away: no ground to stand on.
  bool GetStatusTrap() const { return startRunTrap; }
  void StartTrap();

  void OnEnable() override;
  void OnUpdate() override;
  void OnContactBegin(const engine::Collision& collision) override;

 private:
  void MoveDown(float amount);
  // Where the moved piece stands before any drop: placing the segment again
  // puts a fallen piece back there.
  engine::Vec3 origin_{0.0f};
  bool originKnown_ = false;
};
