// What both HTTP bindings (desktop and browser) share: the form encoding and
// the offline switch.
#include <cstdlib>

#include "platform/Http.h"

namespace platform {
namespace {

std::string Escape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The test suite runs with ZEM_OFFLINE set: only the tests that start a
// server of their own go online, so a server on this machine never sees test traffic.
bool gOffline = [] {
  const char* v = std::getenv("ZEM_OFFLINE");
  return v && *v && std::string(v) != "0";
}();

class RefusedRequest : public HttpRequest {
 public:
  bool IsDone() override { return true; }
  std::string Error() override { return "offline"; }
  const std::string& Body() override { return body_; }
  int StatusCode() override { return 0; }

 private:
  std::string body_;
};

}  // namespace

void Http::SetOffline(bool offline) { gOffline = offline; }
bool Http::IsOffline() { return gOffline; }
std::shared_ptr<HttpRequest> Http::Refused() { return std::make_shared<RefusedRequest>(); }

std::string Http::EncodeForm(const FormFields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += Escape(name) + "=" + Escape(value);
  }
  return body;
}

}  // namespace platform
