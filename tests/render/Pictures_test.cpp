// zembrick drawing offscreen, as --screenshot does on a machine without a
// display: memory stays bounded over thousands of frames, a picture that
// cannot be written fails the run, the autopilot's run gets a picture, and
// the autopilot plays drawn every frame, offscreen or in a window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(ZEM_TEST_BINARY_DIR) + "/zembrick";

struct Outcome {
  int code = -1;
  long peakKb = 0;  // the child's peak resident memory
};

Outcome Zembrick(std::vector<std::string> args, const std::string& outFile = "") {
  args.insert(args.begin(), kGame);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome o;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int out = outFile.empty() ? null : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(null, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Closing the window unloads Mesa's driver, whose own blocks then look
    // leaked to LeakSanitizer in a sanitizer build; they are not the game's.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.peakKb = usage.ru_maxrss;
  return o;
}

}  // namespace

// Without a wait for each frame the offscreen driver queued frames without
// bound: 1.1 GB after 600 frames, 2.4 GB after 1,800.
TEST(OffscreenPictures, ThousandsOfFramesStayWithinAMemoryBound) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  // Against a short run of the same build: a sanitizer build starts far
  // higher, but neither may grow with the frames.
  const Outcome few = Zembrick({"--screenshot", dir.File("a.png"), "--frames", "500", "--data-dir", dir.File("data")});
  const Outcome many =
      Zembrick({"--screenshot", dir.File("b.png"), "--frames", "2000", "--data-dir", dir.File("data")});
  ASSERT_EQ(few.code, 0);
  ASSERT_EQ(many.code, 0);
  EXPECT_LT(many.peakKb, few.peakKb + 150L * 1024)
      << "peak " << many.peakKb / 1024 << " MB after 2000 frames, " << few.peakKb / 1024 << " MB after 500";
  EXPECT_GT(fs::file_size(dir.File("b.png")), 1000u);
}

TEST(OffscreenPictures, APictureThatIsNotWrittenFailsTheRun) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  EXPECT_EQ(
      Zembrick({"--screenshot", "/nonexistent/zembrick/a.png", "--frames", "5", "--data-dir", dir.File("data")}).code,
      1);
  // The time ran out before the frame of the picture.
  EXPECT_EQ(Zembrick({"--screenshot", dir.File("b.png"), "--frames", "100", "--seconds", "0.5", "--data-dir",
                      dir.File("data")})
                .code,
            1);
  EXPECT_FALSE(fs::exists(dir.File("b.png")));
  EXPECT_EQ(Zembrick({"--autopilot", "--seconds", "2", "--screenshot", "/nonexistent/zembrick/a.png", "--data-dir",
                      dir.File("data")})
                .code,
            1);
}

// A picture of the autopilot's run: taken where it ends (or at the limit).
TEST(OffscreenPictures, TheAutopilotsRunGetsItsPicture) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  const Outcome o = Zembrick({"--autopilot", "--no-guide", "--seconds", "20", "--size", "320x480", "--screenshot",
                              dir.File("run.png"), "--data-dir", dir.File("data")});
  ASSERT_EQ(o.code, 0);
  EXPECT_GT(fs::file_size(dir.File("run.png")), 1000u);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The autopilot drawn every frame, as a player would watch it: offscreen
// without a display (as fast as it goes), and in a window on a display.
TEST(OffscreenPictures, TheAutopilotPlaysDrawnOffscreenAndInAWindow) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  const Outcome o = Zembrick({"--autopilot", "--window", "--no-guide", "--seconds", "8", "--size", "240x400",
                              "--screenshot", dir.File("off.png"), "--data-dir", dir.File("off")},
                             dir.File("off.json"));
  ASSERT_EQ(o.code, 0);
  EXPECT_GT(fs::file_size(dir.File("off.png")), 1000u);
  const std::string line = ReadFile(dir.File("off.json"));
  EXPECT_NE(line.find("\"runs\": 1"), std::string::npos) << "the autopilot played: " << line;
  EXPECT_NE(line.find("\"scene\": \"MainGame\""), std::string::npos) << line;
  EXPECT_EQ(Zembrick({"--autopilot", "--window", "--headless", "--seconds", "1"}).code, 1) << "refused: draws nothing";

  // A window on a display of its own, at the game's pace.
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run for a display";
  const std::string cmd = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 640x900x24' '" +
                          kGame + "' --autopilot --window --no-guide --seconds 8 --size 240x400 --screenshot '" +
                          dir.File("win.png") + "' --data-dir '" + dir.File("win") + "' > '" + dir.File("win.json") +
                          "' 2> /dev/null";
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GT(fs::file_size(dir.File("win.png")), 1000u);
  const std::string windowed = ReadFile(dir.File("win.json"));
  EXPECT_NE(windowed.find("\"frames\": 480"), std::string::npos) << windowed;
  EXPECT_GE(seconds, 7.5) << "eight seconds of play take eight seconds in a window";
}
