// The city's look: the horizon's sway, the fog of the balloon flight, the
// traffic and rail signals, the bonus road's trap floor coming back, the
// turning sky, spinners and one-shot effects.
#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineTypes.h"
#include "engine/anim/Animated.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/sound/AudioSource.h"
#include "game/base/Modules.h"
#include "game/hero/HeroTypes.h"
#include "game/hero/ShadowFixed.h"
#include "game/world/BonusRoadDown.h"
#include "game/world/ChangeHeightFog.h"
#include "game/world/ChangeLightFence.h"
#include "game/world/CurvedController.h"
#include "game/world/DestroyParticle.h"
#include "game/world/PlayParticle.h"
#include "game/world/RotateParticleSpeed.h"
#include "game/world/RotateQuads.h"
#include "game/world/RotateSkyBox.h"
#include "game/world/WorldTypes.h"

using engine::GameObject;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test gets its own world as a member, while Modules is shared by the whole process and must
// be reset. Unlike ShopTest there is no game here: the tests place single components in the world
// and step it.
class AmbienceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine, world and hero component types are registered before a test adds any of them to
    // an object.
    engine::RegisterEngineTypes();
    RegisterWorldTypes();
    RegisterHeroTypes();
    Modules::ResetToDefaults();
    engine::Random::Seed(5);
  }
  // TearDown runs while the world member still exists, so the references kept in Modules are
  // dropped before the objects they point to are destroyed.
  void TearDown() override { Modules::ResetToDefaults(); }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) world.Step(kFrame);
  }
  engine::World world;
};

TEST_F(AmbienceTest, TheHorizonSwaysWithinItsBoundsOnlyInPlayAndNotAtAllWhenSwitchedOff) {
  // The same checks run with the sway on and off. With 0 the object switches itself off, and both
  // bends have to keep their starting values through the whole run.
  for (int setting : {1, 0}) {
    Modules::curvedWorld = setting;
    Modules::statusGame = StatusGame::menu;
    GameObject* o = world.CreateObject("Curve");
    auto* curved = o->AddComponent<engine::CurvedWorld>();
    curved->verticalBend = -1.0f;
    auto* sway = o->AddComponent<CurvedController>();
    sway->minXBend = -1.0f;
    sway->maxXBend = 1.0f;
    sway->minYBend = -1.5f;
    sway->maxYBend = -0.5f;
    sway->maxXBias = sway->maxYBias = 20.0f;
    // Rates are drawn from a range. Giving it equal ends makes the rate known, so the result does
    // not depend on the random seed.
    sway->speedXBend = sway->speedYBend = {0.05f, 0.05f};
    Seconds(1.0f);
    EXPECT_EQ(curved->horizontalBend, 0.0f) << "home screen, setting " << setting;
    EXPECT_EQ(o->activeSelf(), setting == 1);

    Modules::statusGame = StatusGame::play;
    // Both start outside any possible bend, so the first frame replaces them with real values.
    float lo = 9.0f, hi = -9.0f;
    for (int i = 0; i < 60 * 10; ++i) {
      world.Step(kFrame);
      lo = std::min(lo, curved->horizontalBend);
      hi = std::max(hi, curved->horizontalBend);
      ASSERT_GE(curved->verticalBend, -1.5f);
      ASSERT_LE(curved->verticalBend, -0.5f);
    }
    if (setting == 1) {
      // The bound is reached exactly, not just approached: the bend is set to the limit when a
      // step would carry it past.
      EXPECT_FLOAT_EQ(hi, 1.0f);  // drifted up to the bound and stopped there
      EXPECT_GT(curved->verticalBend, -1.0f);
    } else {
      EXPECT_EQ(hi, 0.0f);
      EXPECT_EQ(curved->verticalBend, -1.0f);
    }
    Modules::statusGame = StatusGame::over;
    // The value at the moment of the crash is kept for comparison. The bend has to freeze there,
    // not return to 0 as a reset would make it.
    const float held = curved->horizontalBend;
    Seconds(1.0f);
    EXPECT_EQ(curved->horizontalBend, held) << "after a crash";
    // Destroying is completed by a world step, so one is run here to clear the object before the
    // second setting builds its own.
    world.Destroy(o);
    world.Step(kFrame);
  }
}

