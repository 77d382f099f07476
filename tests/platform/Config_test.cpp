// The settings file: defaults without one, values from it, and every mistake
// in it named with the file and the key rather than quietly ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Config.h"
#include "platform/TempDir.h"

TEST(Config, TheFileOverridesTheDefaultsAndAMissingDefaultFileIsFine) {
  // The second argument says whether the file is required. With false, a path that doesn't exist
  // leaves the defaults in force; with true, as at the end of the next test, it throws.
  const platform::Config none = platform::Config::Load("/nonexistent/zembrick.toml", false);
  EXPECT_EQ(none.Get("services.score"), "http://127.0.0.1:8080/");
  // Get answers with the default, yet IsSet stays false, so a caller can tell a chosen value from
  // a built-in one.
  EXPECT_FALSE(none.IsSet("services.score"));

  const platform::Config c = platform::Config::Parse(
      "# the studio's own server\n[services]\nscore = \"https://scores.example/zr/\"\n", "zembrick.toml");
  EXPECT_EQ(c.Get("services.score"), "https://scores.example/zr/");
  EXPECT_TRUE(c.IsSet("services.score"));
  // Naming one key of a section leaves its neighbours at their defaults.
  EXPECT_EQ(c.Get("services.link"), "http://127.0.0.1:8080/");
}

TEST(Config, MistakesAreErrorsThatNameTheFileAndTheKey) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[services]\nscore = \"http://a/\"\nscroe = \"x\"\n", "unknown setting \"services.scroe\""},
      {"[services]\nscore = 8080\n", "\"services.score\" must be a text"},
      {"services = 1\n", "must be a section"},
      {"[services\nscore = \"x\"\n", "my.toml:1"},
      {"[services]\nprivacy_policy = \"file:///etc/passwd\"\n", "must be an http:// or https:// address"},
      {"[device]\nlocation = \"yes\"\n", "must be \"on\" or \"off\""},
      {"[race]\nlive_view = \"both\"\n", "must be \"stream\" or \"calls\""},
  };
  for (const auto& c : cases) {
    try {
      platform::Config::Parse(c.text, "my.toml");
      // Reached only when Parse accepted a bad text. It records the failure without stopping, so
      // the remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const platform::ConfigError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      // Checked for every row, as the file name comes from Parse's second argument and not from
      // the text.
      EXPECT_NE(std::string(e.what()).find("my.toml"), std::string::npos) << e.what();
    }
  }
  // A file the player named must be there.
  EXPECT_THROW(platform::Config::Load("/nonexistent/zembrick.toml", true), platform::ConfigError);
}

TEST(Config, TheDefaultFileLivesInTheUsersConfigFolder) {
  TempDir dir;
  // The last argument lets setenv replace a value that is already there. With this variable set,
  // its folder is used directly, without ".config".
  setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
  EXPECT_EQ(platform::Config::DefaultPath(), dir.path.string() + "/zembrick/zembrick.toml");
  // Has to be gone before the second half, where the path is built from HOME plus ".config"
  // instead.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/ana", 1);
  EXPECT_EQ(platform::Config::DefaultPath(), "/home/ana/.config/zembrick/zembrick.toml");
}
