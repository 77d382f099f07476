/*
 * Reads the page's identity, language and position and opens tabs through small JavaScript
 * functions that C++ calls like C functions. Text comes back as a string allocated on the module's
 * heap, which Take copies and frees. The browser answers a position request later, so the
 * callbacks leave the fix or the problem in Module.zemGeo, where LastFix and Problem look without
 * waiting.
 */
#include "platform/web/BrowserDevice.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

// clang-format off
EM_JS(char*, zem_device_id, (), {
  var key = "zembrick/device-id", s = null, id = null;
  try { s = window.localStorage; id = s.getItem(key); } catch (e) {}
  if (id !== null && !/^[0-9a-fA-F]{32}$/.test(id)) {
    try { s.setItem(key + ".damaged", id); } catch (e) {}
    id = null;
  }
  if (id === null) {
    var bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    // Each byte becomes two digits: 10 + 256 = 266 is "10a" in hexadecimal, and dropping the first
    // digit leaves "0a".
    id = Array.from(bytes, function(b) { return (b + 256).toString(16).slice(1); }).join("");
    // When storage is refused the new identity is still returned, but it lasts only as long as the
    // copy in cached_.
    try { if (s) s.setItem(key, id); } catch (e) {}
  }
  id = id.toLowerCase();
  var n = lengthBytesUTF8(id) + 1, p = _malloc(n);
  stringToUTF8(id, p, n);
  return p;
});

EM_JS(char*, zem_device_locale, (), {
  var l = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  var n = lengthBytesUTF8(l) + 1, p = _malloc(n);
  stringToUTF8(l, p, n);
  return p;
});

// `asked` is set before the request and not cleared, so later calls do nothing, even after a
// refusal.
EM_JS(void, zem_location_ask, (), {
  var g = Module.zemGeo || (Module.zemGeo = {fix: null, problem: ""});
  if (g.asked) return;
  g.asked = true;
  if (!navigator.geolocation) { g.problem = "this browser has no geolocation"; return; }
  navigator.geolocation.getCurrentPosition(function(p) {
    g.fix = [p.coords.latitude, p.coords.longitude];
  }, function(e) {
    g.problem = e && e.message ? e.message : "refused";
  }, {enableHighAccuracy: false, maximumAge: 3600000, timeout: 20000});
});

// 1 and the position in out[0..1] once there is a fix.
EM_JS(int, zem_location_fix, (double* out), {
  var g = Module.zemGeo;
  if (!g || !g.fix) return 0;
  HEAPF64[out >> 3] = g.fix[0];
  HEAPF64[(out >> 3) + 1] = g.fix[1];
  return 1;
});

EM_JS(char*, zem_location_problem, (), {
  var t = Module.zemGeo ? Module.zemGeo.problem : "", n = lengthBytesUTF8(t) + 1, p = _malloc(n);
  stringToUTF8(t, p, n);
  return p;
});

EM_JS(int, zem_open_tab, (const char* address), {
  var w = window.open(UTF8ToString(address), "_blank", "noopener");
  return 1;
});
// clang-format on

std::string Take(char* p) {
  std::string s = p ? p : "";
  std::free(p);
  return s;
}

}  // namespace

std::string BrowserDeviceIdentity::UniqueIdentifier() {
  if (cached_.empty()) cached_ = Take(zem_device_id());
  return cached_;
}

int BrowserDeviceLanguage::SystemLanguage() { return LanguageOfLocale(Take(zem_device_locale())); }

void BrowserLocation::Ask() { zem_location_ask(); }

std::optional<LocationFix> BrowserLocation::LastFix() {
  // HEAPF64 is indexed in doubles, so a buffer at byte address 64 is filled at elements 8 and 9.
  double at[2] = {0.0, 0.0};
  if (!zem_location_fix(at)) return std::nullopt;
  return LocationFix{at[0], at[1]};
}

std::string BrowserLocation::Problem() { return Take(zem_location_problem()); }

bool BrowserTabOpener::Open(const std::string& address) { return zem_open_tab(address.c_str()) != 0; }

}  // namespace platform
