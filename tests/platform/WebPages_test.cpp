// Opening web pages: which addresses are handed on, that the desktop
// browser gets the address as one argument with no shell in between, and
// the settings file that supplies the addresses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/GameSettings.h"
#include "platform/WebBrowser.h"

namespace {

TEST(WebAddress, OnlyAbsoluteHttpAddressesWithAHostPass) {
  const struct {
    const char* address;
    bool ok;
  } cases[] = {
      {"https://zembrick.example/privacy.html", true},
      {"http://localhost:8080/Others/ChangeLink.php?index=0", true},
      {"HTTPS://Example.org", true},
      {"https://example.org/a;b$(id)`x`|y&z", true},  // odd but harmless: nothing reads it as a command
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"example.org", false},
      {"-https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--new-window", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsWebAddress(c.address), c.ok) << c.address;
}

TEST(WebBrowser, TheDesktopBrowserGetsTheAddressAsItsOneArgument) {
  TempDir dir;
  const std::string seen = dir.File("seen.txt");
  const std::string script = dir.File("fake-open");
  {
    // Writes each argument on a line of its own.
    std::ofstream s(script);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << seen << ".tmp'\nmv '" << seen
      << ".tmp' '" << seen << "'\n";
  }
  chmod(script.c_str(), 0755);
  platform::XdgOpenBrowser browser(script);
  platform::WebBrowser::SetCurrent(&browser);
  const std::string address = "https://example.org/a;touch${IFS}" + dir.File("owned") + "$(id)`x`";
  EXPECT_TRUE(platform::WebBrowser::OpenPage(address));
  EXPECT_FALSE(platform::WebBrowser::OpenPage("file:///etc/passwd"));
  platform::WebBrowser::SetCurrent(nullptr);
  for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(seen);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("owned")));

  platform::XdgOpenBrowser missing(dir.File("no-such-program"));
  EXPECT_FALSE(missing.Open("https://example.org"));
}

TEST(GameSettings, AddressesComeFromTheFileAndABadOneIsRefusedByName) {
  TempDir dir;
  const std::string file = dir.File(platform::GameSettings::kFileName);
  EXPECT_FALSE(platform::GameSettings::Load(file).privacyPolicy) << "no file: defaults";
  {
    std::ofstream(file) << "[addresses]\nprivacy_policy = \"https://zembrick.example/privacy.html\"\n"
                           "link_service = \"https://links.zembrick.example\"\n";
  }
  const platform::GameSettings s = platform::GameSettings::Load(file);
  EXPECT_EQ(s.privacyPolicy.value_or(""), "https://zembrick.example/privacy.html");
  EXPECT_EQ(s.linkService.value_or(""), "https://links.zembrick.example");
  EXPECT_FALSE(s.scoreService);

  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"[addresses]\nprivacy_policy = \"file:///etc/passwd\"\n", "addresses.privacy_policy"},
      {"[addresses]\nscore_service = 8080\n", "addresses.score_service"},
      {"[addresses\nprivacy_policy = 1\n", ":1"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    { std::ofstream(file) << b.text; }
    try {
      platform::GameSettings::Load(file);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
