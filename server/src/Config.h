#pragma once
// Everything the server can be told, from its TOML file and its flags (flags win).
#include <string>
#include <vector>

#include "Form.h"
#include "social/SocialConfig.h"

namespace zem::server {

// The race rooms (WebSocket on the same port, docs/rooms-protocol.md).
struct RoomsConfig {
  std::string path = "/rooms";
  size_t maxMessageBytes = 65536;  // a 5 KB live-view frame or an avatar fits many times
  unsigned idleSeconds = 20;       // silent this long (pings unanswered): closed
  unsigned maxPlayers = 2;         // the most a room may be made for
};

struct ServerConfig {
  std::string listen = "127.0.0.1:8080";
  std::string dataDir;
  std::string database;  // empty: SQLite in the data folder; else postgresql://...
  unsigned threads = 0;  // event loops; 0: one per core
  std::string logLevel = "info";
  bool logRequests = false;

  std::string basePath = "/";  // the score scripts sit under it
  std::string healthPath = "/health";
  size_t maxBodyBytes = 4096;
  unsigned idleTimeoutSeconds = 30;  // keep-alive connections idle longer are closed
  double ratePerSecond = 20;         // per client address; 0 turns the limit off
  double rateBurst = 100;
  // Load balancers whose X-Forwarded-For names the client (for the rate limit).
  std::vector<std::string> trustedProxies;
  size_t batchMax = 512;  // posts per group commit
  unsigned writers = 0;   // threads that commit side by side (PostgreSQL: a connection each); 0: two
  size_t journalMb = 32;  // SQLite: size of the journal of posts
  Limits limits;

  // Link service: "/Others/ChangeLink.php?index=N" sends the browser to pages[N].
  std::string linkPath = "/Others/ChangeLink.php";
  std::vector<std::string> linkPages = {"https://zembrick.example/store"};
  std::string iconPath = "/Others/IconGame.png";
  std::string iconFile;  // picture served at iconPath; relative to the data folder

  // House ads under adsPath; empty file: house_ads.json in the data folder, else the installed one.
  std::string adsPath = "/ads/";
  std::string adsCatalogueFile;
  bool adsFill = true;  // false: the catalogue has no creatives, every load gets no fill

  std::string goalsFile;  // empty: goals.json in the data folder, else the installed one
  int goalUtcOffsetMinutes = 0;
  std::string webDir;  // the browser build to serve (--web); empty: none

  RoomsConfig rooms;
  social::SocialConfig social;  // [social], read by its own loader
};

// Reads a TOML file over `config`; throws std::runtime_error with the file and key at fault.
void LoadConfigFile(const std::string& path, ServerConfig& config);
// Splits "ADDR:PORT" ("[::1]:80" for IPv6); throws on a malformed text.
void SplitListen(const std::string& text, std::string& address, unsigned short& port);

}  // namespace zem::server
