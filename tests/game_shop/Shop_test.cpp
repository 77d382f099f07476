// The shop as a player meets it: prices, goods up to their caps, upgrades to
// the highest level, refusals and their return, chest boxes, folding rows,
// the page buttons and the back key; and the price rules as tables.
#include "ShopFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "game/progression/ButtonDownItem.h"
#include "game/progression/ShopGoods.h"
#include "game/progression/UpgradesController.h"

namespace {
// Builds the path of a row's contents; kUpList with "Magnet" ends in "/RowMagnet/AllElements". The
// row object itself, which carries the layout height, is one level up.
std::string Row(const char* list, const char* row) { return std::string(list) + "/Row" + row + "/AllElements"; }
}  // namespace

// The price is 500 doubled once per level: level 9 gives 500 * 512 = 256000, and level 10 would
// give 512000 but is held at the cap. Level 40 would be about 5.5e14, far beyond an int, so the
// cap must apply before the value becomes one.
TEST(ShopPrices, UpgradesDoubleFromFiveHundredUpToTheCap) {
  const int expected[] = {500, 1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000, 256000};
  for (int level = 0; level <= 10; ++level) EXPECT_EQ(UpgradesController::Price(level, 256000.0f), expected[level]);
  // Far past the cap the float rule still lands on the cap.
  EXPECT_EQ(UpgradesController::Price(40, 256000.0f), 256000);
}

