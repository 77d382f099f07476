#pragma once
// A terrain segment: its code, length and variants, and the obstacles and
// collectibles placed on it. They are collected once (GetStart) and re-rolled
// every time the stream places the segment again (Restart).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class TerrainInformation : public engine::Component {
  ZEM_COMPONENT(TerrainInformation)
  static void Declare(engine::TypeBuilder<TerrainInformation>& t);

  // ---- level data
  std::string codeTerrain = "A00";
  float lengthTerrain = 5.0f;  // extent along z; the object's position is its centre
  std::vector<std::string> listTerrainRan;
  int percentRan = 0;
  bool supportMenu = true;
  engine::Ref<engine::GameObject> objectTwoSide;
  engine::Ref<engine::GameObject> containDisplays;
  engine::Ref<engine::GameObject> containInsteads;
  engine::Ref<engine::GameObject> coinDisplays;
  engine::Ref<engine::GameObject> coinInsteads;
  std::vector<engine::Ref<engine::GameObject>> listObjectChilds;

  // ---- built once by GetStart
  std::vector<engine::Ref<engine::GameObject>> listDisplays;
  std::vector<engine::Ref<engine::GameObject>> listInsteads;
  std::vector<engine::Vec3> listOriginPointDisplays;
  std::vector<engine::Vec3> listOriginPointInsteads;

  // ---- spread restart
  int runReset = 0;
  int typeReset = 0;  // 0 alternatives, 1 displays
  bool startReset = false;
  int handelPerTime = 10;

  // Collects displays and alternatives with their local positions. Once.
  void GetStart();
  // Re-rolls the segment at once (false) or over the next frames (true).
  void Restart(bool handleSafe);
  void OnUpdate() override;

  // Shows a display and lets its obstacle or collectible decide.
  static void ShowAndDecide(engine::GameObject& display);

 private:
  void ResetInstead(size_t i);
  void ResetDisplay(size_t i);
};
