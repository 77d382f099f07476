#pragma once
// House advertisements for the game: the catalogue of creatives and the ad
// units they fill, which the game fetches in place of the one it carries,
// and the impressions it reports, counted per creative, format and unit.
//
//   GET  <path>catalogue    the catalogue (JSON); with fill off, no creatives,
//                           so every load of the game ends in "no fill"
//   POST <path>impression   form unit, creative, format: one showing; "Done"
//   GET  <path>impressions  "creative;format;unit;count" lines, for operators
//
// Counts are kept in the data folder (ad_impressions.json), written at most
// every few seconds and at stop; each server behind a balancer counts its own.
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "Service.h"

namespace zem::server {

class AdService {
 public:
  struct Settings {
    std::string path = "/ads/";
    std::string catalogueFile;  // the house_ads.json to serve
    std::string countsFile;     // where impressions are kept; empty: memory only
    bool fill = true;
  };
  // Reads and checks the catalogue; throws std::runtime_error naming the file
  // and the entry at fault. Reads earlier counts if their file exists.
  explicit AdService(Settings settings);
  ~AdService();

  bool Handles(std::string_view path) const;
  void Handle(const Request& request, std::string_view path, Reply& reply);
  // Writes the counts now.
  void Save();
  int64_t Count(const std::string& creative, const std::string& format, const std::string& unit) const;

 private:
  using Key = std::tuple<std::string, std::string, std::string>;  // creative, format, unit
  void Impression(const Request& request, Reply& reply);
  void SaveLocked();

  Settings settings_;
  std::string catalogue_;                                    // as served
  std::set<std::pair<std::string, std::string>> units_;      // format, unit
  std::set<std::pair<std::string, std::string>> creatives_;  // creative, format
  mutable std::mutex lock_;
  std::map<Key, int64_t> counts_;
  bool dirty_ = false;
  std::chrono::steady_clock::time_point saved_ = std::chrono::steady_clock::now();
};

}  // namespace zem::server
