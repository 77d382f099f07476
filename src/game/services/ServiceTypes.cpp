/*
 * Registers two component types in one call, to run before data naming them loads.
 */
#include "game/services/ServiceTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/services/ADSController.h"
#include "game/services/HouseAdView.h"

void RegisterServiceTypes() {
  engine::TypeRegistry::Register<ADSController>();
  engine::TypeRegistry::Register<HouseAdView>();
}
