#include "game/presentation/PresentationTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/presentation/DebugController.h"
#include "game/presentation/DeactiveObject.h"
#include "game/presentation/EffectUpScore.h"
#include "game/presentation/TextLoading.h"

void RegisterPresentationTypes() {
  engine::TypeRegistry::Register<TextLoading>();
  engine::TypeRegistry::Register<DebugController>();
  engine::TypeRegistry::Register<EffectUpScore>();
  engine::TypeRegistry::Register<DeactiveObject>();
}
