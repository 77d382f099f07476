#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> l;
  return l;
}

// Writes contact and trigger callbacks of its object into the shared log.
class Recorder : public Component {
  ZEM_COMPONENT(Recorder)
  void OnContactBegin(const Collision& c) override {
    last = c;
    Log().push_back(gameObject()->name + " begin " + c.other->name);
  }
  void OnContactEnd(const Collision& c) override { Log().push_back(gameObject()->name + " end " + c.other->name); }
  void OnTriggerBegin(Component* other) override {
    Log().push_back(gameObject()->name + " enter " + other->gameObject()->name);
  }
  void OnTriggerEnd(Component* other) override {
    Log().push_back(gameObject()->name + " exit " + other->gameObject()->name);
  }
  Collision last;
};

// Each pair is told in creation order: the collider made first hears first.
using Events = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log().clear(); }

  GameObject* Box(const char* name, Vec3 pos, Vec3 size, bool record = true) {
    GameObject* g = world.CreateObject(name);
    g->transform().SetPosition(pos);
    g->AddComponent<BoxCollider>()->size = size;
    if (record) g->AddComponent<Recorder>();
    return g;
  }
  Rigidbody* Body(GameObject* g, bool kinematic, bool gravity = true) {
    auto* rb = g->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->useGravity = gravity;
    return rb;
  }
  // One frame of exactly one physics step.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }

  World world;
  PhysicsWorld physics{world};
};

TEST_F(PhysicsTest, BoxLandsOnBoxWithBottomContactPointsAndStaysThere) {
  Box("Ground", {0, 0, 0}, {10, 1, 10});
  GameObject* hero = Box("Hero", {0, 3, 0}, {1, 1, 1});
  Body(hero, false);
  Step(60);
  EXPECT_EQ(Log(), (Events{"Ground begin Hero", "Hero begin Ground"}));
  EXPECT_NEAR(hero->transform().position().y, 1.0f, 1e-4f);
  EXPECT_NEAR(hero->GetComponent<Rigidbody>()->velocity.y, 0.0f, 0.2f);

  const Collision& c = hero->GetComponent<Recorder>()->last;
  ASSERT_EQ(c.contactCount, 4);
  for (int i = 0; i < 4; ++i) {
    const ContactPoint& p = c.GetContact(i);
    EXPECT_NEAR(p.point.y, 0.5f, 0.02f);  // the hero's bottom face, in world space
    EXPECT_NEAR(std::abs(p.point.x), 0.5f, 1e-4f);
    EXPECT_NEAR(std::abs(p.point.z), 0.5f, 1e-4f);
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-5f);  // towards the hero
    // In the hero's own space the point lies at its bottom.
    EXPECT_LT(hero->transform().InverseTransformPoint(p.point).y, -0.4f);
  }
  const Collision& g = world.Find("Ground")->GetComponent<Recorder>()->last;
  EXPECT_NEAR(g.GetContact(0).normal.y, -1.0f, 1e-5f);
}

