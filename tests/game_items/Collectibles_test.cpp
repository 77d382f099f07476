// Collectibles on the road and in the air: placement, pop-in, hiding
// behind, the air lines, the sparkle pools and the magnet pull.
#include <cmath>
#include <set>

#include "ItemsFixture.h"
#include "engine/anim/ParticleEmitter.h"
#include "game/world/MagnetController.h"
#include "game/world/MoveToMagnet.h"
#include "game/world/PlayParticle.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// A segment stand-in the world carries towards the hero.
struct Road {
  GameObject* root;
  // A negative dz brings the segment closer to the hero and then behind it. Items created with
  // root as their parent ride along, so their own local positions stay untouched.
  void Move(float dz) { root->transform().SetPosition(root->transform().position() + Vec3(0, 0, dz)); }
};

}  // namespace

// Adds sparkle pools to the item fixture. The pool sizes are left to the individual test, because
// a pool of one is how a test makes sparkles run out.
class CollectiblesTest : public ItemsTest {
 protected:
  // The pool object with sparkle pools of the given sizes.
  HighItemsController* Pool(int coinSparkles = 2, int eatSparkles = 1) {
    GameObject* pool = world.CreateObject("PoolOthers");
    auto* high = pool->AddComponent<HighItemsController>();
    // Each pool entry is a parent with PlayParticle and a child that holds the emitter. The parent
    // is what goes into the list, so tests check playback and parenting on that object, not on the
    // emitter.
    auto add = [&](std::vector<engine::Ref<GameObject>>& list, const char* name, int n, const char* audio) {
      for (int i = 0; i < n; ++i) {
        GameObject* p = world.CreateObject(name, pool);
        p->AddComponent<PlayParticle>()->audioPlay = audio;
        auto* e = world.CreateObject("Sparks", p)->AddComponent<engine::ParticleEmitter>();
        // A single burst of three particles that live half a second, with nothing emitted
        // afterwards, so a sparkle ends by itself. Tests that expect it to be free again wait 120
        // frames.
        e->looping = false;
        e->burst = 3;
        e->rate = 0.0f;
        e->lifetime = {0.5f, 0.5f};
        list.push_back(p);
      }
    };
    add(high->listParCoins, "ParCoin", coinSparkles, "");
    add(high->listParEatCoins, "ParEat", eatSparkles, "EatCoin");
    add(high->listParEatItems, "ParItem", eatSparkles, "audioSurprise");
    // Shared state: a second call points this at the newer pool, as in the test that builds a pool
    // per pass.
    Modules::poolOthers = pool;
    return high;
  }
  // There is no bounds check, so i must be below the size that was given to Pool for that list.
  static bool Playing(const std::vector<engine::Ref<GameObject>>& list, size_t i) {
    return list[i]->GetComponent<PlayParticle>()->IsPlay();
  }
};

TEST_F(CollectiblesTest, ACoinPopsInWithASparkleOnlyOnceNear) {
  StartRun();
  // The scene is rebuilt for both settings. The coin's mesh has to appear either way; only the
  // sparkle is dropped at 2.
  for (int reduced : {0, 2}) {
    Modules::reducedEffect = reduced;
    HighItemsController* high = Pool();
    Road road{world.CreateObject("Segment")};
    GameObject* coin = Item(TypeItems::coin, {0.0f, 1.0f, 60.0f}, true, road.root);
    // The item is created with its mesh shown, and CallStart is what hides it again until the coin
    // is near.
    coin->GetComponent<ItemInformation>()->CallStart();
    EXPECT_FALSE(coin->transform().GetChild(0)->gameObject()->activeSelf());
    Frames(3);
    EXPECT_FALSE(coin->transform().GetChild(0)->gameObject()->activeSelf()) << "60 ahead is still hidden";
    // 60 - 10.5 puts the coin at 49.5, so the test fixes the reveal distance only to somewhere
    // between 49.5 and 60.
    road.Move(-10.5f);
    Frames(3);
    EXPECT_TRUE(coin->transform().GetChild(0)->gameObject()->activeSelf());
    EXPECT_EQ(Playing(high->listParCoins, 0), reduced < 2) << "reducedEffect " << reduced;
    world.Destroy(road.root);
    world.Destroy(high->gameObject());
    Frames(1);
  }
}

