#include "game/progression/ProgressionTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/progression/ItemBonusInformation.h"

void RegisterProgressionTypes() {
  engine::TypeRegistry::Register<ItemBonusInformation>();
}
