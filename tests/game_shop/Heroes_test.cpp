// The hero and hoverboard page as a player meets it: the rows of live
// thumbnails, looking at a hero or a board, buying and choosing them, and
// seeing the choice worn at home, in the run and after a restart; and the
// registry's accessory routines.
#include <cmath>
#include <set>

#include "ShopFixture.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/base/GameTexts.h"
#include "game/hero/ItemAddHero.h"
#include "game/progression/ChangeImageClick.h"
#include "game/progression/ChangeMeshHoverboard.h"
#include "game/progression/SkisController.h"
#include "game/screens/PageConstructHero.h"

namespace {
// Both constants are prefixes of the slash-separated paths that World::Find takes. The tests
// append the rest, so renaming an object on either panel breaks the lookups here.
constexpr const char* kHeroPanel = "PageHeroConstruct/Column/PanelBuyHero";
constexpr const char* kSkisPanel = "PageHeroConstruct/Column/PanelBuySkis";

// The result of Find is used unchecked, so call this only while the hero page exists in the world,
// which OpenHeroes() has asserted by then.
PageConstructHero* Page(engine::World& w) { return w.Find("PageHeroConstruct")->GetComponent<PageConstructHero>(); }
// A null board and a board without SkisController both give an empty string, so comparing the
// result with a code such as "003" fails as an ordinary expectation instead of crashing the test.
std::string SkisCode(const engine::GameObject* board) {
  const auto* s = board ? board->GetComponent<SkisController>() : nullptr;
  return s ? s->idSkis : std::string();
}
}  // namespace

TEST_F(ShopTest, TheRowsFillOneThumbnailPerPhysicsStepThenShowTheChosenOne) {
  OpenHeroes();
  PageConstructHero* page = Page(*world);
  engine::GameObject* row = world->Find(std::string(kHeroPanel) + "/Row/Content");
  ASSERT_EQ(Modules::listHeroUse.size(), 7u);
  EXPECT_TRUE(page->mesLoadListHero);
  // A row grows by one entry per physics step, whatever the frame rate.
  auto entries = [&] {
    int n = 0;
    // An entry queued for destruction is still a child until the world removes it. Counting it
    // would hide the growth of the new row, so it adds 0.
    for (engine::Transform* c : row->transform().children()) n += c->gameObject()->IsDestroyQueued() ? 0 : 1;
    return n;
  };
  // The limit of 20 steps covers a page that does not clear mesLoadListHero. The loop then ends
  // and the expectation after it fails, rather than the test hanging.
  for (int step = 0; page->mesLoadListHero && step < 20; ++step) {
    const int before = entries();
    // Stepping by exactly the fixed time step makes one call equal one physics step, which is what
    // lets the count be compared with before + 1.
    world->Step(engine::Time::fixedDeltaTime());
    // With seven entries the row is full, but the flag may stay up for a further step, so growth
    // is required only below seven.
    if (before < 7) {
      EXPECT_EQ(entries(), before + 1) << "step " << step;
    }
  }
  EXPECT_FALSE(page->mesLoadListHero);
  // childCount() also counts children queued for destruction, so an exact 7 shows that no old
  // entries are left over beside the new ones.
  EXPECT_EQ(row->transform().childCount(), 7);
  // The chosen hero's entry has the chosen look and its live model second.
  engine::GameObject* first = row->transform().GetChild(0)->gameObject();
  auto* click = first->GetComponent<ChangeImageClick>();
  EXPECT_EQ(click->codeObject, "001");
  EXPECT_EQ(first->GetComponent<engine::Image>()->color, click->colorFontButton);
  EXPECT_NE(first->transform().GetChild(1)->gameObject()->GetComponent<HeroController>(), nullptr);
  EXPECT_EQ(row->transform().GetChild(3)->gameObject()->GetComponent<engine::Image>()->color, click->colorOriginButton);
  EXPECT_EQ(TextAt(std::string(kHeroPanel) + "/ButtonCoin/TextValue"), "SELECTED");
  // rfind with position 0 can match only at the very start, so a result of 0 means the note begins
  // with this text. What follows the name is left open.
  EXPECT_EQ(TextAt(std::string(kHeroPanel) + "/Info/TextNote").rfind("Name: Max", 0), 0u);
}

