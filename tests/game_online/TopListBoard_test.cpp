// A top-list answer built into a board as the results page shows it: rows
// by position (an empty line moves the later ones), every second row tinted,
// the loading panel hidden once built and shown again for an empty answer.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/TopListBoard.h"

namespace {

// Feeds answer strings to top_list::Show and reads back the board built from a small row template.
// SetUp creates the template, parent, position and loading panel that Show works from. Show leaves
// its result in board.shown, and Rows collects one named text from each active row there, so it
// needs a successful Show first. The tests check the return value, the panel and the board
// together, for good, empty and malformed answers.
class TopListBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modules::ResetToDefaults();
    engine::GameObject* tmpl = world.CreateObject("ListTempCountry");
    engine::GameObject* content = world.CreateObject("Content", tmpl);
    engine::GameObject* item = world.CreateObject("Item", content);
    item->AddComponent<engine::Image>();
    for (const char* part : {"Name", "Score", "Index"}) world.CreateObject(part, item)->AddComponent<engine::Text>();
    world.CreateObject("Avatar", item)->AddComponent<engine::Image>();
    world.MakeTemplate(tmpl);
    board.listTemplate = tmpl;
    board.parent = world.CreateObject("ParentListCountry");
    board.position = {0.0f, -40.0f, 0.0f};
    board.panelLoading = world.CreateObject("PanelLoadingC");
    world.Step(1.0f / 60.0f);
  }
  std::vector<std::string> Rows(const char* part) {
    std::vector<std::string> out;
    engine::GameObject* content = board.shown->FindDescendant("Content");
    for (engine::Transform* row : content->transform().children())
      if (row->gameObject()->activeSelf()) out.push_back(UiControl::GetText(row->gameObject()->FindDescendant(part)));
    return out;
  }
  engine::World world;
  TopListBoard board;
};

}  // namespace

TEST_F(TopListBoardTest, RowsKeepTheirPositionsAndEverySecondOneIsTinted) {
  // The blank third line builds no row but still uses up position 3, so Cy, the third row built,
  // is numbered 4.
  ASSERT_TRUE(top_list::Show(board, "Ana;Null;5000\nBo;Null;1200\n\nCy;Null;800\n", false));
  EXPECT_EQ(Rows("Name"), (std::vector<std::string>{"Ana", "Bo", "Cy"}));
  EXPECT_EQ(Rows("Index"), (std::vector<std::string>{"1", "2", "4"}));
  EXPECT_EQ(Rows("Score"), (std::vector<std::string>{"5000", "1200", "800"}));
  engine::GameObject* content = board.shown->FindDescendant("Content");
  const auto& rows = content->transform().children();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->gameObject()->GetComponent<engine::Image>()->color, engine::Color(1.0f));
  EXPECT_EQ(rows[1]->gameObject()->GetComponent<engine::Image>()->color, Modules::colorListLine);
  EXPECT_EQ(rows[2]->gameObject()->GetComponent<engine::Image>()->color, Modules::colorListLine) << "position 3";
  EXPECT_FALSE(board.panelLoading->activeSelf());
  EXPECT_FLOAT_EQ(board.shown->transform().localPosition().y, -40.0f);
  EXPECT_EQ(board.shown->transform().parent(), &board.parent->transform());
}

TEST_F(TopListBoardTest, AnEmptyAnswerShowsLoadingAgainAndANewAnswerReplacesTheBoard) {
  ASSERT_TRUE(top_list::Show(board, "Ana;Null;5000", false));
  // Held as a Ref, not a raw pointer, so that it can still be tested once the board it refers to
  // is destroyed.
  const engine::Ref<engine::GameObject> first = board.shown;
  EXPECT_FALSE(top_list::Show(board, "null", false));
  EXPECT_TRUE(board.panelLoading->activeSelf());
  EXPECT_EQ(board.shown.Get(), first.Get()) << "an empty answer keeps the board";
  ASSERT_TRUE(top_list::Show(board, "Bo;Null;10\nCy;Null;9", false));
  world.Step(1.0f / 60.0f);
  EXPECT_FALSE(first) << "the old board is gone";
  EXPECT_EQ(Rows("Name"), (std::vector<std::string>{"Bo", "Cy"}));
  // A malformed answer builds nothing and keeps what is shown.
  engine::GameObject* shown = board.shown.Get();
  EXPECT_FALSE(top_list::Show(board, "Dee;Null", false));
  EXPECT_EQ(board.shown.Get(), shown);

  // The copy refers to the same panel object as board. The panel is hidden first, so a reload
  // request would show up as the panel turning active.
  TopListBoard race = board;
  race.reloadOnEmpty = false;
  race.panelLoading->SetActive(false);
  EXPECT_FALSE(top_list::Show(race, "", false));
  EXPECT_FALSE(race.panelLoading->activeSelf()) << "the race list leaves everything as it was";
}
