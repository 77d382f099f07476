#pragma once
// How the social login's answer comes back to the game: the login page is
// shown to the player and, once answered, sends the browser to the game's
// return address with "code=...&state=..." (or "error=..."). Each build has
// its own: the desktop a one-shot port on 127.0.0.1 and the user's browser
// (SocialLoginLoopback.cpp), the browser build a popup window of the page and
// a page of the game's own origin that hands the answer back
// (web/SocialLoginPopup.cpp). SocialServiceNetwork drives either the same way.
#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class SocialLoginReturn {
 public:
  virtual ~SocialLoginReturn() = default;
  // Gets ready to take the answer; false, with `error`, when it cannot.
  virtual bool Open(std::string* error) = 0;
  // The return address the login page must send the answer to (redirect_uri).
  virtual std::string Address() const = 0;
  // Shows the login page at `url`; false, with `error`, when it could not be shown.
  virtual bool Show(const std::string& url, std::string* error) = 0;
  // True once the answer has come; never blocks.
  virtual bool Poll() = 0;
  // The answer's query ("code=...&state=...").
  virtual const std::string& Query() const = 0;
  // The player closed the login without answering it (the browser build's
  // popup); the desktop cannot see its browser's tabs and waits for the time-out.
  virtual bool Abandoned() { return false; }

  // This build's return.
  static std::unique_ptr<SocialLoginReturn> Make();
};

// `bytes` random bytes from this build's source of the system (the kernel on
// the desktop, the browser's crypto.getRandomValues in a page), base64url
// without padding: the PKCE verifier, the login's state, multipart boundaries.
std::string SocialRandomText(size_t bytes);
std::string Base64Url(const unsigned char* in, size_t n);

}  // namespace platform