TEST_F(AmbienceTest, ANumberOnItsBoundKeepsItsRateUntilItPassesIt) {
  Modules::statusGame = StatusGame::play;
  Modules::speedGame = 1.0f;
  GameObject* o = world.CreateObject("Curve");
  auto* curved = o->AddComponent<engine::CurvedWorld>();
  auto* sway = o->AddComponent<CurvedController>();
  sway->maxXBend = 0.1f;
  sway->speedXBend = {0.05f, 0.05f};
  // 0.021 is a little more than the 0.02 s physics step, so rounding cannot delay the step. The
  // spare 0.001 keeps each later call of 0.02 at exactly one step.
  world.Step(0.021f);  // one physics step draws the rate
  world.Step(0.02f);
  world.Step(0.02f);
  EXPECT_FLOAT_EQ(curved->horizontalBend, 0.1f);
  // Two steps of 0.05 bring the bend to 0.1, equal to the bound. Only the next step, which would
  // give 0.15, is held at 0.1 and clears the flag.
  EXPECT_TRUE(sway->mesRunXBend);  // equal to the bound: still running
  world.Step(0.02f);
  EXPECT_FLOAT_EQ(curved->horizontalBend, 0.1f);
  EXPECT_FALSE(sway->mesRunXBend);
}

TEST_F(AmbienceTest, TheFogClosesInAsTheBalloonRisesAndComesBackOnTheGround) {
  GameObject* env = world.CreateObject("Environment");
  auto* environment = env->AddComponent<engine::Environment>();
  GameObject* backdrop = world.CreateObject("FakeCity");
  // The renderer sits on a child of the backdrop, so the fade must reach the objects below the one
  // given to the fog, not only that object.
  auto* house = world.CreateObject("House", backdrop)->AddComponent<engine::MeshRenderer>();
  auto* fog = world.CreateObject("Camera")->AddComponent<ChangeHeightFog>();
  fog->environment = environment;
  fog->matBGFakeCity = backdrop;
  GameObject* hero = world.CreateObject("Hero");
  Modules::mainCharacter = hero;
  // The rows fit a factor of 1 - height / 50 that does not go below 0. At 25 it is 0.5, giving a
  // start of 35, an end of 65 and an alpha of 0.5. At 50 and above the start is 0, but the end
  // stays at 30, so some view remains.
  const struct {
    float height;
    float start, end, alpha;
  } rows[] = {{0.0f, 70.0f, 130.0f, 1.0f},
              {25.0f, 35.0f, 65.0f, 0.5f},
              {50.0f, 0.0f, 30.0f, 0.0f},
              {100.0f, 0.0f, 30.0f, 0.0f}};
  for (const auto& r : rows) {
    hero->transform().SetPosition({0.0f, r.height, 0.0f});
    Modules::statusGame = StatusGame::play;
    // This step runs at the row's height but in normal play, so the fog has to ignore it. The
    // flight state is set only afterwards.
    world.Step(0.021f);
    EXPECT_FLOAT_EQ(environment->fogStart, 70.0f) << "only in the flight";
    Modules::statusGame = StatusGame::flyScene;
    world.Step(0.021f);
    EXPECT_NEAR(environment->fogStart, r.start, 1e-4f) << r.height;
    EXPECT_NEAR(environment->fogEnd, r.end, 1e-4f) << r.height;
    EXPECT_NEAR(house->color.w, r.alpha, 1e-4f) << r.height;
    // Without the reset the next row would begin with the fog of this one and fail its check for
    // 70 in play.
    fog->ResetValue();
  }
  EXPECT_FLOAT_EQ(environment->fogEnd, 130.0f);
  EXPECT_FLOAT_EQ(house->color.w, 1.0f);
}

