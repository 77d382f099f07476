// How a contact is classed: where its last point lies in the collision box's
// space, and what the barrier's collision data makes of it.
#include <optional>

#include "engine/physics/Collider.h"
#include "game_crash/CrashFixture.h"

namespace {

struct BarrierData {
  TypeBarrier type = TypeBarrier::normal;
  bool wallLeft = false, wallRight = false;
};

struct Case {
  const char* name;
  bool rolling;
  engine::Vec3 q;        // the last contact point in the box's own space
  engine::Vec3 otherAt;  // where the touched object stands
  float otherHeight;     // its collider's height (it stands on the road)
  std::optional<BarrierData> barrier;
  int points;  // contact points reported
  TypeCollider expected;
  bool standOn;
};

}  // namespace

TEST_F(CrashTest, ContactsAreClassedFromTheirLastPointAndTheBarriersData) {
  const engine::Vec3 ahead(0.0f, 0.0f, 3.0f), leftLane(-5.0f, 0.0f, 3.0f), rightLane(5.0f, 0.0f, 3.0f),
      behind(0.0f, 0.0f, -3.0f);
  const BarrierData normal, neverFall{TypeBarrier::neverFall}, alwaysFall{TypeBarrier::alwaysFall},
      slow{TypeBarrier::slowSpeed}, wallL{TypeBarrier::normal, true, false}, wallR{TypeBarrier::normal, false, true};
  const Case cases[] = {
      // Contact heights: -0.5 is below both limits, -0.3 only below the
      // rolling one (-0.1), -0.05 below neither.
      {"running, -0.5", false, {0, -0.5f, 0}, ahead, 1.0f, std::nullopt, 4, TypeCollider::bottom, true},
      {"running, -0.3", false, {0, -0.3f, 0}, ahead, 1.0f, std::nullopt, 4, TypeCollider::front, false},
      {"running, -0.05", false, {0, -0.05f, 0}, ahead, 1.0f, std::nullopt, 4, TypeCollider::front, false},
      {"rolling, -0.5", true, {0, -0.5f, 0}, ahead, 1.0f, std::nullopt, 4, TypeCollider::bottom, true},
      {"rolling, -0.3", true, {0, -0.3f, 0}, ahead, 1.0f, std::nullopt, 4, TypeCollider::bottom, true},
      {"rolling, -0.05", true, {0, -0.05f, 0}, ahead, 1.0f, std::nullopt, 4, TypeCollider::front, false},
      // A barrier whose top is more than 1.5 above the point is head-on,
      // low as the point is; a ramp (neverFall) is still stood on.
      {"low point, tall barrier", false, {0, -0.45f, 0}, ahead, 3.0f, normal, 4, TypeCollider::front, false},
      {"low point, short barrier", false, {0, -0.45f, 0}, ahead, 1.0f, normal, 4, TypeCollider::bottom, true},
      {"low point, tall ramp", false, {0, -0.45f, 0}, ahead, 3.0f, neverFall, 4, TypeCollider::bottom, true},
      // Sides, unless the object stands in the lane the hero came from.
      {"left side", false, {-0.5f, 0.2f, 0}, leftLane, 3.0f, normal, 4, TypeCollider::left, false},
      {"right side", false, {0.5f, 0.2f, 0}, rightLane, 3.0f, normal, 4, TypeCollider::right, false},
      {"side, lane came from", false, {0.5f, 0.2f, 0}, ahead, 3.0f, normal, 4, TypeCollider::front, false},
      // Centred: head-on, or stood on when already behind or a ramp in the lane.
      {"centred", false, {0, 0.2f, 0}, ahead, 3.0f, normal, 4, TypeCollider::front, false},
      {"centred, behind", false, {0, 0.2f, 0}, behind, 3.0f, std::nullopt, 4, TypeCollider::bottom, true},
      {"centred, ramp in lane", false, {0, 0.2f, 0}, ahead, 3.0f, neverFall, 4, TypeCollider::bottom, true},
      // Barrier types and wall flags.
      {"slow-down", false, {0, -0.5f, 0}, ahead, 1.0f, slow, 4, TypeCollider::slower, false},
      {"always falls", false, {0, -0.5f, 0}, ahead, 1.0f, alwaysFall, 4, TypeCollider::front, false},
      {"wall left, head-on", false, {0, 0.2f, 0}, ahead, 3.0f, wallL, 4, TypeCollider::left, false},
      {"wall right, stood on", false, {0, -0.5f, 0}, ahead, 1.0f, wallR, 4, TypeCollider::right, false},
      {"wall right, left side stays", false, {-0.5f, 0.2f, 0}, leftLane, 3.0f, wallR, 4, TypeCollider::left, false},
      // No contact point: head-on.
      {"no points", false, {0, -0.5f, 0}, behind, 1.0f, std::nullopt, 0, TypeCollider::front, false},
  };
  StartRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hero->isDown = false;
    hero->MoveDown(false);  // halves the box as a roll does
    if (!c.rolling) hero->ResetDown(false, false);
    ASSERT_EQ(hero->isDown, c.rolling);

    engine::GameObject* other = world.CreateObject("Other");
    other->transform().SetPosition(c.otherAt + engine::Vec3(0.0f, 0.5f * c.otherHeight, 0.0f));
    auto* box = other->AddComponent<engine::BoxCollider>();
    box->size = {3.0f, c.otherHeight, 3.0f};
    BarrierInformation* info = nullptr;
    if (c.barrier) {
      info = other->AddComponent<BarrierInformation>();
      info->typeBarrier = c.barrier->type;
      info->isWallLeft = c.barrier->wallLeft;
      info->isWallRight = c.barrier->wallRight;
    }
    engine::Collision contact;
    contact.other = other;
    contact.otherCollider = box;
    contact.contactCount = c.points;
    for (int i = 0; i < c.points; ++i)
      contact.contacts[static_cast<size_t>(i)].point = Box()->transform().TransformPoint(c.q);
    bool standOn = !c.standOn;
    EXPECT_EQ(hero->ClassifyContact(contact, info, standOn), c.expected);
    EXPECT_EQ(standOn, c.standOn);
    world.Destroy(other);
    Frames(1);
  }
}