TEST(ShopPrices, OnlyAPlainPositiveNumberOnALabelIsAPrice) {
  // The refused labels cover the ways a number can be spoiled: a sign, the letter O in place of a
  // zero, a space at either end, a separator and an exponent. 9999999999 consists of digits only
  // but is above 2147483647, the largest 32-bit int.
  const struct {
    const char* label;
    bool ok;
    int price;
  } cases[] = {
      {"300", true, 300}, {"256000", true, 256000}, {"1", true, 1},         {"", false, 0},     {"0", false, 0},
      {"-300", false, 0}, {"3OO", false, 0},        {" 300", false, 0},     {"300 ", false, 0}, {"3,000", false, 0},
      {"1e5", false, 0},  {"9999999999", false, 0}, {"SELECTED", false, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1, which is no expected price, makes an accepted label that leaves price
    // unwritten fail the comparison below.
    int price = -1;
    EXPECT_EQ(ShopGoods::ReadPrice(c.label, price), c.ok) << '"' << c.label << '"';
    if (c.ok) {
      EXPECT_EQ(price, c.price) << c.label;
    }
  }
}

TEST_F(ShopTest, OpeningShowsTheCountersTheNoteLinesAndTheUpgradePrices) {
  // The values are set before the shop opens, because the page fills its counters and price labels
  // on opening.
  Modules::totalCoin = 1234;
  Modules::totalKey = 7;
  Modules::levelUpgradeMagnet = 3;
  OpenShop();
  EXPECT_EQ(TextAt("PageShopItem/Title"), "SHOP");
  EXPECT_EQ(TextAt("PageShopItem/TopBar/CoinBox/TextCoin"), "1234");
  EXPECT_EQ(TextAt("PageShopItem/TopBar/KeyBox/TextKey"), "7");
  EXPECT_EQ(TextAt(Row(kBuyList, "HeadStart") + "/TextTotal"), "Total: 3");  // a new player's three
  EXPECT_EQ(TextAt(Row(kBuyList, "ChestBox") + "/TextTotal"), "Use right after purchase");
  EXPECT_EQ(TextAt(Row(kBuyList, "ScoreBooster") + "/Title"), "SCOREBOOSTER");
  // The magnet was put at level 3, so its next price is 500 * 8 = 4000. The jetpack is still at
  // level 0 and costs 500.
  EXPECT_EQ(TextAt(Row(kUpList, "Magnet") + "/Price/TextCost"), "4000");
  EXPECT_EQ(TextAt(Row(kUpList, "Jetpack") + "/Price/TextCost"), "500");
  Seconds(0.5f);  // the best score has counted up
  EXPECT_EQ(TextAt("PageShopItem/TopBar/Best/TextHighScore"), "100");
}

TEST_F(ShopTest, EachGoodSellsAtItsLabelledPriceUpToItsCap) {
  // Each row is paired with its stock counter, its cap and its save key, so one loop can check the
  // sale, the store and the refusal for all three goods.
  const struct {
    const char* row;
    int* stock;
    int cap;
    const char* key;
  } goods[] = {
      {"Hoverboard", &Modules::totalSkis, 9999, "SaveSkis"},
      {"HeadStart", &Modules::totalHeadStart, 10, "SaveHeadStart"},
      {"ScoreBooster", &Modules::totalScoreBooster, 7, "SaveScoreBooster"},
  };
  OpenShop();
  for (const auto& g : goods) {
    SCOPED_TRACE(g.row);
    const std::string row = Row(kBuyList, g.row);
    // The price is read from the label and not written here, so the test follows a change of
    // prices in the content. The sale is bound to that same label.
    const int price = std::stoi(TextAt(row + "/Price/TextCost"));
    // The colour is kept before any refusal, so that the end of the red message can be checked
    // against the real original.
    const engine::Color normal = ColorAt(row + "/TextTotal");
    *g.stock = g.cap - 1;
    // Twice the price leaves exactly one price after the first sale. The second tap can then be
    // refused only for the cap, not for the coins.
    Modules::totalCoin = 2 * price;  // exactly two
    TapOn(row + "/ButtonBuy");
    EXPECT_EQ(*g.stock, g.cap);
    EXPECT_EQ(Modules::totalCoin, price);
    // Stored before the page shows it.
    EXPECT_EQ(Stored(g.key), std::to_string(g.cap));
    EXPECT_EQ(Stored("SaveCoin"), std::to_string(price));
    EXPECT_EQ(TextAt(row + "/TextTotal"), "Total: " + std::to_string(g.cap));
    EXPECT_EQ(TextAt("PageShopItem/TopBar/CoinBox/TextCoin"), std::to_string(price));
    // At the cap: refused, in red, for a second.
    TapOn(row + "/ButtonBuy");
    EXPECT_EQ(*g.stock, g.cap);
    EXPECT_EQ(Modules::totalCoin, price);
    EXPECT_EQ(TextAt(row + "/TextTotal"), "Maximum number");
    // The message counts as red with full red and less than half green, which leaves the exact
    // shade open.
    EXPECT_EQ(ColorAt(row + "/TextTotal").x, 1.0f);
    EXPECT_LT(ColorAt(row + "/TextTotal").y, 0.5f);
    Seconds(1.1f);
    EXPECT_EQ(TextAt(row + "/TextTotal"), "Total: " + std::to_string(g.cap));
    EXPECT_EQ(ColorAt(row + "/TextTotal"), normal);
    // Too few coins comes first, even at the cap.
    Modules::totalCoin = price - 1;
    // Now both reasons to refuse apply, a stock at its cap and coins one short, so the message
    // shows which check comes first.
    TapOn(row + "/ButtonBuy");
    EXPECT_EQ(TextAt(row + "/TextTotal"), "Not enough coin");
    Seconds(1.1f);
  }
}

// Each refusal schedules its own return to the note a second later. Counted in frames, the taps
// end at 2 and 34, so the returns fall due near 62 and 94, and the text is read at 100.
TEST_F(ShopTest, TwoQuickRefusalsReturnToTheNoteOnceTheLastHasRun) {
  Modules::totalCoin = 0;
  OpenShop();
  const std::string row = Row(kBuyList, "HeadStart");
  TapOn(row + "/ButtonBuy");
  Seconds(0.5f);
  TapOn(row + "/ButtonBuy");
  Seconds(0.6f);  // the first return has run
  // These 30 frames carry the test past the second return. The note is checked only after it, so
  // what shows between the two returns is left open.
  Seconds(0.5f);
  EXPECT_EQ(TextAt(row + "/TextTotal"), "Total: 3");
}

TEST_F(ShopTest, ATamperedPriceLabelSellsNothingAndSaysSo) {
  OpenShop();
  const std::string row = Row(kBuyList, "HeadStart");
  // A negative price would add coins if it were subtracted, "2OOO" holds letters O, and an empty
  // label or 0 would give the goods away. Each must leave both coins and stock alone.
  for (const char* label : {"-2000", "2OOO", "", "0"}) {
    SCOPED_TRACE(label);
    Modules::totalCoin = 5000;
    // The text is changed after the page has opened, so the refusal depends on the label being
    // read again at the moment of the purchase.
    UiControl::SetText(world->Find(row + "/Price/TextCost"), label);
    TapOn(row + "/ButtonBuy");
    EXPECT_EQ(Modules::totalCoin, 5000);
    EXPECT_EQ(Modules::totalHeadStart, 3);
    EXPECT_EQ(TextAt(row + "/TextTotal"), "Price not available");
    Seconds(1.1f);
  }
  const std::string up = Row(kUpList, "Jetpack");
  TapOn("PageShopItem/Column/PanelBuyItem/Tabs/TabUpgrades");
  UiControl::SetText(world->Find(up + "/Price/TextCost"), "-500");
  // The upgrade rows read their labels in the same way: with -500 neither the level nor the coins
  // may move. The reason goes to TextNote, since these rows have no total line.
  TapOn(up + "/ButtonUpgrade");
  EXPECT_EQ(Modules::levelUpgradeRocket, 0);
  EXPECT_EQ(Modules::totalCoin, 5000);
  EXPECT_EQ(TextAt(up + "/TextNote"), "Price not available");
}

TEST_F(ShopTest, UpgradesRaiseTheLevelToTenAndLengthenThePowerUp) {
  OpenShop();
  TapOn("PageShopItem/Column/PanelBuyItem/Tabs/TabUpgrades");
  EXPECT_FALSE(Shown("PageShopItem/Column/PanelBuyItem"));
  const std::string row = Row(kUpList, "Magnet");
  // The bar is looked up on every call, so each reading is the current fill and not a value kept
  // from before an upgrade.
  auto fill = [&] { return world->Find(row + "/LevelBar/Fill")->GetComponent<engine::Image>()->fillAmount; };

  // 500 coins at level 0: all of them, level 1, the next price and a tenth of the bar.
  Modules::totalCoin = 500;
  TapOn(row + "/ButtonUpgrade");
  EXPECT_EQ(Modules::levelUpgradeMagnet, 1);
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Stored("SaveLevelMagnet"), "1");
  EXPECT_EQ(Stored("SaveCoin"), "0");
  EXPECT_EQ(TextAt(row + "/Price/TextCost"), "1000");
  EXPECT_FLOAT_EQ(fill(), 0.1f);
  // EveryUpgradeRowRaisesItsOwnPowerUp checks that the first level adds 3 to this value, so 8 at
  // level 1 means 5 at level 0.
  EXPECT_FLOAT_EQ(Modules::GetTimeItemUse(TypeItems::magnet).x, 8.0f);

  // Too few coins: the bar gives way to the message for a second.
  TapOn(row + "/ButtonUpgrade");
  EXPECT_EQ(Modules::levelUpgradeMagnet, 1);
  EXPECT_FALSE(Shown(row + "/LevelBar"));
  EXPECT_TRUE(Shown(row + "/TextNote"));
  EXPECT_EQ(TextAt(row + "/TextNote"), "Not enough coin");
  Seconds(1.1f);
  EXPECT_TRUE(Shown(row + "/LevelBar"));
  EXPECT_FALSE(Shown(row + "/TextNote"));

  // Up to the top: 1000 + 2000 + ... + 256000.
  Modules::totalCoin = 1000000;
  // Nine taps take level 1 to level 10. They cost 511000 in all, which leaves 489000 of the
  // million.
  for (int level = 1; level < 10; ++level) TapOn(row + "/ButtonUpgrade");
  EXPECT_EQ(Modules::levelUpgradeMagnet, 10);
  EXPECT_EQ(Modules::totalCoin, 1000000 - (1000 + 2000 + 4000 + 8000 + 16000 + 32000 + 64000 + 128000 + 256000));
  EXPECT_EQ(TextAt(row + "/Price/TextCost"), "256000");
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  EXPECT_FLOAT_EQ(Modules::GetTimeItemUse(TypeItems::magnet).y, 40.0f);
  const int coins = Modules::totalCoin;
  TapOn(row + "/ButtonUpgrade");
  // 489000 coins would still pay the 256000 on the label, so only the level can be the reason for
  // this refusal.
  EXPECT_EQ(TextAt(row + "/TextNote"), "Maximum level");
  EXPECT_EQ(Modules::totalCoin, coins);
  Seconds(1.1f);
  // With fewer coins than the price the coins are named first.
  Modules::totalCoin = 255999;
  // 255999 is one coin short at the highest level. Both refusals apply, and the message proves
  // that the coins are checked before the level.
  TapOn(row + "/ButtonUpgrade");
  EXPECT_EQ(TextAt(row + "/TextNote"), "Not enough coin");

  // The level outlives the game.
  Restart();
  // Launch resets Modules, so a level of 10 must have been read from the stored data.
  EXPECT_EQ(Modules::levelUpgradeMagnet, 10);
  OpenShop();
  EXPECT_EQ(TextAt(row + "/Price/TextCost"), "256000");
}

