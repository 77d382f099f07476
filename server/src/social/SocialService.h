#pragma once
// The game's own social network under /social: accounts with a first name and
// a square picture, friends, OAuth 2.0 authorization codes with PKCE (the
// login and consent page is served here), and the graph requests the game
// sends with its bearer token: the player, pictures, app scores, link shares,
// photos and app requests (invitations). Answers are JSON, lists under "data";
// errors are {"error": {"message", "type", "code"}} with a 4xx status.
//
// Sections: routing | login (pages, codes, tokens) | graph requests.
#include <memory>
#include <string>
#include <string_view>

#include "social/SocialConfig.h"
#include "social/SocialDb.h"

namespace zem::server {
struct Request;
struct Reply;
}  // namespace zem::server

namespace zem::server::social {

class SocialService {
 public:
  SocialService(const SocialConfig& config, std::unique_ptr<SocialDb> db);
  ~SocialService();
  // True for addresses under the service's path.
  bool Owns(std::string_view path) const;
  // The largest body a request to `target` may carry.
  size_t BodyLimit(std::string_view target) const;
  void Handle(const Request& request, Reply& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zem::server::social
