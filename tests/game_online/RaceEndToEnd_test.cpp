// Two built games race each other through the real zembrick-server on a
// loopback port, each drawn offscreen so its live view has pictures: the
// quick match pairs them, the countdown runs, the one that crashes first
// loses, the other wins, both see the other's run, and the counters reach
// the score service. Then the faults a race meets: the opponent's process
// killed in the race, and no service at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "server/ServerProcess.h"
#include "support/RunGame.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A game process with its output in files, so a test can watch it and kill it.
class GameProcess {
 public:
  GameProcess(const std::string& dir, const std::string& args) : out_(dir + "/out"), err_(dir + "/err") {
    pid_ = fork();
    if (pid_ == 0) {
      const std::string cmd = "exec env -u LC_ALL -u LC_MESSAGES LANG=C '" + test_support::GamePath() + "' " + args +
                              " > '" + out_ + "' 2> '" + err_ + "'";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~GameProcess() { Kill(); }
  // Waits up to `seconds` for the log to hold `text`.
  bool WaitForLog(const std::string& text, int seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (ReadAll(err_).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  int Wait() {
    int status = -1;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
  }
  std::string Out() const { return ReadAll(out_); }
  std::string Err() const { return ReadAll(err_); }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
};

// A field of the race's result line: {"race": "won", "winNow": 1, ...}.
std::string Field(const std::string& line, const std::string& name) {
  const size_t at = line.find("\"" + name + "\": ");
  if (at == std::string::npos) return "";
  size_t from = at + name.size() + 4;
  size_t to = line.find_first_of(",}", from);
  std::string v = line.substr(from, to - from);
  if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
  return v;
}
int Number(const std::string& line, const std::string& name) { return std::atoi(Field(line, name).c_str()); }

class RaceEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::GameBuilt()) GTEST_SKIP() << "the game is not built";
    // Closing an offscreen window unloads Mesa's driver, whose own blocks then
    // look leaked to LeakSanitizer in a sanitizer build; they are not the game's.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) keptAsan = asan;
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    server = std::make_unique<zem::test::ServerProcess>(serverDir.Path());
    server->Start();
    config = work.Path() + "/game.toml";
    std::ofstream(config) << "[services]\nscore = \"http://127.0.0.1:" << server->Port() << "/\"\n";
  }
  void TearDown() override {
    if (keptAsan)
      setenv("ASAN_OPTIONS", keptAsan->c_str(), 1);
    else
      unsetenv("ASAN_OPTIONS");
  }
  std::optional<std::string> keptAsan;
  // One player: the autopilot at `skill` (0 crashes at once), drawn small.
  std::unique_ptr<GameProcess> Player(const std::string& name, double skill, int seed) {
    const std::string dir = work.Path() + "/" + name;
    std::filesystem::create_directories(dir);
    std::ostringstream args;
    args << "--autopilot --race --no-guide --size 240x400 --seconds 240 --seed " << seed << " --autopilot-skill "
         << skill << " --config '" << config << "' --data-dir '" << dir << "/data'";
    return std::make_unique<GameProcess>(dir, args.str());
  }
  std::string RaceBoard() {
    zem::test::HttpClient c(server->Port());
    return c.Post("/GetDataMultiplayerZR.php", "table=useZembrick&limit=30").body;
  }

  zem::test::TempDir serverDir, work;
  std::unique_ptr<zem::test::ServerProcess> server;
  std::string config;
};

TEST_F(RaceEndToEndTest, TheFirstToCrashLosesTheOtherWinsAndEachSawTheOthersRun) {
  auto loser = Player("loser", 0.0, 3);
  auto winner = Player("winner", 1.0, 4);
  ASSERT_EQ(loser->Wait(), 0) << loser->Err();
  ASSERT_EQ(winner->Wait(), 0) << winner->Err();
  const std::string lost = loser->Out(), won = winner->Out();
  EXPECT_EQ(Field(lost, "race"), "lost") << lost;
  EXPECT_EQ(Field(won, "race"), "won") << won;
  EXPECT_EQ(Number(lost, "loseNow"), 1);
  EXPECT_EQ(Number(lost, "winNow"), 0);
  EXPECT_EQ(Number(won, "winNow"), 1);
  EXPECT_EQ(Number(won, "totalWin"), 1);
  // The result box posted the counters and the service took them.
  EXPECT_EQ(Field(lost, "posted"), "true");
  EXPECT_EQ(Field(won, "posted"), "true");
  EXPECT_NE(RaceBoard().find(";1"), std::string::npos) << "the winner's race is on the service's race list";
  // Each showed the other's run: decoded pictures with a street on them.
  for (const std::string* line : {&lost, &won}) {
    EXPECT_GE(Number(*line, "framesShown"), 5) << *line;
    EXPECT_EQ(Number(*line, "framesNonBlank"), Number(*line, "framesShown")) << *line;
    EXPECT_GE(Number(*line, "framesSent"), 5) << *line;
  }
}

TEST_F(RaceEndToEndTest, AnOpponentKilledInTheRaceLeavesTheOtherTheWin) {
  auto gone = Player("gone", 1.0, 5);
  auto stays = Player("stays", 1.0, 6);
  ASSERT_TRUE(gone->WaitForLog("race: started", 90)) << gone->Err();
  ASSERT_TRUE(stays->WaitForLog("race: started", 30)) << stays->Err();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  gone->Kill();
  ASSERT_EQ(stays->Wait(), 0) << stays->Err();
  const std::string line = stays->Out();
  EXPECT_EQ(Field(line, "race"), "won") << line;
  EXPECT_EQ(Number(line, "winNow"), 1);
  EXPECT_EQ(Field(line, "posted"), "true");
}

TEST_F(RaceEndToEndTest, WithoutTheServiceTheDialogSaysSoAndTheHomeScreenStays) {
  server->Kill();
  auto alone = Player("alone", 1.0, 7);
  ASSERT_EQ(alone->Wait(), 0) << alone->Err();
  EXPECT_EQ(Field(alone->Out(), "race"), "none") << alone->Out();
  EXPECT_NE(alone->Err().find("race: the room service is gone"), std::string::npos) << alone->Err();
}

}  // namespace
