// The balloon flight and the bonus road through their states, as a player
// would see them: status, flags, clips and camera, frame by frame.
#include <string>
#include <vector>

#include "ItemsFixture.h"
#include "engine/anim/Animator.h"
#include "game/hero/CameraController.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Names only the states these tests expect or must rule out; the rest, the menu among them, read
// as "other".
const char* StatusName(StatusGame s) {
  switch (s) {
    case StatusGame::play:
      return "play";
    case StatusGame::flyScene:
      return "flyScene";
    case StatusGame::bonusEffect:
      return "bonusEffect";
    case StatusGame::over:
      return "over";
    default:
      return "other";
  }
}

}  // namespace

class SceneChangeTest : public ItemsTest {
 protected:
  void SetUp() override {
    // Comes first because the base SetUp resets the hooks and globals that are filled in below.
    ItemsTest::SetUp();
    GameHooks::fireTrigger = [](GameObject& o, const std::string& t) { UiControl::FireTrigger(&o, t); };
    GameObject* cam = world.CreateObject("Main Camera");
    camera = cam->AddComponent<CameraController>();
    GameHooks::landBalloon = [](GameObject& ground) {
      // Looks the hero up when called, so the hook keeps working after a test has replaced its
      // hero.
      Modules::mainCharacter->GetComponent<HeroController>()->LandBalloon(ground);
    };
    // The run screen's own bonus effect, with its covering animation.
    content::DataLoader loader(world);
    // Loaded for its templates: PanelBGEffectBonus, instantiated next, comes from this file.
    loader.LoadFile(std::string(ZEM_SOURCE_CONTENT_DIR) + "/ui/city.json");
    GameObject* panel = world.Instantiate(world.FindTemplate("PanelBGEffectBonus"), nullptr);
    panel->SetActive(false);
    Modules::panelBGEffectBonus = panel;
  }

  // Steps until `done` or the limit, writing one line whenever what a
  // player would notice changes.
  std::vector<std::string> Watch(const std::function<bool()>& done, int limit = 60 * 30) {
    std::vector<std::string> events;
    std::string last;
    for (int i = 0; i < limit; ++i) {
      world.Step(kFrame);
      std::string now = StatusName(Modules::statusGame);
      if (hero->mesFlyBalloon) now += " climb";
      if (hero->isFlying) now += " high";
      if (Modules::useBonus) now += " bonus";
      if (hero->hideMeshBonus) now += " hidden";
      if (hero->overBonusRoad) now += " ending";
      if (now != last) events.push_back(now);
      last = now;
      if (done()) break;
    }
    return events;
  }

  CameraController* camera = nullptr;
};

TEST_F(SceneChangeTest, TheBalloonClimbsStaysUpDropsAndIsLeftOnTheGround) {
  StartRun();
  // The test's own height and hover time, so the peak checked below is 20 whatever the hero's
  // content says.
  hero->balloonHeight = 20.0f;
  hero->timeFlying = 0.5f;
  const Vec3 cameraOffset = camera->deltaPoint;
  GameObject* home = world.CreateObject("Segment");
  // Placed where the hero stands, so it is taken within the next two frames; its parent is
  // remembered to check that it is handed back.
  GameObject* balloon = Item(TypeItems::balloon, Vec3(0.0f, 1.0f, 0.0f), true, home);
  Frames(2);
  ASSERT_EQ(hero->myHotAirBalloon.Get(), balloon);
  // While flying, the balloon hangs under the hero and moves with it.
  EXPECT_EQ(balloon->transform().parent(), &hero->transform());
  EXPECT_FLOAT_EQ(camera->deltaPoint.y, cameraOffset.y + 3.0f);

  // Swipes do nothing while the balloon is up.
  hero->MoveLeft(true);
  hero->MoveUp(true);
  EXPECT_EQ(hero->numberLaneNew, 0);
  EXPECT_EQ(hero->addMoreMove, 0);

  float top = 0.0f;
  const std::vector<std::string> events = Watch([&] {
    // `done` runs once after every step, so this samples each frame of the flight, the last one
    // included.
    top = std::max(top, hero->transform().position().y);
    return Modules::statusGame == StatusGame::play;
  });
  // The second plain "flyScene" is the drop: climb and high are both off, but the status turns to
  // play only on landing.
  EXPECT_EQ(events,
            (std::vector<std::string>{"flyScene", "flyScene climb", "flyScene climb high", "flyScene", "play"}));
  EXPECT_NEAR(top, 20.0f, 0.01f);
  EXPECT_EQ(camera->deltaPoint, camera->originDeltaPoint);
  // Landed: the balloon stands on the ground, then goes back to its segment, hidden.
  EXPECT_NE(balloon->transform().parent(), &hero->transform());
  // The balloon is left standing for a while first; 3.2 s is enough for it to be put away.
  Seconds(3.2f);
  EXPECT_EQ(balloon->transform().parent(), &home->transform());
  EXPECT_FALSE(balloon->activeSelf());
  EXPECT_FALSE(hero->myHotAirBalloon);
}

