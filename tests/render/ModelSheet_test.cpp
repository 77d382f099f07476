// `zembrick models`: every power-up, hero and board it names is still a
// template of the game's data, and each picture shows its model.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TempDir.h"

namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(ZEM_TEST_BINARY_DIR) + "/zembrick";

// Runs the game in a child process and waits for it. The result is its exit code, 128 plus the
// signal number if a signal ended it, 127 if it could not be started, or -1 if the wait failed.
int Zembrick(std::vector<std::string> args) {
  args.insert(args.begin(), kGame);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change from here until execv;
  // the null added below ends the list, as execv requires.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);  // Mesa's own blocks at exit
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers that the
    // child copied from the test process.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Pixels of a colour well apart from the sky's blues and the road's greys.
int Count(const std::string& file, bool (*is)(const stbi_uc*)) {
  // Asking for 3 channels makes every pixel three bytes whatever the file holds, so the step of 3
  // below is right. An unreadable file counts as -1, which fails the check for more than 200
  // pixels.
  int w = 0, h = 0, n = 0;
  stbi_uc* px = stbi_load(file.c_str(), &w, &h, &n, 3);
  if (!px) return -1;
  int count = 0;
  for (int i = 0; i < w * h; ++i) count += is(px + i * 3) ? 1 : 0;
  stbi_image_free(px);
  return count;
}

}  // namespace

TEST(ModelPictures, EveryModelIsPicturedAndShowsItsColours) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  TempDir dir;
  ASSERT_EQ(Zembrick({"models", "--out", dir.File("m"), "--size", "240x400"}), 0);
  for (const char* name :
       {"item_magnet", "item_shoes", "item_jetpack", "item_multiplier", "item_key", "item_mysterybox",
        "item_hoverboard", "item_scorebooster", "item_headstart", "item_hoverbike", "worn_magnet", "worn_shoes",
        "worn_jetpack", "worn_hoverbike", "worn_board", "road_lineup", "board_001", "sheet_240x400"})
    EXPECT_TRUE(fs::exists(dir.File(std::string("m/") + name + ".png"))) << name;
  // The tests capture nothing, so they convert to the plain function pointers Count takes. A pixel
  // of 200, 160, 40 is gold but not red, as its green is over 90.
  auto red = [](const stbi_uc* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; };
  auto purple = [](const stbi_uc* p) { return p[2] > 120 && p[0] > 60 && p[1] < 80; };
  auto gold = [](const stbi_uc* p) { return p[0] > 180 && p[1] > 130 && p[2] < 80; };
  struct Case {
    const char* picture;
    bool (*is)(const stbi_uc*);
  } cases[] = {{"item_magnet", red},       {"item_shoes", red},         {"item_mysterybox", purple},
               {"item_hoverbike", purple}, {"item_scorebooster", gold}, {"item_multiplier", gold}};
  for (const Case& c : cases)
    EXPECT_GT(Count(dir.File(std::string("m/") + c.picture + ".png"), c.is), 200) << c.picture;
  // A size that is no picture is refused.
  EXPECT_NE(Zembrick({"models", "--out", dir.File("n"), "--size", "0x0"}), 0);
}
