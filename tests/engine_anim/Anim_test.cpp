/*
 * Drives clips, animators, buttons and particle emitters through a World in fixed steps of 0.1 s
 * and compares poses and routine calls with values worked out by hand. Scenes come from JSON
 * through DataLoader, except for the emitters, which are built in code. Actor supplies the
 * routines the scenes name and logs each call with its frame number, so the tests check the timing
 * as well as the call. Since frame numbers run on through a test, an added or removed frame shifts
 * the later expected stamps.
 */
#include <gtest/gtest.h>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// One list for the whole process, because Actor objects are made by the loader and cannot be
// handed a log; SetUp empties it.
std::vector<std::string>& Log() {
  static std::vector<std::string> l;
  return l;
}

// The routines clips, animators and buttons call, logged with the frame.
class Actor : public Component {
  ZEM_COMPONENT(Actor)
  static void Declare(TypeBuilder<Actor>& t) {
    // The strings are what the JSON refers to in "routine" and "onEnd", so they must match the
    // scenes below.
    t.Routine("OnJumpEnd", &Actor::OnJumpEnd);
    t.Routine("DeactiveBox", &Actor::DeactiveBox);
    t.Routine("ButtonCloseClick", &Actor::ButtonCloseClick);
    t.Routine("StartMainGame", &Actor::StartMainGame);
  }
  // Gives entries such as "OnJumpEnd@4", with the number of the frame in which the call came.
  void Note(const char* what) { Log().push_back(std::string(what) + "@" + std::to_string(Time::frameCount())); }
  void OnJumpEnd() { Note("OnJumpEnd"); }
  void DeactiveBox() {
    Note("DeactiveBox");
    // Called by the close clip's own event, so the object goes inactive while its Animator is
    // playing that clip.
    gameObject()->SetActive(false);
  }
  void ButtonCloseClick() {
    Note("ButtonCloseClick");
    // Only for objects that also have an Animator, as the dialog does; the pointer is not checked.
    gameObject()->GetComponent<Animator>()->SetTrigger("TriClose");
  }
  void StartMainGame() { Note("StartMainGame"); }
};

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    TypeRegistry::Register<Actor>();
    Log().clear();
    // Input and Screen are static and outlive the fixture's world, so each test sets them anew.
    // The 480x800 screen also fixes where the dialog's button lies.
    Input::Reset();
    Screen::SetSize(480, 800);
  }
  void TearDown() override { Input::Reset(); }
  content::LoadResult Load(const std::string& text) { return content::DataLoader(world).LoadText(text, "anim.json"); }
  // Frames of 0.1 s; the frame counter starts at 0, so frame n ends at (n + 1) / 10 s.
  void Frames(int n) {
    // The input frame begins before the world steps. The dialog test writes this pair out itself
    // to put a press or release between the two.
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame();
      world.Step(0.1f);
    }
  }
  // Declared before the two systems that are built from it, so it is constructed first and
  // destroyed last.
  World world;
  AnimationSystem animation{world};
  UiSystem ui{world};
};

// Jump raises Body to 2 at half time and back while the colour's green part falls from 1 to 0. Run
// is a loop with its event exactly at the lap's end, and Idle has no curves, so it can play
// without touching Body.
const char* kHero = R"({"objects": [
  {"name": "Hero", "components": [{"type": "Actor"}, {"type": "Animation", "clips": [
     {"name": "Jump", "length": 1.0, "curves": [
        {"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 2, 0]], [1.0, [0, 0, 0]]]},
        {"path": "Body", "property": "color", "keys": [[0, "#ffffffff"], [1.0, "#ff000000"]]}],
      "events": [{"time": 1.0, "routine": "OnJumpEnd"}]},
     {"name": "Run", "length": 0.3, "wrap": "Loop", "events": [{"time": 0.3, "routine": "OnJumpEnd"}]},
     {"name": "Idle", "length": 2.0}]}],
   "children": [{"name": "Body", "components": [{"type": "MeshRenderer"}]}]}]})";

