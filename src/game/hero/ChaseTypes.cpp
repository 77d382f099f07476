#include "game/hero/ChaseTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"

void RegisterChaseTypes() {
  engine::TypeRegistry::Register<EnemyController>();
  engine::TypeRegistry::Register<CameraController>();
}
