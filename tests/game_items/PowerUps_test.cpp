// Pickups and their effects, the countdown panels, the hoverboard, the
// multiplier and the booster buttons.
#include <set>

#include "ItemsFixture.h"
#include "engine/core/Time.h"
#include "game/base/GameHooks.h"
#include "game/screens/ButtonItemBuy.h"

using engine::Vec2;
using engine::Vec3;

TEST_F(ItemsTest, DurationRangesGrowByThreeSecondsPerUpgradeLevel) {
  const struct {
    TypeItems kind;
    int* level;
    Vec2 base;
  } rows[] = {
      {TypeItems::hoverboard, &Modules::levelUpgradeSkis, {10, 12}},
      {TypeItems::sneaker, &Modules::levelUpgradePower, {5, 10}},
      {TypeItems::magnet, &Modules::levelUpgradeMagnet, {5, 10}},
      {TypeItems::jetpack, &Modules::levelUpgradeRocket, {5, 10}},
      {TypeItems::xpoint, &Modules::levelUpgradeXPoint, {5, 10}},
      {TypeItems::hoverbike, &Modules::levelUpgradeCable, {5, 10}},
  };
  for (const auto& r : rows) {
    for (int level : {0, 1, 4}) {
      Modules::ResetToDefaults();
      *r.level = level;
      const Vec2 got = Modules::GetTimeItemUse(r.kind);
      EXPECT_FLOAT_EQ(got.x, r.base.x + 3.0f * level) << static_cast<int>(r.kind) << " level " << level;
      EXPECT_FLOAT_EQ(got.y, r.base.y + 3.0f * level) << static_cast<int>(r.kind) << " level " << level;
    }
  }
  // Another kind's level leaves a range alone.
  Modules::ResetToDefaults();
  Modules::levelUpgradeMagnet = 5;
  EXPECT_FLOAT_EQ(Modules::GetTimeItemUse(TypeItems::sneaker).x, 5.0f);
}

TEST_F(ItemsTest, PanelDurationsAreWholeSecondsOfTheRange) {
  engine::GameObject* o = world.CreateObject("Panel", Modules::containMesItems.Get());
  auto* panel = o->AddComponent<PanelShowUseItem>();
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) {
    panel->ResetTime(Vec2(5.0f, 10.0f));
    seen.insert(panel->totalTime);
    EXPECT_EQ(panel->runTimeCool, 0);
  }
  // 0.02 s steps: 5 s is 250 steps, 10 s is 500.
  EXPECT_EQ(seen, (std::set<int>{250, 300, 350, 400, 450, 500}));
}

TEST_F(ItemsTest, PanelsTakeFreeSlotsAndTheOnesAboveDropWhenOneCloses) {
  StartRun();
  // No boosters owned: every slot, left first.
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  hero->RunFunctionItem(TypeItems::sneaker, 0.0f, false);
  hero->RunFunctionItem(TypeItems::xpoint, 0.0f, false);
  Frames(1);
  EXPECT_EQ(PanelOf(TypeItems::magnet)->numberSlot, 0);
  EXPECT_EQ(PanelOf(TypeItems::sneaker)->numberSlot, 1);
  EXPECT_EQ(PanelOf(TypeItems::xpoint)->numberSlot, 2);
  EXPECT_FLOAT_EQ(PanelOf(TypeItems::xpoint)->transform().localPosition().y, 60.0f);
  EXPECT_FLOAT_EQ(PanelOf(TypeItems::sneaker)->transform().localPosition().x, 344.0f);

  // The bottom left one ends: the one above it comes down a row.
  PanelOf(TypeItems::magnet)->RemovePanel(true);
  Seconds(0.5f);
  EXPECT_EQ(PanelOf(TypeItems::magnet), nullptr);
  EXPECT_FALSE(Modules::useMagnet);
  EXPECT_EQ(PanelOf(TypeItems::xpoint)->numberSlot, 0);
  EXPECT_FLOAT_EQ(PanelOf(TypeItems::xpoint)->transform().localPosition().y, 0.0f);
  EXPECT_EQ(PanelOf(TypeItems::sneaker)->numberSlot, 1);
}

