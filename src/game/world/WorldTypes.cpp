/*
 * Connects the world's components and level files to the engine. RegisterWorldTypes enters the
 * component types in the registry, and LoadTerrainData hands the JSON files to one loader.
 * Registration belongs before loading, since the data can create only types that are registered.
 */
#include "game/world/WorldTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/world/BarrierController.h"
#include "game/world/BarrierInformation.h"
#include "game/world/BonusRoadDown.h"
#include "game/world/ChangeHeightFog.h"
#include "game/world/ChangeLightFence.h"
#include "game/world/CreatePoolTerrains.h"
#include "game/world/CurvedController.h"
#include "game/world/DestroyParticle.h"
#include "game/world/HighItemsController.h"
#include "game/world/ItemInformation.h"
#include "game/world/ListResourcesGame.h"
#include "game/world/MagnetController.h"
#include "game/world/MoveToMagnet.h"
#include "game/world/PlayParticle.h"
#include "game/world/RotateParticleSpeed.h"
#include "game/world/RotateQuads.h"
#include "game/world/RotateSkyBox.h"
#include "game/world/TerrainController.h"
#include "game/world/TerrainInformation.h"

// A new world component needs its own line here before level data can use it.
void RegisterWorldTypes() {
  engine::TypeRegistry::Register<TerrainInformation>();
  engine::TypeRegistry::Register<CreatePoolTerrains>();
  engine::TypeRegistry::Register<TerrainController>();
  engine::TypeRegistry::Register<BarrierController>();
  engine::TypeRegistry::Register<BarrierInformation>();
  engine::TypeRegistry::Register<BonusRoadDown>();
  engine::TypeRegistry::Register<ChangeHeightFog>();
  engine::TypeRegistry::Register<ChangeLightFence>();
  engine::TypeRegistry::Register<CurvedController>();
  engine::TypeRegistry::Register<ItemInformation>();
  engine::TypeRegistry::Register<HighItemsController>();
  engine::TypeRegistry::Register<MagnetController>();
  engine::TypeRegistry::Register<MoveToMagnet>();
  engine::TypeRegistry::Register<ListResourcesGame>();
  engine::TypeRegistry::Register<RotateSkyBox>();
  engine::TypeRegistry::Register<RotateQuads>();
  engine::TypeRegistry::Register<RotateParticleSpeed>();
  engine::TypeRegistry::Register<DestroyParticle>();
  engine::TypeRegistry::Register<PlayParticle>();
}

// Lists both folders first, then appends the scenes behind the segments so that one LoadFiles call
// receives them all in that order. Two separate calls would give each group its own loader and its
// own result, while here the caller gets a single result covering segments and scenes together.
content::LoadResult LoadTerrainData(engine::World& world, const std::string& contentDir) {
  std::vector<std::string> files = content::DataLoader::ListJsonFiles(contentDir + "/segments");
  const std::vector<std::string> scenes = content::DataLoader::ListJsonFiles(contentDir + "/terrain");
  files.insert(files.end(), scenes.begin(), scenes.end());
  return content::DataLoader(world).LoadFiles(files);
}