TEST_F(CollectiblesTest, PlacementFollowsTheRunAndItsFlights) {
  StartRun();
  GameObject* coin = Item(TypeItems::coin, {0.0f, 1.0f, 20.0f});
  // The air coin differs from the ground coin in its height and, through heightItem, in the rule
  // that places it: a jetpack flight hides the ground coin and keeps this one.
  GameObject* air = Item(TypeItems::coin, {0.0f, 21.0f, 20.0f});
  air->GetComponent<ItemInformation>()->heightItem = true;
  GameObject* letter = Item(TypeItems::challenge, {0.0f, 1.0f, 20.0f});
  const struct {
    const char* what;
    std::function<void()> setUp;
    bool coinShown, airShown;
  } rows[] = {
      {"play", [] {}, true, true},
      {"guide", [] { Modules::gameGuide = "YES"; }, false, false},
      {"jetpack", [] { Modules::useRocket = true; }, false, true},
      {"home screen, too near", [] { Modules::statusGame = StatusGame::menu; }, false, false},
      {"no room for chance", [] { Modules::statusGame = StatusGame::over; }, false, false},
  };
  for (const auto& r : rows) {
    // The rows change these three globals, so they go back to an ordinary run first; otherwise the
    // guide row would still be in force during the jetpack row.
    Modules::statusGame = StatusGame::play;
    Modules::gameGuide = "NO";
    Modules::useRocket = false;
    r.setUp();
    for (GameObject* o : {coin, air}) {
      // CallStart may have switched the object off in the row before, so it is switched on again
      // to make the result depend on this row alone.
      o->SetActive(true);
      o->GetComponent<ItemInformation>()->CallStart();
    }
    EXPECT_EQ(coin->activeSelf(), r.coinShown) << r.what;
    EXPECT_EQ(air->activeSelf(), r.airShown) << r.what;
  }
  // A challenge letter needs a challenge, then shows the next missing letter.
  Modules::statusGame = StatusGame::play;
  // No challenge has been set up at this point, so the letter hides itself.
  letter->GetComponent<ItemInformation>()->CallStart();
  EXPECT_FALSE(letter->activeSelf());
  GameObject* modelA = world.CreateTemplate("LetterA");
  GameObject* modelB = world.CreateTemplate("LetterB");
  Modules::listChallenge = {{"A", modelA}, {"B", modelB}};
  Modules::dataChallengeUse = "1;AB;2;10;0";
  // A and B are required and A is collected, so the first one missing is B at index 1. The letter
  // must take that text and index and carry the matching model as a child.
  Modules::listTextRequire = {"A", "B"};
  Modules::listTextColect = {"A"};
  letter->SetActive(true);
  auto* info = letter->GetComponent<ItemInformation>();
  info->CallStart();
  EXPECT_TRUE(letter->activeSelf());
  EXPECT_EQ(info->valueText, "B");
  EXPECT_EQ(info->indexText, 1);
  ASSERT_NE(info->meshShow.Get(), nullptr);
  EXPECT_EQ(info->meshShow->transform().parent(), &letter->transform());
}

TEST_F(CollectiblesTest, LiveCollectiblesSpinAndHideOnceBehind) {
  StartRun();
  Road road{world.CreateObject("Segment")};
  GameObject* key = Item(TypeItems::key, {5.0f, 1.0f, 5.0f}, true, road.root);
  auto* info = key->GetComponent<ItemInformation>();
  info->meshShow = key->transform().GetChild(0)->gameObject();
  info->speedRotate = 90.0f;
  info->CallStart();
  // At 90 degrees a second, one second gives about 90 degrees. The tolerance of 2 absorbs frame
  // steps, and fabs leaves the direction of the spin open.
  Seconds(1.0f);
  EXPECT_NEAR(std::fabs(info->meshShow->transform().localEulerAngles().y), 90.0f, 2.0f);
  info->ResetItem();
  EXPECT_NEAR(info->meshShow->transform().localEulerAngles().y, 0.0f, 1e-3f);
  info->CallStart();
  // The key goes from z = 5 to -9 and must stay; the next move takes it to -10.5 and it must be
  // gone. The hiding distance therefore lies between 9 and 10.5 behind the hero.
  road.Move(-14.0f);
  Frames(2);
  EXPECT_TRUE(key->activeSelf());
  road.Move(-1.5f);
  Frames(2);
  EXPECT_FALSE(key->activeSelf());
}

