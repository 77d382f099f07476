#include "game/online/OnlineTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/online/GetCountryPlayer.h"
#include "game/online/LoadListEnemy.h"

void RegisterOnlineTypes() {
  engine::TypeRegistry::Register<LoadListEnemy>();
  engine::TypeRegistry::Register<GetCountryPlayer>();
}
