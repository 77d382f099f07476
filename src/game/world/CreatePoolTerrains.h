#pragma once
// The segment pool: one copy of the matching template for every code
// position of every scene, built one per physics step while the loading
// screen is up, so that nothing is created during a run. The pool object is
// kept across scene loads.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/world/ListCodeTerrain.h"
#include "game/world/ListUseTerrain.h"

class TerrainInformation;

// Readies every collectible under the object while loading, so nothing is
// made for it mid-run: room for one more child (the coin sparkle) and, on a
// coin, its magnet pull switched off.
void PrepareCollectibles(engine::GameObject& under);

class CreatePoolTerrains : public engine::Component {
  ZEM_COMPONENT(CreatePoolTerrains)
  static void Declare(engine::TypeBuilder<CreatePoolTerrains>& t);

  // ---- level data
  std::vector<engine::Ref<engine::GameObject>> listTypeTerrain;  // one template per segment kind
  std::vector<ListCodeTerrain> listSceneTerrain;                 // per scene, its code list

  // ---- built here
  std::vector<ListUseTerrain> listUseTerrain;
  int totalObject = 0;
  int runTime = 0;
  bool mesStart = false;
  int indexI = 0;
  int indexJ = 0;
  std::vector<engine::Ref<engine::GameObject>> listTerrainNow;

  void OnCreate() override;
  // Starts building (the loading screen calls it).
  void CallStart();
  // Built fraction, 0 to 1.
  float GetPercent() const;
  // Builds the next segment; one per physics step.
  void OnFixedUpdate() override;
  // Builds everything left now (tools and tests that need no loading screen).
  void BuildAll();
  bool Done() const { return mesStart && runTime >= totalObject; }

  // The first template whose segment code is `code`, or nullptr.
  engine::GameObject* FindTemplate(const std::string& code) const;

 private:
  void BuildOne();
};
