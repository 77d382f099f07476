// Collecting a segment's contents once and re-rolling them on every placement.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "game/world/BarrierController.h"
#include "game/world/ItemInformation.h"

using engine::GameObject;

namespace {

// Runs the segment tests in a fresh world. WorldFixture is a base, so its constructor has already
// reset Modules when this class sets the game status. A test either calls MakeSegment or builds a
// segment by hand and stores it in the same two pointers.
class SegmentTest : public ::testing::Test, public worldtest::WorldFixture {
 protected:
  // Play with the guide at "NO" is the state in which near and far barriers both appear, so a test
  // that doesn't vary the status sees its displays come back.
  SegmentTest() {
    Modules::statusGame = StatusGame::play;
    Modules::gameGuide = "NO";
  }

  GameObject* Child(GameObject* parent, const std::string& name) { return world.CreateObject(name, parent); }
  template <class T>
  GameObject* WithComponent(GameObject* parent, const std::string& name) {
    GameObject* o = Child(parent, name);
    o->AddComponent<T>();
    return o;
  }

  // A segment with `alternatives` hidden-at-restart children and `displays`
  // collectibles, as level data would make it.
  TerrainInformation* MakeSegment(int alternatives, int displays) {
    // The containers must hold their children and be assigned before GetStart, which does the
    // collecting. MakeSegment(0, 0) collects nothing, so a test can add its own children
    // afterwards and call GetStart again.
    segment = world.CreateObject("Segment");
    info = segment->AddComponent<TerrainInformation>();
    GameObject* insteads = Child(segment, "Insteads");
    GameObject* shown = Child(segment, "Displays");
    for (int i = 0; i < alternatives; ++i) Child(insteads, "Alt" + std::to_string(i));
    for (int i = 0; i < displays; ++i) WithComponent<ItemInformation>(shown, "Item" + std::to_string(i));
    info->containInsteads = insteads;
    info->containDisplays = shown;
    info->GetStart();
    return info;
  }

