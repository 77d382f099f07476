#include "game/online/OnlineTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/online/GetCountryPlayer.h"
#include "game/online/FacebookController.h"
#include "game/online/LoadListEnemy.h"
#include "game/online/MessageInviteFB.h"
#include "game/online/MessageShareFB.h"

void RegisterOnlineTypes() {
  engine::TypeRegistry::Register<LoadListEnemy>();
  engine::TypeRegistry::Register<GetCountryPlayer>();
  engine::TypeRegistry::Register<FacebookController>();
  engine::TypeRegistry::Register<MessageShareFB>();
  engine::TypeRegistry::Register<MessageInviteFB>();
}
