/*
 * Registers the online component classes with the engine's type registry in one call, which has to
 * run before data naming one of them is loaded.
 */
#include "game/online/OnlineTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/online/ButtonRoom.h"
#include "game/online/FacebookController.h"
#include "game/online/GetCountryPlayer.h"
#include "game/online/LoadListEnemy.h"
#include "game/online/MessageFindOpponent.h"
#include "game/online/MessageInviteFB.h"
#include "game/online/MessageNetwork.h"
#include "game/online/MessageResultOnline.h"
#include "game/online/MessageRoom.h"
#include "game/online/MessageShareFB.h"
#include "game/online/NetworkMagnager.h"
#include "game/online/RunEffectViewEnemy.h"
#include "game/online/SendViewEnemy.h"
#include "game/online/SendViewEnemyNew.h"

// A new online component needs both its header above and a Register line here, because Register is
// a template instantiated with the class itself. Leaving the line out still compiles; the class is
// then simply not registered by this function.
void RegisterOnlineTypes() {
  engine::TypeRegistry::Register<LoadListEnemy>();
  engine::TypeRegistry::Register<GetCountryPlayer>();
  engine::TypeRegistry::Register<NetworkMagnager>();
  engine::TypeRegistry::Register<MessageFindOpponent>();
  engine::TypeRegistry::Register<MessageNetwork>();
  engine::TypeRegistry::Register<MessageRoom>();
  engine::TypeRegistry::Register<ButtonRoom>();
  engine::TypeRegistry::Register<SendViewEnemyNew>();
  engine::TypeRegistry::Register<SendViewEnemy>();
  engine::TypeRegistry::Register<RunEffectViewEnemy>();
  engine::TypeRegistry::Register<MessageResultOnline>();
  engine::TypeRegistry::Register<FacebookController>();
  engine::TypeRegistry::Register<MessageShareFB>();
  engine::TypeRegistry::Register<MessageInviteFB>();
}