TEST_F(ItemsTest, OwningABoosterKeepsPanelsOnTheRightSide) {
  StartRun();
  Modules::totalScoreBooster = 1;
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  hero->RunFunctionItem(TypeItems::sneaker, 0.0f, false);
  EXPECT_EQ(PanelOf(TypeItems::magnet)->numberSlot, 1);
  EXPECT_EQ(PanelOf(TypeItems::sneaker)->numberSlot, 3);
}

TEST_F(ItemsTest, ASecondMagnetRestartsItsPanelWithoutASecondModel) {
  Modules::itemMagnet = WornTemplate("WornMagnet");
  StartRun();
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  Seconds(2.0f);
  PanelShowUseItem* panel = PanelOf(TypeItems::magnet);
  ASSERT_NE(panel, nullptr);
  EXPECT_GT(panel->runTimeCool, 90);
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  EXPECT_EQ(panel->runTimeCool, 0);
  EXPECT_EQ(Panels().size(), 1u);
  std::vector<engine::GameObject*> magnets;
  std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* o) {
    if (o->name == "Magnet") magnets.push_back(o);
    for (engine::Transform* c : o->transform().children()) walk(c->gameObject());
  };
  walk(hero->gameObject());
  EXPECT_EQ(magnets.size(), 1u);

  // It runs out within its range (at most 10 s) and takes the model off.
  EXPECT_GT(FramesUntil([] { return !Modules::useMagnet; }, 60 * 11), 0);
  EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), "Magnet"), nullptr);
  EXPECT_TRUE(Panels().empty());

  // Taken again, it wears the model and the panel put away before: nothing
  // new is made, and both start over as new ones would.
  Frames(2);
  const size_t objects = world.ObjectCount();
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  Frames(1);
  EXPECT_EQ(world.ObjectCount(), objects);
  EXPECT_EQ(PanelOf(TypeItems::magnet), panel);
  EXPECT_EQ(panel->numberSlot, 0);
  EXPECT_LE(panel->runTimeCool, 1);
  EXPECT_TRUE(panel->gameObject()->activeInHierarchy());
  EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), "Magnet"), magnets[0]);
  EXPECT_TRUE(magnets[0]->activeInHierarchy());
  EXPECT_TRUE(Modules::useMagnet);
}

TEST_F(ItemsTest, DuringAJetpackFlightOnlyTheFlightPanelCountsDown) {
  StartRun();
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  hero->RunFunctionItem(TypeItems::sneaker, 0.0f, false);
  hero->RunFunctionItem(TypeItems::jetpack, 5.0f, false);
  EXPECT_TRUE(Modules::useRocket);
  EXPECT_EQ(hero->numberLaneNew, 1);
  EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 2.0f);
  Seconds(1.0f);
  EXPECT_EQ(PanelOf(TypeItems::magnet)->runTimeCool, 0);
  EXPECT_EQ(PanelOf(TypeItems::sneaker)->runTimeCool, 0);
  EXPECT_GE(PanelOf(TypeItems::jetpack)->runTimeCool, 45);

  // A hoverbike takes over the flight: the jetpack ends, the hero stays up.
  Seconds(1.0f);
  const float high = hero->transform().position().y;
  ASSERT_GT(high, 10.0f);
  hero->RunFunctionItem(TypeItems::hoverbike, 5.0f, false);
  Seconds(0.5f);
  EXPECT_FALSE(Modules::useRocket);
  EXPECT_TRUE(Modules::useCable);
  EXPECT_EQ(PanelOf(TypeItems::jetpack), nullptr);
  EXPECT_GT(hero->transform().position().y, 10.0f);
}

