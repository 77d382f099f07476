// zembrick drawing offscreen, as --screenshot does on a machine without a
// display: memory stays bounded over thousands of frames, a picture that
// cannot be written fails the run, and the autopilot's run gets a picture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

Outcome Zembrick(std::vector<std::string> args) {
  args.insert(args.begin(), kGame);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Outcome o;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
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
