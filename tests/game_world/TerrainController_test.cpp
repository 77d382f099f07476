// The terrain stream: placing, recycling, variants and replays, speed steps,
// the distance score and the bonus scene.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "WorldFixture.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/SaveLoadData.h"

using worldtest::SegmentKind;

namespace {

// Gives the stream the shared state it reads and writes through Modules: the tutorial flag and the
// score label. The tests set speed, status and saved position there themselves. With speedGame at
// 1, numEditSpeed is the distance in units per second, so 6 moves the row 0.1 unit in a frame at
// 60 frames a second.
class StreamTest : public ::testing::Test, public worldtest::WorldFixture {
 protected:
  StreamTest() {
    // With "YES" the distance would not score and the row would stay on the first segments, so
    // every test starts with the tutorial off.
    Modules::gameGuide = "NO";
    scoreLabel = world.CreateObject("TextScorePlay");
    scoreLabel->AddComponent<engine::Text>();
    Modules::textScorePlay = scoreLabel;
  }
  const std::string& ShownScore() const { return scoreLabel->GetComponent<engine::Text>()->text; }

  // Six plain kinds of 10 units, one scene of them in order.
  TerrainController* PlainStream() {
    BuildPool({{"S0"}, {"S1"}, {"S2"}, {"S3"}, {"S4"}, {"S5"}}, {{"S0", "S1", "S2", "S3", "S4", "S5"}});
    return MakeController({0});
  }