TEST_F(ShopTest, BuyingAHeroNeedsItsPriceThenItIsWornAtHomeInTheRunAndAfterARestart) {
  OpenHeroes();
  // Half a second is 30 frames, or about 25 physics steps of 0.02 s. The row needs one step for
  // each of its seven entries, so Entry1 exists before it is tapped.
  Seconds(0.5f);
  const std::string caption = std::string(kHeroPanel) + "/ButtonCoin/TextValue";
  TapOn(std::string(kHeroPanel) + "/Row/Content/Entry1");  // hero 002
  EXPECT_EQ(Page(*world)->codeHeroChoose, "002");
  EXPECT_EQ(TextAt(caption), "5000");
  EXPECT_EQ(Page(*world)->DisplayHero()->idHero, "002");
  EXPECT_EQ(TextAt(std::string(kHeroPanel) + "/Info/TextNote").rfind("Name: Stella", 0), 0u);

  // Short of coins: refused for a second, presses ignored meanwhile.
  Modules::totalCoin = 4999;
  TapOn(std::string(kHeroPanel) + "/ButtonCoin");
  EXPECT_EQ(TextAt(caption), "NOT ENOUGH");
  // The full price is provided while the refusal is still on the button. If the next press were
  // handled, the coins would drop to 0, so an unchanged 5000 shows that it was ignored.
  Modules::totalCoin = 5000;
  TapOn(std::string(kHeroPanel) + "/ButtonCoin");
  EXPECT_EQ(Modules::totalCoin, 5000);
  EXPECT_EQ(Modules::codeHeroUse, "001");
  // 1.1 s is 66 frames, just past the one second the refusal lasts. Only then does the caption go
  // back to the price and the button take a press.
  Seconds(1.1f);
  EXPECT_EQ(TextAt(caption), "5000");
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);

  // Exactly the price buys it, and it is stored before it shows.
  TapOn(std::string(kHeroPanel) + "/ButtonCoin");
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::codeHeroUse, "002");
  EXPECT_EQ(Stored("SaveBodyHero"), "002");
  // Unlocked codes are kept as one string joined by semicolons, with the new code after those
  // already owned.
  EXPECT_EQ(Stored("SaveHeroUnlock"), "001;002");
  EXPECT_EQ(Stored("SaveCoin"), "0");
  EXPECT_EQ(TextAt(caption), "SELECTED");
  // Buying moves statusGame from menu to over while the page is still open. The home button
  // further down has to bring it back to menu.
  EXPECT_EQ(Modules::statusGame, StatusGame::over);
  EXPECT_EQ(TextAt("PageHeroConstruct/TopBar/CoinBox/TextCoin"), "0");

  // The first hero is owned: choosing it again costs nothing.
  TapOn(std::string(kHeroPanel) + "/Row/Content/Entry0");
  EXPECT_EQ(TextAt(caption), "UNLOCKED") << "001 is owned but not in use";
  // Tapping an entry only looks at that hero. The caption for 002 is SELECTED again without a
  // press on the buy button, so the look at 001 did not change the hero in use.
  TapOn(std::string(kHeroPanel) + "/Row/Content/Entry1");
  EXPECT_EQ(TextAt(caption), "SELECTED");

  TapOn("PageHeroConstruct/BottomBar/ButtonHome");
  EXPECT_EQ(Modules::statusGame, StatusGame::menu);
  ASSERT_NE(HomeHero(), nullptr);
  EXPECT_EQ(HomeHero()->idHero, "002");

  // Launching resets Modules to its defaults, and the default hero is 001. A 002 after this can
  // therefore come only from the data folder.
  Restart();
  EXPECT_EQ(Modules::codeHeroUse, "002");
  EXPECT_EQ(HomeHero()->idHero, "002");
  OpenHeroes();
  TapOn("PageHeroConstruct/BottomBar/ButtonPlay");
  // Play begins some frames after the tap. The loop waits for at most 600 frames, ten seconds of
  // game time, and the next expectation reports a run that did not start.
  for (int i = 0; i < 600 && Modules::statusGame != StatusGame::play; ++i) Frame();
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_EQ(HomeHero()->idHero, "002");
}

