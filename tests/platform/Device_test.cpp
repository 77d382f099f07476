#include "platform/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TempDir.h"

using namespace platform;

TEST(FileDeviceIdentity, MadeOnceAndKeptInTheDataFolder) {
  TempDir dir;
  const std::string id = FileDeviceIdentity(dir.path.string()).UniqueIdentifier();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(FileDeviceIdentity(dir.path.string()).UniqueIdentifier(), id);

  TempDir other;
  EXPECT_NE(FileDeviceIdentity(other.path.string()).UniqueIdentifier(), id);

  // A damaged file is replaced by a new identifier, which then stays.
  std::ofstream(dir.File(FileDeviceIdentity::kFileName)) << "not an id\n";
  const std::string renewed = FileDeviceIdentity(dir.path.string()).UniqueIdentifier();
  EXPECT_EQ(renewed.size(), 32u);
  EXPECT_NE(renewed, id);
  EXPECT_EQ(FileDeviceIdentity(dir.path.string()).UniqueIdentifier(), renewed);
}

TEST(DeviceLanguage, LocaleNamesMapToLanguageNumbers) {
  const struct {
    const char* locale;
    int language;
  } cases[] = {
      {"ja_JP.UTF-8", kLangJapanese},   {"ru_RU.UTF-8", kLangRussian},  {"ca_ES", kLangCatalan},
      {"en_US.UTF-8", kLangEnglish},    {"pt_BR", kLangPortuguese},     {"de", kLangGerman},
      {"zh_CN.UTF-8", kLangChineseSimplified}, {"zh_TW.Big5", kLangChineseTraditional}, {"zh", kLangChinese},
      {"sr_RS@latin", kLangSerboCroatian}, {"nb_NO", kLangNorwegian}, {"vi_VN", kLangVietnamese},
      {"ar_EG.UTF-8", kLangArabic},     {"C", kLangUnknown},            {"POSIX", kLangUnknown},
      {"", kLangUnknown},               {"tlh_QO", kLangUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(DeviceLanguage, EnvironmentFollowsTheLibraryOrderOfVariables) {
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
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

TEST(DeviceLocation, UnavailableOnThisPlatform) { EXPECT_FALSE(Device::Location().LastFix().has_value()); }
