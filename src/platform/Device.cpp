/*
 * Answers who the player's device is, which language it speaks and where it is, through
 * replaceable bindings with built-in fallbacks. The identity comes from the data folder's file
 * first, then from a keyed hash of the machine's id, then from random bits, and is cached for the
 * run. A fresh identity is recorded through a temporary file that is linked into place, so
 * concurrent starts settle on one. The language comes from parsing the environment's locale name.
 * The setters swap plain global pointers without a lock.
 */
#include "platform/Device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include "engine/core/Log.h"
#include "platform/DataDir.h"
#include "platform/Entropy.h"
#include "platform/Sha256.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// The game's application id: the message of the keyed hash that turns the
// machine id into this game's own. Changing it changes every derived identity.
constexpr uint8_t kAppId[16] = {0x55, 0x45, 0x51, 0xa8, 0xa8, 0xbf, 0x4e, 0x8b,
                                0xb4, 0x89, 0xaf, 0x14, 0x7d, 0x02, 0x0d, 0xaf};

std::string Trimmed(std::string s) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && space(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && space(s[i])) ++i;
  return s.substr(i);
}

// 32 hexadecimal digits of either case, given in lower case; empty otherwise.
std::string Hex128(const std::string& text) {
  if (text.size() != 32) return {};
  std::string out;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string HexOf(const uint8_t* bytes, size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xf];
  }
  return out;
}

// A file's text when it is a regular file that can be read (at most 4 KiB).
std::optional<std::string> ReadSmall(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // The buffer is cut to the count really read. A short file sets the stream's end and fail flags,
  // which is normal here, so bad() alone is tested. Longer files yield their first 4096 bytes.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return std::nullopt;
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// From the operating system's entropy, not the game's seeded source: two
// players started with the same seed must still get different identifiers.
std::string RandomIdentifier() {
  uint8_t bytes[16];
  // Two 64-bit draws fill bytes 0 to 7 and 8 to 15, lowest byte first; the 16 bytes become 32
  // digits, the form Hex128 accepts when the file is read back.
  for (int i = 0; i < 2; ++i) {
    const uint64_t v = EntropyBits();
    for (int k = 0; k < 8; ++k) bytes[8 * i + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  return HexOf(bytes, sizeof bytes);
}

// A write may take only part of the text, so the loop goes on from what is done. An interrupted
// call is repeated; a result of zero counts as failure, or the loop could spin forever.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Syncing a file does not make its name in the folder durable, so the folder is synced too. This
// is best effort: a folder that cannot be opened is skipped without an error.
void SyncFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

enum class Recorded { Written, AlreadyThere, Failed };

// Written beside, synced, then linked into place: a kill or a power cut
// leaves either no file or the whole identifier, and a file another start
// put there first is never replaced.
Recorded Record(const fs::path& file, const std::string& id, std::string* error) {
  // The process id keeps two starts from writing the same temporary file. It lies in the target's
  // own folder because neither link nor rename works across file systems.
  const fs::path tmp = file.string() + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = std::strerror(errno);
    return Recorded::Failed;
  }
  const bool ok = WriteAll(fd, id + "\n") && ::fsync(fd) == 0;
  // Kept at once, since close and unlink below may overwrite errno before the message is made.
  const int writeErrno = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    *error = std::strerror(writeErrno);
    return Recorded::Failed;
  }
  Recorded result = Recorded::Written;
  // link fails with EEXIST when the name is taken, in one atomic step, where rename would silently
  // replace the other start's file. After success both names point to the same data, and the
  // temporary one is removed below.
  if (::link(tmp.c_str(), file.c_str()) != 0) {
    if (errno == EEXIST) {
      result = Recorded::AlreadyThere;
    } else {
      // A file system without hard links: rename, once nothing is there.
      std::error_code ec;
      if (fs::exists(file, ec))
        result = Recorded::AlreadyThere;
      else if (::rename(tmp.c_str(), file.c_str()) != 0) {
        *error = std::strerror(errno);
        result = Recorded::Failed;
      }
    }
  }
  ::unlink(tmp.c_str());
  if (result == Recorded::Written) SyncFolder(file.parent_path());
  return result;
}

}  // namespace

