/*
 * Runs the game in a browser page. The DOM callbacks only append events to the driver's queue;
 * nothing reaches Input until the next frame drains that queue, so the world never sees input
 * change in the middle of a step. A frame goes through BeginFrame (canvas size, then queued input,
 * then timing), the world's step, and EndFrame (world, interface, capture). The callbacks and the
 * capture reader hold a raw pointer to the driver, which the destructor detaches before it frees
 * the renderers and the GL context.
 */
#include "engine/backends/web/WebDriver.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/ScreenCapture.h"
#include "engine/backends/GlRenderer.h"
#include "engine/backends/UiRenderer.h"
#include "engine/backends/web/WebSoundDevice.h"
#include "engine/core/AppFocus.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/RenderTextures.h"
#include "engine/sound/SoundDevice.h"

namespace engine {
namespace {

// clang-format off
// The browser's back button walks the page's history: one entry of our own
// is kept on top, and leaving it counts as one press of the back key.
EM_JS(void, zem_back_hook, (), {
  Module.zemBack = 0;
  try {
    // Without this extra entry the first back press would leave the page instead of firing
    // popstate here.
    history.pushState({zembrick: 1}, "");
    window.addEventListener("popstate", function() {
      Module.zemBack++;
      // The press has just consumed our entry, so another takes its place for the next one.
      // pushState fires no popstate itself, so this does not loop.
      history.pushState({zembrick: 1}, "");
    });
  } catch (e) {}
});

// Returns the presses since the last call and clears them, so each is delivered once. The "| 0"
// turns a counter that is not set into 0.
EM_JS(int, zem_back_take, (), {
  var n = Module.zemBack | 0;
  Module.zemBack = 0;
  return n;
});

// The page's safe-area insets (a phone's notch) in CSS pixels, edge 0..3 =
// top, right, bottom, left, read through a hidden element padded by env().
EM_JS(double, zem_safe_inset, (int edge), {
  var probe = Module.zemSafeProbe;
  if (!probe) {
    // env() values can only be read back through a computed style. The probe is made once and kept
    // on Module; later calls read its padding afresh, so a rotated phone gives its new insets.
    probe = document.createElement("div");
    probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;" +
        "padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) " +
        "env(safe-area-inset-left,0px)";
    document.body.appendChild(probe);
    Module.zemSafeProbe = probe;
  }
  var cs = getComputedStyle(probe);
  var v = [cs.paddingTop, cs.paddingRight, cs.paddingBottom, cs.paddingLeft][edge];
  return parseFloat(v) || 0;
});
// clang-format on

Key KeyOf(const char* key) {
  // Letters are listed in both cases because the browser reports "W" when Shift or Caps Lock is
  // on, and both must reach the same Key.
  static const struct {
    const char* name;
    Key key;
  } kKeys[] = {{"ArrowLeft", Key::Left},
               {"ArrowRight", Key::Right},
               {"ArrowUp", Key::Up},
               {"ArrowDown", Key::Down},
               {"w", Key::W},
               {"a", Key::A},
               {"s", Key::S},
               {"d", Key::D},
               {"W", Key::W},
               {"A", Key::A},
               {"S", Key::S},
               {"D", Key::D},
               {"p", Key::P},
               {"P", Key::P},
               {" ", Key::Space},
               {"Enter", Key::Enter},
               {"Escape", Key::Escape},
               {"GoBack", Key::Back},
               {"BrowserBack", Key::Back}};
  for (const auto& k : kKeys)
    if (std::strcmp(key, k.name) == 0) return k.key;
  return Key::None;
}

// Decodes a UTF-8 string that holds exactly one code point, and gives 0 for an empty, cut-off or
// longer one. For example the bytes C3 A9 have one continuation byte: 0x03 shifted left by 6, or
// 0x29, gives 0xE9. "Enter" stops at its second letter and gives 0.
uint32_t SingleCodePoint(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  if (!*p) return 0;
  uint32_t c = *p;
  // n is the number of continuation bytes the lead byte announces; the next line strips the length
  // bits from it.
  const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
  c = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
  ++p;
  for (int k = 0; k < n; ++k, ++p) {
    // Stops at the terminator, so a cut-off sequence is never read past its end.
    if (!*p) return 0;
    c = (c << 6) | (*p & 0x3F);
  }
  return *p ? 0 : c;  // more than one character: a key name such as "Shift"
}

// Follows one finger by its identifier. Other fingers are ignored, and one already down is not
// adopted when the first lifts: only a new touchstart can claim the pointer.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* d = static_cast<WebDriver*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that did not cause this event.
    if (!t.isChanged) continue;
    const Vec2 at(static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (d->touchId < 0 && !d->mouseDown) {  // the first finger is the pointer
        d->touchId = static_cast<int>(t.identifier);
        d->Queue({WebDriver::Event::Press, at});
      }
    } else if (static_cast<int>(t.identifier) == d->touchId) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        d->Queue({WebDriver::Event::Move, at});
      } else {
        // Both touchend and touchcancel arrive here, so a touch the system takes away still ends
        // in a release.
        d->touchId = -1;
        d->Queue({WebDriver::Event::Release, at});
      }
    }
  }
  return EM_TRUE;  // no scrolling, zooming or copied mouse events
}