TEST_F(AnimTest, ClipPlayerPosesChildrenAndCallsItsRoutineAtTheEnd) {
  GameObject* hero = Load(kHero).objects[0];
  auto* anim = hero->GetComponent<Animation>();
  GameObject* body = hero->FindDescendant("Body");
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FLOAT_EQ(anim->ClipLength("Jump"), 1.0f);
  EXPECT_FALSE(anim->Play("NoSuchClip"));

  AnimationState* jump = anim->GetState("Jump");
  // Set before Play, which must keep it: at speed 2 a frame of 0.1 s moves the clip by 0.2.
  jump->speed = 2.0f;
  jump->time = 0.0f;
  ASSERT_TRUE(anim->Play("Jump"));
  Frames(1);  // clip time 0.2 of 1.0
  EXPECT_EQ(anim->PlayingName(), "Jump");
  // Between the keys 0 at 0 s and 2 at 0.5 s: 2 * 0.2 / 0.5 = 0.8.
  EXPECT_NEAR(body->transform().localPosition().y, 0.8f, 1e-4f);
  Frames(1);  // 0.4
  // Green goes from 1 to 0 over 1 s, so 0.6 is left at 0.4.
  EXPECT_NEAR(body->GetComponent<MeshRenderer>()->color.y, 0.6f, 1e-4f);
  EXPECT_TRUE(Log().empty());
  Frames(3);  // 1.0: ends with its routine, once
  // Five frames, 0 to 4, bring the clip to 5 * 0.2 = 1.0.
  EXPECT_EQ(Log(), (std::vector<std::string>{"OnJumpEnd@4"}));
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(anim->PlayingName(), "");
  EXPECT_NEAR(body->transform().localPosition().y, 0.0f, 1e-4f);
  // More frames after the end must not call the routine again.
  Frames(3);
  EXPECT_EQ(Log().size(), 1u);

  // A looping clip calls its end routine every lap; playing another stops it.
  Log().clear();
  anim->Play("Run");
  // Eight frames have run, so these are 8 to 17. Laps of three frames end in 10, 13 and 16.
  Frames(10);  // 1.0 s: laps end at 0.3, 0.6, 0.9
  EXPECT_EQ(Log(), (std::vector<std::string>{"OnJumpEnd@10", "OnJumpEnd@13", "OnJumpEnd@16"}));
  anim->Play("Idle");
  EXPECT_FALSE(anim->IsPlaying("Run"));
  EXPECT_TRUE(anim->IsPlaying("Idle"));
}

TEST_F(AnimTest, ClipDataErrorsAreLoud) {
  struct Case {
    const char* what;
    std::string clip;
    const char* message;
  };
  // The expected text is the tail of a JSON pointer. "/curves/0/keys/1" is the key whose time 0
  // follows time 1; "/keys/0/1" is the value of the first key, two numbers where scale takes
  // three.
  const Case cases[] = {
      {"unknown property", R"({"name": "A", "curves": [{"property": "size", "keys": []}]})", "/curves/0/property"},
      {"keys out of order", R"({"name": "A", "curves": [{"property": "scale", "keys": [[1, [1,1,1]], [0, [0,0,0]]]}]})",
       "/curves/0/keys/1"},
      {"bad value", R"({"name": "A", "curves": [{"property": "scale", "keys": [[0, [1, 1]]]}]})", "/keys/0/1"},
      {"unknown key", R"({"name": "A", "loop": true})", "/loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text =
        R"({"objects": [{"name": "X", "components": [{"type": "Animation", "clips": [)" + c.clip + "]}]}]}";
    try {
      Load(text);
      // Notes the failure and goes on, so the remaining cases still run; the trace above says
      // which one it was.
      ADD_FAILURE() << "expected a DataError";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A child or routine that is not there fails when the object is made.
  EXPECT_THROW(Load(R"({"objects": [{"name": "X", "components": [{"type": "Animation", "clips": [
      {"name": "A", "curves": [{"path": "Arm", "property": "scale", "keys": [[0, [1,1,1]]]}]}]}]}]})"),
               UsageError);
  // The clip is well formed, so this is no DataError: the fault shows only when no component of
  // the object offers the routine.
  EXPECT_THROW(Load(R"({"objects": [{"name": "X", "components": [{"type": "Animation", "clips": [
      {"name": "A", "length": 1, "events": [{"time": 1, "routine": "NoSuchRoutine"}]}]}]}]})"),
               UsageError);
}

// A dialog in the game's pattern: the clips live once in a library
// template; the dialog's animator opens on "TriOpen" and closes on
// "TriClose", and its close clip ends by deactivating it.
const char* kDialog = R"({
  "templates": [{"name": "DialogClips", "components": [{"type": "ClipLibrary", "clips": [
    {"name": "Open", "curves": [{"path": "Box", "property": "scale", "keys": [[0, [0, 0, 1]], [0.3, [1, 1, 1]]]}]},
    {"name": "Close", "curves": [{"path": "Box", "property": "scale", "keys": [[0, [1, 1, 1]], [0.3, [0, 0, 1]]]}],
     "events": [{"time": 0.3, "routine": "DeactiveBox"}]}]}]}],
  "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "MessageSetting", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Actor"},
      {"type": "Animator", "library": {"template": "DialogClips"}, "unscaledTime": true,
       "states": [{"name": "Hidden"}, {"name": "Open", "clip": "Open", "next": "Shown"}, {"name": "Shown"},
                  {"name": "Close", "clip": "Close"}],
       "transitions": [{"trigger": "TriOpen", "to": "Open"}, {"from": "Shown", "trigger": "TriClose", "to": "Close"}]}],
     "children": [{"name": "Box", "scale": [0, 0, 1], "components": [
       {"type": "RectTransform", "sizeDelta": [300, 400]}, {"type": "Image"}], "children": [
       {"name": "Close", "position": [0, -150, 0], "components": [
         {"type": "RectTransform", "sizeDelta": [100, 60]}, {"type": "Image"},
         {"type": "Button", "onClick": {"target": {"ref": "Canvas/MessageSetting"}, "routine": "ButtonCloseClick"}}]}]}]}]}]})";

