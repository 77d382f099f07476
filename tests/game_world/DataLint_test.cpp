// Every scene and segment under data/ loads, and the level data keeps the
// promises the stream relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "WorldFixture.h"
#include "engine/physics/Collider.h"
#include "game/world/BarrierController.h"
#include "game/world/ItemInformation.h"

using worldtest::WorldFixture;

namespace {

class DataLint : public ::testing::Test, public WorldFixture {
 protected:
  void SetUp() override {
    LoadTerrainData(world, ZEM_SOURCE_CONTENT_DIR);
    engine::GameObject* poolObject = world.Find("PoolTerrains");
    ASSERT_NE(poolObject, nullptr);
    pool = poolObject->GetComponent<CreatePoolTerrains>();
    ASSERT_NE(pool, nullptr);
    stream = world.FindTemplate("TerrainStream");
    ASSERT_NE(stream, nullptr);
    terrain = stream->GetComponent<TerrainController>();
  }
  CreatePoolTerrains* pool = nullptr;
  engine::GameObject* stream = nullptr;
  TerrainController* terrain = nullptr;
};

TEST_F(DataLint, EveryCodeResolvesAndEveryVariantCanBePooled) {
  std::set<std::string> seenKinds;
  for (size_t s = 0; s < pool->listSceneTerrain.size(); ++s) {
    const auto& codes = pool->listSceneTerrain[s].listTerrain;
    ASSERT_FALSE(codes.empty()) << "scene " << s;
    for (const std::string& code : codes) {
      engine::GameObject* t = pool->FindTemplate(code);
      ASSERT_NE(t, nullptr) << "scene " << s << ": no template for " << code;
      const auto* info = t->GetComponent<TerrainInformation>();
      EXPECT_GT(info->lengthTerrain, 0.0f) << code;
      EXPECT_GE(info->percentRan, 0) << code;
      EXPECT_LE(info->percentRan, 100) << code;
      // A variant is only ever taken from the same scene's pool.
      for (const std::string& variant : info->listTerrainRan) {
        EXPECT_NE(pool->FindTemplate(variant), nullptr) << code << " names missing variant " << variant;
        EXPECT_NE(std::find(codes.begin(), codes.end(), variant), codes.end())
            << code << ": variant " << variant << " is not in scene " << s << "'s code list";
      }
      seenKinds.insert(code);
    }
  }
  // Every template is used by some scene, so none is dead weight.
  for (const auto& t : pool->listTypeTerrain)
    EXPECT_TRUE(seenKinds.count(t->GetComponent<TerrainInformation>()->codeTerrain)) << t->name;
}

TEST_F(DataLint, NormalScenesAreLongAndVaried) {
  ASSERT_GE(terrain->listIndexScenesNormal.size(), 3u);
  ASSERT_GE(terrain->listIndexScenesBonus.size(), 1u);
  for (int s : terrain->listIndexScenesNormal) {
    ASSERT_LT(static_cast<size_t>(s), pool->listSceneTerrain.size());
    const auto& codes = pool->listSceneTerrain[static_cast<size_t>(s)].listTerrain;
    EXPECT_GE(codes.size(), 12u) << "scene " << s;
    EXPECT_GE(std::set<std::string>(codes.begin(), codes.end()).size(), 8u) << "scene " << s;
    bool hasVariant = false;
    for (const std::string& code : codes) {
      const auto* info = pool->FindTemplate(code)->GetComponent<TerrainInformation>();
      EXPECT_GE(info->lengthTerrain, 20.0f) << code;
      EXPECT_LE(info->lengthTerrain, 60.0f) << code;
      hasVariant |= !info->listTerrainRan.empty() && info->percentRan > 0;
    }
    EXPECT_TRUE(hasVariant) << "scene " << s;
    // A scene the menu can start on.
    EXPECT_TRUE(pool->FindTemplate(codes.front())->GetComponent<TerrainInformation>()->supportMenu) << s;
  }
  for (int s : terrain->listIndexScenesBonus) EXPECT_LT(static_cast<size_t>(s), pool->listSceneTerrain.size());
}

TEST_F(DataLint, BuiltPoolMatchesTheCodeListsAndEveryDisplayCanBeRerolled) {
  pool->BuildAll();
  ASSERT_EQ(pool->listUseTerrain.size(), pool->listSceneTerrain.size());
  EXPECT_FLOAT_EQ(pool->GetPercent(), 1.0f);
  for (size_t s = 0; s < pool->listSceneTerrain.size(); ++s) {
    const auto& codes = pool->listSceneTerrain[s].listTerrain;
    const auto& built = pool->listUseTerrain[s].listTerrain;
    ASSERT_EQ(built.size(), codes.size());
    for (size_t j = 0; j < codes.size(); ++j) {
      const auto* info = built[j]->GetComponent<TerrainInformation>();
      EXPECT_EQ(info->codeTerrain, codes[j]);
      EXPECT_FALSE(built[j]->activeSelf());
      EXPECT_EQ(info->listOriginPointDisplays.size(), info->listDisplays.size());
      for (const auto& d : info->listDisplays) {
        const bool rerollable = d->GetComponent<BarrierController>() || d->GetComponent<ItemInformation>();
        EXPECT_TRUE(rerollable) << codes[j] << ": display " << d->name << " has no obstacle or collectible";
        // Something for the hero to hit or pick up: solid obstacles, trigger pickups.
        std::vector<engine::Collider*> colliders;
        d->GetComponentsInChildren<engine::Collider>(colliders, true);
        const bool pickup = d->GetComponent<ItemInformation>() != nullptr;
        EXPECT_TRUE(std::any_of(colliders.begin(), colliders.end(),
                                [&](engine::Collider* c) { return c->isTrigger == pickup; }))
            << codes[j] << "/" << d->name;
        // Obstacles and coins stay on the road between the side walls.
        EXPECT_LE(std::abs(d->transform().localPosition().x), 5.0f) << codes[j] << "/" << d->name;
      }
      // Alternatives someone points at must be hidden on restart, or they would show twice.
      for (const auto& d : info->listDisplays) {
        engine::GameObject* other = nullptr;
        if (auto* b = d->GetComponent<BarrierController>()) other = b->objectOther.Get();
        if (auto* i = d->GetComponent<ItemInformation>()) other = i->objectOther.Get();
        if (!other) continue;
        const bool hiddenItself = std::any_of(info->listInsteads.begin(), info->listInsteads.end(),
                                              [&](const auto& r) { return r.Get() == other; });
        bool childrenHidden = other->transform().childCount() > 0;
        for (auto* c : other->transform().children())
          childrenHidden &= std::any_of(info->listInsteads.begin(), info->listInsteads.end(),
                                        [&](const auto& r) { return r.Get() == c->gameObject(); });
        EXPECT_TRUE(hiddenItself || childrenHidden) << codes[j] << "/" << d->name;
        EXPECT_TRUE(other->transform().IsChildOf(&built[j]->transform()))
            << codes[j] << ": objectOther outside the segment";
      }
    }
  }
}

TEST_F(DataLint, EverySegmentHasWallsBuildingsAndLanes) {
  for (const auto& t : pool->listTypeTerrain) {
    EXPECT_NE(t->FindDescendant("WallLeft"), nullptr) << t->name;
    EXPECT_NE(t->FindDescendant("WallRight"), nullptr) << t->name;
    engine::GameObject* buildings = t->FindDescendant("Buildings");
    ASSERT_NE(buildings, nullptr) << t->name;
    bool left = false, right = false;
    for (auto* b : buildings->transform().children()) {
      left |= b->localPosition().x < -8.0f;
      right |= b->localPosition().x > 8.0f;
    }
    EXPECT_TRUE(left && right) << t->name << " needs buildings on both sides";
  }
}

}  // namespace

