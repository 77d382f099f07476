#include "platform/Device.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"

namespace platform {

namespace {

bool IsIdentifier(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

// From the operating system's entropy, not the game's seeded source: two
// players started with the same seed must still get different identifiers.
std::string NewIdentifier() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 4; ++i) {  // 4 x 32 bits: 32 hex digits
    uint32_t v = rd();
    for (int k = 0; k < 4; ++k, v >>= 8) {
      id += kHex[(v >> 4) & 0xf];
      id += kHex[v & 0xf];
    }
  }
  return id;
}

}  // namespace

FileDeviceIdentity::FileDeviceIdentity(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string FileDeviceIdentity::UniqueIdentifier() {
  if (!cached_.empty()) return cached_;
  namespace fs = std::filesystem;
  const fs::path file = fs::path(dataDir_) / kFileName;
  {
    std::ifstream in(file);
    std::string line;
    if (in && std::getline(in, line)) {
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
      if (IsIdentifier(line)) return cached_ = line;
      engine::Log("device identity: " + file.string() + " does not hold an identifier; making a new one");
    }
  }
  cached_ = NewIdentifier();
  // Written beside and renamed over, so a kill never leaves half an identifier.
  const fs::path tmp = file.string() + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << cached_ << '\n';
    out.close();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    engine::Log("device identity: cannot write " + file.string() + "; the identifier lasts for this run only");
  }
  return cached_;
}

int LanguageOfLocale(const std::string& locale) {
  // "ll_RR.codeset@modifier": language, then region (or script) for Chinese.
  std::string lang, region;
  size_t i = 0;
  for (; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(locale[i])));
  if (i < locale.size() && (locale[i] == '_' || locale[i] == '-'))
    for (++i; i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])); ++i)
      region += static_cast<char>(std::toupper(static_cast<unsigned char>(locale[i])));
  if (lang == "zh") {
    if (region == "CN" || region == "SG" || region == "HANS") return kLangChineseSimplified;
    if (region == "TW" || region == "HK" || region == "MO" || region == "HANT") return kLangChineseTraditional;
    return kLangChinese;
  }
  static const std::unordered_map<std::string, int> kByCode = {
      {"af", kLangAfrikaans}, {"ar", kLangArabic},     {"eu", kLangBasque},      {"be", kLangBelarusian},
      {"bg", kLangBulgarian}, {"ca", kLangCatalan},    {"cs", kLangCzech},       {"da", kLangDanish},
      {"nl", kLangDutch},     {"en", kLangEnglish},    {"et", kLangEstonian},    {"fo", kLangFaroese},
      {"fi", kLangFinnish},   {"fr", kLangFrench},     {"de", kLangGerman},      {"el", kLangGreek},
      {"he", kLangHebrew},    {"iw", kLangHebrew},     {"hu", kLangHungarian},   {"is", kLangIcelandic},
      {"id", kLangIndonesian}, {"in", kLangIndonesian}, {"it", kLangItalian},    {"ja", kLangJapanese},
      {"ko", kLangKorean},    {"lv", kLangLatvian},    {"lt", kLangLithuanian},  {"no", kLangNorwegian},
      {"nb", kLangNorwegian}, {"nn", kLangNorwegian},  {"pl", kLangPolish},      {"pt", kLangPortuguese},
      {"ro", kLangRomanian},  {"ru", kLangRussian},    {"sh", kLangSerboCroatian}, {"sr", kLangSerboCroatian},
      {"hr", kLangSerboCroatian}, {"bs", kLangSerboCroatian}, {"sk", kLangSlovak}, {"sl", kLangSlovenian},
      {"es", kLangSpanish},   {"sv", kLangSwedish},    {"th", kLangThai},        {"tr", kLangTurkish},
      {"uk", kLangUkrainian}, {"vi", kLangVietnamese},
  };
  const auto it = kByCode.find(lang);
  return it == kByCode.end() ? kLangUnknown : it->second;
}

int EnvironmentDeviceLanguage::SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return LanguageOfLocale(v);
  }
  return kLangUnknown;
}

namespace {

class NoIdentity : public DeviceIdentity {
 public:
  std::string UniqueIdentifier() override { return {}; }
};

DeviceIdentity* g_identity = nullptr;
DeviceLanguage* g_language = nullptr;
DeviceLocation* g_location = nullptr;

}  // namespace

DeviceIdentity& Device::Identity() {
  static NoIdentity none;
  return g_identity ? *g_identity : none;
}
DeviceLanguage& Device::Language() {
  static EnvironmentDeviceLanguage env;
  return g_language ? *g_language : env;
}
DeviceLocation& Device::Location() {
  static NoDeviceLocation none;
  return g_location ? *g_location : none;
}
void Device::SetIdentity(DeviceIdentity* identity) { g_identity = identity; }
void Device::SetLanguage(DeviceLanguage* language) { g_language = language; }
void Device::SetLocation(DeviceLocation* location) { g_location = location; }

}  // namespace platform
