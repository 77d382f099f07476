/*
 * Checks how the game gets a lasting identity for the device it runs on, along with the hash
 * functions beneath it and the reading of the system language. An identity comes from the file in
 * the data folder if that holds a valid one, else from the machine id, else from chance, and is
 * then written to the file unless read-only. The tests give each FileDeviceIdentity a temporary
 * folder and a machine id file of their own, so the real machine's id plays no part. The last test
 * runs this same program again under strace to check the order of the disk writes.
 */
#include "platform/Device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TempDir.h"
#include "engine/core/Clock.h"
#include "platform/Sha256.h"

using namespace platform;

namespace {

constexpr const char* kMachine = "0123456789abcdef0123456789abcdef";
// This game's identity for kMachine: HMAC-SHA256 keyed by the machine id over
// the game's application id, as a version-4 UUID. Pinned: if it changed, every
// save made on a derived identity would stop opening.
constexpr const char* kDerived = "104a5e754ff54742b517ebd311bc40cb";

std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted, because a directory iterator gives no fixed order and the tests compare whole lists to
// catch stray files.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// An identity reading the machine id from `machineIdFile` only.
FileDeviceIdentity::Options Machine(const std::string& machineIdFile, bool readOnly = false) {
  // With a single candidate file, a path that was never created stands for a machine without an
  // id.
  FileDeviceIdentity::Options o;
  o.machineIdFiles = {machineIdFile};
  o.readOnly = readOnly;
  return o;
}

}  // namespace

TEST(Sha256, KnownDigests) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the last block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  // The buffer holds two digits and the closing zero. The comma keeps the formatting and the
  // append in one loop body.
  auto hex = [](const Digest256& d) {
    std::string out;
    char b[3];
    for (uint8_t v : d) std::snprintf(b, sizeof b, "%02x", v), out += b;
    return out;
  };
  // The lengths cover different paddings. SHA-256 adds at least 9 bytes and works in blocks of 64,
  // so 56 bytes spill into a second block, while 1000 bytes fill 15 blocks and leave 40, which
  // still fit with the padding in the 16th.
  for (const auto& c : cases) EXPECT_EQ(hex(Sha256(c.text.data(), c.text.size())), c.digest) << c.text.size();
  // RFC 4231, test case 2.
  const std::string key = "Jefe", data = "what do ya want for nothing?";
  EXPECT_EQ(hex(HmacSha256(key.data(), key.size(), data.data(), data.size())),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(AppSpecificMachineId, DerivedFromTheMachineIdWithTheGamesKey) {
  const std::pair<std::string, std::string> cases[] = {
      {kMachine, kDerived},       {"0123456789ABCDEF0123456789ABCDEF", kDerived},
      {"uninitialized", ""},      {"0123456789abcdef0123456789abcde", ""},
      {std::string(32, '0'), ""},
  };
  // Upper and lower case give the same identity, so the hex digits are read as a value, not hashed
  // as text. A word or 31 digits instead of 32 gives an empty result, which callers can tell from
  // an identity.
  for (const auto& [machine, id] : cases) EXPECT_EQ(AppSpecificMachineId(machine), id) << machine;
}

TEST(FileDeviceIdentity, AnExistingFileIsUsedAsItIsAndNeverWrittenOver) {
  const std::string kept = "8c1f0e5a9b7d4c3e2f1a0b9c8d7e6f5a";
  const std::pair<const char*, std::string> cases[] = {
      {"as the game wrote it", kept + "\n"},
      {"upper-cased", "8C1F0E5A9B7D4C3E2F1A0B9C8D7E6F5A\n"},
      {"edited on another system", "  " + kept + "\r\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    // A usable machine id is present on purpose: if the existing file were passed over, the result
    // would be kDerived instead of the kept identity.
    std::ofstream(dir.File("machine-id")) << kMachine << "\n";
    std::ofstream(dir.File(FileDeviceIdentity::kFileName), std::ios::binary) << text;
    EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"))).UniqueIdentifier(), kept);
    // The answer is trimmed and lower-cased, but the file keeps its exact bytes, including spaces
    // and the carriage return.
    EXPECT_EQ(Read(dir.File(FileDeviceIdentity::kFileName)), text);
  }
}

TEST(FileDeviceIdentity, ANewInstallRecordsTheMachinesIdentitySoALostFileComesBack) {
  TempDir dir;
  std::ofstream(dir.File("machine-id")) << kMachine << "\n";
  const std::string id = FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"))).UniqueIdentifier();
  // With no identity file in the folder yet, the machine id decides the result, and the same value
  // is recorded with a line end.
  EXPECT_EQ(id, kDerived);
  EXPECT_EQ(Read(dir.File(FileDeviceIdentity::kFileName)), std::string(kDerived) + "\n");
  EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"device-id", "machine-id"})) << "a temporary file was left";

  // Losing the file must not lose the identity: the same machine id derives the same value again,
  // so saves made under it can still be opened.
  std::filesystem::remove(dir.File(FileDeviceIdentity::kFileName));
  EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"))).UniqueIdentifier(), kDerived);
  EXPECT_EQ(Read(dir.File(FileDeviceIdentity::kFileName)), std::string(kDerived) + "\n");
}