TEST_F(PhysicsTest, TurnedBoxesAndSpheresLandOnTurnedGround) {
  struct Case {
    const char* what;
    float groundYaw, bodyYaw;
    bool sphere;
    float restY;
    int points;
  };
  const Case cases[] = {
      {"box on ground turned 45", 45, 0, false, 1.0f, 4},
      {"box turned 30 on plain ground", 0, 30, false, 1.0f, 4},
      {"both turned differently", 20, 70, false, 1.0f, 4},
      {"sphere", 45, 0, true, 0.5f + 0.3f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    PhysicsWorld p(w);
    GameObject* ground = w.CreateObject("Ground");
    ground->AddComponent<BoxCollider>()->size = {10, 1, 10};
    ground->transform().SetEulerAngles({0, c.groundYaw, 0});
    GameObject* body = w.CreateObject("Body");
    body->transform().SetPosition({0.2f, 3, -0.1f});
    body->transform().SetEulerAngles({0, c.bodyYaw, 0});
    if (c.sphere) {
      body->AddComponent<SphereCollider>()->radius = 0.3f;
    } else {
      body->AddComponent<BoxCollider>()->size = {1, 1, 1};
    }
    auto* rec = body->AddComponent<Recorder>();
    body->AddComponent<Rigidbody>();
    for (int i = 0; i < 80; ++i) w.Step(0.02f);
    EXPECT_NEAR(body->transform().position().y, c.restY, 1e-3f);
    EXPECT_NEAR(body->transform().position().x, 0.2f, 1e-4f);  // no sideways push from a flat floor
    ASSERT_EQ(rec->last.contactCount, c.points);
    for (int i = 0; i < c.points; ++i) {
      EXPECT_NEAR(rec->last.GetContact(i).point.y, 0.5f, 0.02f);
      EXPECT_NEAR(rec->last.GetContact(i).normal.y, 1.0f, 1e-4f);
    }
  }
}

TEST_F(PhysicsTest, HeroKeepsStandingOnGroundCarriedTowardsItBySegments) {
  // Two road pieces under moving segment roots, recycled to the front as the
  // terrain stream does; the hero stands still and keeps its footing.
  GameObject* seg[2];
  for (int i = 0; i < 2; ++i) {
    seg[i] = world.CreateObject(i ? "Seg1" : "Seg0");
    seg[i]->transform().SetPosition({0, 0, i * 10.0f});
    GameObject* road = world.CreateObject(i ? "Road1" : "Road0", seg[i]);
    road->AddComponent<BoxCollider>()->size = {5, 1, 10};
    road->AddComponent<Recorder>();
  }
  GameObject* hero = Box("Hero", {0, 1.0f, 0}, {1, 1, 1});
  Body(hero, false);
  for (int i = 0; i < 400; ++i) {
    for (GameObject* s : seg) {
      Vec3 p = s->transform().position();
      p.z -= 0.25f;
      if (p.z < -10.0f) p.z += 20.0f;
      s->transform().SetPosition(p);
    }
    Step();
    ASSERT_NEAR(hero->transform().position().y, 1.0f, 1e-3f) << "step " << i;
  }
  // It passes from one piece onto the next: the next one begins before the
  // last one ends, so it never loses its footing.
  ASSERT_GE(Log().size(), 12u);
  EXPECT_EQ(Events(Log().begin(), Log().begin() + 12),
            (Events{"Road0 begin Hero", "Hero begin Road0", "Road1 begin Hero", "Hero begin Road1", "Road0 end Hero",
                    "Hero end Road0", "Road0 begin Hero", "Hero begin Road0", "Road1 end Hero", "Hero end Road1",
                    "Road1 begin Hero", "Hero begin Road1"}));
}

TEST_F(PhysicsTest, FastFallDoesNotPassThroughAThinFloor) {
  Box("Floor", {0, 0, 0}, {10, 0.2f, 10});
  GameObject* hero = Box("Hero", {0, 2, 0}, {1, 1, 1});
  Body(hero, false)->AddForce({0, -60, 0}, ForceMode::VelocityChange);  // 1.2 units per step
  Step(10);
  EXPECT_NEAR(hero->transform().position().y, 0.6f, 1e-4f);
  EXPECT_EQ(Log(), (Events{"Floor begin Hero", "Hero begin Floor"}));
}

// Standing on a thin floor and driven down hard (a fast drop into a roll at
// speed): past the floor's middle in one step, it still comes back up.
TEST_F(PhysicsTest, ABodyStandingOnAThinFloorAndDrivenDownHardStaysOnIt) {
  Box("Floor", {0, 0, 0}, {10, 0.2f, 10});
  GameObject* hero = Box("Hero", {0, 2, 0}, {1, 1, 1});
  Rigidbody* body = Body(hero, false);
  Step(40);
  ASSERT_NEAR(hero->transform().position().y, 0.6f, 1e-3f);
  for (const float push : {-35.0f, -60.0f, -100.0f}) {  // 0.7, 1.2 and 2 units in a step
    SCOPED_TRACE(push);
    body->AddForce({0, push, 0}, ForceMode::VelocityChange);
    Step(3);
    EXPECT_NEAR(hero->transform().position().y, 0.6f, 1e-3f);
  }
}

TEST_F(PhysicsTest, DynamicBodyRunsIntoAKinematicBoxMovingTowardsIt) {
  GameObject* hero = Box("Hero", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(hero, false, false);
  rb->velocity = {0, 0, 5};  // 0.1 per step
  GameObject* car = Box("Car", {0, 0, 4}, {1, 1, 2});
  Body(car, true);
  int beganAt = -1;
  for (int i = 0; i < 20; ++i) {
    car->transform().Translate({0, 0, -0.1f});
    Step();
    if (beganAt < 0 && !Log().empty()) beganAt = i;
  }
  // They close at 0.2 per step over a gap of 4 - 1 - 0.5 = 2.5 units.
  EXPECT_EQ(beganAt, 12);
  EXPECT_EQ(Log(), (Events{"Hero begin Car", "Car begin Hero"}));
  // The hero lost its forward speed and is carried back by the car's front
  // (the car's centre ends at 2, its front at 1).
  EXPECT_NEAR(rb->velocity.z, 0.0f, 1e-5f);
  EXPECT_NEAR(hero->transform().position().z, 0.5f, 1e-3f);
  const Collision& c = hero->GetComponent<Recorder>()->last;
  ASSERT_EQ(c.contactCount, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c.GetContact(i).normal.z, -1.0f, 1e-5f);  // towards the hero
    EXPECT_NEAR(c.GetContact(i).point.z, 1.7f, 1e-3f);    // the car's front when they met (centre 4 - 13 * 0.1)
  }
  EXPECT_NEAR(c.relativeVelocity.z, 5.0f, 1e-4f);  // the hero's own, the car has none of its own
  // The car drives off: the contact ends for both.
  Log().clear();
  car->transform().Translate({0, 0, 5});
  Step();
  EXPECT_EQ(Log(), (Events{"Hero end Car", "Car end Hero"}));
}

TEST_F(PhysicsTest, KinematicBodyMeetsNoStaticOrKinematicSolidButEveryTrigger) {
  GameObject* hero = Box("Hero", {0, 0, -3}, {1, 1, 1});
  Body(hero, true);
  Box("Wall", {0, 0, 0}, {1, 1, 1});
  Body(Box("Bus", {0, 0, 3}, {1, 1, 1}), true);
  GameObject* coin = Box("Coin", {0, 0, 6}, {0.5f, 0.5f, 0.5f});
  coin->GetComponent<BoxCollider>()->isTrigger = true;
  for (int i = 0; i < 60; ++i) {
    hero->transform().Translate({0, 0, 0.25f});
    Step();
  }
  EXPECT_EQ(Log(), (Events{"Hero enter Coin", "Coin enter Hero", "Hero exit Coin", "Coin exit Hero"}));
  // Not pushed either: it went right through.
  EXPECT_NEAR(hero->transform().position().z, 12.0f, 1e-3f);
}

TEST_F(PhysicsTest, TriggerEnteredAndLeftByAFallingBody) {
  Box("Zone", {0, 0, 0}, {2, 1, 2})->GetComponent<BoxCollider>()->isTrigger = true;
  GameObject* ball = world.CreateObject("Ball");
  ball->transform().SetPosition({0, 2, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  ball->AddComponent<Recorder>();
  Body(ball, false);
  std::vector<int> stepsAt;
  for (int i = 0; i < 60; ++i) {
    const size_t before = Log().size();
    Step();
    if (Log().size() != before) stepsAt.push_back(i);
  }
  EXPECT_EQ(Log(), (Events{"Zone enter Ball", "Ball enter Zone", "Zone exit Ball", "Ball exit Zone"}));
  ASSERT_EQ(stepsAt.size(), 2u);
  EXPECT_LT(stepsAt[0], stepsAt[1]);
}

TEST_F(PhysicsTest, RaysAndSphereOverlapsByLayer) {
  const int terrain = Layers::Define("QTR-Terrain");
  const int barrier = Layers::Define("QTR-Barrier");
  GameObject* ground = Box("Ground", {0, 0, 0}, {20, 1, 20}, false);
  ground->layer = terrain;
  GameObject* roof = Box("Roof", {0, 4, 0}, {4, 1, 4}, false);
  roof->layer = barrier;
  GameObject* crate = Box("Crate", {5, 1, 0}, {1, 1, 1}, false);
  crate->layer = barrier;
  GameObject* coin = Box("Coin", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, false);
  coin->GetComponent<BoxCollider>()->isTrigger = true;
  // A long bus turned a quarter: it lies along x, hit from above at x = 9.
  GameObject* bus = Box("Bus", {9, 1, 5}, {1, 1, 6}, false);
  bus->transform().SetEulerAngles({0, 90, 0});

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 3, 0}, {0, -1, 0}, 50, hit));
  EXPECT_EQ(hit.gameObject(), coin);  // triggers count unless told otherwise
  ASSERT_TRUE(physics.Raycast({0, 3, 0}, {0, -1, 0}, 50, hit, Layers::kAll, QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject(), ground);
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-5f);
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  ASSERT_TRUE(physics.Raycast({0, 3, 0}, {0, 1, 0}, 50, hit, Layers::Mask({"QTR-Barrier"})));
  EXPECT_EQ(hit.gameObject(), roof);
  EXPECT_NEAR(hit.point.y, 3.5f, 1e-5f);
  EXPECT_FALSE(physics.Raycast({0, 3, 0}, {0, 1, 0}, 0.4f, hit));  // too short
  EXPECT_FALSE(physics.Raycast({0, 4, 0}, {0, 1, 0}, 50, hit));    // starts inside the roof
  ASSERT_TRUE(physics.Raycast({7, 3, 5}, {0, -1, 0}, 50, hit, Layers::kAll));
  EXPECT_EQ(hit.gameObject(), bus);

  std::vector<RaycastHit> all;
  EXPECT_EQ(physics.RaycastAll({0, 10, 0}, {0, -1, 0}, 50, all), 3);
  EXPECT_EQ(all[0].gameObject(), roof);
  EXPECT_EQ(all[1].gameObject(), coin);
  EXPECT_EQ(all[2].gameObject(), ground);
  EXPECT_EQ(physics.RaycastAll({0, 10, 0}, {0, -1, 0}, 50, all, 1u << terrain), 1);

  std::vector<Collider*> near;
  EXPECT_EQ(physics.OverlapSphere({0, 1.5f, 0}, 4.5f, near, 1u << barrier), 2);
  EXPECT_EQ(near[0]->gameObject(), roof);
  EXPECT_EQ(near[1]->gameObject(), crate);
  EXPECT_EQ(physics.OverlapSphere({0, 1.5f, 0}, 4.5f, near), 4);
  EXPECT_EQ(physics.OverlapSphere({0, 1.5f, 0}, 4.5f, near, Layers::kAll, QueryTriggers::Ignore), 3);

  const Bounds b = bus->GetComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.extents.x, 3.0f, 1e-4f);
  EXPECT_NEAR(b.extents.z, 0.5f, 1e-4f);
  EXPECT_TRUE(b.Contains({11.5f, 1, 5}));
}

