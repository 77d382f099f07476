#pragma once
// An SDL2 window with an OpenGL ES 3.0 context (libepoxy loads the calls).
// Works under X11 and, with SDL_VIDEODRIVER=offscreen, without any display
// (EGL pbuffer).
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
  int width = 480;  // portrait by default, like the phone
  int height = 800;
  std::string title = "Zembrick - Multiplayer Runner";
  bool hidden = false;
  bool vsync = true;
};

class SdlWindow {
 public:
  // Opens the window and makes its context current; nullptr and a message
  // when SDL video or the GL ES 3.0 context is not available.
  static std::unique_ptr<SdlWindow> Create(const WindowOptions& options, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  // Size of the framebuffer in pixels.
  void DrawableSize(int& width, int& height) const;
  void Swap();
  // The GL version string, for the log.
  std::string GlVersion() const;

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
