#pragma once
// House ads from the game's own server: the catalogue it fills with replaces
// the bundled one once fetched (the bundled one stays when the server cannot
// be reached or answers with something unreadable), and every impression is
// reported to it. All of it rides on platform::Http, polled once a frame, so
// no frame waits for the network.
//
//   GET  <base>ads/catalogue     the catalogue, in the bundled file's form
//   POST <base>ads/impression    unit, creative, format
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HouseAds.h"
#include "platform/Http.h"

namespace platform {

class HouseAdServer {
 public:
  // `base` is the server's address ("http://host:8080/"). `known` tells
  // whether the game can show a creative (its texts and picture exist): one
  // a newer server names but this game lacks is left out.
  HouseAdServer(HouseAds& ads, std::string base, std::function<bool(const HouseAdCreative&)> known = {});
  ~HouseAdServer();
  HouseAdServer(const HouseAdServer&) = delete;
  HouseAdServer& operator=(const HouseAdServer&) = delete;

  // Asks for the catalogue (again). A failed fetch is tried again every
  // `retryPolls` polls while the game is online.
  void Fetch();
  // Once a frame: applies a catalogue that arrived, drops finished reports.
  void Poll();

  bool Fetched() const { return fetched_; }
  // Why the last fetch failed; "" after a success or before any answer.
  const std::string& LastError() const { return lastError_; }
  size_t ReportsInFlight() const { return reports_.size(); }
  int retryPolls = 3600;

 private:
  void Report(const HouseAdCreative& creative, AdFormat format, const std::string& unit);

  HouseAds& ads_;
  std::string base_;
  std::function<bool(const HouseAdCreative&)> known_;
  std::shared_ptr<HttpRequest> catalogue_;
  std::vector<std::shared_ptr<HttpRequest>> reports_;
  bool fetched_ = false;
  int sinceFailure_ = -1;  // polls since a failed fetch; -1: none to retry
  std::string lastError_;
};

}  // namespace platform