TEST_F(ShopTest, TheChosenBoardIsWornOnTheDisplayAtHomeAndCalledInTheRun) {
  // Entry2 is tapped below, so the list must be long enough. The assertion stops the test here
  // instead of letting it fail on a missing path.
  ASSERT_GE(Modules::listSkisUse.size(), 6u);
  OpenHeroes();
  TapOn(std::string(kHeroPanel) + "/Tabs/TabBoards");
  EXPECT_TRUE(Shown(kSkisPanel));
  EXPECT_FALSE(Shown(kHeroPanel));
  Seconds(0.5f);
  EXPECT_EQ(world->Find(std::string(kSkisPanel) + "/Row/Content")->transform().childCount(),
            static_cast<int>(Modules::listSkisUse.size()));
  // Entries are numbered from 0 and board codes from 001, so Entry2 is board 003.
  TapOn(std::string(kSkisPanel) + "/Row/Content/Entry2");  // board 003
  const std::string caption = std::string(kSkisPanel) + "/ButtonCoin/TextValue";
  EXPECT_EQ(TextAt(caption), "5000");
  EXPECT_EQ(TextAt(std::string(kSkisPanel) + "/Info/TextNote").rfind("Splitex G Force", 0), 0u);
  // The hero on display stands on it.
  HeroController* shown = Page(*world)->DisplayHero();
  ASSERT_NE(shown, nullptr);
  // The hero holds its board in two ways, as the mySkis reference and as a child object named
  // "Skis". Both are checked, because one could change without the other.
  EXPECT_EQ(SkisCode(shown->mySkis.Get()), "003");
  EXPECT_NE(Modules::GetChildObject(shown->gameObject(), "Skis"), nullptr);

  Modules::totalCoin = 6000;
  TapOn(std::string(kSkisPanel) + "/ButtonCoin");
  // 6000 coins less the price of 5000 leave 1000. The odd thousand shows that the price is
  // subtracted and the purse is not simply emptied.
  EXPECT_EQ(Modules::totalCoin, 1000);
  EXPECT_EQ(Stored("SaveSkisHero"), "003");
  // Board 002 was not bought, so the list goes from 001 straight to 003. It holds the boards
  // owned, not a range up to the highest.
  EXPECT_EQ(Stored("SaveSkisUnlock"), "001;003");
  // Back on the heroes tab the display hero is made again, without a board.
  TapOn(std::string(kSkisPanel) + "/Tabs/TabHeroes");
  // A null here concerns the display hero alone. The hero at home is checked separately below and
  // does wear the board.
  EXPECT_EQ(Modules::GetChildObject(Page(*world)->DisplayHero()->gameObject(), "Skis"), nullptr);

  Frame(engine::Key::Escape);
  ASSERT_NE(HomeHero(), nullptr);
  EXPECT_EQ(SkisCode(HomeHero()->mySkis.Get()), "003");
  engine::GameObject* worn = Modules::GetChildObject(HomeHero()->gameObject(), "Skis");
  ASSERT_NE(worn, nullptr);
  EXPECT_NE(worn->GetComponent<SkisController>(), nullptr);
  EXPECT_EQ(SkisCode(worn), "003");

  Restart();
  EXPECT_EQ(SkisCode(HomeHero()->mySkis.Get()), "003");
  // Called from stock in the run, it is the board that comes.
  Modules::gameGuide = "NO";
  // gameGuide is set after Restart() and before this tap, because launching resets Modules and
  // would undo an earlier setting.
  TapOn("MainGame/UI/UIMenu/TapToPlay");
  for (int i = 0; i < 600 && Modules::statusGame != StatusGame::play; ++i) Frame();
  ASSERT_EQ(Modules::statusGame, StatusGame::play);
  EXPECT_EQ(Modules::GetChildObject(HomeHero()->gameObject(), "Skis"), nullptr) << "the run starts without it";
  Seconds(1.0f);
  // UseSkis() is called directly instead of through a gesture, so the test depends on the board
  // that is fetched and not on input timing.
  HomeHero()->UseSkis();
  ASSERT_TRUE(Modules::useSkis);
  EXPECT_EQ(SkisCode(Modules::GetChildObject(HomeHero()->gameObject(), "Skis")), "003");
}

