/*
 * Owns one SDL window and its OpenGL ES context. Create brings up video, window and context in
 * that order and returns null with a message at the first failure. Once the SdlWindow object
 * exists, its destructor undoes whatever was reached, including the video subsystem.
 */
#include "engine/backends/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>

namespace engine {

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& o, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // SDL falls back to drawing offscreen when there is no display; a game
  // window nobody sees is only wanted when asked for by name (screenshots).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // A driver named in SDL_VIDEODRIVER is accepted; the same driver picked as a fallback is
  // refused.
  if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
      !(asked && std::string(asked) == driver)) {
    // No SdlWindow exists yet to do this in its destructor.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "no display";
    return nullptr;
  }
  // The same shaders must run on phones and in a browser: ask for ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  // The attributes must be set before the window is created, since SDL picks its pixel format from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->window_ =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!w->window_) {
    if (error) *error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    if (error) *error = std::string("GL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
  // Fails harmlessly under Xvfb and offscreen.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  // Epoxy reports major * 10 + minor, so 30 means 3.0. The query needs the context made current
  // above.
  if (epoxy_gl_version() < 30) {
    if (error) *error = "GL context is older than ES 3.0";
    return nullptr;
  }
  return w;
}

SdlWindow::~SdlWindow() {
  // The context goes before the window it was made for; either may be null after a failed Create.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On high-DPI screens this can exceed the window size, so it is the size to use for viewports and
// pixel reads.
void SdlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

std::string SdlWindow::GlVersion() const {
  // glGetString can return null, which must not reach std::string.
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(v ? v : "?") + " on " + (r ? r : "?");
}

}  // namespace engine