TEST_F(AnimTest, DialogOpensByTriggerClosesByButtonTapAndDeactivatesAfterItsCloseClip) {
  GameObject* canvas = Load(kDialog).objects[0];
  GameObject* dialog = canvas->FindDescendant("MessageSetting");
  GameObject* box = dialog->FindDescendant("Box");
  // The box sits at the middle of the 480x800 screen, (240, 400), and the button 150 below it,
  // which gives (240, 250).
  const Vec2 closeAt{240, 250};  // the button's centre once the box is full size

  // A dialog never shown yet still takes its triggers (closing a closed box).
  dialog->GetComponent<Animator>()->ResetTrigger("TriClose");

  // Opened as the game does it, while the game is paused.
  world.time().timeScale = 0.0f;
  dialog->SetActive(true);
  auto* animator = dialog->GetComponent<Animator>();
  EXPECT_EQ(animator->CurrentStateName(), "Hidden");
  animator->SetTrigger("TriOpen");
  // A trigger waits until the animator steps; the frame below takes the transition and uses it up.
  EXPECT_TRUE(animator->GetTrigger("TriOpen"));
  // The time scale is 0, so the clip moves only because the animator is set to unscaledTime.
  Frames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Open");
  EXPECT_FALSE(animator->GetTrigger("TriOpen"));
  // One frame of 0.1 s in a clip that grows from 0 to 1 over 0.3 s.
  EXPECT_NEAR(box->transform().localScale().x, 1.0f / 3.0f, 1e-4f);
  // A tap while it is still growing misses the (smaller) button.
  Frames(2);
  // After 0.3 s the Open state passes to its "next" without a trigger.
  EXPECT_EQ(animator->CurrentStateName(), "Shown");
  EXPECT_FLOAT_EQ(box->transform().localScale().x, 1.0f);
  // TriClose only leaves Shown: fired and reset again, nothing happens.
  animator->SetTrigger("TriClose");
  // Taken back before a frame has seen it, so no transition follows.
  animator->ResetTrigger("TriClose");
  Frames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Shown");
  EXPECT_THROW(animator->SetTrigger("TriNoSuch"), UsageError);

  // Frames 0 to 3 have run, so the press falls in frame 4 and the release in frame 5. The button's
  // routine is called on the release.
  Input::BeginFrame();
  Input::PointerPress(closeAt);
  world.Step(0.1f);
  Input::BeginFrame();
  Input::PointerRelease(closeAt);
  world.Step(0.1f);  // frame 5: the handler fires TriClose, the close clip starts
  EXPECT_EQ(Log(), (std::vector<std::string>{"ButtonCloseClick@5"}));
  EXPECT_EQ(animator->CurrentStateName(), "Close");
  EXPECT_TRUE(dialog->activeSelf());
  // Frame 5 already counts for the close clip: 5, 6 and 7 make its 0.3 s, so the event is stamped
  // 7. This relies on the tap being handled before the animator steps in the same frame.
  Frames(2);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ButtonCloseClick@5", "DeactiveBox@7"}));
  EXPECT_FALSE(dialog->activeSelf());
  // The last pose was applied although the clip's event switched the object off in that same
  // frame.
  EXPECT_FLOAT_EQ(box->transform().localScale().x, 0.0f);

  // Opened again, it starts over from its first state.
  dialog->SetActive(true);
  EXPECT_EQ(animator->CurrentStateName(), "Hidden");
}