TEST_F(SceneChangeTest, ABalloonTakenInAFlightEndsItWithoutItsFallClip) {
  // The three effects that already hold the hero in the air, each on a hero of its own.
  for (TypeItems flight : {TypeItems::jetpack, TypeItems::hoverbike, TypeItems::trampoline}) {
    StartRun();
    hero->RunFunctionItem(flight, 0.0f, false);
    Frames(5);
    // Put at the hero's current position, since by now it may have left the road.
    Item(TypeItems::balloon, hero->transform().position());
    Frames(2);
    EXPECT_EQ(Modules::statusGame, StatusGame::flyScene) << static_cast<int>(flight);
    EXPECT_FALSE(Modules::useRocket || Modules::useCable || Modules::useJumper) << static_cast<int>(flight);
    // The clip marker must show the balloon's clip, not one started by the flight as it ended.
    EXPECT_EQ(hero->mesAniRunNow, TypeAniRun::balloonUp) << static_cast<int>(flight);
    EXPECT_FALSE(Modules::GetChildObject(hero->gameObject(), "Rocket"));
    EXPECT_FALSE(Modules::GetChildObject(hero->gameObject(), "Cable"));
    world.Destroy(hero->gameObject());
    hero->DestroyBalloon();
    Frames(1);
    // Clears the run's globals, so the next flight starts without the flyScene status.
    Modules::ResetGame();
  }
}