TEST_F(ShopTest, EveryUpgradeRowRaisesItsOwnPowerUp) {
  // Row names and counters do not match by name: Jetpack raises levelUpgradeRocket and Hoverbike
  // raises levelUpgradeCable. The table fixes these pairs, so a crossed connection shows up.
  const struct {
    const char* row;
    int* level;
    TypeItems kind;
  } rows[] = {
      {"Jetpack", &Modules::levelUpgradeRocket, TypeItems::jetpack},
      {"SuperSneaker", &Modules::levelUpgradePower, TypeItems::sneaker},
      {"Magnet", &Modules::levelUpgradeMagnet, TypeItems::magnet},
      {"Multiplier", &Modules::levelUpgradeXPoint, TypeItems::xpoint},
      {"Hoverbike", &Modules::levelUpgradeCable, TypeItems::hoverbike},
      {"HoverboardU", &Modules::levelUpgradeSkis, TypeItems::hoverboard},
  };
  OpenShop();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    // Every row starts at level 0, where an upgrade costs 500. The coins are given again for each
    // row because the one before has spent them.
    Modules::totalCoin = 500;
    const float before = Modules::GetTimeItemUse(r.kind).x;
    // Lower rows are out of view: the button is pressed as a tap would.
    world->Find(Row(kUpList, r.row) + "/ButtonUpgrade")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(*r.level, 1);
    EXPECT_FLOAT_EQ(Modules::GetTimeItemUse(r.kind).x, before + 3.0f);
  }
}

