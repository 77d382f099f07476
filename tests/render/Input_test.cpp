// SDL events to the engine's raw input.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backends/SdlInput.h"
#include "engine/core/Input.h"

using engine::Input;
using engine::Key;

namespace {
// The event starts zeroed and only the type and keycode are set, so these tests rest on the
// keycode alone; scancode and modifiers stay 0.
SDL_Event KeyEvent(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  return e;
}
// SDL gives finger positions as fractions of the window with y running down, so 0.5, 0.25 in a 480
// by 800 window is 240 across and 200 from the top.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
// SDL_Event is a union, so the type decides which member may be filled: motion and button events
// keep their coordinates in different structs. A which of SDL_TOUCH_MOUSEID marks a mouse event
// that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which;
  } else {
    e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
  }
  return e;
}
}  // namespace

class InputTest : public ::testing::Test {
 protected:
  // Input is used through static calls, so its state outlives a test; the reset keeps a key held
  // in one test from showing up in the next.
  void SetUp() override { Input::Reset(); }
  // The same 480 by 800 is passed twice, so mouse positions come through unscaled and only y is
  // flipped: a click at y 700 is expected at 800 - 700 = 100.
  void Feed(const SDL_Event& e) { input.Handle(e, 480, 800, 480, 800); }
  engine::SdlInput input;
};

TEST_F(InputTest, KeysActAsTheGameKeysAndEscapeIsAlsoTheBackKey) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  } cases[] = {{SDLK_LEFT, Key::Left},   {SDLK_a, Key::A},         {SDLK_RIGHT, Key::Right}, {SDLK_d, Key::D},
               {SDLK_UP, Key::Up},       {SDLK_w, Key::W},         {SDLK_DOWN, Key::Down},   {SDLK_s, Key::S},
               {SDLK_SPACE, Key::Space}, {SDLK_ESCAPE, Key::Back}, {SDLK_RETURN, Key::Enter}};
  for (const Case& c : cases) {
    Input::BeginFrame();
    Feed(KeyEvent(c.sdl, true));
    EXPECT_TRUE(Input::GetKeyDown(c.key)) << SDL_GetKeyName(c.sdl);
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKey(c.key));
    Feed(KeyEvent(c.sdl, false));
    EXPECT_TRUE(Input::GetKeyUp(c.key));
    EXPECT_FALSE(Input::GetKey(c.key));
  }
}

TEST_F(InputTest, FirstFingerIsThePointerAndTouchCopiesOfMouseEventsAreIgnored) {
  Input::BeginFrame();
  Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  // Were this copy taken as a real click, the pointer would jump to (10, 790) instead of staying
  // at the finger's (240, 600).
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_EQ(Input::mousePosition(), engine::Vec2(240.0f, 600.0f));  // origin bottom-left
  Input::BeginFrame();
  Feed(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger does not move the pointer
  Feed(Finger(SDL_FINGERMOTION, 7, 0.75f, 0.25f));
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  EXPECT_EQ(Input::mousePosition(), engine::Vec2(360.0f, 600.0f));
  // Lifting the second finger must not release the pointer; only finger 7, which pressed it, may
  // do that.
  Feed(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f));
  EXPECT_TRUE(Input::GetMouseButton());
  Feed(Finger(SDL_FINGERUP, 7, 0.75f, 0.25f));
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_FALSE(Input::GetMouseButton());
}

TEST_F(InputTest, MousePressDragAndReleaseArePointerEvents) {
  Input::BeginFrame();
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 700));
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_EQ(Input::mousePosition(), engine::Vec2(100.0f, 100.0f));
  Feed(Mouse(SDL_MOUSEMOTION, 300, 700));
  EXPECT_EQ(Input::mousePosition(), engine::Vec2(300.0f, 100.0f));
  Feed(Mouse(SDL_MOUSEBUTTONUP, 300, 700));
  EXPECT_TRUE(Input::GetMouseButtonUp());
}

TEST_F(InputTest, ControllerPadStickAndButtonsMapToTheSameKeys) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Input::BeginFrame();
  Feed(e);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
  Feed(e);
  EXPECT_TRUE(Input::GetKeyDown(Key::Back));
  e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
  Feed(e);
  EXPECT_TRUE(Input::GetKeyDown(Key::Left));
  // A stick pushed right presses Right once, however long it is held.
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axis.caxis.value = 30000;
  Input::BeginFrame();
  Feed(axis);
  EXPECT_TRUE(Input::GetKeyDown(Key::Right));
  Input::BeginFrame();
  // A held stick keeps sending slightly different values; this one differs from 30000 but must not
  // count as a new press.
  axis.caxis.value = 31000;
  Feed(axis);
  EXPECT_FALSE(Input::GetKeyDown(Key::Right));
  EXPECT_TRUE(Input::GetKey(Key::Right));
  axis.caxis.value = 0;
  Feed(axis);
  EXPECT_TRUE(Input::GetKeyUp(Key::Right));
}

TEST_F(InputTest, LosingFocusReleasesHeldKeysAndThePointer) {
  Input::BeginFrame();
  Feed(KeyEvent(SDLK_LEFT, true));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
  // No key-up or button-up is fed here, so the focus event alone has to release both.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Feed(e);
  EXPECT_FALSE(Input::GetKey(Key::Left));
  EXPECT_FALSE(Input::GetMouseButton());
}
