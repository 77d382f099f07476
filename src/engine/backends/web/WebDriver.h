#pragma once
// The browser's frame driver: a WebGL2 context on the page's canvas (the
// desktop's GL ES 3.0 renderers run on it unchanged), touch, mouse and
// keyboard from the page's events, the browser's back (Escape, and the back
// button through the page's history) as the back key, and Web Audio sound.
// The browser calls each frame (requestAnimationFrame), so instead of the
// app loop's Run the page calls Frame() from its main-loop callback.
//
// Sections: options | driver | input queue.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppLoop.h"
#include "engine/core/Input.h"

namespace engine {

class GlRenderer;
class UiRenderer;
class WebSoundDevice;

struct WebDriverOptions {
  std::string canvas = "#canvas";  // CSS selector of the page's canvas
  bool sound = true;
  // Synthesise the built-in clips before the first frame; off when the
  // game's sound files come instead (they are decoded on the side).
  bool builtInClips = true;
  // Drawing-buffer pixels per CSS pixel at most: phones report 3, which a
  // fill-bound frame pays for nine times over for little to see.
  double maxPixelRatio = 2.0;
  // Drawing-buffer pixels at most (about 1080 x 1920 / 2).
  double maxPixels = 1.1e6;
};

class WebDriver : public FrameDriver {
 public:
  // Makes the context, the renderers, the input hooks and (if asked) the
  // sound. nullptr and a message when the browser has no WebGL2.
  static std::unique_ptr<WebDriver> Create(const WebDriverOptions& options, std::string* error);
  ~WebDriver() override;

  bool BeginFrame(float& frameSeconds) override;
  void EndFrame(World& world) override;
  // One whole frame: begin, step the world, draw. False when it did not run.
  bool Frame(World& world);

  GlRenderer& renderer() { return *renderer_; }
  UiRenderer& ui() { return *ui_; }
  // Frames per second over the last whole second of frames (0 before it).
  double fps() const { return fps_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Milliseconds of the last frame's work (step and draw), without waiting
  // for the browser's next frame.
  double workMs() const { return workMs_; }

  // ---- input queue: the page's events, applied at the start of a frame ----
  struct Event {
    enum Kind { Press, Move, Release, KeyDown, KeyUp, Typed } kind;
    Vec2 css{0.0f};  // CSS pixels from the canvas's top-left
    Key key = Key::None;
    uint32_t codePoint = 0;
  };
  void Queue(const Event& e) { queue_.push_back(e); }
  // Applies the queued events to Input. A press and a release never land in
  // one frame: the release (and what follows) waits for the next, so a
  // quick tap or swipe reads as it would from a slower hand.
  void ApplyQueue();
  // The pointer in use: the first finger down, or the mouse.
  int touchId = -1;
  bool mouseDown = false;

 private:
  WebDriver() = default;
  void Resize();
  WebDriverOptions options_;
  int context_ = 0;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<WebSoundDevice> sound_;
  std::vector<Event> queue_;
  std::vector<Key> releaseNext_;  // the back key pressed by the page's history, up next frame
  double last_ = 0.0, fpsSince_ = 0.0, workMs_ = 0.0, fps_ = 0.0;
  int fpsFrames_ = 0;
  int width_ = 0, height_ = 0;
  double cssWidth_ = 0.0, cssHeight_ = 0.0;
};

}  // namespace engine
