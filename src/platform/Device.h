#pragma once
// What the game asks of the device: its unique identifier, its system
// language and its location. Each is a narrow interface with a real binding
// for this platform; tests put in their own through Device::Set*.
#include <memory>
#include <optional>
#include <string>

namespace platform {

// ---- identity ----------------------------------------------------------------

class DeviceIdentity {
 public:
  virtual ~DeviceIdentity() = default;
  // Stable for this device; empty when there is none.
  virtual std::string UniqueIdentifier() = 0;
};

// A random identifier made at the first start and kept in the file
// "device-id" of the data folder: 32 lowercase hexadecimal digits.
class FileDeviceIdentity : public DeviceIdentity {
 public:
  static constexpr const char* kFileName = "device-id";
  explicit FileDeviceIdentity(std::string dataDir);
  std::string UniqueIdentifier() override;

 private:
  std::string dataDir_;
  std::string cached_;
};

// ---- language ------------------------------------------------------------------

// System-language numbers, as the country and language tables use them.
enum SystemLanguageNumber : int {
  kLangAfrikaans = 0, kLangArabic = 1, kLangBasque = 2, kLangBelarusian = 3, kLangBulgarian = 4,
  kLangCatalan = 5, kLangChinese = 6, kLangCzech = 7, kLangDanish = 8, kLangDutch = 9, kLangEnglish = 10,
  kLangEstonian = 11, kLangFaroese = 12, kLangFinnish = 13, kLangFrench = 14, kLangGerman = 15,
  kLangGreek = 16, kLangHebrew = 17, kLangHungarian = 18, kLangIcelandic = 19, kLangIndonesian = 20,
  kLangItalian = 21, kLangJapanese = 22, kLangKorean = 23, kLangLatvian = 24, kLangLithuanian = 25,
  kLangNorwegian = 26, kLangPolish = 27, kLangPortuguese = 28, kLangRomanian = 29, kLangRussian = 30,
  kLangSerboCroatian = 31, kLangSlovak = 32, kLangSlovenian = 33, kLangSpanish = 34, kLangSwedish = 35,
  kLangThai = 36, kLangTurkish = 37, kLangUkrainian = 38, kLangVietnamese = 39,
  kLangChineseSimplified = 40, kLangChineseTraditional = 41, kLangUnknown = 42,
};

class DeviceLanguage {
 public:
  virtual ~DeviceLanguage() = default;
  // One of SystemLanguageNumber.
  virtual int SystemLanguage() = 0;
};

// The language of the process environment: the first set of LC_ALL,
// LC_MESSAGES and LANG, in that order (the order the C library uses).
class EnvironmentDeviceLanguage : public DeviceLanguage {
 public:
  int SystemLanguage() override;
};

// A locale name ("ja_JP.UTF-8", "pt_BR", "zh_TW", "C") to a language number.
int LanguageOfLocale(const std::string& locale);

// ---- location -------------------------------------------------------------------

struct LocationFix {
  double latitude = 0.0;
  double longitude = 0.0;
};

class DeviceLocation {
 public:
  virtual ~DeviceLocation() = default;
  // The last known position; none when the device cannot or may not tell.
  virtual std::optional<LocationFix> LastFix() = 0;
};

// Desktop builds have no location service.
class NoDeviceLocation : public DeviceLocation {
 public:
  std::optional<LocationFix> LastFix() override { return std::nullopt; }
};

// ---- the device in use -------------------------------------------------------------

// The bindings the game reaches. Until set, identity is empty, language
// comes from the environment and location is unavailable. Set* does not take
// ownership; pass nullptr to go back to the default.
class Device {
 public:
  static DeviceIdentity& Identity();
  static DeviceLanguage& Language();
  static DeviceLocation& Location();
  static void SetIdentity(DeviceIdentity* identity);
  static void SetLanguage(DeviceLanguage* language);
  static void SetLocation(DeviceLocation* location);
};

}  // namespace platform