  // Plain pointers to what the world created; the fixture doesn't delete them. They are null until
  // a test builds its segment.
  GameObject* segment = nullptr;
  TerrainInformation* info = nullptr;
};

TEST_F(SegmentTest, SpreadRestartTouchesAtMostTenObjectsAFrameAlternativesFirst) {
  MakeSegment(25, 30);
  // Switched off first, so a display counted as active below can only have been shown by the
  // restart.
  for (auto& d : info->listDisplays) d->SetActive(false);
  info->Restart(true);

  // Per frame: alternatives hidden, displays shown; 25 + 1 + 30 + 1 = 57 steps.
  struct Expect {
    int hidden, shown;
    bool stillRunning;
  };
  // Counts are running totals, not per frame. Frame 3 hides the last 5 alternatives, spends 1 step
  // between the lists and shows 4 displays, which makes ten. Frame 6 needs only 7 steps, the last
  // 6 displays and the closing one, so startReset drops there.
  const Expect frames[] = {{10, 0, true},  {20, 0, true},  {25, 4, true},
                           {25, 14, true}, {25, 24, true}, {25, 30, false}};
  int frame = 0;
  for (const Expect& e : frames) {
    Frames(1);
    ++frame;
    int hidden = 0, shown = 0;
    for (auto& a : info->listInsteads) hidden += !a->activeSelf();
    for (auto& d : info->listDisplays) shown += d->activeSelf();
    EXPECT_EQ(hidden, e.hidden) << "frame " << frame;
    EXPECT_EQ(shown, e.shown) << "frame " << frame;
    EXPECT_EQ(info->startReset, e.stillRunning) << "frame " << frame;
  }
}

TEST_F(SegmentTest, GetStartCollectsCoinsOneByOneAndPlainParentsByTheirChildren) {
  segment = world.CreateObject("Segment");
  info = segment->AddComponent<TerrainInformation>();
  // Coins sit two levels down, under a line object. The expected names hold the single coins and
  // neither "Line0" nor "Coins".
  GameObject* coins = Child(segment, "Coins");
  GameObject* line = Child(coins, "Line0");
  for (int i = 0; i < 5; ++i) WithComponent<ItemInformation>(line, "Coin" + std::to_string(i));
  GameObject* coinAlts = Child(segment, "CoinsInstead");
  GameObject* altLine = Child(coinAlts, "Alt0");
  for (int i = 0; i < 3; ++i) WithComponent<ItemInformation>(altLine, "AltCoin" + std::to_string(i));
  GameObject* plain = Child(segment, "Group");  // no component: its children count
  WithComponent<BarrierController>(plain, "FenceA");
  WithComponent<BarrierController>(plain, "FenceB");
  GameObject* barrier = WithComponent<BarrierController>(segment, "Bus");  // counts itself
  // "Body" must not turn up in the names: an object that has the component is collected itself,
  // without its children.
  Child(barrier, "Body");
  info->coinDisplays = coins;
  info->coinInsteads = coinAlts;
  // Coins come first in the expected list and these follow in the order given here, so the bus
  // ends up last.
  info->listObjectChilds = {plain, barrier};
  // Set before GetStart, which records the starting positions. As the bus is last, its z of 7 is
  // read from the back of the list.
  barrier->transform().SetLocalPosition({0.0f, 0.0f, 7.0f});
  info->GetStart();

  std::vector<std::string> names;
  for (auto& d : info->listDisplays) names.push_back(d->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Coin0", "Coin1", "Coin2", "Coin3", "Coin4", "FenceA", "FenceB", "Bus"}));
  EXPECT_EQ(info->listInsteads.size(), 3u);
  // Entry i of the positions belongs to entry i of the displays, so the sizes must agree: 5 coins,
  // 2 fences and the bus make 8. An assertion, because back() on an empty list would be undefined.
  ASSERT_EQ(info->listOriginPointDisplays.size(), names.size());
  EXPECT_FLOAT_EQ(info->listOriginPointDisplays.back().z, 7.0f);
}

TEST_F(SegmentTest, RestartPutsThingsBackAndKeepsAlternativesAnOwnerShowed) {
  MakeSegment(0, 0);
  GameObject* shown = info->containDisplays.Get();
  GameObject* insteads = info->containInsteads.Get();
  GameObject* bus = WithComponent<BarrierController>(shown, "Bus");
  GameObject* fence = WithComponent<BarrierController>(shown, "Fence");
  GameObject* cones = WithComponent<BarrierController>(insteads, "Cones");
  fence->GetComponent<BarrierController>()->percentShow = 0;  // always gives way
  fence->GetComponent<BarrierController>()->objectOther = cones;
  GameObject* twoSide = Child(segment, "TwoSide");
  info->objectTwoSide = twoSide;
  bus->transform().SetLocalPosition({5.0f, 0.0f, 4.0f});
  // Collected again now that the objects have their places, so the bus is recorded at z 4, the
  // value each restart must bring back from -30.
  info->GetStart();

  // Both ways of restarting, all within the call or over frames, must end in the same state. The
  // second pass reuses the segment as the first one left it.
  for (bool spread : {false, true}) {
    // A moving bus drove off during the previous use of the segment.
    bus->transform().SetLocalPosition({5.0f, 0.0f, -30.0f});
    bus->SetActive(false);
    Modules::reducedEffect = spread ? 2 : 0;
    info->Restart(spread);
    // One alternative and two displays are far below ten steps, so the spread restart has ended by
    // now; the other has nothing left to wait for.
    Frames(2);
    EXPECT_TRUE(bus->activeSelf());
    EXPECT_FLOAT_EQ(bus->transform().localPosition().z, 4.0f);
    EXPECT_TRUE(bus->GetComponent<BarrierController>()->startNow);
    EXPECT_FALSE(fence->activeSelf());
    // Holds only if the alternatives are hidden before the displays are rolled: the fence then
    // gives way and shows the cones. In the opposite order the cones would vanish again and leave
    // a gap.
    EXPECT_TRUE(cones->activeSelf()) << "the alternative must not be hidden after its owner showed it";
    EXPECT_EQ(twoSide->activeSelf(), !spread) << "two-side decoration follows the effect level";
  }
}

TEST_F(SegmentTest, AppearanceFollowsTheGameStatus) {
  MakeSegment(0, 0);
  GameObject* near = WithComponent<BarrierController>(info->containDisplays.Get(), "Near");
  GameObject* far = WithComponent<BarrierController>(info->containDisplays.Get(), "Far");
  // The two differ only in distance, 10 against 40, so the menu row, where just the far one
  // appears, shows that the distance decides.
  near->transform().SetLocalPosition({0.0f, 0.0f, 10.0f});
  far->transform().SetLocalPosition({0.0f, 0.0f, 40.0f});
  info->GetStart();
  struct Case {
    StatusGame status;
    std::string guide;
    bool nearShown, farShown;
  };
  const Case cases[] = {{StatusGame::play, "NO", true, true},
                        {StatusGame::menu, "NO", false, true},  // nothing right in front of a starting hero
                        {StatusGame::over, "NO", false, false},
                        {StatusGame::play, "YES", false, false}};
  for (const Case& c : cases) {
    Modules::statusGame = c.status;
    Modules::gameGuide = c.guide;
    // Without spreading, the whole restart happens inside the call, so the result can be read with
    // no frame in between.
    info->Restart(false);
    EXPECT_EQ(near->activeSelf(), c.nearShown) << static_cast<int>(c.status) << c.guide;
    EXPECT_EQ(far->activeSelf(), c.farShown) << static_cast<int>(c.status) << c.guide;
  }
}

}  // namespace
