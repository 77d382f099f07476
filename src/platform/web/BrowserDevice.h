#pragma once
// The device as a browser page sees it: an identity kept in the page's local
// storage, the language the browser asks pages in, the position from the
// browser's geolocation (only when the player allows it), and pages opened
// in a new tab.
//
// Sections: identity | language | location | pages.
#include <optional>
#include <string>

#include "platform/Device.h"
#include "platform/WebBrowser.h"

namespace platform {

// 32 lowercase hexadecimal digits under "zembrick/device-id", made once from
// the browser's cryptographic random source. The store's key is made from
// it, so it is never rewritten while it reads well; a damaged one is kept
// under "zembrick/device-id.damaged" and a new one made.
class BrowserDeviceIdentity : public DeviceIdentity {
 public:
  std::string UniqueIdentifier() override;

 private:
  std::string cached_;
};

// navigator.languages[0] (else navigator.language) through LanguageOfLocale.
class BrowserDeviceLanguage : public DeviceLanguage {
 public:
  int SystemLanguage() override;
};

// The browser's geolocation at low accuracy (country level is all the game
// needs). Asking shows the browser's own question, so it is asked only from
// Ask(), which the page calls after the player's first touch; until an
// answer comes, and when the player refuses, there is no fix.
class BrowserLocation : public DeviceLocation {
 public:
  void Ask();
  std::optional<LocationFix> LastFix() override;
  // "" while asking or with a fix; else why there is none.
  std::string Problem();
};

// window.open in a new tab, without a way back to this page (noopener).
class BrowserTabOpener : public WebBrowser {
 public:
  bool Open(const std::string& address) override;
};

}  // namespace platform
