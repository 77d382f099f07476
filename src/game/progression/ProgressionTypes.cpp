#include "game/progression/ProgressionTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/progression/ChallengeController.h"
#include "game/progression/MissionsController.h"

void RegisterProgressionTypes() {
  engine::TypeRegistry::Register<MissionsController>();
  engine::TypeRegistry::Register<ChallengeController>();
}