// A pop-in sparkle rides on its coin; when the coin is hidden mid-sparkle
// nothing advances it, and it must still come back for the next coin.
TEST_F(CollectiblesTest, APopInSparkleWhoseCoinWasHiddenIsFreeAgain) {
  StartRun();
  // With a single pop-in sparkle, the second coin can get one only if the first coin's sparkle was
  // released.
  HighItemsController* high = Pool(1, 1);
  GameObject* first = world.CreateObject("CoinA");
  GameObject* second = world.CreateObject("CoinB");
  high->PlayEffectCoin(*first);
  Frames(1);
  first->SetActive(false);  // taken or recycled before its sparkle finished
  Frames(120);
  high->PlayEffectCoin(*second);
  GameObject* sparkle = high->listParCoins[0].Get();
  EXPECT_EQ(sparkle->transform().parent(), &second->transform()) << "the sparkle stayed stuck on the hidden coin";
  EXPECT_TRUE(Playing(high->listParCoins, 0));
}

// A coin keeps room for one sparkle: popping in again it takes the free one
// it still carries instead of a second from the pool.
TEST_F(CollectiblesTest, ACoinThatStillCarriesAFreeSparkleTakesThatOne) {
  StartRun();
  HighItemsController* high = Pool(2, 1);
  GameObject* first = world.CreateObject("CoinA");
  GameObject* second = world.CreateObject("CoinB");
  high->PlayEffectCoin(*first);
  high->PlayEffectCoin(*second);  // the first sparkle is busy: the second one
  ASSERT_EQ(high->listParCoins[1]->transform().parent(), &second->transform());
  Frames(120);
  EXPECT_FALSE(Playing(high->listParCoins, 0));
  // Both sparkles are free by now, and index 0 comes first in the list. Index 1 must be chosen all
  // the same because it still hangs on this coin, which keeps the child count at one.
  high->PlayEffectCoin(*second);
  EXPECT_EQ(second->transform().childCount(), 1);
  EXPECT_TRUE(Playing(high->listParCoins, 1));
  EXPECT_EQ(high->listParCoins[0]->transform().parent(), &first->transform());
}

TEST_F(CollectiblesTest, WhenEverySparkleIsBusyAPickupStillCounts) {
  StartRun();
  HighItemsController* high = Pool(1, 1);
  const Vec3 at = hero->transform().position() + Vec3(0.0f, 1.0f, 0.0f);
  Item(TypeItems::coin, at);
  Frames(2);
  EXPECT_TRUE(Playing(high->listParEatCoins, 0));
  // The only coin pickup sparkle is still playing from the first coin, so this pickup gets none,
  // yet the count must reach 2.
  Item(TypeItems::coin, at);
  Frames(2);
  EXPECT_EQ(Modules::coinPlayer, 2);
  // A key draws from listParEatItems, so the busy coin sparkle does not hold its effect back.
  Item(TypeItems::key, at);
  Frames(2);
  EXPECT_TRUE(Playing(high->listParEatItems, 0));
}