  engine::GameObject* scoreLabel = nullptr;
};

// The row starts at the saved position 2 with its centre at 1, and each next centre is 10 further
// on. At half a unit per frame the first centre needs about 42 frames to go from 1 to -20, the
// recycling point: half its length (5) plus destanShowMore (15). The list then wraps, so S0
// follows S5.
TEST_F(StreamTest, ResetLaysTheSavedRowAndRecyclesASegmentOnceItIsDestanShowMoreBehind) {
  TerrainController* t = PlainStream();
  Modules::indexRunTerrain = 2;
  Modules::pointRunTerrain = 1.0f;
  t->ResetTerrain();
  EXPECT_EQ(Codes(*t), (std::vector<std::string>{"S2", "S3", "S4", "S5"}));
  EXPECT_EQ(Centres(*t), (std::vector<float>{1.0f, 11.0f, 21.0f, 31.0f}));

  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1.0f;
  t->numEditSpeed = 30.0f;  // half a unit per frame at 60 frames a second
  engine::GameObject* first = t->listShowTerrain.front();
  int frames = 0;
  while (t->listShowTerrain.front() == first && frames < 1000) {
    // Checked before each frame, so a segment already past the limit but still in the row fails
    // here; the bounds after the loop allow one frame's movement beyond -20.
    ASSERT_GT(first->transform().position().z, -0.5f * 10.0f - t->destanShowMore) << "kept too long";
    Frames(1);
    ++frames;
  }
  // Recycled in the first frame its near edge was 15 units behind the hero.
  EXPECT_LE(first->transform().position().z, -20.0f);
  EXPECT_GT(first->transform().position().z, -20.6f);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(Codes(*t), (std::vector<std::string>{"S3", "S4", "S5", "S0"}));
  const std::vector<float> z = Centres(*t);
  for (size_t i = 1; i < z.size(); ++i) EXPECT_NEAR(z[i] - z[i - 1], 10.0f, 1e-3f) << "no gap, no overlap";
}

// The normal scenes are listed as 1, then 0, so that falling back to the first normal scene (the
// T0 row) can be told apart from falling back to scene 0.
TEST_F(StreamTest, ASavedStateTheLevelDataNoLongerHasStartsTheFirstNormalScene) {
  BuildPool({{"S0"}, {"S1"}, {"T0"}}, {{"S0", "S1"}, {"T0", "T0", "T0", "T0"}});
  TerrainController* t = MakeController({1, 0});
  struct Case {
    int scene, position;
    std::vector<std::string> row;
  };
  const Case cases[] = {{7, 1, {"T0", "T0", "T0", "T0"}},  // no scene 7 any more
                        {-1, 0, {"T0", "T0", "T0", "T0"}},
                        {0, 5, {"S0", "S1", "S0", "S1"}},    // past the list: wraps as usual
                        {0, -3, {"S0", "S1", "S0", "S1"}}};  // a bad position starts the scene over
  // Position 5 in a list of two codes restarts at S0; taking 5 modulo 2 would have started at S1.
  // The saved codes "S1;S0" change nothing here, because these kinds have no alternatives to
  // choose from.
  for (const Case& c : cases) {
    Modules::indexTypeTerrain = c.scene;
    Modules::indexRunTerrain = c.position;
    Modules::pointRunTerrain = 4.0f;
    Modules::listCodeTerrain = "S1;S0";
    t->ResetTerrain();
    EXPECT_EQ(Codes(*t), c.row) << c.scene << "/" << c.position;
  }
}

// Saves a row that has already been recycled and had variants drawn, then resets and expects the
// same row back. Kinds of different lengths make a wrong segment show up in the centres as well as
// in the codes.
TEST_F(StreamTest, SavedRowReplaysSegmentBySegmentAndVariantByVariant) {
  // Every A may turn into V; V itself waits further down the list.
  BuildPool({{"A", 20.0f, {"V"}, 100}, {"B", 30.0f}, {"C", 25.0f}, {"V", 40.0f}},
            {{"A", "B", "A", "C", "B", "C", "V", "V", "B", "C"}});
  TerrainController* t = MakeController({0});
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1.0f;
  t->numEditSpeed = 120.0f;
  t->ResetTerrain();
  Frames(300);  // several recycles, variants drawn on the way
  Modules::statusGame = StatusGame::over;
  Modules::runGameOverEffect = true;

  // Stores the shown row both in Modules and in the saved data: the codes from front to back
  // joined by ";" with none at the end, as in "V;B;C", the list index, and the front segment's
  // centre.
  TerrainController::UpdateIndexRunTerrain();
  const std::vector<std::string> codes = Codes(*t);
  const std::vector<float> centres = Centres(*t);
  std::string joined;
  for (const auto& c : codes) joined += (joined.empty() ? "" : ";") + c;
  EXPECT_EQ(Modules::listCodeTerrain, joined);
  EXPECT_EQ(SaveLoadData::LoadData("SaveCodeRunTerrain", true), joined);
  EXPECT_EQ(SaveLoadData::LoadData("SaveIndexRunTerrain", true), std::to_string(Modules::indexRunTerrain));
  EXPECT_FLOAT_EQ(Modules::pointRunTerrain, centres.front());

  engine::Random::Seed(999);  // the replay must not depend on the draws
  t->ResetTerrain();
  EXPECT_EQ(Codes(*t), codes);
  const std::vector<float> replayed = Centres(*t);
  // Only the front centre is saved, so the others must be worked out again from the segment
  // lengths; that is why they are compared with a small tolerance.
  ASSERT_EQ(replayed.size(), centres.size());
  for (size_t i = 0; i < centres.size(); ++i) EXPECT_NEAR(replayed[i], centres[i], 1e-3f);
}

// A's own chance of a variant is 0, so V or W can only appear in slot 0 because a saved code asked
// for it. For "V;B" the V at position 1 is passed over, the one at position 6 is shown, and "B" is
// left for the next slot. A code that cannot be used is still removed, and A itself is shown.
TEST_F(StreamTest, ReplayedCodesChooseAmongTheSlotsAlternativesOnly) {
  // Slot 0 is A with alternatives V and W; positions 1..4 are never taken.
  BuildPool({{"A", 10.0f, {"V", "W"}, 0}, {"B"}, {"V"}, {"W"}}, {{"A", "V", "B", "B", "B", "W", "V"}});
  TerrainController* t = MakeController({0});
  auto* pool = Modules::poolTerrains->GetComponent<CreatePoolTerrains>();
  const auto& segments = pool->listUseTerrain[0].listTerrain;
  struct Case {
    std::string saved;
    bool vAtSixShown;  // pool position 6 (a free V) is busy before the placement
    std::string placed;
    std::string left;
    size_t poolPosition;
  };
  const Case cases[] = {
      {"V;B", false, "V", "B", 6},  // V at position 1 lies in the protected window
      {"W", false, "W", "", 5},
      {"B;C", false, "A", "C", 0},  // not an alternative: the slot's own, code consumed
      {"V", true, "A", "", 0},      // the only free V is shown already
  };
  for (const Case& c : cases) {
    // Empties the row, so that exactly one segment is in it after the placement below.
    t->HideShownTerrains();
    if (c.vAtSixShown) segments[6]->SetActive(true);
    // Points the stream at slot 0 again, since each placement moves it on by one whichever segment
    // was chosen.
    t->runCodeTerrain = 0;
    t->listCodeTerrain = c.saved;
    t->AddNewTerrain(false);
    ASSERT_EQ(t->listShowTerrain.size(), 1u);
    EXPECT_EQ(Codes(*t).front(), c.placed) << c.saved;
    EXPECT_EQ(t->listShowTerrain.front().Get(), segments[c.poolPosition].Get()) << c.saved;
    EXPECT_EQ(t->listCodeTerrain, c.left) << c.saved;
    EXPECT_EQ(t->runCodeTerrain, 1);
    // In the busy case this segment was activated by hand and is not in the row, so it is hidden
    // by hand as well.
    segments[6]->SetActive(false);
  }
}

// The step comes every 3 s, and the cap is applied one step late: 0.98 is still below 1.0, so the
// step at 12 s gives 1.08, and the one at 15 s brings it back to 1.0 and ends the repeating call.
TEST_F(StreamTest, SpeedGrowsByStepEveryIntervalUpToTheCap) {
  TerrainController* t = PlainStream();
  t->stepSpeedMove = 0.1f;
  Modules::maxSpeedGame = 1.0f;
  Modules::speedGame = 0.78f;
  Modules::statusGame = StatusGame::menu;
  t->ResetTerrain();
  // Stopping at 3.5 s puts each later reading half a second after a step, so rounding in the frame
  // times cannot move a step across a reading.
  Frames(35, 0.1f);  // 3.5 s on the menu: the rhythm runs, the speed stays
  EXPECT_FLOAT_EQ(Modules::speedGame, 0.78f);
  EXPECT_TRUE(t->IsInvoking("UpdateSpeedMap"));

  Modules::statusGame = StatusGame::play;
  const float expected[] = {0.88f, 0.98f, 1.08f, 1.0f, 1.0f};  // steps at 6, 9, 12 s; capped at 15 s
  for (float e : expected) {
    Frames(30, 0.1f);
    EXPECT_NEAR(Modules::speedGame, e, 1e-4f);
  }
  EXPECT_FALSE(t->IsInvoking("UpdateSpeedMap")) << "no more steps until the next reset";
}

TEST_F(StreamTest, DistanceScoreUsesTheMultiplierAndSkipsTheTutorial) {
  TerrainController* t = PlainStream();
  t->ResetTerrain();
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1.0f;
  Modules::xPointPlayer = 3;
  t->numEditSpeed = 6.0f;  // 0.1 unit per frame
  Frames(100);
  // 100 frames of 0.1 unit make 10 units, and the multiplier of 3 turns them into 30 points.
  EXPECT_NEAR(Modules::scorePlayer, 10.0f * 3.0f, 0.05f);
  EXPECT_EQ(ShownScore(), "0000030");

  Modules::gameGuide = "YES";
  const float before = Modules::scorePlayer;
  Frames(100);
  EXPECT_FLOAT_EQ(Modules::scorePlayer, before);

  struct Label {
    float score;
    const char* text;
  };
  // The score is rounded to a whole number (41.6 gives 42) and padded with zeros to seven digits;
  // a longer number keeps all its digits.
  for (const Label& l :
       {Label{0.0f, "0000000"}, Label{12345.0f, "0012345"}, Label{12345678.0f, "12345678"}, Label{41.6f, "0000042"}}) {
    char text[24];
    TerrainController::FormatScore(l.score, text);
    EXPECT_STREQ(text, l.text);
  }
}

TEST_F(StreamTest, TutorialCyclesTheFirstSegments) {
  TerrainController* t = PlainStream();
  Modules::gameGuide = "YES";
  t->ResetTerrain();
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1.0f;
  t->numEditSpeed = 120.0f;
  std::set<std::string> seen;
  // Codes are gathered every frame because segments leave the row as it moves. At 2 units a frame
  // the run is far longer than the whole list, so S4 and S5 would turn up if the tutorial let them
  // in.
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    for (const auto& c : Codes(*t)) seen.insert(c);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"S0", "S1", "S2", "S3"}));
  EXPECT_FLOAT_EQ(Modules::scorePlayer, 0.0f);
}

