#pragma once
// Opening a web page in the user's browser: the privacy policy and the
// store page. Only absolute http(s) addresses are handed on; the desktop
// binding starts xdg-open with the address as its one argument, never
// through a shell. Until one is set (headless runs, tests), pages open
// nowhere and a log line says so.
#include <string>

namespace platform {

// An absolute "http://" or "https://" address with a host, and no spaces
// or control characters.
bool IsWebAddress(const std::string& address);

class WebBrowser {
 public:
  virtual ~WebBrowser() = default;
  // Shows the page; false when it could not be started.
  virtual bool Open(const std::string& address) = 0;

  // The binding in use (not owned); nullptr goes back to opening nowhere.
  static WebBrowser& Current();
  static void SetCurrent(WebBrowser* browser);
  // Checks the address and opens it in the current browser. False, opening
  // nothing, for anything that is not a web address.
  static bool OpenPage(const std::string& address);
};

// The desktop's preferred browser through xdg-open (or `program`, for tests).
class XdgOpenBrowser : public WebBrowser {
 public:
  explicit XdgOpenBrowser(std::string program = "xdg-open") : program_(std::move(program)) {}
  bool Open(const std::string& address) override;

 private:
  std::string program_;
};

}  // namespace platform