TEST_F(AmbienceTest, SignalsCycleRedGreenYellowAndWithoutYellowOnlyRedAndGreen) {
  for (bool yellow : {true, false}) {
    GameObject* o = world.CreateObject("Signal");
    o->SetActive(false);  // set up as the data would, before it starts
    auto* lamp = o->AddComponent<engine::MeshRenderer>();
    auto* light = o->AddComponent<ChangeLightFence>();
    // Equal ends make each phase last one second, so the five seconds below cover five phases.
    light->timeChange = {1.0f, 1.0f};
    // A signal has a yellow phase only if lightYellow is given a value. Left at its default, the
    // cycle is red and green.
    if (yellow) light->lightYellow = {1.0f, 0.8f, 0.1f, 1.0f};
    o->SetActive(true);
    std::vector<engine::Color> seen;
    for (int i = 0; i < 60 * 5; ++i) {
      world.Step(kFrame);
      // A colour is recorded only when it differs from the last one, which turns 300 frames into
      // the short list of phases.
      if (seen.empty() || seen.back() != lamp->color) seen.push_back(lamp->color);
    }
    // Both variants give five entries: red, green, yellow, red, green with yellow, and red, green,
    // red, green, red without it.
    std::vector<engine::Color> want = {light->lightRed, light->lightGreen};
    if (yellow) want.push_back(light->lightYellow);
    want.push_back(light->lightRed);
    want.push_back(light->lightGreen);
    if (!yellow) want.push_back(light->lightRed);
    ASSERT_GE(seen.size(), want.size());
    // Five seconds end close to a phase change, so a sixth colour may have been recorded. Cutting
    // the list keeps the comparison independent of that one frame.
    seen.resize(want.size());  // one phase a second: the first five
    EXPECT_EQ(seen, want) << (yellow ? "with yellow" : "red and green");
    world.Destroy(o);
    world.Step(kFrame);
  }
}

TEST_F(AmbienceTest, AFallenTrapFloorStandsAgainWhenItsSegmentIsPlacedAgain) {
  GameObject* segment = world.CreateObject("Segment");
  GameObject* piece = world.CreateObject("Trap", segment);
  // The piece is inactive while it is placed and configured, so the component first wakes with its
  // final position. That is the position it has to return to.
  piece->SetActive(false);
  piece->transform().SetLocalPosition({5.0f, 0.0f, 3.0f});
  auto* trap = piece->AddComponent<BonusRoadDown>();
  trap->parentTran = piece;
  piece->SetActive(true);
  world.Step(kFrame);
  trap->StartTrap();
  Seconds(2.5f);
  EXPECT_LT(piece->transform().localPosition().y, -100.0f);
  EXPECT_FALSE(trap->GetStatusTrap());
  // Switching the segment off and on is how placing it again looks to its parts. No step follows,
  // so the floor must be back during the activation itself.
  segment->SetActive(false);
  segment->SetActive(true);
  EXPECT_EQ(piece->transform().localPosition(), engine::Vec3(5.0f, 0.0f, 3.0f));
  EXPECT_FALSE(trap->GetStatusTrap());
}