namespace {

// A careful player always has a way through: at every point of a segment at
// least one lane is free of vehicles, counting a ramp (it leads onto a roof)
// as a way and a vehicle that drives at the hero as filling its lane all the
// way back to the segment's start. Low and high bars can be jumped or rolled.
TEST_F(DataLint, EverySegmentLeavesALaneOpen) {
  for (const auto& t : pool->listTypeTerrain) {
    const auto* info = t->GetComponent<TerrainInformation>();
    engine::GameObject* displays = t->FindDescendant("Displays");
    ASSERT_NE(displays, nullptr) << t->name;
    struct Block {
      float x, from, to;
    };
    std::vector<Block> blocks;
    for (auto* d : displays->transform().children()) {
      auto* b = d->gameObject()->GetComponent<BarrierController>();
      if (!b || b->lengthBarrier < 3.0f || d->gameObject()->name.rfind("Ramp", 0) == 0) continue;
      const engine::Vec3 p = d->localPosition();
      const float from = b->speedMove < 0.0f ? -0.5f * info->lengthTerrain : p.z - 0.5f * b->lengthBarrier;
      blocks.push_back({p.x, from, p.z + 0.5f * b->lengthBarrier});
    }
    for (float z = -0.5f * info->lengthTerrain; z <= 0.5f * info->lengthTerrain; z += 0.5f) {
      int open = 0;
      for (float lane : {-5.0f, 0.0f, 5.0f}) {
        bool blocked = false;
        for (const Block& b : blocks) blocked |= std::abs(b.x - lane) < 1.0f && z >= b.from && z <= b.to;
        open += !blocked;
      }
      EXPECT_GT(open, 0) << t->name << " is closed at z " << z;
    }
  }
}

}  // namespace
