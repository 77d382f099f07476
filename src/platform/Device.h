#pragma once
// What the game asks of the device: its unique identifier, its system
// language and its location. Each is a narrow interface with a real binding
// for this platform; tests put in their own through Device::Set*.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// ---- identity ----------------------------------------------------------------

class DeviceIdentity {
 public:
  virtual ~DeviceIdentity() = default;
  // Stable for this device; empty when there is none.
  virtual std::string UniqueIdentifier() = 0;
};

// The identity kept in the file "device-id" of the data folder: 32 lowercase
// hexadecimal digits. The store's key is made from it, so it must not change:
// - an existing file keeps being used (read case-blind, never rewritten);
// - a new install derives it from the machine's own identifier with a keyed
//   hash, so a lost file comes back the same; only a machine without one
//   gets a random identity;
// - it is written beside, synced and linked into place, never over a file
//   that is there; a damaged file is kept as "device-id.damaged-<time>".
class FileDeviceIdentity : public DeviceIdentity {
 public:
  static constexpr const char* kFileName = "device-id";
  struct Options {
    // Where the machine's identifier is looked for, in order.
    std::vector<std::string> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
    // Writes nothing: a missing identity is worked out for this run only.
    bool readOnly = false;
  };
  explicit FileDeviceIdentity(std::string dataDir) : FileDeviceIdentity(std::move(dataDir), Options{}) {}
  FileDeviceIdentity(std::string dataDir, Options options);
  std::string UniqueIdentifier() override;

 private:
  std::string MachineIdentifier() const;
  std::string dataDir_;
  Options options_;
  std::string cached_;
};

// This game's own identifier for a machine whose machine-id is `machineId`
// (32 hexadecimal digits): HMAC-SHA256 keyed by the machine id over the
// game's application id, cut to 128 bits and marked as a version-4 UUID, so
// the machine id itself cannot be read back from it. Empty when `machineId`
// is not one.
std::string AppSpecificMachineId(const std::string& machineId);

// ---- language ------------------------------------------------------------------

// System-language numbers, as the country and language tables use them.
enum SystemLanguageNumber : int {
  kLangAfrikaans = 0,
  kLangArabic = 1,
  kLangBasque = 2,
  kLangBelarusian = 3,
  kLangBulgarian = 4,
  kLangCatalan = 5,
  kLangChinese = 6,
  kLangCzech = 7,
  kLangDanish = 8,
  kLangDutch = 9,
  kLangEnglish = 10,
  kLangEstonian = 11,
  kLangFaroese = 12,
  kLangFinnish = 13,
  kLangFrench = 14,
  kLangGerman = 15,
  kLangGreek = 16,
  kLangHebrew = 17,
  kLangHungarian = 18,
  kLangIcelandic = 19,
  kLangIndonesian = 20,
  kLangItalian = 21,
  kLangJapanese = 22,
  kLangKorean = 23,
  kLangLatvian = 24,
  kLangLithuanian = 25,
  kLangNorwegian = 26,
  kLangPolish = 27,
  kLangPortuguese = 28,
  kLangRomanian = 29,
  kLangRussian = 30,
  kLangSerboCroatian = 31,
  kLangSlovak = 32,
  kLangSlovenian = 33,
  kLangSpanish = 34,
  kLangSwedish = 35,
  kLangThai = 36,
  kLangTurkish = 37,
  kLangUkrainian = 38,
  kLangVietnamese = 39,
  kLangChineseSimplified = 40,
  kLangChineseTraditional = 41,
  kLangUnknown = 42,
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
