// The loading step over the game's pool: built one segment per physics step
// behind a filling bar, then the main scene is asked for.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/screens/LoadController.h"

namespace {

// Catches each scene request through the GameHooks::loadScene hook, so the test can wait for the
// loader to finish without a real scene change.
class LoadingTest : public ::testing::Test, public worldtest::WorldFixture {
 protected:
  LoadingTest() {
    GameHooks::loadScene = [this](const std::string& name) {
      loaded.push_back(name);
      loadedAt = world.time().time;
    };
  }
  // The hook holds a pointer to this fixture, so it is cleared here, or a later scene request
  // would write into a destroyed object.
  ~LoadingTest() override { GameHooks::loadScene = nullptr; }
  std::vector<std::string> loaded;
  double loadedAt = 0.0;
};

TEST_F(LoadingTest, BarFillsAsThePoolIsBuiltThenTheMainSceneLoads) {
  LoadTerrainData(world, ZEM_SOURCE_CONTENT_DIR);
  engine::GameObject* poolObject = world.Find("PoolTerrains");
  auto* pool = poolObject->GetComponent<CreatePoolTerrains>();
  engine::GameObject* scene = world.CreateObject("LoadingScene");
  // Kept inactive while the loader's references are filled in, so that it first runs with all of
  // them set.
  scene->SetActive(false);
  auto* bar = world.CreateObject("Progress", scene)->AddComponent<engine::Image>();
  bar->type = engine::ImageType::Filled;
  bar->fillAmount = 0.0f;
  engine::GameObject* fade = world.CreateObject("EffectPanel", scene);
  fade->SetActive(false);
  auto* loader = scene->AddComponent<LoadController>();
  loader->poolTerrains = poolObject;
  loader->imgProgress = bar->gameObject();
  loader->effectPanel = fade;
  loader->colorStart = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
  loader->colorEnd = engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
  scene->SetActive(true);

  Frames(1);
  EXPECT_EQ(Modules::poolTerrains.Get(), poolObject);
  EXPECT_FALSE(pool->mesStart) << "the screen shows for a second before the work starts";

  float lastFill = 0.0f;
  int64_t stepsWhileBuilding = 0;
  int lastBuilt = 0;
  // The 30 second limit on world time ends the loop if the main scene is never asked for; the
  // ASSERT_EQ below then fails instead of the test hanging.
  while (loaded.empty() && world.time().time < 30.0) {
    const int64_t stepsBefore = world.time().fixedStepCount;
    Frames(1);
    // A frame may hold no physics step or several, so the segments built are compared with the
    // steps counted in that same frame, not with 1. Counting stops once the previous frame had
    // already built everything.
    if (pool->mesStart && lastBuilt < pool->totalObject) {
      // One segment per physics step, never more.
      EXPECT_LE(pool->runTime - lastBuilt, world.time().fixedStepCount - stepsBefore);
      stepsWhileBuilding += world.time().fixedStepCount - stepsBefore;
    }
    lastBuilt = pool->runTime;
    EXPECT_GE(bar->fillAmount, lastFill);
    lastFill = bar->fillAmount;
    if (bar->fillAmount < 1.0f) EXPECT_FALSE(fade->activeSelf());
  }
  ASSERT_EQ(loaded, (std::vector<std::string>{"MainGame"}));
  // With at most one segment built per step, building totalObject segments needs at least that
  // many steps.
  EXPECT_GE(stepsWhileBuilding, pool->totalObject);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
  EXPECT_EQ(bar->color, loader->colorEnd);
  EXPECT_TRUE(fade->activeSelf());
  EXPECT_FALSE(loader->IsInvoking());
  EXPECT_EQ(pool->listUseTerrain.size(), pool->listSceneTerrain.size());

  // The pool outlives the loading scene.
  world.ClearScene();
  // Carries out the pending destroys, so the checks below see what is really left after the scene
  // is cleared.
  world.FlushDestroys();
  EXPECT_TRUE(Modules::poolTerrains);
  EXPECT_EQ(world.Find("LoadingScene"), nullptr);
  EXPECT_EQ(pool->listUseTerrain[0].listTerrain.front()->GetComponent<TerrainInformation>()->codeTerrain,
            pool->listSceneTerrain[0].listTerrain.front());
}

}  // namespace
