/*
 * Serves the house-ad catalogue and counts the impressions reported for it. The constructor checks
 * the catalogue file once, fills the lookup sets from it and keeps the finished JSON text, so
 * later requests read these without a lock. An impression must match those sets before it raises a
 * counter. The counters are shared between requests and guarded by lock_; they go to the counts
 * file now and then as impressions arrive, and once more on destruction.
 */
#include "ads/AdService.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "Form.h"
#include "Log.h"

namespace zem::server {
namespace {
using nlohmann::json;

constexpr const char* kFormats[] = {"interstitial", "rewardedVideo"};
// The shortest gap between saves set off by impressions; Save() ignores it.
constexpr auto kSaveEvery = std::chrono::seconds(5);

[[noreturn]] void Bad(const std::string& file, const std::string& where, const std::string& why) {
  throw std::runtime_error(file + ": " + where + ": " + why);
}

// Names the game shows or looks up: short, printable, no separators of ours.
bool IsName(const std::string& s) {
  // Length is counted in bytes: 64 pass, 65 fail. Spaces and ';' fail too, and ';' is what
  // separates the fields in the impressions listing.
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Fail(Reply& r, unsigned status, const std::string& why) {
  r.status = status;
  r.body = "Error: " + why;
}
}  // namespace

// Throws on the first entry at fault, so a service that exists has a fully checked catalogue.
AdService::AdService(Settings settings) : settings_(std::move(settings)) {
  const std::string& file = settings_.catalogueFile;
  json doc;
  try {
    // A file that can't be read throws std::runtime_error from ReadAll, which passes this catch
    // and keeps its own message.
    doc = json::parse(ReadAll(file));
  } catch (const json::exception& e) {
    Bad(file, "/", std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) Bad(file, "/", "expected {\"interstitialUnits\", \"rewardedUnits\", \"creatives\"}");
  json out = json::object();
  for (const auto& [key, format] :
       {std::pair{"interstitialUnits", "interstitial"}, {"rewardedUnits", "rewardedVideo"}}) {
    // A missing list counts as empty: the catalogue still loads, but impressions of that format
    // are then refused for want of a unit.
    const json& list = doc.contains(key) ? doc[key] : json::array();
    if (!list.is_array()) Bad(file, std::string("/") + key, "expected a list of unit names");
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string() || !IsName(list[i].get<std::string>()))
        Bad(file, std::string("/") + key + "/" + std::to_string(i), "expected a unit name (letters, digits, - _ .)");
      units_.emplace(format, list[i].get<std::string>());
    }
    // Just the three known keys are copied to the served text; other top-level keys of the file
    // are dropped.
    out[key] = list;
  }
  const json& creatives = doc.contains("creatives") ? doc["creatives"] : json::array();
  if (!creatives.is_array()) Bad(file, "/creatives", "expected a list");
  std::set<std::string> ids;
  for (size_t i = 0; i < creatives.size(); ++i) {
    const std::string where = "/creatives/" + std::to_string(i);
    const json& c = creatives[i];
    if (!c.is_object()) Bad(file, where, "expected an object");
    // The headline obeys the same rule as the id, so "summer_sale" passes and "Summer sale" fails
    // on its space.
    for (const char* key : {"id", "headline"})
      if (!c.contains(key) || !c[key].is_string() || !IsName(c[key].get<std::string>()))
        Bad(file, where + "/" + key, "expected a name (letters, digits, - _ .)");
    const std::string id = c["id"].get<std::string>();
    if (!ids.insert(id).second) Bad(file, where + "/id", "\"" + id + "\" is given twice");
    if (!c.contains("formats") || !c["formats"].is_array() || c["formats"].empty())
      Bad(file, where + "/formats", "a creative needs at least one format");
    for (const json& f : c["formats"]) {
      const std::string name = f.is_string() ? f.get<std::string>() : "";
      if (name != kFormats[0] && name != kFormats[1])
        Bad(file, where + "/formats", "unknown format (interstitial, rewardedVideo)");
      // One entry per format, so a creative listed for interstitial alone can't be counted as a
      // rewardedVideo.
      creatives_.emplace(id, name);
    }
    // Optional; 1 and 60 themselves are accepted, 0.5 is not.
    if (c.contains("seconds") &&
        (!c["seconds"].is_number() || c["seconds"].get<double>() < 1.0 || c["seconds"].get<double>() > 60.0))
      Bad(file, where + "/seconds", "expected a number of seconds from 1 to 60");
  }
  // With fill off the creatives have still been checked above, so a faulty file is refused either
  // way.
  out["creatives"] = settings_.fill ? creatives : json::array();
  catalogue_ = out.dump(1);

