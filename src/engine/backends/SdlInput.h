#pragma once
// SDL events to the engine's raw input: mouse and the first finger are the
// one pointer; arrows and WASD, space, Enter and Escape are keys (Escape is
// also the back key); a game controller's pad and stick act as the arrows,
// A as space, B and Back as the back key, Start as Enter.
#include <memory>

union SDL_Event;

namespace engine {

class SdlInput {
 public:
  SdlInput();
  ~SdlInput();
  // Feeds one event; the drawable and window sizes turn window coordinates
  // into pixels with the origin bottom-left. Returns false for a quit event.
  bool Handle(const SDL_Event& e, int windowW, int windowH, int drawableW, int drawableH);
  // Releases everything held (focus lost), so no key sticks.
  void ReleaseAll();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace engine
