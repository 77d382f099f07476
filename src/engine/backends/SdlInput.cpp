/*
 * Translates SDL events into key, pointer, text and focus calls on Input and AppFocus. Events
 * enter through Handle: keyboard keys and pad buttons are mapped to a Key and, like stick moves,
 * go through Press, while mouse and touch positions become drawable pixels with y pointing up.
 * State remembers which device holds the single pointer and where the stick stands, so a pointer
 * release is passed on only for a press that was taken. ReleaseAll resets that state together with
 * what Input holds.
 */
#include "engine/backends/SdlInput.h"

#include <SDL.h>

#include <map>

#include "engine/core/AppFocus.h"
#include "engine/core/Input.h"

namespace engine {

struct SdlInput::State {
  // Never true together with fingerDown: each device's press is taken only while the other is up.
  bool mouseDown = false;
  // Meaningful only while fingerDown is true; events of other fingers fail the comparison with it.
  SDL_FingerID finger = 0;
  bool fingerDown = false;
  // Keyed by joystick instance id, which is what a removal event carries.
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  int stickX = 0, stickY = 0;  // -1, 0, 1 per axis, so a held stick is one press
};

SdlInput::SdlInput() : s_(std::make_unique<State>()) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SdlInput::~SdlInput() {
  for (auto& [_, pad] : s_->pads) SDL_GameControllerClose(pad);
}

namespace {

// Maps keycodes, not physical positions, so the letters follow the user's keyboard layout.
// Unlisted keys become None, which Press drops.
Key KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_w:
      return Key::W;
    case SDLK_a:
      return Key::A;
    case SDLK_s:
      return Key::S;
    case SDLK_d:
      return Key::D;
    case SDLK_p:
      return Key::P;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Back;
    case SDLK_F1:
      return Key::F1;
    case SDLK_F2:
      return Key::F2;
    case SDLK_F3:
      return Key::F3;
    default:
      return Key::None;
  }
}

Key PadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::Down;
    case SDL_CONTROLLER_BUTTON_A:
      return Key::Space;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
      return Key::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::Enter;
    default:
      return Key::None;
  }
}

void Press(Key k, bool down) {
  if (k == Key::None) return;
  if (down)
    Input::KeyPress(k);
  else
    Input::KeyRelease(k);
  // Escape is the desktop's back key.
  if (k == Key::Escape) down ? Input::KeyPress(Key::Back) : Input::KeyRelease(Key::Back);
}

// A stick axis crossing half way counts as pressing that direction.
void Stick(int& held, int now, Key neg, Key pos) {
  // Axis events stream in while a stick moves; only a change of direction goes further.
  if (now == held) return;
  // The old direction is released before the new one is pressed: a flick from -1 to 1 on the x
  // axis releases Left, then presses Right.
  if (held < 0) Press(neg, false);
  if (held > 0) Press(pos, false);
  if (now < 0) Press(neg, true);
  if (now > 0) Press(pos, true);
  held = now;
}

}  // namespace

