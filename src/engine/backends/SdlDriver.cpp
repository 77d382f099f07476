#include "engine/backends/SdlDriver.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/app/ScreenCapture.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/ImageIo.h"
#include "engine/backends/SdlInput.h"
#include "engine/backends/SdlSoundDevice.h"
#include "engine/backends/UiRenderer.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTextures.h"
#include "engine/sound/SoundDevice.h"

namespace engine {

namespace {
// The window's safe area in drawable pixels. SDL 2 (Debian's 2.26) has no
// call for it; SDL 3 has SDL_GetWindowSafeArea.
ScreenInsets DeviceInsets([[maybe_unused]] SDL_Window* window, [[maybe_unused]] int ww, [[maybe_unused]] int wh,
                          [[maybe_unused]] int dw, [[maybe_unused]] int dh) {
#if SDL_VERSION_ATLEAST(3, 0, 0)
  SDL_Rect safe{};
  if (ww > 0 && wh > 0 && SDL_GetWindowSafeArea(window, &safe)) {
    const float sx = static_cast<float>(dw) / ww, sy = static_cast<float>(dh) / wh;
    return {safe.y * sy, (ww - safe.x - safe.w) * sx, (wh - safe.y - safe.h) * sy, safe.x * sx};
  }
#endif
  return {};
}
}  // namespace

std::unique_ptr<SdlDriver> SdlDriver::Create(const DriverOptions& options, std::string* error) {
  std::unique_ptr<SdlDriver> d(new SdlDriver());
  d->options_ = options;
  d->window_ = SdlWindow::Create(options.window, error);
  if (!d->window_) return nullptr;
  d->renderer_ = std::make_unique<GlRenderer>();
  if (!d->renderer_->Init(error)) return nullptr;
  d->ui_ = std::make_unique<UiRenderer>();
  if (!d->ui_->Init(error)) return nullptr;
  // Images named "rt:NAME" show what a texture camera drew.
  d->ui_->SetRenderTextureSource(d->renderer_.get());
  d->renderer_->ServeRenderTextures();
  // The whole drawn frame, for game code that posts a picture of the screen.
  SdlWindow* window = d->window_.get();
  ScreenCapture::SetReader([window](std::vector<uint8_t>& rgba, int& w, int& h) {
    window->DrawableSize(w, h);
    // An earlier call's error is not this read's.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GlRenderer::ReadPixels(w, h, rgba);
    return glGetError() == GL_NO_ERROR;
  });
  d->input_ = std::make_unique<SdlInput>();
  if (options.sound) {
    d->sound_ = std::make_unique<SdlSoundDevice>();
    // Clips are made before the first frame so no frame pays for them.
    Sound::LoadBuiltInClips();
    if (d->sound_->Open()) Sound::SetDevice(d->sound_.get());
  }
  int w = 0, h = 0;
  d->window_->DrawableSize(w, h);
  Screen::SetSize(w, h);
  Log("window: " + std::to_string(w) + "x" + std::to_string(h) + ", " + d->window_->GlVersion());
  d->lastCounter_ = SDL_GetPerformanceCounter();
  const char* driver = SDL_GetCurrentVideoDriver();
  d->offscreen_ = driver && std::string(driver) == "offscreen";
  return d;
}

SdlDriver::~SdlDriver() {
  if (!options_.screenshotPath.empty() && !screenshotTaken_)
    Log("screenshot: not taken, the run ended before frame " + std::to_string(options_.screenshotFrame + 1));
  if (sound_ && &Sound::Device() == sound_.get()) Sound::SetDevice(nullptr);
  RenderTextures::SetReader(nullptr);
  ScreenCapture::SetReader(nullptr);
  // GL objects go while the context is still current.
  ui_.reset();
  renderer_.reset();
}

bool SdlDriver::BeginFrame(float& frameSeconds) {
  Input::BeginFrame();
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_->window(), &ww, &wh);
  window_->DrawableSize(dw, dh);
  Screen::SetSize(dw, dh);
  Screen::SetDeviceInsets(DeviceInsets(window_->window(), ww, wh, dw, dh));
  // The device's text input (input method, on-screen keyboard) runs only
  // while a text field has the focus.
  const bool wanted = Input::S().textInputWanted;
  if (wanted != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (wanted) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
      Input::S().composition.clear();
    }
  }
  SDL_Event e;
  bool running = true;
  while (SDL_PollEvent(&e))
    if (!input_->Handle(e, ww, wh, dw, dh)) running = false;
  const uint64_t now = SDL_GetPerformanceCounter();
  const double real = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  Time::SetRealDeltaTime(static_cast<float>(real));
  frameSeconds =
      options_.fixedFrameSeconds > 0.0f ? options_.fixedFrameSeconds : static_cast<float>(std::min(real, 0.25));
  return running;
}

void SdlDriver::Draw(World& world) {
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  renderer_->Render(world, w, h);
  ui_->Render(world, w, h, renderer_->MutableStats());
}

bool SdlDriver::WritePicture(World& world, const std::string& path) {
  Draw(world);
  ScreenCapture::FrameDrawn();
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  glFinish();
  std::vector<uint8_t> rgba;
  GlRenderer::ReadPixels(w, h, rgba);
  const bool ok = WritePngBottomUp(path, w, h, rgba);
  Log(ok ? "picture: " + path : "picture: cannot write " + path);
  return ok;
}

void SdlDriver::EndFrame(World& world) {
  Draw(world);
  // Before anything else reads the frame or it is shown: the picture is what the player sees.
  ScreenCapture::FrameDrawn();
  if (afterDraw) {
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    afterDraw(w, h);
  }
  if (frame_ == options_.screenshotFrame && !options_.screenshotPath.empty()) {
    int w = 0, h = 0;
    window_->DrawableSize(w, h);
    glFinish();
    std::vector<uint8_t> rgba;
    GlRenderer::ReadPixels(w, h, rgba);
    screenshotOk_ = WritePngBottomUp(options_.screenshotPath, w, h, rgba);
    screenshotTaken_ = true;
    Log(screenshotOk_ ? "screenshot: " + options_.screenshotPath
                      : "screenshot: cannot write " + options_.screenshotPath);
  }
  window_->Swap();
  // The offscreen driver's swap does not wait for the frame: without this
  // the queued frames pile up without bound.
  if (offscreen_) glFinish();
  ++frame_;
}

}  // namespace engine