TEST_F(ShopTest, AChestBoxIsOpenedOnTheBoxPageOrKeptForItUntilThere) {
  OpenShop();
  const std::string row = Row(kBuyList, "ChestBox");
  const int price = std::stoi(TextAt(row + "/Price/TextCost"));

  // Without the mystery-box page (a shop alone in a test) the box waits in
  // the profile for it.
  const auto boxPage = GameHooks::startOpenBox;
  // An empty hook stands for a game without the box page. The shop must test for it before
  // calling, and put the paid box in the bank instead.
  GameHooks::startOpenBox = nullptr;
  Modules::totalCoin = price;
  TapOn(row + "/ButtonBuy");
  EXPECT_EQ(Modules::totalCoin, 0);
  EXPECT_EQ(Modules::totalBoxBank, 1);
  EXPECT_EQ(Stored("SaveBoxBank"), "1");
  EXPECT_TRUE(Shown(kShop));
  EXPECT_EQ(TextAt(row + "/TextTotal"), "Saved for the mystery box: 1");
  Seconds(1.1f);
  EXPECT_EQ(TextAt(row + "/TextTotal"), "Use right after purchase");
  TapOn(row + "/ButtonBuy");
  EXPECT_EQ(TextAt(row + "/TextTotal"), "Not enough coin");
  Seconds(1.1f);

  // With the page: it opens there, and knows to come back here.
  int opened = 0;
  // The wrapper counts the calls and then runs the real hook, so the page still opens and can be
  // checked below.
  GameHooks::startOpenBox = [&] {
    ++opened;
    boxPage();
  };
  Modules::totalCoin = price + 5;
  TapOn(row + "/ButtonBuy");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Modules::totalCoin, 5);
  // The box page reads its way back from this name, so the shop has to set it before it hands
  // over.
  EXPECT_EQ(Modules::nextPageOpenBox, "ShopItems");
  EXPECT_EQ(Modules::totalMysteryBox, 0);
  EXPECT_TRUE(Shown("PageOpenBox"));
  EXPECT_FALSE(Shown(kShop));
  // The box banked earlier is still there and the new one was not added to it: a box opened at
  // once does not pass through the bank.
  EXPECT_EQ(Modules::totalBoxBank, 1);
  // The hook is global and the wrapper refers to the local variables opened and boxPage, so the
  // original must be back before the test returns.
  GameHooks::startOpenBox = boxPage;
}

