/*
 * Registers six component types in one call, to run before data that names them loads. A new
 * service component needs its own line here, or data cannot create it through this call.
 */
#include "game/services/ServicesTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/services/ADSController.h"
#include "game/services/ButtonStatus.h"
#include "game/services/CallNotifications.h"
#include "game/services/HouseAdView.h"
#include "game/services/MessageShareVideo.h"
#include "game/services/Recorder.h"

void RegisterServicesTypes() {
  engine::TypeRegistry::Register<ButtonStatus>();
  engine::TypeRegistry::Register<ADSController>();
  engine::TypeRegistry::Register<HouseAdView>();
  engine::TypeRegistry::Register<Recorder>();
  engine::TypeRegistry::Register<MessageShareVideo>();
  engine::TypeRegistry::Register<CallNotifications>();
}
