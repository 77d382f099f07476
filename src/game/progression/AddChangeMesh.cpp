/*
 * Instantiates the template once, at creation; without a template it does nothing.
 */
#include "game/progression/AddChangeMesh.h"

#include "engine/core/World.h"

void AddChangeMesh::OnCreate() {
  if (engine::GameObject* t = objectCheck.Get()) world().Instantiate(t, gameObject());
}
