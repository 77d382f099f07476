#pragma once
// The device's stored-settings store: texts and integers by key, kept in one
// SQLite file in the player's data folder.
//
// Writes go into an open transaction that Save() commits, so everything
// written between two saves reaches the file together or not at all: a kill
// at any moment leaves each value either old or new. The file is in WAL mode
// with full sync, so a committed save survives a crash of the game.
//
// A file that cannot be opened or does not check out is moved aside (kept,
// renamed "<file>.broken-YYYYMMDD-HHMMSS"), a log line says so, and a fresh
// store starts. If not even a fresh file can be made, the store lives in
// memory for this run. Nothing here throws.
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SettingsStore {
 public:
  // The store file's name inside the data folder.
  static constexpr const char* kFileName = "settings.db";

  // Opens (or creates) the store at `path`; ":memory:" keeps it in memory.
  explicit SettingsStore(std::string path);
  // Commits what was written since the last Save().
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A key holds either a text or an integer; reading it as the other kind
  // gives the default, as does a missing key.
  bool HasKey(std::string_view key);
  std::string GetString(std::string_view key, std::string_view defaultValue = {});
  int GetInt(std::string_view key, int defaultValue = 0);
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Every key with its value, in key order (a recorded run carries the
  // player's whole store so a replay starts from the same save).
  struct Entry {
    std::string key;
    bool isInt = false;
    int intValue = 0;
    std::string text;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> AllEntries();
  // Commits the writes since the last Save() as one transaction.
  void Save();

  const std::string& Path() const { return path_; }
  // False when the store fell back to memory because no file could be used.
  bool IsPersistent() const { return persistent_; }
  // Where the last unusable file was moved to; empty if none was.
  const std::string& MovedAsidePath() const { return movedAside_; }

  // The store the game reads and writes. Until one is set, a store in
  // memory stands in (and a log line says so once).
  static SettingsStore& Current();
  static void SetCurrent(SettingsStore* store);

 private:
  bool TryOpen(const std::string& file);
  void Close();
  void MoveAsideAndStartFresh(std::string why);
  void OpenMemory();
  bool Begin();
  // Logs a failed call; on corruption found mid-run, recovers.
  void Failed(const char* what, int rc);
  sqlite3_stmt* Prepare(const char* sql);

  std::string path_;
  std::string movedAside_;
  std::string openError_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  bool inTransaction_ = false;
  bool persistent_ = false;
  bool recovering_ = false;
};

}  // namespace platform