TEST_F(CollectiblesTest, TheMagnetPullsOnlyPoppedInCoinsWithinReach) {
  StartRun();
  Pool();
  GameObject* field = world.CreateObject("Magnet", hero->gameObject());
  field->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
  auto* magnet = field->AddComponent<MagnetController>();
  magnet->radiusMagnet = 10.0f;
  magnet->speedMove = 0.5f;
  magnet->radiusEnd = 0.3f;
  Road road{world.CreateObject("Segment")};
  // Along the ground this coin is sqrt(25 + 36), about 7.8, from the hero and inside the radius of
  // 10. The key is equally far but is no coin, the hidden coin is closer but has not popped in,
  // and the last one is out of reach at 30.
  GameObject* nearCoin = Item(TypeItems::coin, {5.0f, 1.0f, 6.0f}, true, road.root);
  GameObject* hidden = Item(TypeItems::coin, {0.0f, 1.0f, 6.0f}, false, road.root);
  GameObject* key = Item(TypeItems::key, {-5.0f, 1.0f, 6.0f}, true, road.root);
  GameObject* farCoin = Item(TypeItems::coin, {0.0f, 1.0f, 30.0f}, true, road.root);
  Frames(2);
  EXPECT_TRUE(MoveToMagnet::Pulling(*nearCoin));
  EXPECT_EQ(nearCoin->transform().parent(), nullptr) << "off the segment while pulled";
  // The collider stays off for the length of the pull and must be on again once the coin is back
  // on its segment.
  EXPECT_FALSE(nearCoin->GetComponent<engine::SphereCollider>()->enabled());
  for (GameObject* o : {hidden, key, farCoin}) EXPECT_FALSE(MoveToMagnet::Pulling(*o));

  // It arrives, counts once, and goes back to its segment hidden.
  EXPECT_GT(FramesUntil([&] { return !nearCoin->activeSelf(); }, 120), 0);
  Frames(5);
  EXPECT_EQ(Modules::coinPlayer, 1);
  EXPECT_EQ(nearCoin->transform().parent(), &road.root->transform());
  EXPECT_FALSE(MoveToMagnet::Pulling(*nearCoin));
  EXPECT_TRUE(nearCoin->GetComponent<engine::SphereCollider>()->enabled());

  // Shown again and pulled again, it counts again.
  nearCoin->transform().SetLocalPosition({5.0f, 1.0f, 6.0f});
  // The mesh child and the coin are switched on separately. A coin whose mesh is off counts as not
  // popped in, and the magnet would pass it over.
  nearCoin->transform().GetChild(0)->gameObject()->SetActive(true);
  nearCoin->SetActive(true);
  EXPECT_GT(FramesUntil([&] { return MoveToMagnet::Pulling(*nearCoin); }, 30), 0) << "the next scan takes it";
  EXPECT_EQ(nearCoin->transform().parent(), nullptr);
  EXPECT_GT(FramesUntil([&] { return !nearCoin->activeSelf(); }, 120), 0);
  Frames(5);
  EXPECT_EQ(Modules::coinPlayer, 2);
  EXPECT_EQ(nearCoin->transform().parent(), &road.root->transform());
}

TEST_F(CollectiblesTest, ShoeAndBoardFieldsSweepOnlyTheLaneBehindAndBelow) {
  EXPECT_TRUE(MagnetController::Active(TypeMagnet::magnet));
  // The flags are tried one at a time: useMagnet alone must not wake the sneaker field, and
  // usePower must wake the sneaker field but not the hoverboard one.
  Modules::useMagnet = true;
  EXPECT_FALSE(MagnetController::Active(TypeMagnet::sneaker));
  Modules::useMagnet = false;
  Modules::usePower = true;
  EXPECT_TRUE(MagnetController::Active(TypeMagnet::sneaker));
  EXPECT_FALSE(MagnetController::Active(TypeMagnet::hoverboard));
  Modules::usePower = false;

  StartRun();
  Pool();
  hero->transform().SetPosition({0.0f, 5.0f, 0.0f});
  // Kinematic and without gravity, the hero stays at height 5 while frames run, so the coins at
  // height 1 remain below it.
  hero->Body()->isKinematic = true;
  hero->Body()->useGravity = false;
  GameObject* field = world.CreateObject("Field", hero->gameObject());
  auto* sweep = field->AddComponent<MagnetController>();
  sweep->typeMagnet = TypeMagnet::sneaker;
  // This coin is in the hero's lane, 2 behind. The next differs only by one lane sideways and the
  // last only by lying 3 ahead, so each refusal has a single cause.
  GameObject* under = Item(TypeItems::coin, {0.0f, 1.0f, -2.0f});
  GameObject* beside = Item(TypeItems::coin, {5.0f, 1.0f, -2.0f});
  GameObject* ahead = Item(TypeItems::coin, {0.0f, 1.0f, 3.0f});
  Frames(2);
  EXPECT_TRUE(MoveToMagnet::Pulling(*under));
  EXPECT_FALSE(MoveToMagnet::Pulling(*beside));
  EXPECT_FALSE(MoveToMagnet::Pulling(*ahead));
}

