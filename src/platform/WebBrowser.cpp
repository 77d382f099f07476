/*
 * Checks that an address is an absolute http or https one and passes it to the current browser.
 * OpenPage runs IsWebAddress before Open, while calling Open directly skips that check. With no
 * browser set, Current falls back to one that only logs and returns false.
 */
#include "platform/WebBrowser.h"

#include <cctype>

#include "engine/core/Log.h"
#include "platform/Spawn.h"

namespace platform {

namespace {

// `prefix` must be given in lower case, since only `s` is lowered.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

class NoBrowser : public WebBrowser {
 public:
  bool Open(const std::string& address) override {
    engine::Log("web page not opened (no browser in this run): " + address);
    return false;
  }
};

WebBrowser* g_browser = nullptr;

}  // namespace

bool IsWebAddress(const std::string& address) {
  size_t rest = 0;
  if (StartsWithNoCase(address, "https://"))
    rest = 8;
  else if (StartsWithNoCase(address, "http://"))
    rest = 7;
  else
    return false;
  if (rest >= address.size() || address[rest] == '/' || address[rest] == '?' || address[rest] == '#') return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

WebBrowser& WebBrowser::Current() {
  static NoBrowser none;
  return g_browser ? *g_browser : none;
}

void WebBrowser::SetCurrent(WebBrowser* browser) { g_browser = browser; }

bool WebBrowser::OpenPage(const std::string& address) {
  if (!IsWebAddress(address)) return false;
  return Current().Open(address);
}

bool XdgOpenBrowser::Open(const std::string& address) { return SpawnDetached(program_, address, "web page"); }

}  // namespace platform
