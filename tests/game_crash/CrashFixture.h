#pragma once
// A hero on a flat road (the hero tests' fixture) with the obstacle pieces
// loaded, so a test can put a fence, a bus or a train in front of the hero
// and carry it towards the hero as the world stream does.
#include <string>

#include "game/hero/HeroCollisionReport.h"
#include "game/world/BarrierController.h"
#include "game/world/BarrierInformation.h"
#include "game/world/WorldTypes.h"
#include "game_hero/HeroFixture.h"

class CrashTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    RegisterWorldTypes();
    hero_crash::Clear();
    if (!world.FindTemplate("Fence"))
      content::DataLoader(world).LoadFile(std::string(ZEM_SOURCE_CONTENT_DIR) + "/segments/00_pieces.json");
  }

  // A copy of a piece standing on the road at (x, 0, z), live as a placed
  // segment would leave it.
  engine::GameObject* Place(const std::string& piece, float x, float z) {
    engine::GameObject* t = world.FindTemplate(piece);
    EXPECT_NE(t, nullptr) << piece;
    engine::GameObject* o = world.Instantiate(t, engine::Vec3(x, 0.0f, z), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    o->SetActive(true);
    return o;
  }

  // One frame in which the world (the given object) moves towards the hero
  // at `speed` units per second.
  void Carry(engine::GameObject* o, float speed) {
    o->transform().Translate({0.0f, 0.0f, -speed * kFrame});
    Frames(1);
  }
};
