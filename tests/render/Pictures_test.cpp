// zembrick drawing offscreen, as --screenshot does on a machine without a
// display: memory stays bounded over thousands of frames, a picture that
// cannot be written fails the run, the autopilot's run gets a picture, and
// the autopilot plays drawn every frame, offscreen or in a window, where it
// is heard and closing the window ends it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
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

// ---- the autopilot's window on a display of its own ----------------------------------------

namespace {

// An X display of its own (Xvfb), closed with the test.
class OwnDisplay {
 public:
  OwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x900x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n > 0) name_ = ":" + std::string(buf, buf + n - (buf[n - 1] == '\n' ? 1 : 0));
  }
  ~OwnDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Asks every top-level window of the display to close, as a window
// manager's close button does (WM_DELETE_WINDOW); false when there was none.
// Xlib is loaded here, so the tests need no X library at link time.
bool CloseWindows(const std::string& display) {
  void* x = dlopen("libX11.so.6", RTLD_NOW);
  if (!x) return false;
  using Open = Display* (*)(const char*);
  using Atom_ = Atom (*)(Display*, const char*, Bool);
  using Query = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned*);
  using Send = Status (*)(Display*, Window, Bool, long, XEvent*);
  using Plain = int (*)(Display*);
  using Free = int (*)(void*);
  auto open_ = reinterpret_cast<Open>(dlsym(x, "XOpenDisplay"));
  auto atom = reinterpret_cast<Atom_>(dlsym(x, "XInternAtom"));
  auto query = reinterpret_cast<Query>(dlsym(x, "XQueryTree"));
  auto send = reinterpret_cast<Send>(dlsym(x, "XSendEvent"));
  auto flush = reinterpret_cast<Plain>(dlsym(x, "XFlush"));
  auto shut = reinterpret_cast<Plain>(dlsym(x, "XCloseDisplay"));
  auto release = reinterpret_cast<Free>(dlsym(x, "XFree"));
  bool sent = false;
  if (open_ && atom && query && send && flush && shut && release) {
    if (Display* d = open_(display.c_str())) {
      Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
      unsigned count = 0;
      if (query(d, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
          XEvent e{};
          e.xclient.type = ClientMessage;
          e.xclient.window = children[i];
          e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
          e.xclient.format = 32;
          e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
          e.xclient.data.l[1] = CurrentTime;
          sent = send(d, children[i], False, NoEventMask, &e) != 0 || sent;
        }
        if (children) release(children);
      }
      flush(d);
      shut(d);
    }
  }
  dlclose(x);
  return sent;
}

// How much of a 16-bit sound file is not silence.
double LoudShare(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<int16_t> s;
  int16_t v = 0;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
  if (s.empty()) return 0.0;
  size_t loud = 0;
  for (int16_t x : s) loud += std::abs(static_cast<int>(x)) > 64;
  return static_cast<double>(loud) / s.size();
}

constexpr int kNoWindow = -2;

// The game in a window on `display`, its sound mixed into a file (SDL's disk
// driver), stopped by `stop` a few seconds into play; the exit code.
int WindowedAutopilot(const std::string& display, const TempDir& dir, const std::string& name,
                      const std::function<void(pid_t)>& stop) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(dir.File(name + ".json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(dir.File(name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    // x11 by name: a display that refuses says why instead of SDL falling back offscreen.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.File(name + ".pcm").c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    execl(kGame.c_str(), kGame.c_str(), "--autopilot", "--window", "--no-guide", "--seconds", "120", "--size",
          "240x400", "--data-dir", dir.File(name).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the game is heard (its music starts with the main scene; the
  // device writes silence from the window's start), and a moment more.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0;
  while (std::chrono::steady_clock::now() < until && LoudShare(dir.File(name + ".pcm")) == 0.0) {
    if (waitpid(pid, &status, WNOHANG) == pid) {  // gone before it was heard
      if (ReadFile(dir.File(name + ".err")).find("no window here") != std::string::npos) return kNoWindow;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // A display too busy to give a window (a loaded machine): the game goes
    // headless, which is not what this asks about.
    if (ReadFile(dir.File(name + ".err")).find("no window here") != std::string::npos) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return kNoWindow;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  stop(pid);
  // A stop that is not heard leaves the game to its two minutes: killed here.
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// A player closing the autopilot's window ends the game normally (exit 0,
// the run's line, a plain word why), while Ctrl-C stays a stop by a signal;
// in a window the game is heard, offscreen it is silent.
TEST(AutopilotWindow, ClosingTheWindowIsANormalEndAndTheGameIsHeard) {
  if (!fs::exists(kGame)) GTEST_SKIP() << "zembrick is not built";
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb for a display";
  TempDir dir;

  // A display that gives no window (seen under a full parallel suite) is
  // not what this asks about: a new one is tried, and after three the test
  // says so and skips.
  bool closeSent = false;
  int closed = kNoWindow;
  std::unique_ptr<OwnDisplay> display;
  for (int attempt = 0; attempt < 3 && closed == kNoWindow; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    display = std::make_unique<OwnDisplay>();
    ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    closed = WindowedAutopilot(display->name(), dir, "closed", [&](pid_t) {
      for (int i = 0; i < 20 && !closeSent; ++i) {
        closeSent = CloseWindows(display->name());
        if (!closeSent) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  if (closed == kNoWindow)
    GTEST_SKIP() << "three displays gave the game no window: " << ReadFile(dir.File("closed.err"));
  const std::string err = ReadFile(dir.File("closed.err"));
  ASSERT_TRUE(closeSent) << "no window to close (exit " << closed << "): " << err;
  EXPECT_EQ(closed, 0) << err;
  EXPECT_NE(err.find("zembrick: the window was closed"), std::string::npos) << err;
  EXPECT_EQ(err.find("signal"), std::string::npos) << err;
  const std::string line = ReadFile(dir.File("closed.json"));
  EXPECT_NE(line.find("\"scene\": \"MainGame\""), std::string::npos) << "the run's line: " << line;
  // Music and footsteps, mixed for the (disk) sound device.
  EXPECT_GT(LoudShare(dir.File("closed.pcm")), 0.0) << "the windowed game plays its sound";

  int interrupted = kNoWindow;
  for (int attempt = 0; attempt < 3 && interrupted == kNoWindow; ++attempt) {
    if (attempt > 0) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      display = std::make_unique<OwnDisplay>();
    }
    interrupted = WindowedAutopilot(display->name(), dir, "ctrl_c", [](pid_t pid) { kill(pid, SIGINT); });
  }
  if (interrupted == kNoWindow)
    GTEST_SKIP() << "three displays gave the game no window: " << ReadFile(dir.File("ctrl_c.err"));
  EXPECT_EQ(interrupted, 130);
  EXPECT_NE(ReadFile(dir.File("ctrl_c.err")).find("zembrick: stopped by a signal"), std::string::npos);

  // Offscreen the window plays silently: no sound device is opened at all.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    unsetenv("DISPLAY");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.File("offscreen.pcm").c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    execl(kGame.c_str(), kGame.c_str(), "--autopilot", "--window", "--no-guide", "--seconds", "3", "--size", "240x400",
          "--data-dir", dir.File("offscreen").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(fs::exists(dir.File("offscreen.pcm")) && fs::file_size(dir.File("offscreen.pcm")) > 0);
}
