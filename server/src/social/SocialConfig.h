#pragma once
// Settings of the social service ([social] in the server's TOML file).
#include <cstdint>
#include <string>
#include <vector>

namespace zem::server::social {

// An application that may ask players to log in: its redirect addresses are
// compared exactly, except that a loopback address (127.0.0.1 or [::1]) may
// come with any port, as a native app's one-shot local port does. The
// return pages of the browser game (webRedirectUris) are compared exactly,
// loopback or not: a page is served on one address, never on any port.
struct Client {
  std::string id;
  std::string name;  // shown on the consent page
  std::vector<std::string> redirectUris;
  std::vector<std::string> webRedirectUris;
};

struct SocialConfig {
  bool enabled = true;
  // social.web_redirect_uris: the browser game's return pages
  // ("https://play.example.org/social-done.html"), added to the first client
  // (the game's own) as exact addresses.
  std::string path = "/social";
  std::vector<Client> clients = {{"zembrick", "Zembrick - Multiplayer Runner", {"http://127.0.0.1/callback"}, {}}};
  int64_t tokenSeconds = 60 * 24 * 3600;
  int64_t codeSeconds = 120;
  int64_t requestsPerDay = 50;  // invitations one player may send in 24 hours
  size_t maxPhotoBytes = 4u << 20;
  size_t maxFormBytes = 16 * 1024;
  bool openSignup = true;
  unsigned passwordRounds = 20000;  // PBKDF2-HMAC-SHA256
};

// Reads the [social] table of a TOML file; throws std::runtime_error naming
// the file and the key at fault (an unknown key too).
void LoadSocialSettings(const std::string& path, SocialConfig& config);

}  // namespace zem::server::social