// The bonus row is laid from 0 towards -z, runs towards +z while the speed climbs, then turns
// round and runs forwards at the speed the player had before.
TEST_F(StreamTest, BonusSceneRunsBackwardsRampsUpAndTurnsRound) {
  BuildPool({{"N0", 20.0f}, {"N1", 20.0f}, {"B0", 10.0f}, {"B1", 10.0f}},
            {{"N0", "N1", "N0", "N1", "N0", "N1"}, {"B0", "B1", "B0", "B1", "B0", "B1", "B0", "B1"}});
  TerrainController* t = MakeController({0}, {1});
  t->ResetTerrain();
  Modules::statusGame = StatusGame::bonusEffect;
  Modules::speedGame = 1.2f;
  t->SetBonusScene();
  EXPECT_EQ(t->listShowTerrain.size(), 5u);
  EXPECT_EQ(Centres(*t), (std::vector<float>{0.0f, -10.0f, -20.0f, -30.0f, -40.0f}));
  EXPECT_EQ(t->runCodeTerrain, 2);
  // The normal scene is remembered here, so that SetNewScene(-1) can return to it at the end of
  // the test.
  EXPECT_EQ(t->oldIndexScenesNow, 0);

  // 85 frames are about 1.42 s, still inside the hold; 15 more make about 1.67 s, after the first
  // increase and before the second at 1.75 s.
  Frames(85);  // held for 1.5 s, then +0.75 every 0.25 s
  EXPECT_NEAR(Modules::speedGame, 0.0f, 1e-6f);
  Frames(15);
  EXPECT_NEAR(Modules::speedGame, 0.75f, 1e-6f);
  int frames = 0;
  while (!Modules::startBonusRoad && frames++ < 2000) {
    engine::GameObject* first = t->listShowTerrain.front();
    const float z = first->transform().position().z;
    Frames(1);
    // The turn happens inside a frame and restores the old speed, so the checks for running
    // backwards no longer apply to that frame.
    if (Modules::startBonusRoad) break;
    EXPECT_GE(first->transform().position().z, z) << "the bonus world runs towards +z";
    EXPECT_FLOAT_EQ(Modules::scorePlayer, 0.0f) << "no score while running backwards";
    // 10.5 is 14 increases of 0.75, the most the backward run may reach.
    EXPECT_LE(Modules::speedGame, 10.5f);
  }
  ASSERT_TRUE(Modules::startBonusRoad);
  EXPECT_FLOAT_EQ(Modules::speedGame, 1.2f) << "the saved speed returns";
  EXPECT_FALSE(t->IsInvoking("UpdateSpeedBack"));
  EXPECT_EQ(t->runFront, 1);
  const std::vector<float> z = Centres(*t);
  for (size_t i = 1; i < z.size(); ++i) EXPECT_NEAR(z[i] - z[i - 1], 10.0f, 1e-3f) << "row reversed, growing ahead";
  EXPECT_EQ(t->GetPointRunTerrain(), engine::Vec4(0.0f)) << "a game over here saves scene 0, position 0";

  t->SetNewScene(-1);
  EXPECT_EQ(t->indexScenesNow, 0);
  EXPECT_EQ(t->oldIndexScenesNow, -1);
  EXPECT_EQ(t->listShowTerrain.size(), 4u);
}