TEST(FileDeviceIdentity, WithoutAMachineIdANewInstallGetsARandomIdentityThatStays) {
  TempDir dir, other;
  // The file "none" is never created, so there is no machine id to derive from.
  const std::string id = FileDeviceIdentity(dir.path.string(), Machine(dir.File("none"))).UniqueIdentifier();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // A second object for the same folder must find the recorded value; a new random one on each
  // start would make earlier saves unreadable.
  EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("none"))).UniqueIdentifier(), id);
  // Another folder gets another identity, which shows the value is drawn by chance and not from
  // something both installs share.
  EXPECT_NE(FileDeviceIdentity(other.path.string(), Machine(other.File("none"))).UniqueIdentifier(), id);
}

TEST(FileDeviceIdentity, ADamagedFileIsKeptAsideAndAnUnreadableOneLeftAlone) {
  // A fixed clock makes the name of the set-aside file predictable: each part is padded to two
  // digits, so 4:05:06 ends the name as 040506.
  engine::Clock::SetFixed({2026, 12, 23, 4, 5, 6});
  {
    TempDir dir;
    std::ofstream(dir.File("machine-id")) << kMachine << "\n";
    std::ofstream(dir.File(FileDeviceIdentity::kFileName)) << "not an id\n";
    EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"))).UniqueIdentifier(), kDerived);
    // The damaged content survives under the new name, while the usual name now holds the derived
    // identity.
    EXPECT_EQ(Read(dir.File("device-id.damaged-20261223-040506")), "not an id\n");
    EXPECT_EQ(Read(dir.File(FileDeviceIdentity::kFileName)), std::string(kDerived) + "\n");
  }
  {
    TempDir dir;
    std::ofstream(dir.File("machine-id")) << kMachine << "\n";
    // A directory under the file's name cannot be read as a file, whatever rights the user running
    // the test has.
    std::filesystem::create_directory(dir.File(FileDeviceIdentity::kFileName));
    EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"))).UniqueIdentifier(), kDerived);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File(FileDeviceIdentity::kFileName)));
    // An unreadable entry is neither renamed nor replaced: the identity is still worked out, but
    // nothing is recorded and no temporary file stays behind.
    EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"device-id", "machine-id"}));
  }
  // The clock is shared by the whole process, so it must run again for the tests that follow.
  engine::Clock::Release();
}

TEST(FileDeviceIdentity, ReadOnlyItWorksTheIdentityOutAndWritesNothing) {
  TempDir dir;
  std::ofstream(dir.File("machine-id")) << kMachine << "\n";
  // Here there is no identity file yet; the next call meets a damaged one. Both must give the
  // derived identity, and the listing after them shows that neither call created or set aside a
  // file.
  EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"), true)).UniqueIdentifier(), kDerived);
  std::ofstream(dir.File(FileDeviceIdentity::kFileName)) << "damaged\n";
  EXPECT_EQ(FileDeviceIdentity(dir.path.string(), Machine(dir.File("machine-id"), true)).UniqueIdentifier(), kDerived);
  EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"device-id", "machine-id"}));
  EXPECT_EQ(Read(dir.File(FileDeviceIdentity::kFileName)), "damaged\n");
}