bool SdlInput::Handle(const SDL_Event& e, int ww, int wh, int dw, int dh) {
  // Mouse events come in window units, which differ from pixels on high-DPI screens. With a window
  // 600 high and a drawable 1200 high, sy is 2, so y = 100 becomes 1200 - 200 = 1000 from the
  // bottom. A zero window size falls back to scale 1 instead of dividing by zero.
  const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
  auto mousePx = [&](int x, int y) { return Vec2(x * sx, dh - y * sy); };
  // Touch coordinates are already fractions of the window, so they scale by the drawable size
  // directly.
  auto fingerPx = [&](float x, float y) { return Vec2(x * dw, dh - y * dh); };
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();
        AppFocus::Post(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) AppFocus::Post(true);
      break;
    // A phone's app sent to the background and brought back.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      AppFocus::Post(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      AppFocus::Post(true);
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is filtered out, so a held key counts as one press.
      if (!e.key.repeat) Press(KeyOf(e.key.keysym.sym), true);
      // Text input carries no editing keys: they come as key presses. While
      // an input method composes, they edit its composition instead.
      if (SDL_IsTextInputActive() && Input::S().composition.empty()) {
        const SDL_Keycode k = e.key.keysym.sym;
        // Backspace accepts repeats, so holding it keeps erasing, while a held Enter is typed
        // once. 8 and 13 are the character codes of backspace and carriage return.
        if (k == SDLK_BACKSPACE) Input::S().typed.push_back(8);
        if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && !e.key.repeat) Input::S().typed.push_back(13);
      }
      break;
    case SDL_TEXTEDITING:
      Input::S().composition = e.edit.text;
      break;
    case SDL_KEYUP:
      Press(KeyOf(e.key.keysym.sym), false);
      break;
    case SDL_TEXTINPUT: {
      // Committed text replaces whatever was being composed; an empty composition also lets the
      // editing keys through again.
      Input::S().composition.clear();
      // UTF-8 of the typed text to code points for the input fields.
      const auto* p = reinterpret_cast<const unsigned char*>(e.text.text);
      while (*p) {
        uint32_t c = *p;
        // n is the number of continuation bytes, read from the lead byte's high bits, and the mask
        // on the next line strips those bits. For C3 A9, n is 1, C3 leaves 3, and (3 << 6) | 0x29
        // gives E9.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        c = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        ++p;
        // Testing *p here stops a sequence that is cut short at the terminator instead of reading
        // past it.
        for (int k = 0; k < n && *p; ++k, ++p) c = (c << 6) | (*p & 0x3F);
        Input::S().typed.push_back(c);
      }
      break;
    }
    // Touch makes SDL send copies as mouse events too; only real mice count here.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !s_->fingerDown) {
        s_->mouseDown = true;
        Input::PointerPress(mousePx(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && !s_->fingerDown) Input::PointerMove(mousePx(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      // A release counts only if its press was taken, so one that arrives after ReleaseAll does
      // not release the pointer twice.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && s_->mouseDown) {
        s_->mouseDown = false;
        Input::PointerRelease(mousePx(e.button.x, e.button.y));
      }
      break;
    case SDL_FINGERDOWN:
      if (!s_->fingerDown && !s_->mouseDown) {  // the first finger is the pointer
        s_->fingerDown = true;
        s_->finger = e.tfinger.fingerId;
        Input::PointerPress(fingerPx(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (s_->fingerDown && e.tfinger.fingerId == s_->finger) Input::PointerMove(fingerPx(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (s_->fingerDown && e.tfinger.fingerId == s_->finger) {
        s_->fingerDown = false;
        Input::PointerRelease(fingerPx(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // An added event carries a device index, not an instance id, so the id for the map is asked
      // of the opened pad.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        s_->pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = s_->pads.find(e.cdevice.which); it != s_->pads.end()) {
        SDL_GameControllerClose(it->second);
        s_->pads.erase(it);
        // Nothing records which held keys came from this pad, so all of them are released, the
        // keyboard's and the pointer included.
        ReleaseAll();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      Press(PadKey(e.cbutton.button), true);
      break;
    case SDL_CONTROLLERBUTTONUP:
      Press(PadKey(e.cbutton.button), false);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      // Axis values run from -32768 to 32767, so -20000 gives -1 and 9000 gives 0. On the vertical
      // axis negative means up.
      const int v = e.caxis.value < -16000 ? -1 : e.caxis.value > 16000 ? 1 : 0;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Stick(s_->stickX, v, Key::Left, Key::Right);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Stick(s_->stickY, v, Key::Up, Key::Down);
      break;
    }
    default:
      break;
  }
  return true;
}

void SdlInput::ReleaseAll() {
  InputState& st = Input::S();
  for (size_t i = 0; i < st.held.size(); ++i)
    if (st.held[i]) Input::KeyRelease(static_cast<Key>(i));
  // The pointer is released at its last known position, as no event supplies one here.
  if (st.pointerHeld) Input::PointerRelease(st.pointer);
  // With the flags cleared, further moves of a finger still on the screen are ignored until a new
  // touch. A stick still held over counts as a new press at its next axis event.
  s_->mouseDown = s_->fingerDown = false;
  s_->stickX = s_->stickY = 0;
}

}  // namespace engine