TEST_F(StreamTest, CrashSlidesTheWorldBackThreeUnits) {
  TerrainController* t = PlainStream();
  t->ResetTerrain();
  Modules::statusGame = StatusGame::over;
  const float start = t->listShowTerrain.front()->transform().position().z;
  // Twelve steps of 0.25 would make exactly 3.0, and the slide ends with the thirteenth, at 3.25.
  // The run goes on past that point, so the exact distance also shows that the world stops.
  Frames(40);
  EXPECT_TRUE(Modules::runGameOverEffect);
  EXPECT_NEAR(t->listShowTerrain.front()->transform().position().z, start + 3.25f, 1e-4f);  // 13 steps of 0.25
}

}  // namespace

namespace {

// The panel shows the friend to beat next. When the score passes that friend, an effect copy takes
// over the name and picture the panel had, the entry leaves the lists, and the panel moves on to
// the next one.
TEST_F(StreamTest, ScoreToBeatMarkerWalksDownTheFriendsList) {
  TerrainController* t = PlainStream();
  auto label = [&](engine::GameObject* parent, const char* name) {
    engine::GameObject* o = world.CreateObject(name, parent);
    o->AddComponent<engine::Text>();
    return o;
  };
  auto picture = [&](engine::GameObject* parent) {
    engine::GameObject* o = world.CreateObject("Avatar", parent);
    o->AddComponent<engine::Image>()->sprite = "me";
    return o->GetComponent<engine::Image>();
  };
  engine::GameObject* panel = world.CreateObject("PanelHighScoreNow");
  engine::Image* avatar = picture(panel);
  engine::GameObject* name = label(panel, "TextHighScore");
  name->GetComponent<engine::Text>()->text = "CAROL";
  engine::GameObject* difference = label(nullptr, "TextHighScore");
  engine::GameObject* effect = world.CreateTemplate("EffectAvatar");
  picture(effect);
  label(effect, "TextHighScore");
  engine::GameObject* effects = world.CreateObject("Effects");
  // Both must be set before ResetTerrain, which makes the effect copies that are shown later.
  t->effectAvatar = effect;
  t->containEffectAvatar = effects;
  Modules::panelHighScoreNow = panel;
  Modules::textHighScore = difference;
  Modules::iconAvatarNull = "nobody";
  // Best friend first, the one to beat next last.
  Modules::fbHighScore = {30.0f, 10.0f};
  // The three friend lists share one index and shrink together from the back; totalScoreNow must
  // match the last score, here carol's 10.
  Modules::fbNameEnemy = {"ann", "carol"};
  Modules::fbAvatarEnemy = {"http://pictures/ann", "http://pictures/carol"};
  Modules::totalScoreNow = 10.0f;
  std::vector<std::string> asked;
  // Answers at once, so the new picture is already on the panel when the frame ends.
  GameHooks::downloadPicture = [&](const std::string& url, std::function<void(const std::string&)> done) {
    asked.push_back(url);
    done("ann.png");
  };

  t->ResetTerrain();
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1.0f;
  t->numEditSpeed = 6.0f;  // 0.1 point per frame
  // 30 frames bring 3 points, which leaves 7 of the 10 to go.
  Frames(30);
  EXPECT_EQ(difference->GetComponent<engine::Text>()->text, "7");
  Frames(71);  // past 10: carol is beaten, ann is next
  // The unused copies are children of the container too, so only the active ones count as shown.
  auto shownEffects = [&] {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* child : effects->transform().children())
      if (child->gameObject()->activeSelf()) out.push_back(child->gameObject());
    return out;
  };
  ASSERT_EQ(shownEffects().size(), 1u);
  engine::GameObject* shown = shownEffects()[0];
  EXPECT_EQ(shown->FindDescendant("Avatar")->GetComponent<engine::Image>()->sprite, "me");
  EXPECT_EQ(shown->FindDescendant("TextHighScore")->GetComponent<engine::Text>()->text, "CAROL");
  EXPECT_EQ(name->GetComponent<engine::Text>()->text, "ANN");
  EXPECT_EQ(asked, (std::vector<std::string>{"http://pictures/ann"}));
  EXPECT_EQ(avatar->sprite, "ann.png");
  EXPECT_FLOAT_EQ(Modules::totalScoreNow, 30.0f);
  EXPECT_EQ(Modules::fbHighScore, (std::vector<float>{30.0f}));
  EXPECT_TRUE(panel->activeSelf());