TEST_F(AnimTest, AnimatorStateEndCallsItsRoutineAndDisabledAnimatorHolds) {
  GameObject* cam = Load(R"({"objects": [{"name": "Camera", "components": [{"type": "Actor"},
    {"type": "Animator", "clips": [{"name": "Play", "curves": [
        {"property": "position", "keys": [[0, [0, 5, -10]], [1.0, [0, 3, -6]]]},
        {"property": "rotation", "keys": [[0, [30, 0, 0]], [1.0, [15, 0, 0]]]}]}],
     "states": [{"name": "Menu", "loop": true, "length": 2}, {"name": "Play", "clip": "Play", "onEnd": "StartMainGame"},
                {"name": "Follow"}],
     "transitions": [{"from": "Menu", "trigger": "TriPlay", "to": "Play"}, {"trigger": "TriReset", "to": "Menu"},
                     {"from": "Play", "trigger": "TriNext", "to": "Follow"}]}]}]})")
                        .objects[0];
  auto* animator = cam->GetComponent<Animator>();
  animator->SetTrigger("TriPlay");
  // The transition is taken in the first of these frames, which counts in full, so the clip is at
  // 0.5 of 1.0: y is halfway from 5 to 3, and the angle halfway from 30 to 15.
  Frames(5);
  EXPECT_EQ(animator->CurrentStateName(), "Play");
  EXPECT_NEAR(cam->transform().localPosition().y, 4.0f, 1e-4f);
  EXPECT_NEAR(cam->transform().localEulerAngles().x, 22.5f, 1e-3f);
  animator->SetEnabled(false);
  // Five more frames would have finished the clip; ten without a call show that it stands still.
  Frames(10);
  EXPECT_TRUE(Log().empty());
  animator->SetEnabled(true);  // enabling starts over, in Menu
  EXPECT_EQ(animator->CurrentStateName(), "Menu");
  animator->SetTrigger("TriPlay");
  // Fifteen frames have run, disabled ones included, so these are 15 to 25. The clip's tenth frame
  // is 24, and the eleventh shows that the state does not move on.
  Frames(11);
  EXPECT_EQ(Log(), (std::vector<std::string>{"StartMainGame@24"}));
  EXPECT_EQ(animator->CurrentStateName(), "Play");  // holds its last pose
  EXPECT_NEAR(cam->transform().localPosition().z, -6.0f, 1e-4f);
  Frames(5);
  EXPECT_EQ(Log().size(), 1u);
  // This transition has no "from", so it also leaves Play, which the triggers of the other two
  // could not lead back to Menu.
  animator->SetTrigger("TriReset");
  Frames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Menu");
}

TEST_F(AnimTest, ParticleEmitterBurstsStreamsStopsAndRepeatsWithItsSeed) {
  auto make = [&](const char* name) {
    GameObject* g = world.CreateObject(name);
    g->transform().SetPosition({0, 1, 0});
    auto* e = g->AddComponent<ParticleEmitter>();
    e->rate = 20.0f;
    e->burst = 5;
    e->duration = 1.0f;
    e->looping = false;
    // Equal pairs for lifetime and speed, with no spread or gravity, take chance out of the
    // motion, so positions and counts can be worked out by hand.
    e->lifetime = {0.5f, 0.5f};
    e->speed = {2.0f, 2.0f};
    e->spread = 0.0f;
    e->gravity = 0.0f;
    return e;
  };
  ParticleEmitter* e = make("Sparks");
  EXPECT_FALSE(e->IsEmitting());
  e->Play();
  // Play itself emits the burst, before a frame has run.
  EXPECT_EQ(e->Particles().size(), 5u);  // the burst
  Frames(1);                             // 0.1 s at 20/s: 2 more
  EXPECT_EQ(e->Particles().size(), 7u);
  EXPECT_NEAR(e->Particles()[0].position.y, 1.2f, 1e-4f);  // straight up at 2 units/s
  EXPECT_NEAR(e->Particles()[0].color.w, 0.8f, 1e-4f);     // fading over its half second
  Frames(4);                                               // the burst has died; 2 per frame are born and live 5 frames
  EXPECT_EQ(e->Particles().size(), 10u);
  // Stopping ends the births only; living particles run out their time. Five frames make 0.5 s,
  // enough for the youngest.
  e->Stop();
  EXPECT_FALSE(e->IsEmitting());
  EXPECT_TRUE(e->IsAlive());
  Frames(5);
  EXPECT_FALSE(e->IsAlive());
  // Works on a stopped emitter, and the count is exact because the earlier particles are gone.
  e->Emit(3);
  EXPECT_EQ(e->Particles().size(), 3u);

  // Two emitters with one seed and a wide cone draw the same particles.
  ParticleEmitter* a = make("A");
  ParticleEmitter* b = make("B");
  // The wide cone makes directions depend on random numbers. Each emitter needs its own sequence:
  // with a shared one, B would get the numbers after A's and the positions would differ.
  a->spread = b->spread = 60.0f;
  a->Play();
  b->Play();
  Frames(3);
  // Must stop the test on a mismatch, since the loop below uses A's size to index B.
  ASSERT_EQ(a->Particles().size(), b->Particles().size());
  // Compared exactly, without a tolerance: the same seed, settings and steps must repeat the same
  // arithmetic.
  for (size_t i = 0; i < a->Particles().size(); ++i) EXPECT_EQ(a->Particles()[i].position, b->Particles()[i].position);
}

}  // namespace
