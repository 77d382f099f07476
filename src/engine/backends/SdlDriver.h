#pragma once
// The windowed frame driver: an SDL window with a GL ES 3.0 context, SDL
// input, SDL_mixer sound, the world renderer and the interface renderer,
// behind the app loop's FrameDriver seam. With SDL_VIDEODRIVER=offscreen it
// renders without a display, which is how screenshots and render tests run.
#include <functional>
#include <memory>
#include <string>

#include "engine/app/AppLoop.h"
#include "engine/backends/SdlWindow.h"

namespace engine {

class GlRenderer;
class UiRenderer;
class SdlInput;
class SdlSoundDevice;

struct DriverOptions {
  WindowOptions window;
  bool sound = true;
  // > 0: every frame lasts exactly this long (screenshots, benchmarks), so
  // a run of N frames shows the same picture on every machine.
  float fixedFrameSeconds = 0.0f;
  std::string screenshotPath;    // written after the last frame, see screenshotFrame
  int64_t screenshotFrame = -1;  // frame index (0-based) to capture; < 0: none
};

class SdlDriver : public FrameDriver {
 public:
  // Opens the window, the context, the renderers and (if asked) the sound
  // device. nullptr and a message when there is no display or no GL.
  static std::unique_ptr<SdlDriver> Create(const DriverOptions& options, std::string* error);
  ~SdlDriver() override;

  bool BeginFrame(float& frameSeconds) override;
  void EndFrame(World& world) override;

  // Draws the world and the interface into the window's framebuffer without
  // swapping (tests and benchmarks read it back).
  void Draw(World& world);
  GlRenderer& renderer() { return *renderer_; }
  UiRenderer& ui() { return *ui_; }
  SdlWindow& window() { return *window_; }
  void DrawableSize(int& w, int& h) const { window_->DrawableSize(w, h); }
  // Draws the world now and writes it to a PNG file; false if not written.
  bool WritePicture(World& world, const std::string& path);
  // False when a screenshot was asked for and not written (unwritable file,
  // or the run ended before its frame).
  bool screenshotOk() const { return options_.screenshotPath.empty() || (screenshotTaken_ && screenshotOk_); }
  bool screenshotTaken() const { return screenshotTaken_; }
  // Called each frame after the frame is drawn and before it is shown, with
  // the drawable size (a video recording reads the frame back here).
  std::function<void(int width, int height)> afterDraw;

 private:
  SdlDriver() = default;
  DriverOptions options_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<SdlSoundDevice> sound_;
  uint64_t lastCounter_ = 0;
  int64_t frame_ = 0;
  bool screenshotOk_ = true;
  bool screenshotTaken_ = false;
  bool offscreen_ = false;
};

}  // namespace engine
