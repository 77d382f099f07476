/*
 * Reads a JSON catalogue into units and creatives, and plays those creatives through two slots,
 * one for interstitials and one for rewarded video. Load picks a creative at once but stores it
 * through the queue, so a slot is filled only when Poll runs. Show uses up that fill, counts the
 * impression and hands the creative to the presenter, whose answer comes back through the same
 * queue. The handlers given to SetEvents therefore run from Poll, while the impression listener
 * runs inside Show.
 */
#include "platform/HouseAds.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {
using nlohmann::json;

[[noreturn]] void Bad(const std::string& file, const std::string& where, const std::string& what) {
  throw HouseAdsError(file, where, what);
}

// A missing key gives an empty list. A key that is present must hold an array of texts, and one
// wrong element rejects the whole catalogue.
std::vector<std::string> Strings(const json& doc, const char* key, const std::string& file) {
  std::vector<std::string> out;
  if (!doc.contains(key)) return out;
  const json& v = doc[key];
  if (!v.is_array()) Bad(file, std::string("/") + key, "expected a list of texts");
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_string()) Bad(file, std::string("/") + key + "/" + std::to_string(i), "expected a text");
    out.push_back(v[i].get<std::string>());
  }
  return out;
}

// `required` only decides about a missing key: an optional key that is present with another type,
// null included, still fails.
std::string Text(const json& o, const char* key, const std::string& file, const std::string& where, bool required) {
  if (!o.contains(key)) {
    if (required) Bad(file, where, std::string("missing \"") + key + "\"");
    return {};
  }
  if (!o[key].is_string()) Bad(file, where + "/" + key, "expected a text");
  return o[key].get<std::string>();
}
}  // namespace

HouseAdCatalogue HouseAds::ReadCatalogue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty catalogue, but one that opens and holds nothing
  // goes to the parser and fails there as invalid JSON.
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return ParseCatalogue(s.str(), path);
}

HouseAdCatalogue HouseAds::ParseCatalogue(const std::string& text, const std::string& file) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    Bad(file, "", std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) Bad(file, "", "expected {\"interstitialUnits\", \"rewardedUnits\", \"creatives\"}");
  HouseAdCatalogue c;
  c.interstitialUnits = Strings(doc, "interstitialUnits", file);
  c.rewardedUnits = Strings(doc, "rewardedUnits", file);
  if (doc.contains("creatives") && !doc["creatives"].is_array()) Bad(file, "/creatives", "expected a list");
  // A named value, so that `list` can refer either to it or to the parsed array without copying.
  const json empty = json::array();
  const json& list = doc.contains("creatives") ? doc["creatives"] : empty;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "/creatives/" + std::to_string(i);
    const json& o = list[i];
    if (!o.is_object()) Bad(file, where, "expected an object");
    HouseAdCreative a;
    a.id = Text(o, "id", file, where, true);
    a.headline = Text(o, "headline", file, where, true);
    a.body = Text(o, "body", file, where, false);
    a.picture = Text(o, "picture", file, where, false);
    // Asked for only when present: for a missing key Text would return "" and overwrite the
    // default colour of the struct.
    if (o.contains("colorTop")) a.colorTop = Text(o, "colorTop", file, where, true);
    if (o.contains("colorBottom")) a.colorBottom = Text(o, "colorBottom", file, where, true);
    if (o.contains("seconds")) {
      // The type is tested first because get<double>() throws the JSON library's own exception on
      // a text. Both ends are allowed: 1 and 60 pass, 0.5 and 61 fail.
      if (!o["seconds"].is_number() || o["seconds"].get<double>() < 1.0 || o["seconds"].get<double>() > 60.0)
        Bad(file, where + "/seconds", "expected a number of seconds from 1 to 60");
      a.seconds = o["seconds"].get<float>();
    }
    for (const std::string& f : Strings(o, "formats", file)) {
      if (f == "interstitial")
        a.formats.push_back(AdFormat::interstitial);
      else if (f == "rewardedVideo")
        a.formats.push_back(AdFormat::rewardedVideo);
      else
        Bad(file, where + "/formats", "unknown format \"" + f + "\" (interstitial, rewardedVideo)");
    }
    // Also reached when "formats" is missing, since Strings then returns an empty list.
    if (a.formats.empty()) Bad(file, where, "a creative needs at least one format");
    c.creatives.push_back(std::move(a));
  }
  return c;
}