// The mouse acts only while no finger owns the pointer. Moves are queued without a button held
// too, and a release is queued only after a press seen here, so the two stay paired.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* d = static_cast<WebDriver*>(user);
  const Vec2 at(static_cast<float>(e->targetX), static_cast<float>(e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0 && d->touchId < 0 && !d->mouseDown) {
    d->mouseDown = true;
    d->Queue({WebDriver::Event::Press, at});
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && d->touchId < 0) {
    d->Queue({WebDriver::Event::Move, at});
  } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0 && d->mouseDown) {
    d->mouseDown = false;
    d->Queue({WebDriver::Event::Release, at});
  }
  return EM_FALSE;
}

// One keydown may queue two events: "w" gives KeyDown with Key::W and Typed with code point 0x77.
// Auto-repeat is dropped for KeyDown but kept for Typed, so a held letter repeats in text without
// pressing the key again.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* d = static_cast<WebDriver*>(user);
  const Key k = KeyOf(e->key);
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    if (k != Key::None && !e->repeat) d->Queue({WebDriver::Event::KeyDown, Vec2(0.0f), k});
    // The 0x20 limit rejects both control characters and the 0 that stands for a named key; the
    // modifier tests keep shortcuts such as Ctrl+C out of typed text.
    if (const uint32_t c = SingleCodePoint(e->key); c >= 0x20 && !e->ctrlKey && !e->metaKey && !e->altKey)
      d->Queue({WebDriver::Event::Typed, Vec2(0.0f), Key::None, c});
  } else if (k != Key::None) {
    d->Queue({WebDriver::Event::KeyUp, Vec2(0.0f), k});
  }
  // The game's keys do not scroll the page; the others (typing, shortcuts) go on.
  return k != Key::None ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
  // Keys and fingers held while the page lost focus are never released to it.
  auto* d = static_cast<WebDriver*>(user);
  InputState& st = Input::S();
  // held is indexed by the Key's numeric value, hence the cast back.
  for (size_t i = 0; i < st.held.size(); ++i)
    if (st.held[i]) d->Queue({WebDriver::Event::KeyUp, Vec2(0.0f), static_cast<Key>(i)});
  if (d->touchId >= 0 || d->mouseDown) d->Queue({WebDriver::Event::Release, st.pointer});
  d->touchId = -1;
  d->mouseDown = false;
  return EM_FALSE;
}

// The tab hidden and shown again is the page's going behind and coming back.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  AppFocus::Post(!e->hidden);
  return EM_FALSE;
}

}  // namespace