TEST_F(ShopTest, EveryBoardIsItsOwnModelWithSparksATrailAndAPrice) {
  std::set<std::string> codes, looks;
  for (const GameObjectRef& ref : Modules::listSkisUse) {
    engine::GameObject* b = ref.Get();
    ASSERT_NE(b, nullptr);
    const auto* info = b->GetComponent<SkisController>();
    ASSERT_NE(info, nullptr) << b->name;
    // insert() returns false in second when the code is already in the set, so a repeated code
    // fails at the second board that carries it.
    EXPECT_TRUE(codes.insert(info->idSkis).second) << "two boards are " << info->idSkis;
    EXPECT_NE(Modules::GetChildObject(b, "ParLeft"), nullptr) << info->idSkis;
    EXPECT_NE(Modules::GetChildObject(b, "ParRight"), nullptr) << info->idSkis;
    EXPECT_NE(Modules::GetChildObject(b, "Deck"), nullptr) << info->idSkis;
    // Board 001 is the one a new player already owns, as the stored list "001;003" above shows, so
    // it needs neither a price nor a trail.
    if (info->idSkis != "001") {
      EXPECT_GT(info->costSkis, 0.0f) << info->idSkis;
      EXPECT_NE(Modules::GetChildObject(b, "Trail"), nullptr) << info->idSkis;
    }
    // The description exists for it.
    EXPECT_NE(GameTexts::GetItem("heroInfoHoverboard", static_cast<size_t>(info->noteSkis)), "") << info->idSkis;
    // Look: the deck's colour and the names of its parts.
    std::string look = Modules::GetChildObject(b, "Deck")->GetComponent<engine::MeshRenderer>()->mesh;
    // Child names are added in their order under the board, so the same parts in another order
    // count as a different look.
    for (engine::Transform* c : b->transform().children()) look += "/" + c->gameObject()->name;
    // Only the red component goes into the look, written with six decimals by std::to_string.
    // Boards that share mesh and part names must therefore differ in red; a change in green or
    // blue alone still counts as the same look.
    look += std::to_string(Modules::GetChildObject(b, "Deck")->GetComponent<engine::MeshRenderer>()->color.x);
    EXPECT_TRUE(looks.insert(look).second) << info->idSkis << " looks like another board";
  }
  for (const GameObjectRef& ref : Modules::listHeroUse)
    EXPECT_NE(GameTexts::GetItem("heroInfoHero", static_cast<size_t>(ref->GetComponent<HeroController>()->noteHero)),
              "");
}

TEST_F(ShopTest, AnAccessoryHangsFromItsBoneForTheBodyOrNotAtAll) {
  engine::World& w = *world;
  engine::GameObject* hero = w.CreateObject("Hero");
  // The inner CreateObject makes Spine under the hero, and Back goes below it. The bone is thus a
  // grandchild, and finding it takes a search deeper than the hero's direct children.
  engine::GameObject* bone = w.CreateObject("Back", w.CreateObject("Spine", hero));
  engine::GameObject* item = w.CreateTemplate("Pack");
  item->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
  auto* placements = item->AddComponent<ItemAddHero>();
  // A placement names the body code and the bone, then gives local position, rotation in degrees
  // and scale. The three unequal scale values would reveal swapped axes.
  placements->setupItem.push_back({"N09", "Back", {0.0f, 0.2f, -0.3f}, {0.0f, 90.0f, 0.0f}, {1.0f, 2.0f, 3.0f}});
  // The hero has no bone called Tail, so this entry matches its body but has nothing to hang from.
  // It serves the missing-bone case below.
  placements->setupItem.push_back({"N10", "Tail", {}, {}, {1.0f, 1.0f, 1.0f}});

  engine::GameObject* worn = Modules::SetModelUseItem(hero, "N09", item, "Pack", true);
  ASSERT_NE(worn, nullptr);
  EXPECT_EQ(worn->transform().parent(), &bone->transform());
  EXPECT_EQ(worn->transform().localPosition(), engine::Vec3(0.0f, 0.2f, -0.3f));
  EXPECT_EQ(worn->transform().localScale(), engine::Vec3(1.0f, 2.0f, 3.0f));
  // Another body without a placement, or whose bone is missing: nothing.
  EXPECT_EQ(Modules::SetModelUseItem(hero, "N01", item, "Pack2", true), nullptr);
  // Here the body code does match and only the bone is absent, which separates this refusal from
  // the one before it, where no placement exists for N01.
  EXPECT_EQ(Modules::SetModelUseItem(hero, "N10", item, "Pack3", true), nullptr);
  // Hiding returns the very object that was worn and only deactivates it, so it can still be found
  // afterwards. Removing is what ends it.
  EXPECT_EQ(Modules::HideModelUseItem(hero, "Pack"), worn);
  EXPECT_FALSE(worn->activeSelf());
  Modules::RemoveModelUseItem(hero, "Pack");
  // No world step lies between the removal and this lookup, so the accessory must stop being found
  // at once, not at the end of the frame.
  EXPECT_EQ(Modules::GetChildObject(hero, "Pack"), nullptr);
  EXPECT_EQ(Modules::HideModelUseItem(hero, "Pack"), nullptr);
}