TEST_F(AmbienceTest, ATrapFloorGivingWayLeavesAOneShotDustThatPlaysItsSoundAndGoes) {
  GameObject* player = world.CreateObject("Player");
  auto* audio = player->AddComponent<engine::AudioSource>();
  Modules::audioSource = {player};
  GameObject* dust = world.CreateTemplate("TrapDust");
  auto* emitter = dust->AddComponent<engine::ParticleEmitter>();
  emitter->duration = 0.3f;
  emitter->lifetime = {0.2f, 0.5f};
  dust->AddComponent<DestroyParticle>()->listSound = {"audioBrokenGlass"};
  // The effect lives for 0.3 of emission, 0.5 for the longest particle life and 0.2 extra,
  // together 1.0 s. Taking the shorter life of 0.2 would end it at 0.7 s.
  dust->GetComponent<DestroyParticle>()->timeMore = 0.2f;

  GameObject* segment = world.CreateObject("Segment");
  segment->transform().SetPosition({0.0f, 0.0f, 40.0f});
  GameObject* piece = world.CreateObject("Trap", segment);
  piece->transform().SetLocalPosition({-5.0f, 0.0f, 8.0f});
  auto* trap = piece->AddComponent<BonusRoadDown>();
  trap->parentTran = piece;
  trap->effectTrap = dust;
  world.Step(kFrame);
  trap->StartTrap();
  // The trap and its dust are now the segment's two children. The dust hangs from the segment and
  // not from the piece, so it does not fall with the floor.
  ASSERT_EQ(segment->transform().childCount(), 2);
  GameObject* shown = segment->transform().GetChild(1)->gameObject();
  // The segment at (0, 0, 40) plus the piece at (-5, 0, 8) gives (-5, 0, 48), so the dust appears
  // where the floor gives way.
  EXPECT_EQ(shown->transform().position(), engine::Vec3(-5.0f, 0.0f, 48.0f));
  world.Step(kFrame);
  EXPECT_EQ(audio->clip, "audioBrokenGlass");
  EXPECT_TRUE(audio->isPlaying());
  // Gone after its emission, its particles' longest life and its extra time (1.0 s).
  engine::Ref<GameObject> ref = shown;
  // With the single step above this makes about 0.92 s, shortly before the end. The 0.2 s that
  // follow pass the one-second mark, and the reference turns false once the object is destroyed.
  Seconds(0.9f);
  EXPECT_TRUE(ref);
  Seconds(0.2f);
  EXPECT_FALSE(ref);

  // A negative extra time keeps it.
  dust->GetComponent<DestroyParticle>()->timeMore = -1.0f;
  // The change was made on the template, so it applies to copies made from now on. Three seconds
  // are well past the 1.0 s after which the first copy went.
  engine::Ref<GameObject> kept = world.Instantiate(dust, segment);
  Seconds(3.0f);
  EXPECT_TRUE(kept);
}

// A pooled sparkle: its sound with or without the coin streak, every direct
// child's particles from the start, and "playing" read from the first child.
TEST_F(AmbienceTest, APooledSparklePlaysItsSoundAndEveryChildAndReportsItsFirstChild) {
  engine::AnimationSystem animation{world};
  std::vector<engine::AudioSource*> audio;
  // Two players let the second sound start while the first source may still be busy with its own.
  for (const char* name : {"PlayerA", "PlayerB"}) {
    GameObject* player = world.CreateObject(name);
    audio.push_back(player->AddComponent<engine::AudioSource>());
    Modules::audioSource.push_back(player);
  }
  GameObject* sparkle = world.CreateObject("Sparkle");
  sparkle->SetActive(false);
  auto* par = sparkle->AddComponent<PlayParticle>();
  par->audioPlay = "EatCoin";
  std::vector<engine::ParticleEmitter*> parts;
  // Each child emits one burst and lives for a fixed time. After 0.6 s the 0.3 s particles are
  // gone and the 1.0 s ones still show, which tells the first child from the second.
  for (float life : {0.3f, 1.0f}) {
    auto* e = world.CreateObject("Sparks", sparkle)->AddComponent<engine::ParticleEmitter>();
    e->looping = false;
    e->rate = 0.0f;
    e->burst = 4;
    e->duration = 0.1f;
    e->lifetime = {life, life};
    parts.push_back(e);
  }
  EXPECT_FALSE(par->IsPlay());

  world.Step(kFrame);  // the coin streak keys on the game time, which starts at 0
  par->Play(true);
  world.Step(kFrame);
  EXPECT_TRUE(sparkle->activeSelf());
  EXPECT_TRUE(parts[0]->IsAlive() && parts[1]->IsAlive());
  EXPECT_TRUE(par->IsPlay());
  EXPECT_EQ(audio[0]->clip, "EatCoin");
  EXPECT_TRUE(audio[0]->isPlaying());
  // The streak stores the game time of the last coin. That is why a step was run before Play: at
  // time 0 the stored value could not be told from unset.
  EXPECT_GT(Modules::oldTimePlayCoin, 0.0f) << "the coin flag starts the pitch streak";

  // The first child has finished, the second still shows: the pool may take it.
  Seconds(0.6f);
  EXPECT_FALSE(parts[0]->IsAlive());
  EXPECT_TRUE(parts[1]->IsAlive());
  EXPECT_FALSE(par->IsPlay());

  // Played again without the coin flag: at the plain pitch, the coin streak untouched.
  par->audioPlay = "audioSurprise";
  // 1.3 is neither the plain pitch nor a likely default, so both mistakes would show: a sound
  // played at the streak's pitch, or a streak that was reset.
  Modules::pitchCoin = 1.3f;
  par->Play(false);
  world.Step(kFrame);
  EXPECT_TRUE(par->IsPlay());
  // Either source may have been picked for the new sound, so the one holding its clip is looked up
  // before the pitch is compared.
  const engine::AudioSource* played = audio[0]->clip == "audioSurprise" ? audio[0] : audio[1];
  EXPECT_EQ(played->clip, "audioSurprise");
  EXPECT_TRUE(played->isPlaying());
  EXPECT_EQ(played->pitch, 1.0f);
  EXPECT_EQ(Modules::pitchCoin, 1.3f);

  // Switched off with its carrier mid-sparkle it is never advanced: not playing.
  sparkle->SetActive(false);
  // Its particles had just started and were not finished. An inactive sparkle must still report
  // false, or the pool would wait for one that cannot end.
  EXPECT_FALSE(par->IsPlay());

  // A silent sparkle (the pop-in one) still plays its particles.
  par->audioPlay.clear();
  par->Play(false);
  world.Step(kFrame);
  EXPECT_TRUE(par->IsPlay());
}

