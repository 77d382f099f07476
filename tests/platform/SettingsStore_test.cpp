/*
 * Drives the settings store through real files in temporary folders: typed reads and writes,
 * commits, recovery from unusable files and the fallback to memory. Opening happens in the store's
 * constructor, so tests that check its messages create the LogCapture first. Closing matters too,
 * as the destructor commits what is still pending; inner scopes are used to force that before a
 * file is opened again or damaged.
 */
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempDir.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"

using platform::SettingsStore;

namespace {

// Gives bare file names in no particular order, as directory_iterator promises none.
std::vector<std::filesystem::path> Listing(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
  return out;
}

}  // namespace

TEST(SettingsStore, TextsAndIntegersByKeyWithDeletes) {
  TempDir dir;
  SettingsStore store(dir.File("settings.db"));
  ASSERT_TRUE(store.IsPersistent());

  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetString("a", "dflt"), "dflt");
  EXPECT_EQ(store.GetInt("n", 7), 7);

  store.SetString("a", "hello world");
  store.SetString("empty", "");
  store.SetInt("n", -42);
  store.Save();
  EXPECT_EQ(store.GetString("a"), "hello world");
  EXPECT_TRUE(store.HasKey("empty"));
  // A stored empty text is a value, so the default "x" must not come back as it would for a
  // missing key.
  EXPECT_EQ(store.GetString("empty", "x"), "");
  EXPECT_EQ(store.GetInt("n"), -42);
  // A key read as the other kind gives the default.
  EXPECT_EQ(store.GetInt("a", 5), 5);
  EXPECT_EQ(store.GetString("n", "d"), "d");

  store.SetInt("a", 3);  // a key changes kind when written as the other
  EXPECT_EQ(store.GetInt("a"), 3);

  store.DeleteKey("a");
  EXPECT_FALSE(store.HasKey("a"));
  store.DeleteAll();
  store.Save();
  EXPECT_FALSE(store.HasKey("n"));
  EXPECT_FALSE(store.HasKey("empty"));
}

TEST(SettingsStore, SavedValuesSurviveReopenAndUnsavedOnesAreCommittedAtClose) {
  TempDir dir;
  const std::string file = dir.File("settings.db");
  {
    SettingsStore store(file);
    store.SetString("saved", "1");
    store.Save();
    // Left without a Save on purpose: the end of this scope destroys the store, and that must
    // commit the value.
    store.SetString("atClose", "2");
  }
  SettingsStore again(file);
  EXPECT_EQ(again.GetString("saved"), "1");
  EXPECT_EQ(again.GetString("atClose"), "2");
}

TEST(SettingsStore, WritesBetweenSavesReachTheFileTogether) {
  TempDir dir;
  const std::string file = dir.File("settings.db");
  SettingsStore store(file);
  store.SetString("x", "old");
  store.SetString("y", "old");
  store.Save();
  store.SetString("x", "new");
  store.SetString("y", "new");

  // A second connection sees nothing of the open save until it is committed.
  sqlite3* other = nullptr;
  // A separate SQLite connection reads only committed data, whereas the store itself already sees
  // its pending writes.
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  auto read = [&](const char* key) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    std::string v = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    // Finalizing after each read ends its read transaction. A statement left open would keep the
    // old snapshot, and the reads after Save would still give "old".
    sqlite3_finalize(st);
    return v;
  };
  EXPECT_EQ(read("x"), "old");
  EXPECT_EQ(read("y"), "old");
  store.Save();
  EXPECT_EQ(read("x"), "new");
  EXPECT_EQ(read("y"), "new");
  sqlite3_close(other);
}

TEST(SettingsStore, UnusableFilesAreMovedAsideWithATimestampAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    void (*make)(const std::string& file);
  };
  const Case cases[] = {
      {"garbage bytes", [](const std::string& f) { std::ofstream(f, std::ios::binary) << std::string(5000, '\x7f'); }},
      {"truncated database",
       [](const std::string& f) {
         {
           // 200 values of 100 bytes make 20,000 bytes of text, so the cut to 4196 bytes below
           // really loses data.
           SettingsStore s(f);
           for (int i = 0; i < 200; ++i) s.SetString("k" + std::to_string(i), std::string(100, 'v'));
         }
         // Any write-ahead log left beside the file has to go, or SQLite could restore the lost
         // pages from it.
         std::filesystem::remove(f + "-wal");
         std::filesystem::resize_file(f, 4096 + 100);
         // Opening with both in and out keeps the existing content, where out alone would empty
         // the file. The eight bytes land at offset 4106, inside the 100 left after the first
         // 4096.
         std::ofstream(f, std::ios::binary | std::ios::in | std::ios::out).seekp(4096 + 10) << "XXXXXXXX";
       }},
      {"database of another layout",
       [](const std::string& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         // A healthy database whose prefs table lacks the key and value columns, so only its
         // layout makes it unusable.
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
  };
  // Fixes the time so that the suffix is known: 2026-12-23 04:05:06 gives 20261223-040506.
  engine::Clock::SetFixed({2026, 12, 23, 4, 5, 6});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.File("settings.db");
    c.make(file);
    LogCapture log;
    SettingsStore store(file);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.MovedAsidePath(), file + ".broken-20261223-040506");
    EXPECT_TRUE(std::filesystem::exists(store.MovedAsidePath()));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("moved it to " + store.MovedAsidePath()), std::string::npos) << log.lines[0];
    // Empty brackets would mean that the message was built with a blank reason.
    EXPECT_EQ(log.lines[0].find("()"), std::string::npos) << "the line gives no reason: " << log.lines[0];
    store.SetString("a", "b");
    store.Save();
    EXPECT_EQ(store.GetString("a"), "b");
  }
  // The fixed time is set on the class and not on an object, so it would carry over into later
  // tests.
  engine::Clock::Release();
}

TEST(SettingsStore, AStoreThatCannotBeMadeAnywhereLivesInMemory) {
  TempDir dir;
  LogCapture log;
  // The folder does not exist, so neither the file nor a fresh one can be made.
  SettingsStore store(dir.File("missing/settings.db"));
  EXPECT_FALSE(store.IsPersistent());
  store.SetInt("n", 1);
  store.Save();
  // Reads and writes keep working without a file, and Save has to be harmless.
  EXPECT_EQ(store.GetInt("n"), 1);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.back().find("in memory"), std::string::npos);
  // The missing parent folder must not be created as a side effect.
  EXPECT_EQ(Listing(dir.path).size(), 0u);
}