// Drives the air lines by hand: SetUp fills the pool with inactive coins and items, and Step moves
// the segment and then calls OnFixedUpdate directly, so tests decide how far the world travels per
// physics step.
class AirLinesTest : public CollectiblesTest {
 protected:
  void SetUp() override {
    CollectiblesTest::SetUp();
    StartRun();
    high = Pool();
    segment = world.CreateObject("Segment");
    // Laid coins become children of this segment, which lets Step carry them along.
    HighItemsController::carrierOverride = segment;
    for (int i = 0; i < 40; ++i) {
      GameObject* c = Item(TypeItems::coin, {0, 0, 0}, true, high->gameObject());
      c->GetComponent<ItemInformation>()->heightItem = true;
      c->SetActive(false);
      high->listCoins.push_back(c);
    }
    for (TypeItems k : {TypeItems::magnet, TypeItems::jetpack, TypeItems::hoverbike, TypeItems::key}) {
      GameObject* it = Item(k, {0, 0, 0}, true, high->gameObject());
      it->GetComponent<ItemInformation>()->heightItem = true;
      it->SetActive(false);
      high->listItems.push_back(it);
    }
  }
  void TearDown() override {
    // The override is static and outlives the test, so it is cleared before the base teardown; the
    // next test would otherwise inherit a pointer to this test's segment.
    HighItemsController::carrierOverride = nullptr;
    CollectiblesTest::TearDown();
  }
  // One physics step with the world moved on by `dz`.
  void Step(float dz) {
    segment->transform().SetPosition(segment->transform().position() + Vec3(0, 0, -dz));
    high->OnFixedUpdate();
  }
  std::vector<GameObject*> Shown(const std::vector<engine::Ref<GameObject>>& list) const {
    std::vector<GameObject*> out;
    for (const auto& r : list)
      if (r->activeSelf()) out.push_back(r.Get());
    return out;
  }
  HighItemsController* high = nullptr;
  GameObject* segment = nullptr;
};

TEST_F(AirLinesTest, ALaneChangeIsMarkedByOneHalfWayCoin) {
  Modules::useRocket = true;
  // No items, so the steps below lay coins only.
  high->percentItems = 0;
  Step(0.0f);
  ASSERT_EQ(Shown(high->listCoins).size(), 1u);
  // The coin laid by the first step counts as one of the three. That makes xs[0] and xs[1] the
  // second and third coins in lane 0, xs[2] the half-way coin and xs[3] the first in the new lane.
  high->totalCoinLane = 3;
  std::vector<float> xs;
  for (int i = 0; i < 60 && xs.size() < 5; ++i) {
    const int before = static_cast<int>(Shown(high->listCoins).size());
    Step(1.0f);
    // A higher count means this step laid a coin, and oldIndexCoins is its index in the list.
    if (static_cast<int>(Shown(high->listCoins).size()) > before)
      xs.push_back(high->listCoins[static_cast<size_t>(high->oldIndexCoins)]->transform().position().x);
  }
  ASSERT_GE(xs.size(), 4u);
  // Lane 0 for three coins, then one coin half-way to the new side lane.
  EXPECT_FLOAT_EQ(xs[0], 0.0f);
  EXPECT_FLOAT_EQ(xs[1], 0.0f);
  // The new lane may be on either side, so only the distance is checked: 2.5 is half of the lane
  // width of 5.
  EXPECT_FLOAT_EQ(std::fabs(xs[2]), 2.5f);
  EXPECT_FLOAT_EQ(std::fabs(xs[3]), 5.0f);
  for (GameObject* c : Shown(high->listCoins)) {
    EXPECT_FLOAT_EQ(c->transform().position().y, high->heighItems);
    EXPECT_EQ(c->transform().parent(), &segment->transform());
  }

  // After landing everything in the air goes at the next step.
  Modules::useRocket = false;
  Step(1.0f);
  EXPECT_TRUE(Shown(high->listCoins).empty());
  EXPECT_TRUE(high->lockAllItem);
}

TEST_F(AirLinesTest, ABounceBringsTwoItemsBesideTheEighthCoin) {
  Modules::useJumper = true;
  Step(0.0f);
  // A line of 29 coins keeps the run in lane 0 well past the eighth coin, so the lanes beside it
  // are known to be -5 and 5.
  high->totalCoinLane = 29;
  for (int i = 0; i < 200 && high->runCoinLane < 8; ++i) Step(1.0f);
  ASSERT_EQ(high->runCoinLane, 8);
  std::vector<GameObject*> items = Shown(high->listItems);
  ASSERT_EQ(items.size(), 2u);
  // A set makes the order irrelevant, and two items in the same lane would collapse into one entry
  // and fail the comparison.
  std::set<float> lanes;
  for (GameObject* it : items) lanes.insert(it->transform().position().x);
  EXPECT_EQ(lanes, (std::set<float>{-5.0f, 5.0f}));  // the run is in lane 0
}
