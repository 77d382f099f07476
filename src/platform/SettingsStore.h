#pragma once
// The device's stored-settings store: texts and integers by key, kept in one
// SQLite file in the player's data folder.
//
// Writes go into an open transaction that Save() commits, so everything
// written between two saves reaches the file together or not at all: a kill
// at any moment leaves each value either old or new. The file is in WAL mode
// with full sync, so a committed save survives a crash of the game.
//
// What happens when the file cannot be used depends on why (nothing here
// throws):
// - corrupt, not a database, or a database of another layout: it is moved
//   aside (kept as "<file>.broken-YYYYMMDD-HHMMSS"), a log line says so and a
//   fresh store starts;
// - locked by another process: the store waits a bounded time (saying so),
//   then stays closed and IsLocked() tells why; the file is left alone;
// - readable but not writable (a read-only file or folder, a full disk): the
//   saved values are read into memory, one log line says progress cannot be
//   saved, and writes change this run's copy only;
// - no file can be made at all: the store lives in memory for this run.
// Opened with Access::ReadOnly the store never writes to the folder: tools
// that only look at a save read it into memory the same way.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SettingsStore {
 public:
  // The store file's name inside the data folder.
  static constexpr const char* kFileName = "settings.db";

  enum class Access { ReadWrite, ReadOnly };
  struct Options {
    Access access = Access::ReadWrite;
    // Longest wait at opening for a store another process holds locked.
    double lockWaitSeconds = 10.0;
  };
  // Where the values live.
  enum class State {
    Saving,    // in the file; every Save() is durable
    ReadOnly,  // read from the file into memory; nothing reaches the file
    Memory,    // in memory only; the file could not be used
    Locked,    // closed: another process holds the file
  };

  // Opens (or creates) the store at `path`; ":memory:" keeps it in memory.
  explicit SettingsStore(std::string path) : SettingsStore(std::move(path), Options{}) {}
  SettingsStore(std::string path, Options options);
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

  // Keeps the file as "<file>.<what>-<time>" and starts a fresh store in its
  // place; the path it was kept under, or empty when the store is not
  // saving to a file or the file could not be moved.
  std::string SetAside(const std::string& what, const std::string& why);

  const std::string& Path() const { return path_; }
  State state() const { return state_; }
  // True while values reach the file.
  bool IsPersistent() const { return state_ == State::Saving; }
  bool IsLocked() const { return state_ == State::Locked; }
  // Why the store is not saving to its file; empty while it is.
  const std::string& Problem() const { return problem_; }
  // Where the last unusable file was moved to; empty if none was.
  const std::string& MovedAsidePath() const { return movedAside_; }

  // The store the game reads and writes. Until one is set, a store in
  // memory stands in (and a log line says so once).
  static SettingsStore& Current();
  static void SetCurrent(SettingsStore* store);

 private:
  enum class Outcome { Ok, Busy, Broken, NotWritable, NoMemory };
  Outcome TryOpen(const std::string& file);
  Outcome Classify(int rc, const char* step);
  Outcome OpenSnapshot();
  bool Prepared();
  void Close();
  void MoveAsideAndStartFresh(std::string why);
  void OpenMemory();
  void ReadOnlyFallback(std::string why);
  void Lock(std::string why);
  bool Begin();
  // Logs a failed call once; on corruption found mid-run, recovers.
  void Failed(const char* what, int rc);
  sqlite3_stmt* Prepare(const char* sql);
  static int OnBusy(void* self, int count);

  std::string path_;
  Options options_;
  State state_ = State::Memory;
  std::string problem_;
  std::string movedAside_;
  std::string openError_;
  std::unordered_set<std::string> reported_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  bool inTransaction_ = false;
  bool recovering_ = false;
  bool opening_ = false;
  bool waitLogged_ = false;
  double busySince_ = 0.0;
};

}  // namespace platform
