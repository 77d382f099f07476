#pragma once
// The loading scene: builds the terrain pool behind a progress bar, then
// loads the main scene. The pools outlive the change of scene.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

class LoadController : public engine::Component {
  ZEM_COMPONENT(LoadController)
  static void Declare(engine::TypeBuilder<LoadController>& t);

  std::string nameSceneLoad = "MainGame";
  engine::Ref<engine::GameObject> poolTerrains;
  engine::Ref<engine::GameObject> poolOthers;
  engine::Ref<engine::GameObject> imgProgress;  // carries a filled Image
  engine::Color colorStart{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color colorEnd{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Ref<engine::GameObject> effectPanel;

  // The loading scene opens with it.
  void OnStart() override;
  void CallStart();
  void CallRun();
  void CheckProgress();
  void NextScene();
};