std::string AppSpecificMachineId(const std::string& machineId) {
  const std::string hex = Hex128(machineId);
  // An id of 32 zeros is refused like a malformed one, so MachineIdentifier goes on to its next
  // file.
  if (hex.empty() || hex == std::string(32, '0')) return {};
  uint8_t key[16];
  for (size_t i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  const Digest256 mac = HmacSha256(key, sizeof key, kAppId, sizeof kAppId);
  uint8_t id[16];
  std::copy(mac.begin(), mac.begin() + 16, id);
  // The version goes into the high half of byte 6 and the variant into the top two bits of byte 8:
  // 0xa7 becomes 0x47 and 0xc5 becomes 0x85. Changing these masks would change the identity of
  // each machine.
  id[6] = static_cast<uint8_t>((id[6] & 0x0f) | 0x40);
  id[8] = static_cast<uint8_t>((id[8] & 0x3f) | 0x80);
  return HexOf(id, sizeof id);
}

FileDeviceIdentity::FileDeviceIdentity(std::string dataDir, Options options)
    : dataDir_(std::move(dataDir)), options_(std::move(options)) {}

// The first file that gives a valid id wins; one that is absent, unreadable or malformed just
// passes the turn to the next. Empty means the caller must fall back to random bits.
std::string FileDeviceIdentity::MachineIdentifier() const {
  for (const std::string& path : options_.machineIdFiles)
    if (const auto text = ReadSmall(path))
      if (std::string id = AppSpecificMachineId(Trimmed(*text)); !id.empty()) return id;
  return {};
}

std::string FileDeviceIdentity::UniqueIdentifier() {
  if (!cached_.empty()) return cached_;
  const fs::path file = fs::path(dataDir_) / kFileName;
  const std::string name = file.string();
  std::error_code ec;
  // The link itself is examined, not its target. A dangling link therefore counts as present but
  // unreadable, and is left alone instead of being taken for a new install.
  const bool there = fs::exists(fs::symlink_status(file, ec));
  const auto text = there ? ReadSmall(file) : std::nullopt;
  // Case-blind: an identifier whose digits were upper-cased is the same one.
  if (text)
    if (std::string id = Hex128(Trimmed(*text)); !id.empty()) return cached_ = id;
  const std::string machine = MachineIdentifier();
  if (there) {
    if (!text || options_.readOnly) {
      // Never written over: what is there may be the only copy of the key.
      engine::Log("device identity: " + name + (text ? " does not hold an identifier" : " cannot be read") +
                  "; using " + (machine.empty() ? "an identity" : "the machine's identity") +
                  " for this run and leaving the file as it is");
      return cached_ = machine.empty() ? RandomIdentifier() : machine;
    }
    // Only a file that was read and found malformed gets here. It must be moved away first,
    // because Record refuses to replace an existing name.
    const std::string aside = AsidePath(name, "damaged");
    fs::rename(file, aside, ec);
    if (ec) {
      engine::Log("device identity: " + name + " does not hold an identifier and cannot be moved aside (" +
                  ec.message() + "); using an identity for this run only");
      return cached_ = machine.empty() ? RandomIdentifier() : machine;
    }
    engine::Log("device identity: " + name + " does not hold an identifier; kept it as " + aside +
                " and made the identity anew");
  }
  // Cached before recording, so that even when the write fails each later call in this run gives
  // the same identity.
  cached_ = machine.empty() ? RandomIdentifier() : machine;
  if (options_.readOnly) return cached_;
  std::string error;
  switch (Record(file, cached_, &error)) {
    case Recorded::Written:
      break;
    case Recorded::AlreadyThere:
      // Another start recorded one first: that one is the identity.
      if (const auto text = ReadSmall(file))
        if (std::string id = Hex128(Trimmed(*text)); !id.empty()) cached_ = id;
      break;
    case Recorded::Failed:
      // The two messages differ because a machine-derived identity is computed again at the next
      // start, while a random one that was not saved is gone.
      engine::Log("device identity: cannot write " + name + " (" + error + ")" +
                  (machine.empty() ? "; the identity lasts for this run only"
                                   : "; the machine's identity is used and will be found again"));
      break;
  }
  return cached_;
}

// "pt_BR.UTF-8" gives "pt" and "BR", as reading stops at the dot; "zh-Hant-TW" gives the script
// "HANT" and so Traditional Chinese. The region matters for Chinese alone. "C" becomes "c", which
// is not in the table, and gives kLangUnknown.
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
  // Several codes may share a number: the older "iw" and "in" stand beside "he" and "id", the
  // Norwegian forms are one language, and so are "sh", "sr", "hr" and "bs".
  static const std::unordered_map<std::string, int> kByCode = {
      {"af", kLangAfrikaans},     {"ar", kLangArabic},        {"eu", kLangBasque},        {"be", kLangBelarusian},
      {"bg", kLangBulgarian},     {"ca", kLangCatalan},       {"cs", kLangCzech},         {"da", kLangDanish},
      {"nl", kLangDutch},         {"en", kLangEnglish},       {"et", kLangEstonian},      {"fo", kLangFaroese},
      {"fi", kLangFinnish},       {"fr", kLangFrench},        {"de", kLangGerman},        {"el", kLangGreek},
      {"he", kLangHebrew},        {"iw", kLangHebrew},        {"hu", kLangHungarian},     {"is", kLangIcelandic},
      {"id", kLangIndonesian},    {"in", kLangIndonesian},    {"it", kLangItalian},       {"ja", kLangJapanese},
      {"ko", kLangKorean},        {"lv", kLangLatvian},       {"lt", kLangLithuanian},    {"no", kLangNorwegian},
      {"nb", kLangNorwegian},     {"nn", kLangNorwegian},     {"pl", kLangPolish},        {"pt", kLangPortuguese},
      {"ro", kLangRomanian},      {"ru", kLangRussian},       {"sh", kLangSerboCroatian}, {"sr", kLangSerboCroatian},
      {"hr", kLangSerboCroatian}, {"bs", kLangSerboCroatian}, {"sk", kLangSlovak},        {"sl", kLangSlovenian},
      {"es", kLangSpanish},       {"sv", kLangSwedish},       {"th", kLangThai},          {"tr", kLangTurkish},
      {"uk", kLangUkrainian},     {"vi", kLangVietnamese},
  };
  const auto it = kByCode.find(lang);
  return it == kByCode.end() ? kLangUnknown : it->second;
}

int EnvironmentDeviceLanguage::SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset. The first one with text decides even if its language is
    // unknown: with LC_ALL=C and LANG=ja_JP the result is kLangUnknown.
    if (v && *v) return LanguageOfLocale(v);
  }
  return kLangUnknown;
}

namespace {

class NoIdentity : public DeviceIdentity {
 public:
  std::string UniqueIdentifier() override { return {}; }
};

// Borrowed pointers: whoever sets a binding must keep it alive until it is replaced or reset to
// nullptr.
DeviceIdentity* g_identity = nullptr;
DeviceLanguage* g_language = nullptr;
DeviceLocation* g_location = nullptr;

}  // namespace

// The pointer is looked up at each call, so a new binding counts from the next call on, but a
// reference obtained earlier still names the old one. Language and Location work the same way.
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
