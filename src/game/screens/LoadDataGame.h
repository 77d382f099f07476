#pragma once
// The first object of the main scene to act: counts the launch, starts the
// reward cooldowns on the very first launch and loads the profile.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class LoadDataGame : public engine::Component {
  ZEM_COMPONENT(LoadDataGame)
  static void Declare(engine::TypeBuilder<LoadDataGame>& t) { t.Field("listResources", &LoadDataGame::listResources); }

  // The object that carries the rival list holder; handed to the registry.
  engine::Ref<engine::GameObject> listResources;

  void OnCreate() override;

  // The start sequence without the scene hand-over: what `zembrick profile`
  // and the scene both run.
  static void StartSequence();
  // Most launches counted; the counter stays there.
  static constexpr int kMaxLaunches = 1000;
};
