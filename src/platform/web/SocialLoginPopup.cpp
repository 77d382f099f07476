// The browser build's social login return. The login page opens in a popup
// window of the page; the service sends that window back to the game's own
// origin, /social-done.html, which posts the answer's query to the window
// that opened it, which then closes it. Only a message from that very popup and from
// the page's own origin is taken; the state inside it is then checked by
// SocialServiceNetwork like the desktop's.
//
// A popup rather than taking the whole page to the login: the page would be
// reloaded on the way back, losing the run and its progress not yet saved,
// and a popup opened within a few seconds of the player's tap (the game opens
// it on the frame after the tap) is allowed by phone and desktop browsers
// alike. A blocked popup is reported as such to the game.
#include <emscripten.h>

#include <cstdlib>
#include <vector>

#include "platform/SocialLoginReturn.h"

namespace platform {
namespace {

// clang-format off
EM_JS(char*, zem_social_return_address, (), {
  var a = location.origin + "/social-done.html", n = lengthBytesUTF8(a) + 1, p = _malloc(n);
  stringToUTF8(a, p, n);
  return p;
});

// 1 when the popup opened, 0 when the browser blocked it.
EM_JS(int, zem_social_open, (const char* url), {
  var s = Module.zemSocial || (Module.zemSocial = {});
  if (!s.listening) {
    s.listening = true;
    window.addEventListener("message", function(e) {
      var t = Module.zemSocial;
      if (e.origin !== location.origin || !t.win || e.source !== t.win) return;
      if (!e.data || typeof e.data.zembrickLogin !== "string") return;
      t.answer = e.data.zembrickLogin;
      // The game closes the popup, not the popup itself: a closed popup with
      // no answer is the player giving up.
      t.win.close();
    });
  }
  if (s.win && !s.win.closed) s.win.close();
  s.answer = null;
  s.win = window.open(UTF8ToString(url), "zembrick-login", "popup,width=480,height=760");
  return s.win ? 1 : 0;
});

// The answer's query as a new string (the caller frees it); 0 while none came.
EM_JS(char*, zem_social_answer, (), {
  var s = Module.zemSocial;
  if (!s || s.answer === null || s.answer === undefined) return 0;
  var q = s.answer, n = lengthBytesUTF8(q) + 1, p = _malloc(n);
  stringToUTF8(q, p, n);
  s.answer = null;
  s.win = null;
  return p;
});

EM_JS(int, zem_social_closed, (), {
  var s = Module.zemSocial;
  return s && s.win && s.win.closed && (s.answer === null || s.answer === undefined) ? 1 : 0;
});

EM_JS(void, zem_social_close, (), {
  var s = Module.zemSocial;
  if (s && s.win && !s.win.closed) s.win.close();
  if (s) { s.win = null; s.answer = null; }
});

EM_JS(void, zem_social_random, (unsigned char* to, int n), {
  crypto.getRandomValues(HEAPU8.subarray(to, to + n));
});
// clang-format on

class PopupReturn : public SocialLoginReturn {
 public:
  ~PopupReturn() override {
    if (shown_ && !answered_) zem_social_close();
  }
  bool Open(std::string*) override {
    char* a = zem_social_return_address();
    address_ = a;
    std::free(a);
    return true;
  }
  std::string Address() const override { return address_; }
  bool Show(const std::string& url, std::string* error) override {
    if (zem_social_open(url.c_str())) return shown_ = true;
    if (error) *error = "the browser blocked the login window; allow pop-ups for this page and try again";
    return false;
  }
  bool Poll() override {
    if (answered_) return true;
    if (char* q = zem_social_answer()) {
      query_ = q;
      std::free(q);
      answered_ = true;
    }
    return answered_;
  }
  const std::string& Query() const override { return query_; }
  bool Abandoned() override { return !answered_ && zem_social_closed(); }

 private:
  std::string address_, query_;
  bool shown_ = false, answered_ = false;
};

}  // namespace

std::unique_ptr<SocialLoginReturn> SocialLoginReturn::Make() { return std::make_unique<PopupReturn>(); }

std::string SocialRandomText(size_t bytes) {
  // getRandomValues works on plain-http pages too (a phone on the LAN);
  // the browser's digest (crypto.subtle) does not, so the S256 hash is ours.
  std::vector<unsigned char> raw(bytes);
  if (bytes) zem_social_random(raw.data(), static_cast<int>(bytes));
  return Base64Url(raw.data(), raw.size());
}

}  // namespace platform
