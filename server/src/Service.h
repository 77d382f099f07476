#pragma once
// What each address of the server answers, apart from the sockets: the HTTP
// layer hands a request in and writes the reply out.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Boards.h"
#include "Config.h"
#include "Goals.h"
#include "RateLimit.h"
#include "Writer.h"

namespace zem::server {
namespace social {
class SocialService;
}

class AdService;

struct Request {
  std::string_view method;  // "GET", "POST", ...
  std::string_view target;  // path and query
  std::string_view contentType;
  std::string_view body;
  std::string peer;                 // client address, for the rate limit
  std::string_view authorization;   // the Authorization header (social graph requests)
  std::string_view acceptEncoding;  // for the web site's files
  std::string_view ifNoneMatch;
};

struct Reply {
  unsigned status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::string location;                                      // for redirects
  std::vector<std::pair<std::string, std::string>> headers;  // any others, in order
  // A ready 200 answer (status line, headers and body) for a keep-alive
  // HTTP/1.1 connection, shared between readers; `body` is then left empty.
  std::shared_ptr<const std::string> wire;
};

class WebSite;

class Service {
 public:
  Service(const ServerConfig& config, Boards& boards, Writer& writer, GoalBook goals, std::string icon);
  // Fills `now` and returns true, or returns false and calls `later` exactly
  // once, from another thread, when the answer is ready (posts wait for disk).
  bool Handle(const Request& request, Reply& now, std::function<void(Reply)> later);
  void SetStopping() { stopping_ = true; }
  // An event loop's thread commits the posts it takes in (see Writer).
  void JoinLoop(Writer::Later later) { writer_.JoinLoop(std::move(later)); }
  void LeaveLoop() { writer_.LeaveLoop(); }
  // The social service answers under its own path (not owned).
  void SetSocial(social::SocialService* social) { social_ = social; }
  // The largest body a request to `target` may carry.
  size_t BodyLimit(std::string_view target) const;
  // The browser build to serve beside the scores (not owned); nullptr: none.
  void SetWebSite(const WebSite* site) { site_ = site; }
  // House ads, answered under their own path (after the rate limit).
  void SetAds(AdService* ads) { ads_ = ads; }

 private:
  bool HandleScore(std::string_view script, const Request& request, Reply& now, std::function<void(Reply)>& later);

  const ServerConfig& config_;
  Boards& boards_;
  Writer& writer_;
  GoalBook goals_;
  std::string icon_, iconType_;
  RateLimiter limiter_;
  std::atomic<bool> stopping_{false};
  social::SocialService* social_ = nullptr;
  const WebSite* site_ = nullptr;
  AdService* ads_ = nullptr;
};

}  // namespace zem::server