// Takes the whole bonus road once for each ending, with a new hero each time: launch, hidden wait,
// running, ending, and the fall back into the normal scene.
TEST_F(SceneChangeTest, TheBonusRoadLaunchesHidesTheHeroRunsAndEndsInEachOfItsThreeWays) {
  const struct {
    const char* name;
    // Brings the ending about: a drop below the floor, a direct crash call, or a box laid on the
    // hero.
    std::function<void(HeroController&)> end;
    TypeAniRun clip;
  } ends[] = {
      {"trap floor", [](HeroController& h) { h.transform().SetPosition(Vec3(0.0f, -6.0f, 0.0f)); },
       TypeAniRun::fallNormal},
      {"barrier", [](HeroController& h) { h.ColliderWithBarrier(TypeFalling::front); }, TypeAniRun::dieBack},
      {"bonus box", [this](HeroController& h) { Item(TypeItems::boxBonus, h.transform().position()); },
       TypeAniRun::idleMenu},
  };
  for (const auto& e : ends) {
    StartRun();
    Modules::totalSkis = 3;
    hero->UseSkis();  // taken on the hoverboard: the board goes, no crash
    Frames(2);
    // Counted after UseSkis has taken its board from stock, so any later rise can only be a
    // reward.
    const int stock = Modules::totalKey + Modules::totalSkis + Modules::totalHeadStart + Modules::totalScoreBooster;
    GameObject* gate = Item(TypeItems::roadBonus, Vec3(0.0f, 1.0f, 0.0f));
    Frames(1);
    gate->SetActive(false);  // the road carries it away
    EXPECT_FALSE(Modules::useSkis) << e.name;
    EXPECT_FALSE(Modules::allowUseHoverbike) << e.name;

    // Launch, the screen covered, the hero hidden at the top until the road is ready.
    std::vector<std::string> events = Watch([&] { return hero->hideMeshBonus; });
    EXPECT_EQ(events, (std::vector<std::string>{"bonusEffect bonus", "bonusEffect bonus hidden"})) << e.name;
    EXPECT_NEAR(hero->transform().position().y, hero->jumpBonusHeight, 0.01f) << e.name;
    EXPECT_EQ(camera->Angles(), Vec3(25.0f, 0.0f, 0.0f)) << e.name;
    Seconds(0.5f);
    // Nothing in this fixture raises the flag, so without this line the hero would stay hidden.
    Modules::startBonusRoad = true;  // what the terrain stream raises once the bonus scene has turned round
    events = Watch([&] { return hero->doneJumpHero && Modules::statusGame == StatusGame::play; });
    EXPECT_EQ(events, (std::vector<std::string>{"play bonus"})) << e.name;
    EXPECT_TRUE(hero->myCollider->activeSelf()) << e.name;

    e.end(*hero);
    // The trap and the barrier may show their effect in the first frame, but the box is an item
    // that has to be touched, so one more "play bonus" line can come first and is dropped below.
    events = Watch([&] { return !Modules::useBonus; });
    // A pickup is met in the next physics step.
    if (!events.empty() && events.front() == "play bonus") events.erase(events.begin());
    EXPECT_EQ(events, (std::vector<std::string>{"bonusEffect bonus ending", "play"})) << e.name;
    EXPECT_NE(Modules::statusGame, StatusGame::over) << e.name;
    // A crash here must not leave the save-me box waiting to open later.
    EXPECT_FALSE(hero->IsInvoking("ShowBoxSaveMe")) << e.name;
    // Back in the middle lane, falling from the hoverbike's height into the normal scene.
    EXPECT_EQ(hero->numberLaneOld, 0) << e.name;
    // The hero is already falling when the flag clears, hence the loose half unit.
    EXPECT_NEAR(hero->transform().position().y, hero->jumpCableHeight, 0.5f) << e.name;
    EXPECT_TRUE(Modules::allowUseHoverbike) << e.name;
    const int after = Modules::totalKey + Modules::totalSkis + Modules::totalHeadStart + Modules::totalScoreBooster;
    // The clip serves only to tell the box apart: its case must raise the stock, the other two
    // must not.
    EXPECT_EQ(after > stock, e.clip == TypeAniRun::idleMenu) << e.name;
    world.Destroy(hero->gameObject());
    Frames(1);
    Modules::ResetGame();
  }
}

TEST_F(SceneChangeTest, ABonusBoxPaysEachOfItsFourRewards) {
  StartRun();
  const struct {
    int* stock;
    int amount;
  } rewards[] = {{&Modules::totalKey, 15},
                 {&Modules::totalSkis, 15},
                 {&Modules::totalHeadStart, 10},
                 {&Modules::totalScoreBooster, 7}};
  int seen[4] = {0, 0, 0, 0};
  // Four equally likely rewards would come up about 20 times each in 80 draws; more than 8 each is
  // a loose lower bound.
  for (int i = 0; i < 80; ++i) {
    // These two stocks have caps. Emptied each round, they leave room for the full 10 or 7; left
    // to grow, a payment would be cut short.
    Modules::totalHeadStart = Modules::totalScoreBooster = 0;
    int before[4];
    for (int k = 0; k < 4; ++k) before[k] = *rewards[k].stock;
    // The box pays only on the bonus road, so the flag is set by hand instead of playing the
    // launch.
    Modules::useBonus = true;
    Modules::statusGame = StatusGame::play;
    hero->RunFunctionItem(TypeItems::boxBonus, 0.0f, false);
    int paid = 0;
    for (int k = 0; k < 4; ++k)
      if (*rewards[k].stock != before[k]) {
        EXPECT_EQ(*rewards[k].stock - before[k], rewards[k].amount) << k;
        ++seen[k];
        ++paid;
      }
    // Exactly one stock may change for each box.
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(hero->overBonusRoad);
    // The box also starts the end of the bonus road. No frames run in this loop, so the flag and
    // the pending call are cleared by hand before the next box.
    hero->overBonusRoad = false;
    hero->CancelInvoke("CheckEffectBonusDone");
  }
  for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 8) << k;
  // Off the bonus road a box pays nothing.
  Modules::useBonus = false;
  const int keys = Modules::totalKey;
  hero->RunFunctionItem(TypeItems::boxBonus, 0.0f, false);
  EXPECT_EQ(Modules::totalKey, keys);
}
