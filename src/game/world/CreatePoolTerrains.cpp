#include "game/world/CreatePoolTerrains.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/world/ItemInformation.h"
#include "game/world/MoveToMagnet.h"
#include "game/world/TerrainInformation.h"

using engine::GameObject;

void CreatePoolTerrains::Declare(engine::TypeBuilder<CreatePoolTerrains>& t) {
  t.Field("listTypeTerrain", &CreatePoolTerrains::listTypeTerrain)
      .Field("listSceneTerrain", &CreatePoolTerrains::listSceneTerrain)
      .Routine("CallStart", &CreatePoolTerrains::CallStart);
}

void CreatePoolTerrains::OnCreate() {
  // The segments are built in the loading scene and used by the main scene.
  if (!transform().parent()) world().KeepAcrossScenes(gameObject());
}

void CreatePoolTerrains::CallStart() {
  // Built once per game: a second start would orphan every segment built so far.
  if (mesStart) return;
  indexI = 0;
  indexJ = 0;
  runTime = 0;
  totalObject = 0;
  for (const ListCodeTerrain& scene : listSceneTerrain) totalObject += static_cast<int>(scene.listTerrain.size());
  listUseTerrain.clear();
  listTerrainNow.clear();
  mesStart = true;
  // A scene with no codes would never close its list below; skip past empty ones now.
  while (indexI < static_cast<int>(listSceneTerrain.size()) && listSceneTerrain[indexI].listTerrain.empty()) {
    listUseTerrain.emplace_back();
    ++indexI;
  }
}

float CreatePoolTerrains::GetPercent() const {
  // With no code at all there is nothing to wait for.
  if (totalObject <= 0) return mesStart ? 1.0f : 0.0f;
  return static_cast<float>(runTime) / static_cast<float>(totalObject);
}

GameObject* CreatePoolTerrains::FindTemplate(const std::string& code) const {
  for (const auto& ref : listTypeTerrain) {
    GameObject* t = ref.Get();
    if (!t) continue;
    if (auto* info = t->GetComponent<TerrainInformation>(); info && info->codeTerrain == code) return t;
  }
  return nullptr;
}

void CreatePoolTerrains::OnFixedUpdate() {
  if (mesStart && runTime < totalObject) BuildOne();
}

void CreatePoolTerrains::BuildAll() {
  if (!mesStart) CallStart();
  while (runTime < totalObject) BuildOne();
}

void PrepareCollectibles(GameObject& under) {
  std::vector<ItemInformation*> items;  // listed first: a coin's new pull changes its component list
  under.GetComponentsInChildren(items, true);
  for (ItemInformation* item : items) {
    item->transform().ReserveChildren(item->transform().childCount() + 1);
    if (item->typeItem == TypeItems::coin) MoveToMagnet::Prepare(*item->gameObject());
  }
  // A balloon is left standing on whatever the hero lands on.
  std::vector<engine::BoxCollider*> solids;
  under.GetComponentsInChildren(solids, true);
  for (engine::BoxCollider* box : solids)
    if (!box->isTrigger) box->transform().ReserveChildren(box->transform().childCount() + 1);
}

void CreatePoolTerrains::BuildOne() {
  const std::string& code = listSceneTerrain[indexI].listTerrain[indexJ];
  GameObject* segment = nullptr;
  if (GameObject* source = FindTemplate(code)) {
    segment = world().Instantiate(source, gameObject());
    // The air lines of coins and items ride on the last shown segment.
    segment->transform().ReserveChildren(segment->transform().childCount() + 64);
  } else {
    // Keep element j matching code j: an empty gap of the default length
    // stands in, so the stream still runs and the log names the culprit.
    engine::Log("CreatePoolTerrains: no segment template for code \"" + code + "\" (scene " + std::to_string(indexI) +
                ", position " + std::to_string(indexJ) + ")");
    segment = world().CreateObject("Missing" + code, gameObject());
    segment->AddComponent<TerrainInformation>()->codeTerrain = code;
  }
  segment->GetComponent<TerrainInformation>()->GetStart();
  PrepareCollectibles(*segment);
  segment->SetActive(false);
  listTerrainNow.emplace_back(segment);
  ++runTime;
  ++indexJ;
  if (indexJ >= static_cast<int>(listSceneTerrain[indexI].listTerrain.size())) {
    listUseTerrain.emplace_back(std::move(listTerrainNow));
    listTerrainNow.clear();
    indexJ = 0;
    ++indexI;
    while (indexI < static_cast<int>(listSceneTerrain.size()) && listSceneTerrain[indexI].listTerrain.empty()) {
      listUseTerrain.emplace_back();
      ++indexI;
    }
  }
}
