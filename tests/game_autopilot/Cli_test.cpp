// zembrick on bad input, as a user meets it: every case ends soon, with a
// clear message and a failing exit, never an abort, a hang or a silent 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(ZEM_TEST_BINARY_DIR) + "/zembrick";

struct Outcome {
  int code = -1;  // exit status; 128 + n for a signal
  std::string text;
};

// `timeout` turns a hang into exit 124 instead of a stuck test.
Outcome Zembrick(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " timeout 60 " + kGame + " " + args + " 2>&1";
  Outcome o;
  FILE* out = popen(cmd.c_str(), "r");
  if (!out) return o;
  char buf[4096];
  while (fgets(buf, sizeof buf, out)) o.text += buf;
  const int status = pclose(out);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A copy of the shipped data with one file changed (or removed).
std::string Content(const TempDir& dir, const std::string& file, const std::string* text) {
  const std::string root = dir.File("content");
  fs::copy(ZEM_SOURCE_CONTENT_DIR, root, fs::copy_options::recursive);
  if (text)
    Write(root + "/" + file, *text);
  else
    fs::remove(root + "/" + file);
  return root;
}

std::string Replaced(const std::string& file, const std::string& from, const std::string& to) {
  std::ifstream in(std::string(ZEM_SOURCE_CONTENT_DIR) + "/" + file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << file;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// Broken game data ends every mode with the file and the place at fault.
TEST(ZembrickBadInput, BrokenDataIsAnErrorWithItsFileInEveryMode) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  const std::string missingTemplate = Replaced("main/MainGame.json", "\"copy\": \"", "\"copy\": \"NoSuchTemplate");
  const std::string hugeNumber = Replaced("main/MainGame.json", "\"objects\"", "\"comment\": 1e999, \"objects\"");
  const struct {
    const char* what;
    const char* file;
    const std::string* text;  // null: the file is removed
    const char* mode;
    const char* message;
  } cases[] = {
      {"missing template, autopilot without the guide", "main/MainGame.json", &missingTemplate,
       "--headless --autopilot --no-guide", "no template named \"NoSuchTemplate"},
      {"missing template, plain headless", "main/MainGame.json", &missingTemplate, "--headless --seconds 20",
       "no template named \"NoSuchTemplate"},
      {"main scene file missing", "main/MainGame.json", nullptr, "--headless --seconds 20", "MainGame.json"},
      {"number out of range", "main/MainGame.json", &hugeNumber, "--headless --seconds 20",
       "MainGame.json: /: not valid JSON at line"},
      {"no loading scene: no game data at all", "main/Loading.json", nullptr, "--headless", "no game data in"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string content = Content(dir, c.file, c.text);
    const Outcome o = Zembrick(std::string(c.mode) + " --content " + content + " --data-dir " + dir.File("data"));
    EXPECT_EQ(o.code, 1) << c.what << ": " << o.text;
    EXPECT_NE(o.text.find(c.message), std::string::npos) << c.what << ": " << o.text;
  }
  const Outcome none = Zembrick("--headless --content /nonexistent/zembrick-data");
  EXPECT_EQ(none.code, 1) << none.text;
  EXPECT_NE(none.text.find("no game data in \"/nonexistent/zembrick-data\""), std::string::npos) << none.text;
}

// Options that cannot work where they are given are refused by name.
TEST(ZembrickBadInput, OptionsAreRefusedWhereTheyMakeNoSense) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  Write(dir.File("run.rec"), "zembrick-recording 1\nend 10 0.000 0 -\n");
  Write(dir.File("in.txt"), "1.0 tap\n");
  const std::string data = " --data-dir " + dir.File("data");
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"--headless --seconds nan", "--seconds"},
      {"--headless --seconds inf", "--seconds"},
      {"--headless --size 99999x99999", "--size wants WxH"},
      {"--headless --size 480x800x3", "--size wants WxH"},
      {"--headless --fps", "--fps shows on screen"},
      {"--headless --no-guide --demo", "--demo"},
      {"--headless --autopilot-skill 0.5", "--autopilot-skill needs --autopilot"},
      {"--headless --autopilot --online --record " + dir.File("r.rec"), "--online does not go with --record"},
      {"--headless --autopilot --inputs " + dir.File("in.txt"), "--inputs does not go with --autopilot"},
      {"--keep-playing --screenshot " + dir.File("a.png"), "--keep-playing is for headless runs"},
      {"--headless --screenshot " + dir.File("a.png"), "--screenshot draws a picture and --headless draws nothing"},
      {"--headless --inputs " + dir.path.string(), "is a folder, not a file"},
      {"--replay " + dir.File("run.rec") + " --seed 3", "--seed does not go with --replay"},
      {"--replay " + dir.File("run.rec") + " --frames 3", "--frames does not go with --replay"},
      {"--replay " + dir.File("run.rec") + " --no-guide", "--no-guide does not go with --replay"},
      {"--replay " + dir.File("run.rec") + data, "--data-dir does not go with --replay"},
  };
  for (const auto& c : cases) {
    const Outcome o = Zembrick(c.args + (c.args.rfind("--replay", 0) == 0 ? "" : data));
    EXPECT_NE(o.code, 0) << c.args << ": " << o.text;
    EXPECT_LT(o.code, 124) << c.args << ": " << o.text;
    EXPECT_NE(o.text.find(c.message), std::string::npos) << c.args << ": " << o.text;
  }
}

