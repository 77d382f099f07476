#pragma once
// The app coming to the front and going behind, as the device tells it: a
// phone's app back from the background, the desktop window focused again,
// the browser's tab shown again. The frame driver posts what the device said
// (repeats of the state the app is already in are dropped, so a window that
// reports both "foreground" and "focus gained" counts once); the world hands
// each change on at the input phase of the next frame, in order, to every
// listener, on the main thread. The app starts in front.
#include <functional>

namespace engine {

class AppFocus {
 public:
  using Listener = std::function<void(bool inFront)>;

  // Driver side: the device says the app is in front (true) or behind.
  static void Post(bool inFront);
  // The last state posted (true until the device says otherwise).
  static bool InFront();

  // Game side: `listener` hears every change from the next input phase on.
  // Returns an id for Remove; a listener may remove itself while it runs.
  static int Add(Listener listener);
  static void Remove(int id);

  // Hands the changes posted since the last call to the listeners (the
  // world calls it at each frame's input phase).
  static void Dispatch();
  // Back in front with no listener and nothing waiting (tests).
  static void Reset();
};

}  // namespace engine