TEST_F(ShopTest, RowsUnfoldOneAtATimeInTenSteps) {
  OpenShop();
  const std::string a = Row(kBuyList, "Hoverboard"), b = Row(kBuyList, "HeadStart");
  // Row() ends at AllElements, while the LayoutElement whose height folds sits on its parent.
  auto height = [&](const std::string& row) {
    return world->Find(row)->transform().parent()->gameObject()->GetComponent<engine::LayoutElement>()->preferredHeight;
  };
  auto fold = [&](const std::string& row) { return world->Find(row + "/ButDown")->GetComponent<ButtonDownItem>(); };
  const float low = height(a);
  TapOn(a + "/ButDown");
  // A tap takes two frames, about 0.03 s, and the unfolding takes ten steps of 0.02 s, or 0.2 s.
  // The row is therefore still moving here and during the second tap.
  EXPECT_TRUE(fold(a)->Animating());
  // A tap while it moves is ignored.
  TapOn(a + "/ButDown");
  Seconds(0.3f);  // more than the ten 0.02 s steps
  // Had the second tap been accepted, the row would have turned back and be closed by now.
  EXPECT_TRUE(fold(a)->statusOpen);
  EXPECT_FLOAT_EQ(height(a), fold(a)->maxHeightItem);
  EXPECT_TRUE(Shown(a + "/Detail"));
  EXPECT_EQ(TextAt(a + "/Detail"), "If you hit an object while riding a hoverboard, your run won't end.");
  // The rows below moved down with it.
  const float below = world->Find(b)->transform().parent()->localPosition().y;

  TapOn(b + "/ButDown");
  Seconds(0.3f);
  // Nothing tapped the first row again. It closes because the second one opened, so at most one
  // row is unfolded.
  EXPECT_FALSE(fold(a)->statusOpen);
  EXPECT_FLOAT_EQ(height(a), low);
  EXPECT_FALSE(Shown(a + "/Detail"));
  EXPECT_TRUE(fold(b)->statusOpen);
  // A larger y is higher on the page: the second row moves back up once the first one above it has
  // folded.
  EXPECT_GT(world->Find(b)->transform().parent()->localPosition().y, below);
  // Tapping the open row folds it again, so having no row open is a valid state.
  TapOn(b + "/ButDown");
  Seconds(0.3f);
  EXPECT_FALSE(fold(b)->statusOpen);
}

TEST_F(ShopTest, PageButtonsAndTheBackKeyLeaveTheShop) {
  OpenShop();
  TapOn("PageShopItem/Column/PanelBuyItem/Tabs/TabUpgrades");
  TapOn("PageShopItem/Column/PanelUpgrades/Tabs/TabBuyItems");
  EXPECT_TRUE(Shown("PageShopItem/Column/PanelBuyItem"));

  // The key is down for a single frame. Both pages react to it, so the home page must not act on
  // the very press that closed the shop.
  Frame(engine::Key::Escape);
  EXPECT_FALSE(Shown(kShop));
  EXPECT_TRUE(Shown("MainGame/UI/UIMenu"));
  EXPECT_FALSE(Shown("Dialogs/MesSetting")) << "the back key that closed the shop opened the settings";

  OpenShop();
  TapOn("PageShopItem/BottomBar/ButtonRank");
  EXPECT_FALSE(Shown(kShop));
  EXPECT_TRUE(Shown("PageAchievement"));
  TapOn("PageAchievement/Buttons/ButtonGoHome");

  // A bought hoverboard shows on the home counter.
  OpenShop();
  Modules::totalCoin = 300;
  // 300 coins are enough for one hoverboard. The sale raises the stock from five to the six
  // expected on the home counter.
  TapOn(Row(kBuyList, "Hoverboard") + "/ButtonBuy");
  TapOn("PageShopItem/BottomBar/ButtonHome");
  Seconds(2.0f);
  EXPECT_EQ(TextAt("MainGame/UI/UIMenu/ButtonSkisMenu/TextTotalSkis"), "6");

  OpenShop();
  TapOn("PageShopItem/BottomBar/ButtonPlay");
  EXPECT_FALSE(Shown(kShop));
  for (int i = 0; i < 600 && Modules::statusGame != StatusGame::play; ++i) Frame();
  EXPECT_EQ(Modules::statusGame, StatusGame::play);
}