TEST_F(AmbienceTest, TheSkyTurnsWithGameTimeExceptAtTheLowestEffectLevel) {
  GameObject* envObject = world.CreateObject("Environment");
  auto* sky = envObject->AddComponent<engine::Environment>();
  auto* turn = envObject->AddComponent<RotateSkyBox>();
  turn->myMatSky = sky;
  turn->speed = 3.0f;
  Seconds(2.0f);
  // Two seconds at a speed of 3 give 6. The tolerance of 0.06 allows for one frame more or less,
  // which is worth 3 / 60 = 0.05.
  EXPECT_NEAR(sky->skyRotation, 6.0f, 0.06f);
  Modules::reducedEffect = 2;
  Seconds(1.0f);
  EXPECT_NEAR(sky->skyRotation, 6.0f, 0.06f);
  Modules::reducedEffect = 1;
  Seconds(0.5f);
  // The angle is the speed times the whole game time, 3 * 3.5 = 10.5, and not the old angle plus
  // half a second, which would be 7.5. After a pause at level 2 the sky therefore jumps to where
  // it would have been.
  EXPECT_NEAR(sky->skyRotation, 10.5f, 0.06f);
}

TEST_F(AmbienceTest, QuadsSpinAboutTheirOwnZAxisEveryPhysicsStep) {
  GameObject* glow = world.CreateObject("Glow");
  glow->transform().SetLocalRotation(engine::QuatFromEuler({90.0f, 0.0f, 0.0f}));
  glow->AddComponent<RotateQuads>()->speedRotate = 90.0f;
  // The turn per step is 90 * 0.02 = 1.8 degrees, so 50 steps make a quarter turn.
  Seconds(1.0f);  // 50 steps of 0.02 s
  // Multiplying the spin on the right turns about the quad's own axis. On the left it would turn
  // about the parent's z axis, which differs here because the quad is tilted by 90 degrees.
  const engine::Quat expected = engine::QuatFromEuler({90.0f, 0.0f, 0.0f}) * engine::QuatFromEuler({0.0f, 0.0f, 90.0f});
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(glow->transform().localRotation(), expected)), 1.0f, 1e-4f);
}

