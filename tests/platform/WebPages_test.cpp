// Opening web pages: which addresses are handed on, and that the desktop
// browser gets the address as one argument with no shell in between.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/WebBrowser.h"

namespace {

TEST(WebAddress, OnlyAbsoluteHttpAddressesWithAHostPass) {
  // The accepted cases show that the scheme may be in capitals and that a port or shell characters
  // do not matter. The refused ones lack a host or scheme, use another scheme, start with a dash,
  // or contain a space or line break.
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
    // The script writes to a .tmp file and then renames it, so once `seen` exists it is complete
    // and the wait below cannot read half of it.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << seen << ".tmp'\nmv '" << seen << ".tmp' '"
      << seen << "'\n";
  }
  // Without the execute bit the script could not be started as a program.
  chmod(script.c_str(), 0755);
  platform::XdgOpenBrowser browser(script);
  platform::WebBrowser::SetCurrent(&browser);
  // A shell would expand ${IFS} to blanks and run touch, creating the file "owned". The address
  // itself has no space, so it still passes the address check.
  const std::string address = "https://example.org/a;touch${IFS}" + dir.File("owned") + "$(id)`x`";
  EXPECT_TRUE(platform::WebBrowser::OpenPage(address));
  EXPECT_FALSE(platform::WebBrowser::OpenPage("file:///etc/passwd"));
  // The current browser is a pointer to a local object, so it is cleared before that object goes
  // away.
  platform::WebBrowser::SetCurrent(nullptr);
  // The script runs in a process of its own, so its file may appear after OpenPage returns; 200
  // tries of 10 ms allow about 2 seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(seen);
  std::stringstream got;
  got << in.rdbuf();
  // One line means one argument: a split address would give several.
  EXPECT_EQ(got.str(), address + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("owned")));

  // A program that does not exist must be reported as a failure by Open itself.
  platform::XdgOpenBrowser missing(dir.File("no-such-program"));
  EXPECT_FALSE(missing.Open("https://example.org"));
}

}  // namespace