// A recording cut short is refused at once instead of replaying forever.
TEST(ZembrickBadInput, ARecordingCutShortIsRefusedAndLeavesNoFolder) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  const std::string rec = dir.File("run.rec");
  const Outcome made =
      Zembrick("--headless --autopilot --no-guide --seconds 60 --record " + rec + " --data-dir " + dir.File("data"));
  ASSERT_EQ(made.code, 0) << made.text;
  std::ifstream in(rec, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(whole.find("\nend "), std::string::npos) << whole;
  // The replay's own folders go under a temporary folder of the test's.
  const std::string tmp = dir.File("tmp");
  fs::create_directories(tmp);
  // Cut after the first line, at a line about a quarter in, and just before the end line.
  for (const size_t cut : {whole.find('\n') + 1, whole.find('\n', whole.size() / 4) + 1, whole.rfind("\nend ") + 1}) {
    Write(dir.File("cut.rec"), whole.substr(0, cut));
    const Outcome o = Zembrick("--replay " + dir.File("cut.rec"), "TMPDIR=" + tmp);
    EXPECT_EQ(o.code, 1) << cut << ": " << o.text;
    EXPECT_NE(o.text.find("no \"end\" line: the recording is cut short"), std::string::npos) << o.text;
  }
  const Outcome replayed = Zembrick("--replay " + rec, "TMPDIR=" + tmp);
  EXPECT_EQ(replayed.code, 0) << replayed.text;
  EXPECT_TRUE(fs::is_empty(tmp));
  // Stopped half-way by a signal, it still removes its folder.
  const int status = std::system(
      ("TMPDIR=" + tmp + " timeout --preserve-status -s TERM 0.5 " + kGame + " --replay " + rec + " >/dev/null 2>&1")
          .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_TRUE(fs::is_empty(tmp));
}

// --no-guide works without the autopilot too: the returning player's run
// has obstacles, and the hero that keeps to the middle meets one.
TEST(ZembrickBadInput, NoGuideWorksInAPlainHeadlessRun) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  for (const bool noGuide : {false, true}) {
    TempDir dir;
    Write(dir.File("in.txt"), "6.0 tap\n");
    const Outcome o = Zembrick(std::string("--headless --seed 1 --seconds 40 --inputs ") + dir.File("in.txt") +
                               " --data-dir " + dir.File("data") + (noGuide ? " --no-guide" : ""));
    EXPECT_EQ(o.code, 0) << o.text;
    EXPECT_NE(o.text.find(noGuide ? "\"runEnd\": true" : "\"runEnd\": false"), std::string::npos) << noGuide << o.text;
  }
}
