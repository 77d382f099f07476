// The desktop's social login return: the login page opens in the user's
// browser (through WebBrowser, so xdg-open) and comes back to a one-shot
// port on 127.0.0.1, the loopback redirect of native apps.
#include <sys/random.h>

#include <vector>

#include "platform/LoopbackRedirect.h"
#include "platform/SocialLoginReturn.h"
#include "platform/WebBrowser.h"

namespace platform {
namespace {

class LoopbackReturn : public SocialLoginReturn {
 public:
  bool Open(std::string* error) override { return port_.Open("/callback", error); }
  std::string Address() const override { return port_.Address(); }
  bool Show(const std::string& url, std::string* error) override {
    if (WebBrowser::OpenPage(url)) return true;
    if (error) *error = "the login page could not be opened in a browser";
    return false;
  }
  bool Poll() override { return port_.Poll(); }
  const std::string& Query() const override { return port_.Query(); }

 private:
  LoopbackRedirect port_;
};

}  // namespace

std::unique_ptr<SocialLoginReturn> SocialLoginReturn::Make() { return std::make_unique<LoopbackReturn>(); }

std::string SocialRandomText(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  size_t got = 0;
  while (got < bytes) {
    const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return Base64Url(raw.data(), raw.size());
}

}  // namespace platform
