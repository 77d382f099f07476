/*
 * Checks the world's frame and object rules: the order of callbacks within a frame, activation,
 * deferred destruction, copying of templates, lookup by name and path, and transforms. Most tests
 * put Probe components on objects, step the world by a chosen time and compare the shared log with
 * the exact list of callbacks expected. The log outlives each test, so it is emptied before every
 * WorldTest and whenever it is read. The last test needs no world and covers the random ranges.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Random.h"

using engine::GameObject;
using engine::World;
using probe::Events;
using probe::Probe;

namespace {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { Events().clear(); }
  World world;
};

// Returns the log and empties it, so each comparison covers only what happened since the one
// before. Calling it without using the result discards the setup events.
std::vector<std::string> Take() {
  auto e = Events();
  Events().clear();
  return e;
}

TEST_F(WorldTest, FrameRunsPhasesInOrderWithSeveralPhysicsSteps) {
  GameObject* a = world.CreateObject("A");
  // The label is set only after AddComponent returns, so create and enable are still logged under
  // the default "p".
  a->AddComponent<Probe>()->label = "a";
  // Created active: OnCreate and OnEnable at once, OnStart before the first pass.
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.create", "p.enable"}));

  // 0.05 s at a 0.02 s step: two physics steps, 0.01 s carried over.
  world.Step(0.05f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.start", "a.fixed", "a.fixed", "a.update", "a.late"}));
  world.Step(0.01f);  // carried 0.01 + 0.01: one step
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.fixed", "a.update", "a.late"}));
  // With no time passed and nothing carried over there is no physics step, but update and late
  // still run once.
  world.Step(0.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.update", "a.late"}));
}

TEST_F(WorldTest, LongFrameIsCutToFivePhysicsSteps) {
  auto* p = world.CreateObject("A")->AddComponent<Probe>();
  p->label = "a";
  Take();
  // 3 s is cut to 0.1 s, which is five steps of 0.02 s. World time also moves on by only 0.1 s.
  world.Step(3.0f);
  auto ev = Take();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "a.fixed"), 5);
  EXPECT_FLOAT_EQ(engine::Time::time(), 0.1f);
}

TEST_F(WorldTest, ObjectActivatedMidFrameStartsInTheNextPass) {
  auto* a = world.CreateObject("A")->AddComponent<Probe>();
  a->label = "a";
  GameObject* b = world.CreateObject("B");
  // Made inactive before the Probe is added, so create waits for the activation and is logged
  // under the label "b".
  b->SetActive(false);
  b->AddComponent<Probe>()->label = "b";
  world.Step(0.02f);
  Take();

  // Probe clears this action before running it, so the activation happens in one update only.
  a->onUpdate = [&] { b->SetActive(true); };
  world.Step(0.02f);
  // b is created and enabled during a's update, starts before the late pass
  // and gets no update in this frame.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"a.fixed", "a.update", "b.create", "b.enable", "b.start", "a.late", "b.late"}));
  world.Step(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late"}));

  // Deactivate and re-activate: no second create or start.
  b->SetActive(false);
  b->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"b.disable", "b.enable"}));
}

TEST_F(WorldTest, DisabledComponentIsCreatedButNeverStartedUntilEnabled) {
  GameObject* o = world.CreateObject("O");
  o->SetActive(false);
  auto* p = o->AddComponent<Probe>();
  // Disabled while its object is still inactive. The activation then brings create but no enable,
  // and start waits as well.
  p->SetEnabled(false);
  o->SetActive(true);
  world.Step(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.create"}));
  p->SetEnabled(true);
  // A zero step is enough to start it, so start does not depend on time passing.
  world.Step(0.0f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.enable", "p.start", "p.update", "p.late"}));
}

TEST_F(WorldTest, WorldListsOnlyTheCallbacksATypeOverrides) {
  world.CreateObject("U")->AddComponent<probe::UpdateOnly>();
  EXPECT_EQ(world.LiveCount(engine::kCallUpdate), 1u);
  // The flags combine into one mask. Zero means the component is listed for neither callback, as
  // UpdateOnly overrides just OnUpdate.
  EXPECT_EQ(world.LiveCount(engine::kCallFixedUpdate | engine::kCallLateUpdate), 0u);
}

TEST_F(WorldTest, DestroyIsDeferredAndReferencesTestFalseAfterwards) {
  GameObject* parent = world.CreateObject("Parent");
  auto* pp = parent->AddComponent<Probe>();
  pp->label = "parent";
  GameObject* child = world.CreateObject("Child", parent);
  child->AddComponent<Probe>()->label = "child";
  engine::Ref<GameObject> parentRef = parent, childRef = child;
  engine::Ref<Probe> probeRef = pp;
  world.Step(0.0f);
  Take();

  // Destroyed from inside its own update, with the child's update and both late calls still to
  // come in this frame.
  pp->onUpdate = [&] { world.Destroy(parent); };
  world.Step(0.0f);
  // Still called for the rest of the frame, gone at its end with its child.
  EXPECT_EQ(Take(), (std::vector<std::string>{"parent.update", "child.update", "parent.late", "child.late",
                                              "parent.disable", "child.disable", "parent.destroy", "child.destroy"}));
  // The references are not touched by the test. They turn false by themselves, for the child and
  // the component as well as for the destroyed object.
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(world.Find("Parent"), nullptr);
  EXPECT_EQ(world.ObjectCount(), 0u);

  // A new object may reuse the slot: the old reference must stay false.
  GameObject* fresh = world.CreateObject("Fresh");
  EXPECT_FALSE(parentRef);
  EXPECT_TRUE(engine::Ref<GameObject>(fresh));
}

TEST_F(WorldTest, DestroyAfterDelayAndDestroyOfOneComponent) {
  GameObject* o = world.CreateObject("O");
  auto* p = o->AddComponent<Probe>();
  auto* q = o->AddComponent<probe::UpdateOnly>();
  engine::Ref<GameObject> ref = o;
  // Destroying one component leaves its object and the other components in place.
  world.Destroy(q);
  world.Step(0.0f);
  EXPECT_EQ(o->GetComponent<probe::UpdateOnly>(), nullptr);
  EXPECT_EQ(o->GetComponent<Probe>(), p);

  world.Destroy(o, 0.5f);
  // 29 frames of 1/60 s make about 0.483 s, still short of 0.5.
  for (int i = 0; i < 29; ++i) world.Step(1.0f / 60.0f);
  EXPECT_TRUE(ref);
  world.Step(1.0f / 60.0f);
  // 30 frames land right on 0.5 s, where float rounding could fall either way. The extra frame
  // brings the total to about 0.517 s before the check.
  world.Step(1.0f / 60.0f);
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, CopyKeepsFieldsChildrenAndPointsInnerReferencesAtTheCopy) {
  GameObject* tmpl = world.CreateTemplate("Coin");
  GameObject* spark = world.CreateObject("Spark", tmpl);
  GameObject* outside = world.CreateObject("Outside");
  auto* tp = tmpl->AddComponent<Probe>();
  tp->label = "coin";
  tp->count = 7;
  // The template's Probe points at its own child here and at the child's Probe in peers, while the
  // child's Probe points outside the template. The copy must treat the two kinds differently.
  tp->target = spark;
  auto* sp = spark->AddComponent<Probe>();
  sp->label = "spark";
  tp->peers = {sp};
  sp->target = outside;
  tmpl->tag = "Coin";
  tmpl->transform().SetLocalPosition({1, 2, 3});
  // Inactive in the template, so its copy is inactive too and its Probe logs nothing below.
  spark->SetActive(false);
  Take();

  // Templates never run.
  world.Step(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{}));

  GameObject* copy = world.Instantiate(tmpl);
  EXPECT_EQ(copy->name, "Coin(Clone)");
  EXPECT_EQ(copy->tag, "Coin");
  EXPECT_FALSE(copy->IsTemplate());
  EXPECT_EQ(copy->transform().position(), engine::Vec3(1, 2, 3));
  auto* cp = copy->GetComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->count, 7);
  GameObject* copySpark = copy->FindDescendant("Spark");
  ASSERT_NE(copySpark, nullptr);
  EXPECT_NE(copySpark, spark);
  EXPECT_FALSE(copySpark->activeSelf());
  EXPECT_EQ(cp->target.Get(), copySpark);                              // inside: remapped
  EXPECT_EQ(cp->peers[0].Get(), copySpark->GetComponent<Probe>());     // lists too
  EXPECT_EQ(copySpark->GetComponent<Probe>()->target.Get(), outside);  // outside: kept
  // Only the active part of the copy woke up, after its fields were set.
  EXPECT_EQ(Take(), (std::vector<std::string>{"coin.create", "coin.enable"}));
}

TEST_F(WorldTest, FindByPathAndDescendantDepthFirst) {
  GameObject* root = world.CreateObject("Root");
  GameObject* a = world.CreateObject("A", root);
  world.CreateObject("Target", world.CreateObject("Deep", a));
  GameObject* later = world.CreateObject("Target", root);
  // Two objects are named Target; the full path picks the one under Deep.
  EXPECT_EQ(world.Find("Root/A/Deep/Target")->transform().parent()->gameObject()->name, "Deep");
  EXPECT_NE(root->FindDescendant("Target"), later);  // grandchild of A before A's later sibling
  EXPECT_EQ(root->FindDescendant("Nothing"), nullptr);
  EXPECT_EQ(world.Find("Root/Missing"), nullptr);
}

TEST_F(WorldTest, TransformsComposeThroughParents) {
  GameObject* parent = world.CreateObject("P");
  GameObject* child = world.CreateObject("C", parent);
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  child->transform().SetLocalPosition({0, 0, 1});
  // The child's local (0, 0, 1) turns into (1, 0, 0) under the parent's rotation, and adding the
  // parent's (10, 0, 0) gives (11, 0, 0).
  const engine::Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 11.0f, 1e-5f);  // +90 degrees about y turns forward into right
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  // With true the child keeps its place in the world when it leaves the parent: position and the
  // 90 degree turn move into its own transform.
  child->transform().SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 11.0f, 1e-5f);
  EXPECT_NEAR(child->transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST(RandomTest, RangesAndSeeds) {
  engine::Random::Seed(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(engine::Random::Range(0, 3));
  engine::Random::Seed(42);
  // The same seed must give the same 20 numbers again.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::Range(0, 3), first[static_cast<size_t>(i)]);
  bool sawTop = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = engine::Random::Range(5, 8);
    // The integer range leaves out its upper end, so 5 to 8 gives 5, 6 or 7. The float range below
    // may reach its upper end.
    EXPECT_TRUE(v >= 5 && v < 8);
    sawTop |= v == 7;
    const float f = engine::Random::Range(1.0f, 2.0f);
    EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
  }
  // 7 is the largest value allowed; in 2000 draws it is all but certain to come up.
  EXPECT_TRUE(sawTop);
  // An empty integer range returns its lower end.
  EXPECT_EQ(engine::Random::Range(4, 4), 4);
}

}  // namespace