TEST_F(ShopTest, OneBoardModelTakesTheLookOfTheChosenBoard) {
  engine::World& w = *world;
  engine::GameObject* shown = w.CreateObject("Stowed");
  auto* mesh = shown->AddComponent<engine::MeshRenderer>();
  mesh->mesh = "box";
  engine::GameObject* holder = w.CreateObject("Look", shown);
  // The holder is switched off while its component is added and its list filled, because the look
  // is applied when the holder becomes active and needs the list by then.
  holder->SetActive(false);
  auto* look = holder->AddComponent<ChangeMeshHoverboard>();
  look->listHoverboard.push_back({"003", "capsule", {0.5f, 0.1f, 1.4f}, {0.1f, 0.8f, 0.4f, 1.0f}, "standard"});
  // The list has no entry for 002, so activation must leave the renderer as it is, with the mesh
  // "box" set above.
  Modules::codeSkisUse = "002";
  holder->SetActive(true);
  EXPECT_EQ(mesh->mesh, "box");
  // Changing codeSkisUse alone does not touch the mesh. The holder is switched off and on so that
  // the new code is read.
  holder->SetActive(false);
  Modules::codeSkisUse = "003";
  holder->SetActive(true);
  EXPECT_EQ(mesh->mesh, "capsule");
  EXPECT_EQ(mesh->color, engine::Color(0.1f, 0.8f, 0.4f, 1.0f));
}

TEST_F(ShopTest, TheHeadStartLockChangesOnlyWhenTheValueDoes) {
  engine::World& w = *world;
  // SetAllowHoverbike receives only the new value, so it has to reach the lock through
  // containButtonBuy. The object names below are part of that lookup.
  Modules::containButtonBuy = w.CreateObject("Boosters");
  engine::GameObject* button = w.CreateObject("headStart", Modules::containButtonBuy.Get());
  engine::GameObject* lock = w.CreateObject("IconLock", button);
  auto* picture = lock->AddComponent<engine::Image>();
  engine::GameObject* part = w.CreateObject("Chain", lock);
  part->SetActive(false);
  // The flag starts as true so that the first call below is a real change. With false already set,
  // the call would do nothing and the lock would not show.
  Modules::allowUseHoverbike = true;
  // Locked: the lock's picture and its parts show.
  Modules::SetAllowHoverbike(false);
  EXPECT_FALSE(Modules::allowUseHoverbike);
  EXPECT_TRUE(picture->enabled());
  EXPECT_TRUE(part->activeSelf());
  // Locking again changes nothing (a part hidden since stays hidden).
  part->SetActive(false);
  // The part was hidden by hand just before, so it acts as a marker. If the same value were
  // applied again, the part would be switched back on.
  Modules::SetAllowHoverbike(false);
  EXPECT_FALSE(part->activeSelf());
  Modules::SetAllowHoverbike(true);
  EXPECT_FALSE(picture->enabled());
  EXPECT_FALSE(part->activeSelf());
}