TEST_F(AmbienceTest, SpeedLinesTurnByTheScreensShape) {
  // The rows fit an angle of -120 minus numChange in portrait, with 5/3 of numChange added at 1280
  // by 720: 6 gives -126 + 10 = -116. A height of 0 has to give the portrait angle and must not be
  // divided by.
  const struct {
    int w, h;
    float numChange, angle;
  } rows[] = {
      {480, 800, 15.0f, -135.0f},   // portrait
      {1280, 720, 15.0f, -110.0f},  // landscape: -135 + 25
      {2000, 800, 15.0f, -110.0f},  // wider than twice its height: held at the bound
      {1280, 720, 6.0f, -116.0f},   // -126 + 10
      {800, 0, 15.0f, -135.0f},     // no height yet
  };
  for (const auto& r : rows) EXPECT_FLOAT_EQ(RotateParticleSpeed::AngleFor(r.w, r.h, r.numChange), r.angle) << r.w;
  // The screen size is shared by the whole process, so it is saved here and put back at the end
  // for the tests that follow.
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::Screen::SetSize(1280, 720);
  GameObject* parent = world.CreateObject("Camera");
  // The parent is tilted so that local and world rotation differ. The lines must end at exactly
  // -110 degrees in the world, whatever the camera's own tilt.
  parent->transform().SetRotation(engine::QuatFromEuler({20.0f, 0.0f, 0.0f}));
  GameObject* lines = world.CreateObject("ParSpeedFly", parent);
  lines->AddComponent<RotateParticleSpeed>();
  world.Step(kFrame);
  const engine::Quat expected = engine::QuatFromEuler({0.0f, -110.0f, 0.0f});
  EXPECT_NEAR(std::abs(glm::dot(lines->transform().rotation(), expected)), 1.0f, 1e-4f);
  engine::Screen::SetSize(w, h);
}

}  // namespace

namespace {

TEST_F(AmbienceTest, TheBlobShadowLiesOnTheGroundBelowAndGoesWhenNothingIsWithinFifty) {
  engine::PhysicsWorld physics(world);
  Modules::containMainGame = world.CreateObject("MainGame");
  GameObject* road = world.CreateObject("Road");
  road->SetLayerByName("QTR-Terrain");
  road->transform().SetPosition({0.0f, -0.1f, 0.0f});
  // The box is 0.2 high and centred at -0.1, so its top lies at height 0, the ground level the
  // shadow is measured from.
  road->AddComponent<engine::BoxCollider>()->size = {16.0f, 0.2f, 40.0f};
  GameObject* hero = world.CreateObject("Hero");
  hero->SetActive(false);
  GameObject* point = world.CreateObject("PointCheckRay", hero);
  // The ray starts 1.2 above the hero. At 30 it has 31.2 to go and finds the road within 50; at 60
  // it would need 61.2 and finds nothing.
  point->transform().SetLocalPosition({0.0f, 1.2f, 0.0f});
  GameObject* fake = world.CreateObject("FakeShadow", hero);
  fake->SetActive(false);
  auto* shadow = hero->AddComponent<ShadowFixed>();
  shadow->fakeShadow = fake;
  shadow->pointRaycast = point;
  shadow->colliderAllow = {"QTR-Terrain"};
  hero->SetActive(true);
  // The last row brings the hero down again after two hidden ones, so the shadow has to be able to
  // return and not only to vanish.
  const struct {
    float heroY;
    bool shown;
  } rows[] = {{0.0f, true}, {30.0f, true}, {60.0f, false}, {100.0f, false}, {0.0f, true}};
  for (const auto& r : rows) {
    hero->transform().SetPosition({5.0f, r.heroY, 0.0f});
    world.Step(kFrame);
    GameObject* live = shadow->shadowShow.Get();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->activeSelf(), r.shown) << r.heroY;
    // The shadow lies 0.1 above the road's top at 0, the same for a hero at 0 and at 30: its
    // height follows the ground and not the hero.
    if (r.shown) EXPECT_NEAR(live->transform().position().y, 0.1f, 1e-4f) << r.heroY;
    // The live shadow belongs to the game's container and not to the hero, so the hero's own
    // movement does not carry it off the ground.
    EXPECT_EQ(live->transform().parent(), &Modules::containMainGame->transform());
  }
  // The hero still stands at height 0 with the road in reach, so it is the state alone that hides
  // the shadow here.
  Modules::statusGame = StatusGame::bonusEffect;
  world.Step(kFrame);
  EXPECT_FALSE(shadow->shadowShow->activeSelf());
  shadow->RemoveShadow();
  // The removal takes effect with a world step, after which the reference reads as empty.
  world.Step(kFrame);
  EXPECT_FALSE(shadow->shadowShow);
}

}  // namespace
