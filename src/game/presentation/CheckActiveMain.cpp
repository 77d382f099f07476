/*
 * Copies its own enabled or disabled state onto the shared terrain pool, doing nothing while the
 * pool is null.
 */
#include "game/presentation/CheckActiveMain.h"

#include "engine/core/GameObject.h"
#include "game/base/Modules.h"

void CheckActiveMain::OnEnable() {
  if (engine::GameObject* pool = Modules::poolTerrains.Get()) pool->SetActive(true);
}

void CheckActiveMain::OnDisable() {
  if (engine::GameObject* pool = Modules::poolTerrains.Get()) pool->SetActive(false);
}
