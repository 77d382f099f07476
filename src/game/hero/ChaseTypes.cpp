/*
 * Registers the component types of the chase and run-end screens and installs the callback through
 * which the hero ends a run. Call it before loading data that names these types. The lambda
 * captures nothing, so handleGameOver holds no object that could die before it.
 */
#include "game/hero/ChaseTypes.h"

#include "engine/core/TypeInfo.h"
#include "game/core/MessageBonusFirst.h"
#include "game/core/MessageBuyKeys.h"
#include "game/core/MessageSaveMe.h"
#include "game/core/MessageTimeCount.h"
#include "game/core/PageHighScore.h"
#include "game/core/UpdateCountTime.h"
#include "game/hero/CameraController.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroLinks.h"

void RegisterChaseTypes() {
  engine::TypeRegistry::Register<EnemyController>();
  engine::TypeRegistry::Register<CameraController>();
  engine::TypeRegistry::Register<MessageSaveMe>();
  engine::TypeRegistry::Register<MessageBuyKeys>();
  engine::TypeRegistry::Register<MessageBonusFirst>();
  engine::TypeRegistry::Register<PageHighScore>();
  engine::TypeRegistry::Register<MessageTimeCount>();
  engine::TypeRegistry::Register<UpdateCountTime>();
  // The hero ends the run itself when it leaves the road.
  HeroLinks::handleGameOver = [] { Modules::HandleGameOver(); };
}