TEST_F(PhysicsTest, BodySwitchesBetweenKinematicAndDynamicAndTakesForces) {
  GameObject* hero = Box("Hero", {0, 10, 0}, {1, 1, 1}, false);
  Rigidbody* rb = Body(hero, false);
  Step(10);
  const float afterFall = hero->transform().position().y;
  EXPECT_LT(afterFall, 10.0f);
  rb->isKinematic = true;
  Step(10);
  EXPECT_FLOAT_EQ(hero->transform().position().y, afterFall);
  rb->isKinematic = false;
  rb->useGravity = false;
  rb->velocity = Vec3(0.0f);
  rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  EXPECT_FLOAT_EQ(rb->velocity.y, 5.0f);      // at once
  rb->AddForce({2, 0, 0}, ForceMode::Force);  // mass 1: 2 units/s^2 for one step
  Step();
  EXPECT_NEAR(rb->velocity.x, 0.04f, 1e-6f);
  EXPECT_NEAR(hero->transform().position().y, afterFall + 0.1f, 1e-5f);
  rb->Sleep();
  Step(5);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_NEAR(hero->transform().position().y, afterFall + 0.1f, 1e-5f);
}

TEST_F(PhysicsTest, SupportSwitchedOffEndsTheContactAndTheSameRunRepeatsExactly) {
  auto run = [](std::vector<std::string>& log, Vec3& end) {
    Log().clear();
    World w;
    PhysicsWorld p(w);
    auto make = [&](const char* n, Vec3 pos, Vec3 size) {
      GameObject* g = w.CreateObject(n);
      g->transform().SetPosition(pos);
      g->AddComponent<BoxCollider>()->size = size;
      g->AddComponent<Recorder>();
      return g;
    };
    GameObject* a = make("A", {0, 0, 0}, {4, 1, 4});
    make("B", {0, -3, 0}, {4, 1, 4});
    GameObject* hero = make("Hero", {0.3f, 2, 0.1f}, {1, 2, 1});
    hero->AddComponent<Rigidbody>();
    for (int i = 0; i < 40; ++i) w.Step(0.02f);
    a->SetActive(false);
    for (int i = 0; i < 60; ++i) w.Step(0.02f);
    log = Log();
    end = hero->transform().position();
  };
  std::vector<std::string> first, second;
  Vec3 e1, e2;
  run(first, e1);
  run(second, e2);
  EXPECT_EQ(first, (Events{"A begin Hero", "Hero begin A", "Hero end A", "B begin Hero", "Hero begin B"}));
  EXPECT_EQ(first, second);
  EXPECT_EQ(e1, e2);
  EXPECT_NEAR(e1.y, -1.5f, 1e-4f);
}

}  // namespace