// A trampoline on the road bounces at 1.5 times the world speed; one taken
// in a flight ends the flight and its speed effect, so it bounces at the
// normal speed.
TEST_F(ItemsTest, ATrampolineEndsAFlightAndItsSpeedEffect) {
  const struct {
    const char* what;
    TypeItems flight;  // coin: no flight
    float speed;
  } cases[] = {
      {"on the road", TypeItems::coin, 1.5f},
      {"in a hoverbike flight", TypeItems::hoverbike, 1.0f},
      {"in a jetpack flight", TypeItems::jetpack, 1.0f},
  };
  StartRun();
  for (const auto& c : cases) {
    if (c.flight != TypeItems::coin) {
      hero->RunFunctionItem(c.flight, 0.0f, false);
      Seconds(0.5f);
    }
    hero->RunFunctionItem(TypeItems::trampoline, 0.0f, false);
    EXPECT_FALSE(Modules::useCable) << c.what;
    EXPECT_FALSE(Modules::useRocket) << c.what;
    EXPECT_TRUE(Modules::useJumper) << c.what;
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, c.speed) << c.what;
    // The bounce ends at its top after its hang time, back at normal speed.
    EXPECT_GT(FramesUntil([] { return !Modules::useJumper; }, 60 * 8), 0) << c.what;
    EXPECT_FLOAT_EQ(Modules::speedAddMoreUse, 1.0f) << c.what;
    EXPECT_EQ(hero->typeAniRun, TypeAniRun::runNormal) << c.what;
    Seconds(3.0f);  // down again
  }
}

TEST_F(ItemsTest, TheMultiplierDoublesShowsItsTextAndGivesItBack) {
  StartRun();
  Modules::xPointPlayer = 3;
  hero->RunFunctionItem(TypeItems::xpoint, 0.0f, false);
  EXPECT_EQ(Modules::xPointPlayer, 6);
  EXPECT_EQ(Modules::numberXpoint, 3);
  Seconds(0.4f);
  EXPECT_EQ(Text(Modules::textXPointPlay.Get()), "x6");
  // A second one while it runs only restarts the panel.
  hero->RunFunctionItem(TypeItems::xpoint, 0.0f, false);
  EXPECT_EQ(Modules::xPointPlayer, 6);
  PanelOf(TypeItems::xpoint)->RemovePanel(true);
  Seconds(0.5f);
  EXPECT_EQ(Modules::xPointPlayer, 3);
  EXPECT_FALSE(Modules::useXPoint);
  EXPECT_EQ(Text(Modules::textXPointPlay.Get()), "x3");
}

TEST_F(ItemsTest, StockPickupsStopAtTheirCaps) {
  StartRun();
  Modules::totalHeadStart = Modules::maxHeadstart;
  Modules::totalScoreBooster = Modules::maxScorebooster - 1;
  const int keys = Modules::totalKey;
  hero->RunFunctionItem(TypeItems::headStart, 0.0f, false);
  hero->RunFunctionItem(TypeItems::scoreBooster, 0.0f, false);
  hero->RunFunctionItem(TypeItems::scoreBooster, 0.0f, false);
  hero->RunFunctionItem(TypeItems::key, 0.0f, false);
  hero->RunFunctionItem(TypeItems::mysteryBox, 0.0f, false);
  EXPECT_EQ(Modules::totalHeadStart, Modules::maxHeadstart);
  EXPECT_EQ(Modules::totalScoreBooster, Modules::maxScorebooster);
  EXPECT_EQ(Modules::totalKey, keys + 1);
  EXPECT_EQ(Modules::totalMysteryBox, 1);
  EXPECT_EQ(Modules::xPointPlayer, 1);  // a picked-up booster goes to stock, not to the multiplier
}

TEST_F(ItemsTest, TouchingCoinsCountsThemIntoTheRun) {
  StartRun();
  const Vec3 at = hero->transform().position() + Vec3(0.0f, 1.0f, 0.0f);
  engine::GameObject* coin = Item(TypeItems::coin, at);
  engine::GameObject* hidden = Item(TypeItems::coin, at + Vec3(0.0f, 0.0f, 0.3f), false);
  Frames(3);
  EXPECT_EQ(Modules::coinPlayer, 1);
  EXPECT_EQ(Text(Modules::textCoinPlay.Get()), "1");
  EXPECT_FALSE(coin->activeSelf());
  // One not yet popped into view is not there to be taken.
  EXPECT_TRUE(hidden->activeSelf());

  // Outside play nothing is picked up.
  Modules::statusGame = StatusGame::over;
  engine::GameObject* late = Item(TypeItems::coin, at);
  Frames(3);
  EXPECT_EQ(Modules::coinPlayer, 1);
  EXPECT_TRUE(late->activeSelf());
}