  if (!settings_.countsFile.empty() && std::filesystem::exists(settings_.countsFile)) {
    try {
      const json counts = json::parse(ReadAll(settings_.countsFile));
      // Entries are not compared with the catalogue: counts of a creative since removed stay
      // listed and are written back at the next save.
      for (const json& e : counts.at("impressions"))
        counts_[{e.at("creative").get<std::string>(), e.at("format").get<std::string>(),
                 e.at("unit").get<std::string>()}] = e.at("count").get<int64_t>();
    } catch (const json::exception& e) {
      throw std::runtime_error(settings_.countsFile + ": not a file of impression counts: " + e.what());
    }
  }
}

AdService::~AdService() { Save(); }

bool AdService::Handles(std::string_view path) const {
  // Strictly longer: with the path "/ads/", "/ads/catalogue" is taken and "/ads/" alone is not.
  return path.size() > settings_.path.size() && path.substr(0, settings_.path.size()) == settings_.path;
}

void AdService::Handle(const Request& req, std::string_view path, Reply& reply) {
  // Relies on Handles having accepted the path; substr throws if the path is shorter than the
  // prefix.
  const std::string_view what = path.substr(settings_.path.size());
  if (what == "catalogue" || what == "impressions") {
    if (req.method != "GET") return Fail(reply, 405, "use GET");
    if (what == "catalogue") {
      reply.contentType = "application/json";
      reply.body = catalogue_;
      return;
    }
    std::lock_guard g(lock_);
    // The map's order sorts the lines by creative, then format, then unit.
    for (const auto& [key, n] : counts_)
      reply.body += std::get<0>(key) + ";" + std::get<1>(key) + ";" + std::get<2>(key) + ";" + std::to_string(n) + "\n";
    return;
  }
  if (what == "impression") {
    if (req.method != "POST") return Fail(reply, 405, "send a form by POST");
    return Impression(req, reply);
  }
  Fail(reply, 404, "not found");
}

void AdService::Impression(const Request& req, Reply& reply) {
  const std::string_view type = req.contentType.substr(0, req.contentType.find(';'));
  // A request without a content type is let through and judged by whether its body parses.
  if (!type.empty() && type != "application/x-www-form-urlencoded") return Fail(reply, 415, "send a url-encoded form");
  FormFields form;
  std::string error;
  if (!ParseForm(req.body, form, error)) return Fail(reply, 400, error);
  const std::string* unit = FindField(form, "unit");
  const std::string* creative = FindField(form, "creative");
  const std::string* format = FindField(form, "format");
  if (!unit || !creative || !format) return Fail(reply, 400, "unit, creative and format are needed");
  // The two sets hold their pairs in different orders: format first here, creative first in
  // creatives_.
  if (!units_.count({*format, *unit})) return Fail(reply, 400, "no such unit of that format");
  // Only what this catalogue fills is counted (with fill off, nothing is).
  if (!settings_.fill || !creatives_.count({*creative, *format})) return Fail(reply, 400, "no such creative");
  std::lock_guard g(lock_);
  ++counts_[{*creative, *format, *unit}];
  dirty_ = true;
  // Checked just when an impression arrives. With a save at 0 s, impressions at 2 s and 4 s stay
  // in memory and one at 6 s writes all three.
  if (std::chrono::steady_clock::now() - saved_ >= kSaveEvery) SaveLocked();
  reply.body = "Done";
}

int64_t AdService::Count(const std::string& creative, const std::string& format, const std::string& unit) const {
  std::lock_guard g(lock_);
  // find, unlike [], adds no zero entry that the listing and the file would then show.
  const auto it = counts_.find({creative, format, unit});
  return it == counts_.end() ? 0 : it->second;
}

void AdService::Save() {
  std::lock_guard g(lock_);
  SaveLocked();
}

// The caller must hold lock_; it isn't recursive, so code already holding it calls this and not
// Save().
void AdService::SaveLocked() {
  // Set even when the write then fails: dirty_ stays true, and the next try from an impression
  // waits for kSaveEvery instead of coming with each request.
  saved_ = std::chrono::steady_clock::now();
  if (!dirty_ || settings_.countsFile.empty()) return;
  json list = json::array();
  for (const auto& [key, n] : counts_)
    list.push_back(
        {{"creative", std::get<0>(key)}, {"format", std::get<1>(key)}, {"unit", std::get<2>(key)}, {"count", n}});
  // A new file moved over the old one: a crash leaves the old counts or the new, never half a file.
  const std::string tmp = settings_.countsFile + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << json{{"impressions", list}}.dump(1) << "\n";
    // Flushed and checked before the rename, so a failed write leaves the previous counts file in
    // place.
    if (!out.flush()) {
      Log(LogLevel::error, "ads: cannot write ", tmp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, settings_.countsFile, ec);
  if (ec) {
    Log(LogLevel::error, "ads: cannot replace ", settings_.countsFile, ": ", ec.message());
    return;
  }
  dirty_ = false;
}

}  // namespace zem::server
