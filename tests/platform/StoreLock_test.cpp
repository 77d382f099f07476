// A store another process holds locked is waited for, then left alone: it is
// not broken, so it is never moved aside, and no new profile starts over it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <thread>

#include "LogCapture.h"
#include "TempDir.h"
#include "platform/PlayerData.h"
#include "platform/SettingsStore.h"

using platform::SettingsStore;

namespace {

// Every file of the folder with its bytes.
std::map<std::string, std::string> Folder(const std::filesystem::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// Another program's connection holding the store: inside an exclusive
// transaction (rollback journal), or in exclusive locking mode (WAL).
struct OtherProgram {
  sqlite3* db = nullptr;
  OtherProgram(const std::string& file, bool wal) {
    sqlite3_open(file.c_str(), &db);
    if (wal) {
      sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    } else {
      sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
  }
  void LetGo() {
    sqlite3_close(db);
    db = nullptr;
  }
  ~OtherProgram() {
    if (db) LetGo();
  }
};

// A player's store holding 4242 coins, in WAL mode as the game leaves it or
// in rollback-journal mode as another tool may have written it.
void MakeStore(const std::string& file, bool wal) {
  if (wal) {
    SettingsStore s(file);
    s.SetString("SaveCoin", "4242");
    return;
  }
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
               "INSERT INTO prefs VALUES('SaveCoin', '4242')",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

SettingsStore::Options Waiting(double seconds) {
  SettingsStore::Options o;
  o.lockWaitSeconds = seconds;
  return o;
}

}  // namespace

TEST(SettingsStoreLock, ALockedStoreIsWaitedForThenLeftAsItIs) {
  for (bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL store in exclusive locking mode" : "rollback-journal store in a transaction");
    TempDir dir;
    const std::string file = dir.File(SettingsStore::kFileName);
    MakeStore(file, wal);
    OtherProgram other(file, wal);
    const auto before = Folder(dir.path);
    LogCapture log;
    {
      SettingsStore store(file, Waiting(0.3));
      EXPECT_TRUE(store.IsLocked());
      EXPECT_FALSE(store.IsPersistent());
      EXPECT_NE(store.Problem().find("locked by another process"), std::string::npos) << store.Problem();
      store.SetString("SaveCoin", "0");
      store.Save();
    }
    // The game refuses to start instead of showing a new profile.
    EXPECT_THROW(platform::PlayerData(dir.path.string(), Waiting(0.1)), std::runtime_error);
    EXPECT_EQ(log.Count("waiting up to 0.3 s"), 1) << log.All();
    EXPECT_EQ(log.Count("stays locked"), 2) << log.All();
    EXPECT_EQ(log.Count("moved"), 0) << log.All();
    EXPECT_EQ(Folder(dir.path), before) << "the store was touched while locked";

    other.LetGo();
    SettingsStore again(file);
    EXPECT_TRUE(again.IsPersistent());
    EXPECT_EQ(again.GetString("SaveCoin"), "4242");
  }
}

TEST(SettingsStoreLock, ALockLetGoDuringTheWaitOpensTheStoreAsUsual) {
  TempDir dir;
  const std::string file = dir.File(SettingsStore::kFileName);
  MakeStore(file, true);
  OtherProgram other(file, true);
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.LetGo();
  });
  LogCapture log;
  const auto started = std::chrono::steady_clock::now();
  SettingsStore store(file, Waiting(10.0));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  letGo.join();
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_EQ(store.GetString("SaveCoin"), "4242");
  EXPECT_LT(waited, 5.0);
  EXPECT_EQ(log.Count("waiting up to 10 s"), 1) << log.All();
}