  // 301 frames in all give about 30.1 points, just past ann's 30. Carol's effect has run out by
  // then and ann's has only just appeared, so one is visible.
  Frames(200);  // past 30: ann is beaten too, the last one hides the panel
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(Modules::fbHighScore.empty() && Modules::fbNameEnemy.empty() && Modules::fbAvatarEnemy.empty());
  world.FlushDestroys();
  EXPECT_EQ(shownEffects().size(), 1u) << "each effect goes after 1 s";
  EXPECT_EQ(effects->transform().childCount(), 6) << "both were shown from the copies made at the reset";
  // The hook refers to the local list of requests, so it must not outlive this test.
  GameHooks::downloadPicture = nullptr;
}

}  // namespace

namespace {

// The list has six codes, so index 6 is one past its end. With useBonus set nothing is placed and
// the index stays at 6; without it the list starts over, S0 is placed and the index becomes 1.
TEST_F(StreamTest, TheBonusRoadHoldsTheRowAtTheEndOfTheList) {
  TerrainController* t = PlainStream();
  for (bool useBonus : {true, false}) {
    t->HideShownTerrains();
    Modules::useBonus = useBonus;
    t->runCodeTerrain = 6;  // past the last code
    t->AddNewTerrain(false);
    if (useBonus) {
      EXPECT_TRUE(t->listShowTerrain.empty());
      EXPECT_EQ(t->runCodeTerrain, 6);
    } else {
      EXPECT_EQ(Codes(*t), (std::vector<std::string>{"S0"}));
      EXPECT_EQ(t->runCodeTerrain, 1);
    }
  }
}

}  // namespace