TEST_F(ItemsTest, TheHoverboardTakesOneFromStockAndAbsorbsOneCrash) {
  Modules::totalSkis = 3;
  StartRun();
  hero->UseSkis();
  EXPECT_TRUE(Modules::useSkis);
  EXPECT_EQ(Modules::totalSkis, 2);
  PanelShowUseItem* panel = PanelOf(TypeItems::hoverboard);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Text(Modules::GetChildObject(panel->gameObject(), "Number")), "2");
  hero->UseSkis();  // one at a time
  EXPECT_EQ(Modules::totalSkis, 2);

  // Around the crash the road is cleared, gates and tunnel markers kept;
  // the reach is 100 x speedGame.
  const float reach = Modules::rangeReborn * Modules::speedGame;
  engine::GameObject* nearCoin = Item(TypeItems::coin, {0.0f, 1.0f, reach - 2.0f});
  engine::GameObject* farCoin = Item(TypeItems::coin, {0.0f, 1.0f, reach + 5.0f});
  engine::GameObject* gate = Item(TypeItems::nextGate, {0.0f, 1.0f, 10.0f});
  engine::GameObject* tunnel = Item(TypeItems::startTunner, {0.0f, 1.0f, 12.0f});
  std::vector<std::string> others;
  GameHooks::clearForReborn = [&](engine::GameObject& o) { others.push_back(o.name); };
  engine::GameObject* box = world.CreateObject("Barrier");
  box->transform().SetPosition({0.0f, 1.0f, 20.0f});
  box->AddComponent<engine::BoxCollider>();
  Frames(1);
  hero->RebornSkis();
  GameHooks::clearForReborn = nullptr;
  EXPECT_FALSE(nearCoin->activeSelf());
  EXPECT_TRUE(farCoin->activeSelf());
  EXPECT_TRUE(gate->activeSelf());
  EXPECT_TRUE(tunnel->activeSelf());
  EXPECT_EQ(std::count(others.begin(), others.end(), "Barrier"), 1);
  EXPECT_EQ(Modules::distanceEnemy, 2);
  EXPECT_EQ(hero->statusHero, StatusHero::run);

  // The board is gone about 0.3 s later, through its panel.
  EXPECT_TRUE(Modules::useSkis);
  const int frames = FramesUntil([] { return !Modules::useSkis; }, 60);
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 30);
  EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), "Skis"), nullptr);
  EXPECT_EQ(Modules::totalSkis, 2);
}

// When the board runs out on the road, the hero runs again at once (with
// the magnet's clip when it holds one), not on in the riding clip.
TEST_F(ItemsTest, TheRunClipFollowsAtOnceWhenTheHoverboardEnds) {
  for (const bool magnet : {false, true}) {
    Modules::totalSkis = 1;
    StartRun();
    if (magnet) hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
    hero->UseSkis();
    Seconds(1.0f);
    // The next stretch of road under the board: a new contact, as each
    // segment's road is, while the riding clip loops on.
    engine::GameObject* road = world.CreateObject("NextRoad");
    road->SetLayerByName("QTR-Terrain");
    road->transform().SetPosition({0.0f, -0.45f, 0.0f});
    road->AddComponent<engine::BoxCollider>()->size = {40.0f, 1.0f, 400.0f};
    Seconds(1.0f);
    ASSERT_TRUE(Modules::useSkis);
    ASSERT_EQ(hero->mesAniRunNow, TypeAniRun::none) << "no contact cleared the clip marker";
    hero->RemoveSkisItem(true);
    Frames(1);
    const TypeAniRun run = magnet ? TypeAniRun::runMagnet : TypeAniRun::runNormal;
    EXPECT_EQ(hero->typeAniRun, run) << magnet;
    EXPECT_EQ(hero->mesAniRunNow, run) << "the riding clip played on; magnet " << magnet;
  }
}

