/*
 * Steps through the loading scene by timed calls: CallStart publishes the pools, CallRun starts
 * the terrain builder, CheckProgress polls it and NextScene asks for the main scene. Each step
 * schedules the next with Invoke, so the screen can be drawn in between.
 */
#include "game/screens/LoadController.h"
#include "game/base/GameHooks.h"

#include "engine/ui/Graphic.h"
#include "game/base/Modules.h"
#include "game/world/CreatePoolTerrains.h"

void LoadController::Declare(engine::TypeBuilder<LoadController>& t) {
  t.Field("nameSceneLoad", &LoadController::nameSceneLoad)
      .Field("poolTerrains", &LoadController::poolTerrains)
      .Field("poolOthers", &LoadController::poolOthers)
      .Field("imgProgress", &LoadController::imgProgress)
      .Field("colorStart", &LoadController::colorStart)
      .Field("colorEnd", &LoadController::colorEnd)
      .Field("effectPanel", &LoadController::effectPanel)
      .Routine("CallStart", &LoadController::CallStart)
      .Routine("CallRun", &LoadController::CallRun)
      .Routine("CheckProgress", &LoadController::CheckProgress)
      .Routine("NextScene", &LoadController::NextScene);
}

void LoadController::OnStart() { CallStart(); }

void LoadController::CallStart() {
  // Published before the builder starts, so code that reaches the pools through Modules finds them
  // during the build.
  Modules::poolTerrains = poolTerrains;
  Modules::poolOthers = poolOthers;
  // A second of the loading screen before the work starts, so it is drawn first.
  Invoke("CallRun", 1.0f);
}

void LoadController::CallRun() {
  if (engine::GameObject* pool = poolTerrains.Get())
    if (auto* builder = pool->GetComponent<CreatePoolTerrains>()) builder->CallStart();
  Invoke("CheckProgress", 0.02f);
}

void LoadController::CheckProgress() {
  // Starts at full, so a scene without a pool or builder moves on instead of polling forever.
  float fill = 1.0f;
  if (engine::GameObject* pool = poolTerrains.Get())
    if (auto* builder = pool->GetComponent<CreatePoolTerrains>()) fill = builder->GetPercent();
  if (engine::GameObject* bar = imgProgress.Get())
    if (auto* image = bar->GetComponent<engine::Image>()) {
      image->SetFillAmount(fill);
      // A linear blend: at a fill of 0.25 the colour is three quarters colorStart and one quarter
      // colorEnd.
      image->color = colorStart * (1.0f - fill) + colorEnd * fill;
    }
  // Polls again after 0.02 s until the builder reports 1; the return keeps the closing effect from
  // starting early.
  if (fill < 1.0f) {
    Invoke("CheckProgress", 0.02f);
    return;
  }
  if (engine::GameObject* panel = effectPanel.Get()) {
    panel->SetActive(true);
    if (GameHooks::fireTrigger) GameHooks::fireTrigger(*panel, "TriClose");
  }
  // Leaves the closing effect 1.2 s to play before the scene changes.
  Invoke("NextScene", 1.2f);
}

void LoadController::NextScene() {
  // Drops calls still pending on this component, so none of them fires during the change of scene.
  CancelInvoke();
  if (GameHooks::loadScene) GameHooks::loadScene(nameSceneLoad);
}
