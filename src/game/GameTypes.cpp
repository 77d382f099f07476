#include "game/GameTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/core/ButtonItemBuy.h"
#include "game/core/DebugController.h"
#include "game/core/EffectUpScore.h"
#include "game/core/LoadDataGame.h"
#include "game/core/MenuCameraMove.h"
#include "game/core/PageMainGame.h"
#include "game/core/PlaceholderScreen.h"
#include "game/core/SplashManager.h"
#include "game/core/TextLoading.h"
#include "game/hero/ChaseTypes.h"
#include "game/hero/HeroTypes.h"
#include "game/world/WorldTypes.h"

void RegisterCoreTypes() {
  engine::TypeRegistry::Register<LoadDataGame>();
  engine::TypeRegistry::Register<PageMainGame>();
  engine::TypeRegistry::Register<MenuCameraMove>();
  engine::TypeRegistry::Register<PlaceholderScreen>();
  engine::TypeRegistry::Register<TextLoading>();
  engine::TypeRegistry::Register<DebugController>();
  engine::TypeRegistry::Register<SplashManager>();
  engine::TypeRegistry::Register<ButtonItemBuy>();
  engine::TypeRegistry::Register<EffectUpScore>();
}

void RegisterGameTypes() {
  RegisterCoreTypes();
  RegisterWorldTypes();
  RegisterHeroTypes();
  RegisterChaseTypes();
}