// Impression counts are kept by creative id outside the catalogue, so they carry over to the new
// one. A slot that is showing needs no reset, as Show has already cleared its fill.
void HouseAds::SetCatalogue(HouseAdCatalogue catalogue) {
  catalogue_ = std::move(catalogue);
  // A fill from the old catalogue may name a creative that is gone.
  for (Slot* s : {&interstitial_, &rewarded_})
    if (!s->showing) s->loaded = -1;
}

int HouseAds::Impressions(const std::string& id) const {
  const auto it = impressions_.find(id);
  return it == impressions_.end() ? 0 : it->second;
}

// Returns an index into the creatives, or -1 for an unknown unit or when no creative has the
// format. The strict comparison lets the earliest win a tie: with counts 2, 1, 1 the result is
// index 1, and once that has been shown, index 2.
int HouseAds::PickFill(AdFormat format, const std::string& unitId) const {
  const auto& units = format == AdFormat::interstitial ? catalogue_.interstitialUnits : catalogue_.rewardedUnits;
  if (std::find(units.begin(), units.end(), unitId) == units.end()) return -1;
  int best = -1;
  for (size_t i = 0; i < catalogue_.creatives.size(); ++i) {
    const HouseAdCreative& a = catalogue_.creatives[i];
    if (std::find(a.formats.begin(), a.formats.end(), format) == a.formats.end()) continue;
    if (best < 0 || Impressions(a.id) < Impressions(catalogue_.creatives[static_cast<size_t>(best)].id))
      best = static_cast<int>(i);
  }
  return best;
}

// The fill is chosen now and stored at a later Poll. A load that finds nothing clears an earlier
// fill too, and one that comes due while the slot is showing is dropped without any event.
void HouseAds::Load(AdFormat format, const std::string& unitId) {
  const int fill = PickFill(format, unitId);
  Queue([this, format, fill, unitId] {
    Slot& s = SlotOf(format);
    if (s.showing) return;
    s.loaded = fill;
    s.unit = unitId;
    if (fill >= 0) {
      if (s.events.loaded) s.events.loaded();
    } else if (s.events.failedToLoad) {
      s.events.failedToLoad("no fill for unit \"" + unitId + "\"");
    }
  });
}

bool HouseAds::IsLoaded(AdFormat format) const {
  const Slot& s = SlotOf(format);
  return !s.showing && s.loaded >= 0 && static_cast<size_t>(s.loaded) < catalogue_.creatives.size();
}

bool HouseAds::Show(AdFormat format) {
  if (!IsLoaded(format) || !presenter_) return false;
  Slot& s = SlotOf(format);
  // Copied, because the listener or the presenter called below could replace the catalogue while
  // the creative is in use.
  const HouseAdCreative creative = catalogue_.creatives[static_cast<size_t>(s.loaded)];
  s.loaded = -1;
  s.showing = true;
  impressions_[creative.id] += 1;
  if (impressionListener_) impressionListener_(creative, format, s.unit);
  // Queued before Present, so opened and started come ahead of closed even when the presenter
  // answers from within the call.
  Queue([this, format] {
    const AdEvents& e = SlotOf(format).events;
    if (e.opened) e.opened();
    if (format == AdFormat::rewardedVideo && e.started) e.started();
  });
  // The view may outlive the network (a scene torn down after the game):
  // its late answer then goes nowhere.
  presenter_->Present(creative, format, [this, life = std::weak_ptr<int>(life_), format](bool watched) {
    if (life.expired()) return;
    // The slot counts as showing until this runs in Poll. It is freed before the handlers are
    // called, and the reward comes before closed.
    Queue([this, format, watched] {
      Slot& slot = SlotOf(format);
      slot.showing = false;
      if (watched && format == AdFormat::rewardedVideo && slot.events.rewarded) slot.events.rewarded();
      if (slot.events.closed) slot.events.closed();
    });
  });
  return true;
}

void HouseAds::SetEvents(AdFormat format, AdEvents events) { SlotOf(format).events = std::move(events); }

void HouseAds::Poll() {
  // Events queued while these run wait for the next poll.
  for (size_t n = due_.size(); n > 0 && !due_.empty(); --n) {
    // Taken off the queue before it runs, so an event that itself calls Poll cannot run twice. If
    // such a nested call empties the queue, the test for empty ends this loop early.
    std::function<void()> e = std::move(due_.front());
    due_.pop_front();
    e();
  }
}

}  // namespace platform