TEST_F(ItemsTest, NoHoverboardWithoutStockOrOutsidePlay) {
  StartRun();
  Modules::totalSkis = 0;
  hero->UseSkis();
  EXPECT_FALSE(Modules::useSkis);
  Modules::totalSkis = 1;
  Modules::statusGame = StatusGame::over;
  hero->UseSkis();
  EXPECT_FALSE(Modules::useSkis);
  EXPECT_EQ(Modules::totalSkis, 1);
}

TEST_F(ItemsTest, TheHeadStartButtonStartsAHoverbikeExceptInATunnel) {
  StartRun();
  Modules::totalHeadStart = 2;
  engine::GameObject* button = world.CreateObject("headStart", Modules::containButtonBuy.Get());
  world.CreateObject("Number", button)->AddComponent<engine::Text>();
  auto* buy = button->AddComponent<ButtonItemBuy>();
  buy->codeItem = "headStart";

  // A tunnel entrance locks it, its exit frees it again.
  hero->OnTriggerBegin(Item(TypeItems::startTunner, {0.0f, 50.0f, 50.0f})->GetComponent<engine::SphereCollider>());
  buy->ClickButton();
  EXPECT_FALSE(Modules::useCable);
  EXPECT_EQ(Modules::totalHeadStart, 2);
  hero->OnTriggerBegin(Item(TypeItems::endTunner, {0.0f, 50.0f, 50.0f})->GetComponent<engine::SphereCollider>());

  buy->ClickButton();
  EXPECT_TRUE(Modules::useCable);
  EXPECT_EQ(Modules::totalHeadStart, 1);
  EXPECT_EQ(Text(Modules::GetChildObject(button, "Number")), "1");
  EXPECT_NE(PanelOf(TypeItems::hoverbike), nullptr);
  EXPECT_EQ(Modules::distanceEnemy, 2);
}

TEST_F(ItemsTest, TheScoreBoosterButtonAddsOneToTheMultiplier) {
  StartRun();
  Modules::totalScoreBooster = 1;
  engine::GameObject* button = world.CreateObject("scoreBooster", Modules::containButtonBuy.Get());
  auto* buy = button->AddComponent<ButtonItemBuy>();
  buy->codeItem = "scoreBooster";
  buy->ClickButton();
  buy->ClickButton();  // the stock is empty now
  EXPECT_EQ(Modules::xPointPlayer, 2);
  EXPECT_EQ(Modules::totalScoreBooster, 0);
  Seconds(0.4f);
  EXPECT_EQ(Text(Modules::textXPointPlay.Get()), "x2");
}

TEST_F(ItemsTest, RevivalTakesOffTheModelsAndTheMultiplierShare) {
  Modules::itemMagnet = WornTemplate("WornMagnet");
  Modules::itemShoeLeft = WornTemplate("WornShoeLeft");
  StartRun();
  hero->RunFunctionItem(TypeItems::magnet, 0.0f, false);
  hero->RunFunctionItem(TypeItems::sneaker, 0.0f, false);
  hero->RunFunctionItem(TypeItems::xpoint, 0.0f, false);
  ASSERT_NE(Modules::GetChildObject(hero->gameObject(), "Magnet"), nullptr);
  hero->ResetItemUse();
  EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), "Magnet"), nullptr);
  EXPECT_EQ(Modules::GetChildObject(hero->gameObject(), "ShoeLeft"), nullptr);
  EXPECT_EQ(Modules::xPointPlayer, 1);
  // At game over the panels go without ending their power-ups.
  Modules::statusGame = StatusGame::over;
  Frames(2);
  EXPECT_TRUE(Panels().empty());
  EXPECT_TRUE(Modules::usePower);
}
