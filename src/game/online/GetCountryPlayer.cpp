/*
 * Settles the stored country code in two stages. OnCreate fills in a missing code from the system
 * language, then a location fix, if one comes, is sent to a geocoding service whose answer
 * replaces it. The later steps call themselves again through Invoke instead of blocking, and a
 * failure leaves the stored code alone.
 */
#include "game/online/GetCountryPlayer.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "game/base/GameSettings.h"
#include "game/base/SaveLoadData.h"
#include "platform/Device.h"

void GetCountryPlayer::OnCreate() {
  const std::string stored = SaveLoadData::LoadData("CodeCountry", true);
  if (stored.empty() || stored == "Null")
    SaveLoadData::SaveData("CodeCountry", ToCountryCode(platform::Device::Language().SystemLanguage()), true);
  CheckLocation();
}

void GetCountryPlayer::CheckLocation() {
  const std::optional<platform::LocationFix> fix = platform::Device::Location().LastFix();
  // The count rises before the comparison, so there are 20 looks in all: one at once and 19 more a
  // second apart.
  if (!fix) {
    // The service may still be starting: look again each second, 20 times;
    // without one the language's code stays.
    if (++locationChecks_ < 20) Invoke("CheckLocation", 1.0f);
    return;
  }
  char where[96];
  std::snprintf(where, sizeof where, "%.6f,%.6f", fix->latitude, fix->longitude);
  // Trailing slashes are stripped because the path added below brings its own.
  std::string base = GameSettings::Get("services.geocoding");
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string url = base + "/maps/api/geocode/xml?latlng=" + where + "&sensor=true";
  engine::Log("country: " + url);
  geocoding_ = score_service::Exchange(platform::Http::Get(url, 15.0));
  Invoke("CheckGeocoding", 0.1f);
}

void GetCountryPlayer::CheckGeocoding() {
  // The first argument equals the Invoke delay, so change the two together.
  if (!geocoding_.Step(0.1f, 10.0f)) return Invoke("CheckGeocoding", 0.1f);
  const std::string error = geocoding_.Error();
  const std::string body = geocoding_.Body();
  // The error and body are copied out first, since this reset discards the exchange.
  geocoding_ = {};
  if (!error.empty()) return engine::Log("country: geocoding failed: " + error);
  const std::string code = score_service::CountryOfGeocoding(body);
  if (!code.empty()) SaveLoadData::SaveData("CodeCountry", code, true);
}