// Builds the driver in dependency order: options, context, canvas size, renderers, then hooks and
// sound. An early return destroys the half-built driver, so the destructor must cope with members
// that are still empty. Sound that fails to open does not fail the call.
std::unique_ptr<WebDriver> WebDriver::Create(const WebDriverOptions& options, std::string* error) {
  std::unique_ptr<WebDriver> d(new WebDriver());
  d->options_ = options;
  const char* canvas = options.canvas.c_str();
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  attrs.failIfMajorPerformanceCaveat = EM_FALSE;
  d->context_ = emscripten_webgl_create_context(canvas, &attrs);
  if (d->context_ <= 0) {
    if (error) *error = "this browser has no WebGL2 (needed to draw the game)";
    return nullptr;
  }
  // The renderers' Init calls need a current context.
  emscripten_webgl_make_context_current(d->context_);
  d->Resize();
  d->renderer_ = std::make_unique<GlRenderer>();
  if (!d->renderer_->Init(error)) return nullptr;
  d->ui_ = std::make_unique<UiRenderer>();
  if (!d->ui_->Init(error)) return nullptr;
  // ui_ keeps this plain pointer, so renderer_ has to outlive it.
  d->ui_->SetRenderTextureSource(d->renderer_.get());
  d->renderer_->ServeRenderTextures();

  // The driver's address stays the same when the unique_ptr is moved to the caller, so the hooks
  // below may keep it until the destructor removes them.
  WebDriver* self = d.get();
  // Read in the frame's own callback, before the browser shows (and clears) it.
  ScreenCapture::SetReader([self](std::vector<uint8_t>& rgba, int& w, int& h) {
    w = self->width_;
    h = self->height_;
    // An earlier call's error is not this read's.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GlRenderer::ReadPixels(w, h, rgba);
    return glGetError() == GL_NO_ERROR;
  });
  emscripten_set_touchstart_callback(canvas, self, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(canvas, self, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(canvas, self, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(canvas, self, EM_TRUE, OnMouse);
  emscripten_set_mousemove_callback(canvas, self, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(canvas, self, EM_TRUE, OnMouse);
  // Keys are heard on the window, so the canvas does not need the focus; touch and mouse are heard
  // on the canvas alone.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, OnBlur);
  emscripten_set_visibilitychange_callback(self, EM_TRUE, OnVisibility);
  zem_back_hook();

  if (options.sound) {
    d->sound_ = std::make_unique<WebSoundDevice>();
    if (options.builtInClips) Sound::LoadBuiltInClips();  // made before the first frame, so no frame pays for them
    if (d->sound_->Open()) Sound::SetDevice(d->sound_.get());
  }
  Log("window: " + std::to_string(d->width_) + "x" + std::to_string(d->height_) + ", " +
      reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  // Both clocks start now; left at 0, the first frame would count all the time since the page
  // loaded.
  d->last_ = d->fpsSince_ = emscripten_get_now();
  return d;
}

// Detaches whatever can call back into this object first, then frees what those calls would use.
WebDriver::~WebDriver() {
  ScreenCapture::SetReader(nullptr);
  // Another device may have been set since; only our own is withdrawn.
  if (sound_ && &Sound::Device() == sound_.get()) Sound::SetDevice(nullptr);
  RenderTextures::SetReader(nullptr);
  emscripten_html5_remove_all_event_listeners();
  // The interface goes before the renderer it points to, and the context last, so both are
  // destroyed while it still exists.
  ui_.reset();
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Picks the drawing-buffer size from the canvas's CSS size. A 400 x 800 canvas at device ratio 3
// is first capped to 2, then to sqrt(1.1e6 / 320000) = 1.854 by the default pixel limit, which
// gives 742 x 1483.
void WebDriver::Resize() {
  double cssW = 0.0, cssH = 0.0;
  emscripten_get_element_css_size(options_.canvas.c_str(), &cssW, &cssH);
  // A canvas with no layout size reports 0, which would divide by zero below.
  cssW = std::max(1.0, cssW);
  cssH = std::max(1.0, cssH);
  double ratio = std::min(options_.maxPixelRatio, std::max(1.0, emscripten_get_device_pixel_ratio()));
  // This cap comes last and may take the ratio below 1 on a very large canvas.
  ratio = std::min(ratio, std::sqrt(options_.maxPixels / (cssW * cssH)));
  const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
  cssWidth_ = cssW;
  cssHeight_ = cssH;
  // Setting a canvas's size clears it and reallocates its buffer, even to the same size, so it is
  // done only on a change.
  if (w != width_ || h != height_) {
    emscripten_set_canvas_element_size(options_.canvas.c_str(), w, h);
    width_ = w;
    height_ = h;
  }
  Screen::SetSize(width_, height_);
  // Taken from the rounded size, so each axis has its exact scale: top and bottom insets use sy,
  // right and left sx.
  const double sx = width_ / cssW, sy = height_ / cssH;
  Screen::SetDeviceInsets({static_cast<float>(zem_safe_inset(0) * sy), static_cast<float>(zem_safe_inset(1) * sx),
                           static_cast<float>(zem_safe_inset(2) * sy), static_cast<float>(zem_safe_inset(3) * sx)});
}

void WebDriver::ApplyQueue() {
  const float sx = static_cast<float>(width_ / cssWidth_), sy = static_cast<float>(height_ / cssHeight_);
  // CSS y runs down and Input's runs up: with scale 2 and height 1600, CSS (50, 100) becomes (100,
  // 1400).
  auto px = [&](Vec2 css) { return Vec2(css.x * sx, static_cast<float>(height_) - css.y * sy); };
  // Back presses from the page's history have no key-up of their own; last frame's are released
  // here, before new input.
  for (Key k : releaseNext_) Input::KeyRelease(k);
  releaseNext_.clear();
  bool pressed = false, released = false;
  size_t used = 0;
  for (; used < queue_.size(); ++used) {
    const Event& e = queue_[used];
    // Press, Release, Press queued together take three frames, one event each. Everything behind
    // the stopping point waits too, which keeps the order.
    if ((e.kind == Event::Release && pressed) || (e.kind == Event::Press && released)) break;
    switch (e.kind) {
      case Event::Press:
        Input::PointerPress(px(e.css));
        pressed = true;
        break;
      case Event::Move:
        Input::PointerMove(px(e.css));
        break;
      case Event::Release:
        Input::PointerRelease(px(e.css));
        released = true;
        break;
      case Event::KeyDown:
        Input::KeyPress(e.key);
        // Escape is the browser's back key, as on the desktop.
        if (e.key == Key::Escape) Input::KeyPress(Key::Back);
        break;
      case Event::KeyUp:
        Input::KeyRelease(e.key);
        if (e.key == Key::Escape) Input::KeyRelease(Key::Back);
        break;
      case Event::Typed:
        Input::S().typed.push_back(e.codePoint);
        break;
    }
  }
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(used));
  for (int n = zem_back_take(); n > 0; --n) {
    Input::KeyPress(Key::Back);
    releaseNext_.push_back(Key::Back);
  }
}

// Resize must come before ApplyQueue, which scales pointer positions by the sizes it sets.
bool WebDriver::BeginFrame(float& frameSeconds) {
  Input::BeginFrame();
  Resize();
  ApplyQueue();
  const double now = emscripten_get_now();
  const double real = (now - last_) / 1000.0;
  last_ = now;
  // Time gets the unclamped value: after 10 seconds hidden it sees 10, while the caller steps by
  // 0.25.
  Time::SetRealDeltaTime(static_cast<float>(real));
  // A tab in the background gets no frames: the next one must not spiral.
  frameSeconds = static_cast<float>(std::clamp(real, 0.0, 0.25));
  ++fpsFrames_;
  // Averages over at least a second: 61 frames in 1016 ms give about 60.04.
  if (now - fpsSince_ >= 1000.0) {
    fps_ = fpsFrames_ * 1000.0 / (now - fpsSince_);
    fpsFrames_ = 0;
    fpsSince_ = now;
  }
  return true;
}

// The interface is drawn over the finished world and adds to the same statistics; FrameDrawn
// follows both, so a capture can hold the whole picture.
void WebDriver::EndFrame(World& world) {
  renderer_->Render(world, width_, height_);
  ui_->Render(world, width_, height_, renderer_->MutableStats());
  ScreenCapture::FrameDrawn();
}

bool WebDriver::Frame(World& world) {
  float dt = 0.0f;
  if (!BeginFrame(dt)) return false;
  // Timed from after BeginFrame, so input and resizing are not part of workMs_.
  const double start = emscripten_get_now();
  world.Step(dt);
  EndFrame(world);
  workMs_ = emscripten_get_now() - start;
  return true;
}

}  // namespace engine