// Queries between steps share one refresh of the shapes; whatever moves,
// grows or appears in between must still be seen by the next query.
TEST_F(PhysicsTest, QueriesBetweenStepsSeeWhatMovedGrewOrAppearedSinceTheLast) {
  GameObject* crate = Box("Crate", {0, 0, 0}, {1, 1, 1}, false);
  GameObject* far = Box("Far", {0, 0, 20}, {1, 1, 1}, false);
  Step();
  std::vector<Collider*> near;
  ASSERT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f, near), 1);

  crate->transform().SetPosition({0, 0, 10});  // moved, no step since
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f, near), 0);
  EXPECT_NEAR(crate->GetComponent<BoxCollider>()->bounds().center.z, 10.0f, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, -5}, {0, 0, 1}, 50, hit));
  EXPECT_EQ(hit.gameObject(), crate);
  EXPECT_NEAR(hit.distance, 14.5f, 1e-5f);

  auto* box = far->GetComponent<BoxCollider>();
  box->size = {1, 1, 7};  // grown in place: only its bounds can tell
  EXPECT_NEAR(box->bounds().extents.z, 3.5f, 1e-5f);

  GameObject* late = Box("Late", {0, 0, 0}, {1, 1, 1}, false);
  ASSERT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f, near), 1);
  EXPECT_EQ(near[0]->gameObject(), late);
  late->SetActive(false);
  EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 1.0f, near), 0);
  // A long box two levels down: turning the top object turns it, scaling the
  // middle one stretches it, and putting it back shows it back.
  GameObject* top = world.CreateObject("Top");
  GameObject* middle = world.CreateObject("Middle", top);
  GameObject* beam = Box("Beam", {30, 0, 40}, {1, 1, 9}, false);
  beam->transform().SetParent(&middle->transform());
  auto* beamBox = beam->GetComponent<BoxCollider>();
  Step();
  EXPECT_NEAR(beamBox->bounds().extents.z, 4.5f, 1e-4f);
  top->transform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR(beamBox->bounds().extents.x, 4.5f, 1e-4f);
  Step();
  EXPECT_NEAR(beamBox->bounds().extents.x, 4.5f, 1e-4f);
  middle->transform().SetLocalScale({1, 1, 2});
  Step();
  EXPECT_NEAR(beamBox->bounds().extents.x, 9.0f, 1e-4f);
  top->transform().SetEulerAngles({0, 0, 0});
  middle->transform().SetLocalScale({1, 1, 1});
  Step();
  EXPECT_NEAR(beamBox->bounds().extents.z, 4.5f, 1e-4f);
  EXPECT_NEAR(beamBox->bounds().extents.x, 0.5f, 1e-4f);
  beam->transform().SetParent(nullptr);

  // The nearest of hits at one distance is the first made, as RaycastAll orders them.
  GameObject* twin = Box("Twin", {0, 0, 10}, {1, 1, 1}, false);
  std::vector<RaycastHit> all;
  ASSERT_EQ(physics.RaycastAll({0, 0, -5}, {0, 0, 1}, 50, all), 3);
  EXPECT_EQ(all[0].gameObject(), crate);
  EXPECT_EQ(all[1].gameObject(), twin);
  ASSERT_TRUE(physics.Raycast({0, 0, -5}, {0, 0, 1}, 50, hit));
  EXPECT_EQ(hit.gameObject(), crate);
}
