#include "game/services/ServicesTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/services/ADSController.h"
#include "game/services/ButtonStatus.h"
#include "game/services/HouseAdView.h"

void RegisterServicesTypes() {
  engine::TypeRegistry::Register<ButtonStatus>();
  engine::TypeRegistry::Register<ADSController>();
  engine::TypeRegistry::Register<HouseAdView>();
}
