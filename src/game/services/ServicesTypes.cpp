#include "game/services/ServicesTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/services/ButtonStatus.h"

void RegisterServicesTypes() { engine::TypeRegistry::Register<ButtonStatus>(); }