TEST(DeviceLanguage, LocaleNamesMapToLanguageNumbers) {
  const struct {
    const char* locale;
    int language;
  } cases[] = {
      {"ja_JP.UTF-8", kLangJapanese},
      {"ru_RU.UTF-8", kLangRussian},
      {"ca_ES", kLangCatalan},
      {"en_US.UTF-8", kLangEnglish},
      {"pt_BR", kLangPortuguese},
      {"de", kLangGerman},
      {"zh_CN.UTF-8", kLangChineseSimplified},
      {"zh_TW.Big5", kLangChineseTraditional},
      {"zh", kLangChinese},
      {"sr_RS@latin", kLangSerboCroatian},
      {"nb_NO", kLangNorwegian},
      {"vi_VN", kLangVietnamese},
      {"ar_EG.UTF-8", kLangArabic},
      {"C", kLangUnknown},
      {"POSIX", kLangUnknown},
      {"", kLangUnknown},
      {"tlh_QO", kLangUnknown},
  };
  // The encoding after the dot and the modifier after the @ don't change the result. The region
  // matters for Chinese, where CN and TW select different numbers and a bare "zh" a third. "C",
  // "POSIX", an empty name and a language without a number all give unknown.
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(DeviceLanguage, EnvironmentFollowsTheLibraryOrderOfVariables) {
  // Listed from strongest to weakest; the steps below set all three and then take them away from
  // the top, so the answer goes from Korean to Spanish to French to unknown.
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  // Kept apart from the text because a variable set to nothing differs from one that is not set,
  // and the end of the test must restore the right one.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    // Copied at once, since the pointer from getenv may stop being valid when setenv changes the
    // variable.
    if (v) saved[i] = v;
  }
  EnvironmentDeviceLanguage env;
  setenv("LANG", "fr_FR.UTF-8", 1);
  setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
  setenv("LC_ALL", "", 1);  // set but empty counts as unset
  EXPECT_EQ(env.SystemLanguage(), kLangKorean);
  setenv("LC_ALL", "es_ES.UTF-8", 1);
  EXPECT_EQ(env.SystemLanguage(), kLangSpanish);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(env.SystemLanguage(), kLangFrench);
  unsetenv("LANG");
  EXPECT_EQ(env.SystemLanguage(), kLangUnknown);
  for (int i = 0; i < 3; ++i) had[i] ? setenv(names[i], saved[i].c_str(), 1) : unsetenv(names[i]);
}

// No position is reported as an empty optional, not as a made-up one, so callers have to check
// before using it.
TEST(DeviceLocation, UnavailableOnThisPlatform) { EXPECT_FALSE(Device::Location().LastFix().has_value()); }

// A power cut after the first start must not keep the store and lose its key:
// the identity file is synced before it is linked into place, and the folder
// after. Seen from the outside, in the system calls of a new install.
TEST(FileDeviceIdentity, ANewIdentityIsSyncedBeforeAndAfterItIsLinkedIntoPlace) {
  // A non-zero status from the shell means strace did not run, and the test is skipped, not
  // failed.
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
  TempDir dir;
  const std::string log = dir.File("calls.txt");
  // Names the running program by process id, because /proc/self would mean whichever process opens
  // it. The filter picks only the test that records an identity, so the second run doesn't start
  // this one again. That test writes two identities, hence two rounds.
  const std::string cmd = "strace -f -qq -e trace=openat,fsync,fdatasync,link,rename -o '" + log + "' /proc/" +
                          std::to_string(getpid()) +
                          "/exe --gtest_filter=FileDeviceIdentity.ANewInstallRecords* >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 || !std::filesystem::exists(log)) GTEST_SKIP() << "strace cannot trace here";
  // One round per identity written: its temporary file's descriptor, then
  // whether it was synced before the link and the folder after it.
  struct Round {
    std::string fd, folderFd;
    bool syncedBeforeLink = false, linked = false, folderSynced = false;
  };
  std::vector<Round> rounds;
  // strace ends a line with the result, so the text after the last "= " is the descriptor: a line
  // ending in "= 5" gives "5".
  auto fdOf = [](const std::string& l) { return l.substr(l.rfind("= ") + 2); };
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const bool open = line.find("openat(") != std::string::npos;
    if (open && line.find("device-id.tmp-") != std::string::npos) {
      // Opening a temporary identity file starts a new round; later lines are credited to the
      // newest one.
      rounds.push_back({fdOf(line)});
    } else if (rounds.empty()) {
      // Files opened before the first identity is written, such as shared libraries, are of no
      // interest.
      continue;
    } else if (Round& r = rounds.back();
               line.find("link(") != std::string::npos && line.find("/device-id\"") != std::string::npos) {
      // The closing quote in the pattern makes it match the final name only, not the temporary one
      // that begins the same way.
      r.linked = true;
    } else if (open && r.linked && r.folderFd.empty() && line.find("O_DIRECTORY") != std::string::npos) {
      // The first directory opened after the link is taken as the one holding the identity.
      r.folderFd = fdOf(line);
    } else if (line.find("fsync(") != std::string::npos) {
      // Counts only before the link. Descriptor numbers are reused after a close, so the folder
      // may get the number the file had, and its sync must not pass for the file's.
      if (!r.linked && line.find("fsync(" + r.fd + ")") != std::string::npos) r.syncedBeforeLink = true;
      if (!r.folderFd.empty() && line.find("fsync(" + r.folderFd + ")") != std::string::npos) r.folderSynced = true;
    }
  }
  // Without a round the loop below would check nothing and the test would pass on an empty log.
  ASSERT_FALSE(rounds.empty()) << "no identity was written";
  for (const Round& r : rounds) {
    EXPECT_TRUE(r.linked);
    EXPECT_TRUE(r.syncedBeforeLink) << "linked into place before it reached the disk";
    EXPECT_TRUE(r.folderSynced) << "the folder entry was never synced";
  }
}
