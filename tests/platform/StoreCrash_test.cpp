// A process that keeps saving is killed at random moments; every value must
// read back whole and from one save, never torn or mixed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/SettingsStore.h"

using platform::SettingsStore;

namespace {

// Large enough to span several database pages, so a torn write would show.
std::string Payload(char c, int gen) { return std::to_string(gen) + ":" + std::string(3000 + gen % 2000, c); }

// The generation a payload claims, or -1 when it is not a whole payload.
int GenOf(const std::string& v, char c) {
  const size_t colon = v.find(':');
  if (colon == std::string::npos) return -1;
  const int gen = std::stoi(v.substr(0, colon));
  return v == Payload(c, gen) ? gen : -1;
}

// Saves until killed; writes one byte to `ready` after its first save.
[[noreturn]] void KeepSaving(const std::string& file, int ready) {
  SettingsStore store(file);
  int gen = store.GetInt("gen", 0);
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // never outlive the test
  while (std::chrono::steady_clock::now() < stop) {
    ++gen;
    store.SetString("A", Payload('a', gen));
    store.SetInt("gen", gen);
    store.SetString("B", Payload('b', gen));
    store.Save();
    if (ready >= 0) {
      (void)!write(ready, "s", 1);
      close(ready);
      ready = -1;
    }
  }
  _exit(0);
}

}  // namespace

TEST(SettingsStoreCrash, KillsAtRandomMomentsNeverTearAValue) {
  TempDir dir;
  const std::string file = dir.File("settings.db");
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> anyMoment(0, 15000);
  std::uniform_int_distribution<int> whileSaving(0, 4000);
  const auto started = std::chrono::steady_clock::now();
  int lastGen = 0;
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      KeepSaving(file, ready[1]);
    }
    close(ready[1]);
    // Even rounds kill at any moment, opening and recovery included; odd
    // rounds wait for a first save, so every one of them lands mid-saving
    // however slow the disk is.
    if (round % 2 == 1) {
      pollfd p{ready[0], POLLIN, 0};
      poll(&p, 1, 10000);
      std::this_thread::sleep_for(std::chrono::microseconds(whileSaving(rng)));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(anyMoment(rng)));
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(ready[0]);

    SettingsStore store(file);
    ASSERT_TRUE(store.MovedAsidePath().empty()) << "round " << round << ": the store was found broken";
    const int gen = store.GetInt("gen", 0);
    if (gen == 0) {
      EXPECT_FALSE(store.HasKey("A"));
      EXPECT_FALSE(store.HasKey("B"));
    } else {
      EXPECT_EQ(GenOf(store.GetString("A"), 'a'), gen) << "round " << round;
      EXPECT_EQ(GenOf(store.GetString("B"), 'b'), gen) << "round " << round;
    }
    // A committed save is never lost by a later kill.
    EXPECT_GE(gen, lastGen) << "round " << round;
    lastGen = gen;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Every odd round committed at least one save before its kill.
  EXPECT_GE(lastGen, 100);
  EXPECT_LT(seconds, 40.0);
  std::printf("200 kills in %.2f s, %d saves committed\n", seconds, lastGen);
}
