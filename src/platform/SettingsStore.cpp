/*
 * Keeps string and integer settings in a one-table SQLite database, with fallbacks that let the
 * program run when the file cannot be used. Opening sorts each SQLite error into an Outcome, which
 * decides between saving normally, reading a copy in memory, starting a fresh file, staying locked
 * or keeping settings in memory only. The first write opens a transaction that later writes join,
 * and Save() commits them together. Reads use the same connection, so they see writes that are not
 * yet saved. Closing drops uncommitted writes, so Save() must come before Close().
 */
#include "platform/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "platform/DataDir.h"

namespace platform {

namespace {

constexpr const char* kMemory = ":memory:";

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs a statement to its end; `first` gets the first column of the first row.
int Query(sqlite3* db, const char* sql, std::string* first) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  // A failed prepare leaves no statement behind, so there is nothing to finalize here.
  if (rc != SQLITE_OK) return rc;
  bool row = false;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!row && first)
      if (const unsigned char* t = sqlite3_column_text(st, 0)) *first = reinterpret_cast<const char*>(t);
    row = true;
  }
  sqlite3_finalize(st);
  // SQLITE_DONE is the normal end of stepping; turning it into SQLITE_OK lets callers test one
  // value as they do with Exec.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Seconds(double s) {
  char buf[32];
  // %g drops trailing zeros, so 5.0 reads "5 s" and 0.5 reads "0.5 s".
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

SettingsStore* g_current = nullptr;

}  // namespace

SettingsStore::SettingsStore(std::string path, Options options) : path_(std::move(path)), options_(options) {
  if (path_ == kMemory) {
    OpenMemory();
    return;
  }
  // While this is set, OnBusy waits the full lockWaitSeconds and may log the wait.
  opening_ = true;
  if (options_.access == Access::ReadOnly) {
    std::error_code ec;
    // The existence check keeps a missing file from being treated as a read error: openError_
    // stays empty and nothing is logged below.
    const Outcome o = std::filesystem::exists(path_, ec) ? OpenSnapshot() : Outcome::NotWritable;
    if (o == Outcome::Ok) {
      state_ = State::ReadOnly;
      problem_ = path_ + " is open read-only";
    } else if (o == Outcome::Busy) {
      Lock(openError_);
    } else {
      // Nothing to read: what a start would see is a new profile.
      if (!openError_.empty()) engine::Log("settings store: " + path_ + " cannot be read (" + openError_ + ")");
      OpenMemory();
      // OpenMemory() sets the state to Memory, so ReadOnly has to be assigned after it.
      state_ = State::ReadOnly;
      problem_ = path_ + " is open read-only";
    }
  } else {
    switch (TryOpen(path_)) {
      case Outcome::Ok:
        state_ = State::Saving;
        break;
      case Outcome::Busy:
        Lock(openError_);
        break;
      case Outcome::Broken:
        MoveAsideAndStartFresh(openError_);
        break;
      case Outcome::NotWritable:
        ReadOnlyFallback(openError_);
        break;
      case Outcome::NoMemory:
        // Logged before OpenMemory(), because TryOpen clears openError_.
        engine::Log("settings store: " + path_ + " could not be opened (" + openError_ + ")");
        OpenMemory();
        break;
    }
  }
  opening_ = false;
}

SettingsStore::~SettingsStore() {
  // Pending writes are committed first, as closing the connection would roll them back.
  Save();
  Close();
  if (g_current == this) g_current = nullptr;
}

// Turns an SQLite code into the Outcome that picks the fallback, and records the message in
// openError_ with the step that failed. The low byte is the primary code, so extended codes land
// with their family: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
SettingsStore::Outcome SettingsStore::Classify(int rc, const char* step) {
  openError_ = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Outcome::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:  // a statement of ours that the file's tables do not fit
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
      return Outcome::Broken;
    case SQLITE_NOMEM:
      return Outcome::NoMemory;
    default:  // read-only, no permission, cannot open, I/O error, disk full
      return Outcome::NotWritable;
  }
}

bool SettingsStore::Prepared() {
  get_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
  // Writing an existing key replaces its value in one statement; the conflict clause relies on key
  // being the table's primary key.
  put_ = Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  del_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  return get_ && put_ && del_;
}

// Opens or creates the file and leaves db_ and the three statements ready when it returns Ok. On
// other outcomes db_ may still hold a half-opened handle, which the next Close() releases. The
// state is left to the caller, because the same steps serve the real file, a fresh file and the
// store in memory.
SettingsStore::Outcome SettingsStore::TryOpen(const std::string& file) {
  Close();
  openError_.clear();
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Classify(rc, "open");
  // Set before the first statement, so that the journal, table and check steps wait for another
  // process's lock too.
  sqlite3_busy_handler(db_, &SettingsStore::OnBusy, this);
  const bool memory = file == kMemory;
  // A file the process may not write is opened read-only without a word.
  if (!memory && sqlite3_db_readonly(db_, "main") == 1) {
    openError_ = "the file is read-only";
    return Outcome::NotWritable;
  }
  if (!memory) {
    // WAL: a commit is one append to the log, so a kill mid-write cannot tear
    // the main file; FULL sync makes every save durable once Save() returns.
    std::string mode;
    if ((rc = Query(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return Classify(rc, "journal mode");
    // Where the file system cannot share the log's index, the rollback
    // journal stays; its commits are just as whole and durable.
    if (mode != "wal") engine::Log("settings store: " + file + " keeps journal mode " + mode + " (no WAL here)");
  }
  if ((rc = Exec(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return Classify(rc, "sync mode");
  // The value column has no declared type, so SQLite keeps what was bound: SetInt with 5 stores an
  // integer and SetString with "5" stores text. GetInt and GetString depend on this difference.
  if ((rc = Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) !=
      SQLITE_OK)
    return Classify(rc, "table");
  if (!memory) {
    std::string check;
    if ((rc = Query(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return Classify(rc, "integrity check");
    // A sound file gives the single row "ok"; otherwise the first row describes the first problem
    // found and goes into the message.
    if (check != "ok") {
      openError_ = "integrity check: " + check;
      return Outcome::Broken;
    }
  }
  if (!Prepared()) return Classify(sqlite3_errcode(db_), "unexpected layout");
  return Outcome::Ok;
}

// Fills a database in memory from the file, so later writes and commits change only the copy.
// Setting the state is left to the caller, as in TryOpen.
SettingsStore::Outcome SettingsStore::OpenSnapshot() {
  Close();
  openError_.clear();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (sqlite3_open_v2(kMemory, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return Classify(SQLITE_NOMEM, "open");
  int rc = SQLITE_OK;
  if (fs::exists(path_ + "-wal", ec) || fs::exists(path_ + "-shm", ec)) {
    // In use, or left by a kill: read through its log as a start would.
    sqlite3* file = nullptr;
    rc = sqlite3_open_v2(path_.c_str(), &file, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_handler(file, &SettingsStore::OnBusy, this);
      if (sqlite3_backup* copy = sqlite3_backup_init(db_, "main", file, "main")) {
        // -1 copies all pages in one step, and a complete copy reports SQLITE_DONE, not SQLITE_OK.
        rc = sqlite3_backup_step(copy, -1);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_backup_finish(copy);
      } else {
        // A backup that cannot start leaves its error on the destination connection, which is db_.
        rc = sqlite3_errcode(db_);
      }
    }
    if (rc != SQLITE_OK) {
      const Outcome o = Classify(rc, "read");
      // Classify took its text from db_, but the failure usually lies with the source file, so the
      // text is replaced. It must be read before that handle is closed.
      openError_ = std::string("read: ") + (file ? sqlite3_errmsg(file) : sqlite3_errstr(rc));
      sqlite3_close_v2(file);
      return o;
    }
    sqlite3_close_v2(file);
  } else {
    // Closed cleanly, so the file alone holds every value. Its bytes are read
    // and opened in memory: nothing, not even an index file, is made beside it.
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      openError_ = "read: cannot read the file";
      return Outcome::NotWritable;
    }
    // A store in memory keeps no WAL: mark the copy as a rollback-journal file.
    if (bytes.size() >= 100 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
    // An empty file has no database to load; db_ stays empty and gets its table below.
    if (!bytes.empty()) {
      // The buffer must come from SQLite's allocator because FREEONCLOSE hands it over: SQLite
      // frees it on close and also when sqlite3_deserialize fails. RESIZEABLE lets the copy grow
      // when settings are added.
      auto* buf = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
      if (!buf) return Classify(SQLITE_NOMEM, "read");
      std::memcpy(buf, bytes.data(), bytes.size());
      rc = sqlite3_deserialize(db_, "main", buf, static_cast<sqlite3_int64>(bytes.size()),
                               static_cast<sqlite3_int64>(bytes.size()),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
      if (rc != SQLITE_OK) return Classify(rc, "read");
    }
  }
  std::string check;
  if ((rc = Query(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return Classify(rc, "integrity check");
  if (check != "ok") {
    openError_ = "integrity check: " + check;
    return Outcome::Broken;
  }
  if ((rc = Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) !=
      SQLITE_OK)
    return Classify(rc, "table");
  if (!Prepared()) return Classify(sqlite3_errcode(db_), "unexpected layout");
  return Outcome::Ok;
}

// SQLite calls this while a lock is held elsewhere; 1 means try again and 0 gives up with
// SQLITE_BUSY. With lockWaitSeconds at 30, opening waits up to 30 s and a later save up to 5 s;
// with 2, both wait up to 2 s.
int SettingsStore::OnBusy(void* self, int count) {
  auto* s = static_cast<SettingsStore*>(self);
  const double now = SteadySeconds();
  // At opening the wait is the player's to see; later a save waits at most
  // 5 s, as a frame cannot stall for long.
  const double limit = s->opening_ ? s->options_.lockWaitSeconds : std::min(5.0, s->options_.lockWaitSeconds);
  // A count of 0 marks a new wait, so the clock starts again for each blocked attempt.
  if (count == 0) {
    s->busySince_ = now;
    if (s->opening_ && !s->waitLogged_ && limit > 0.0) {
      s->waitLogged_ = true;
      engine::Log("settings store: " + s->path_ + " is in use by another process; waiting up to " + Seconds(limit));
    }
  }
  const double left = limit - (now - s->busySince_);
  if (left <= 0.0) return 0;
  // Sleeps 20 ms at a time, or just the remainder when less is left, so the wait does not run far
  // past the limit.
  std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.02)));
  return 1;
}

// Leaves db_ null, so reads return their defaults and writes do nothing. No store in memory takes
// its place.
void SettingsStore::Lock(std::string why) {
  Close();
  state_ = State::Locked;
  problem_ = path_ + " stays locked by another process after " + Seconds(options_.lockWaitSeconds) + " (" + why +
             "); is the game running already? The store is left as it is; close the other program and start again";
  engine::Log("settings store: " + problem_);
}

// Tries to show the saved values from a copy before giving up on the file. If that copy is blocked
// by a lock the store ends up Locked, and after other failures it starts empty in memory.
void SettingsStore::ReadOnlyFallback(std::string why) {
  const Outcome o = std::filesystem::exists(path_) ? OpenSnapshot() : Outcome::NotWritable;
  if (o == Outcome::Ok) {
    state_ = State::ReadOnly;
    problem_ = path_ + " can be read but not written (" + why + ")";
    engine::Log("settings store: " + problem_ + "; the saved progress is shown, but progress cannot be saved");
    return;
  }
  if (o == Outcome::Busy) {
    Lock(openError_);
    return;
  }
  // Kept here because OpenMemory() clears openError_, and the message needs both reasons.
  const std::string readError = openError_;
  OpenMemory();
  problem_ = path_ + " could not be used (" + why + (readError.empty() ? "" : "; " + readError) + ")";
  engine::Log("settings store: " + problem_ + "; keeping settings in memory for this run");
}

sqlite3_stmt* SettingsStore::Prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return nullptr;
  return st;
}

// Statements are finalized first, since sqlite3_close_v2 keeps a connection alive while one
// remains. Null statements are fine, so this also works after a partial open and when called
// twice.
void SettingsStore::Close() {
  for (sqlite3_stmt** st : {&get_, &put_, &del_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  inTransaction_ = false;
}

void SettingsStore::OpenMemory() {
  // Set before opening, so the state is Memory even if that fails; callers wanting another state
  // assign it afterwards.
  state_ = State::Memory;
  if (TryOpen(kMemory) != Outcome::Ok) {
    // Out of memory at start: every call below sees db_ null and does nothing.
    engine::Log("settings store: cannot even open a store in memory; nothing will be kept");
    Close();
  }
}

namespace {

// Renames `path` with its log and index files to a free "<path>.<what>-<time>".
std::string MoveFileAside(const std::string& path, const std::string& what, std::error_code& ec) {
  namespace fs = std::filesystem;
  const std::string target = AsidePath(path, what);
  // The main file goes first: if it cannot be moved, the log and index stay beside it and the
  // empty result tells the caller, with the reason in ec.
  fs::rename(path, target, ec);
  if (ec) return {};
  // The log and index files belong to the file: keep them with it.
  std::error_code sideEc;
  // The suffix must follow the new name, because SQLite looks for a log at the database's own path
  // plus "-wal".
  for (const char* side : {"-wal", "-shm"})
    if (fs::exists(path + side, sideEc)) fs::rename(path + side, target + side, sideEc);
  return target;
}

}  // namespace

// Takes the reason by value because the caller passes openError_, which TryOpen clears. The
// connection is closed before the rename, and recovering_ keeps Failed() from starting a second
// recovery meanwhile.
void SettingsStore::MoveAsideAndStartFresh(std::string why) {
  recovering_ = true;
  Close();
  std::error_code ec;
  std::string target;
  if (std::filesystem::exists(path_, ec)) {
    target = MoveFileAside(path_, "broken", ec);
    if (target.empty()) {
      problem_ = path_ + " could not be used (" + why + ") nor moved aside (" + ec.message() + ")";
      engine::Log("settings store: " + problem_ + "; keeping settings in memory for this run");
      OpenMemory();
      recovering_ = false;
      return;
    }
    movedAside_ = target;
  }
  const std::string moved = target.empty() ? std::string() : "; moved it to " + target;
  if (TryOpen(path_) == Outcome::Ok) {
    state_ = State::Saving;
    // The fresh store works, so no problem is reported; movedAside_ still tells where the old file
    // went.
    problem_.clear();
    engine::Log("settings store: " + path_ + " could not be used (" + why + ")" + moved + " and started a fresh store");
  } else {
    problem_ = path_ + " could not be used (" + why + ")" + moved;
    engine::Log("settings store: " + problem_ +
                "; no fresh store could be made there, keeping settings in memory for this run");
    OpenMemory();
  }
  recovering_ = false;
}

// Moves a working store out of the way and starts an empty one, returning the new path of the old
// file. An empty result means nothing was moved, either because the store was not saving to a file
// or because the rename failed.
std::string SettingsStore::SetAside(const std::string& what, const std::string& why) {
  if (state_ != State::Saving) return {};
  // Commits pending writes so that they travel with the file being moved.
  Save();
  Close();
  std::error_code ec;
  const std::string target = MoveFileAside(path_, what, ec);
  if (target.empty()) {
    // Left in place, it must not be saved over either.
    ReadOnlyFallback("it should be set aside (" + why + ") but cannot be moved: " + ec.message());
    return {};
  }
  movedAside_ = target;
  if (TryOpen(path_) != Outcome::Ok) {
    problem_ = path_ + " set aside (" + why + "), and no fresh store could be made there";
    engine::Log("settings store: " + problem_ + "; keeping settings in memory for this run");
    OpenMemory();
  }
  // The path is returned even when the fresh store could not be made, as the old file has moved
  // all the same.
  return target;
}

void SettingsStore::Failed(const char* what, int rc) {
  // The text is built first, because starting fresh closes the connection that holds it.
  const std::string msg = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  const int primary = rc & 0xff;
  // Only damage to a file being saved to triggers recovery. Other errors, such as a full disk or a
  // lock, leave the store open and are logged once per distinct text.
  if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && state_ == State::Saving && !recovering_) {
    MoveAsideAndStartFresh(msg);
    return;
  }
  // A store that refuses every write would otherwise say so at every save.
  if (reported_.insert(msg).second) engine::Log("settings store: " + path_ + ": " + msg);
}

bool SettingsStore::Begin() {
  if (!db_) return false;
  if (inTransaction_) return true;
  // IMMEDIATE takes the write lock now, so a lock held by another process shows up at the first
  // write instead of partway through the batch. A hundred SetInt calls followed by one Save() make
  // one commit.
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Failed("begin", rc);
    return false;
  }
  inTransaction_ = true;
  return true;
}

// A key counts as present whatever its value's type, even when GetInt or GetString would return
// the default for it.
bool SettingsStore::HasKey(std::string_view key) {
  if (!db_) return false;
  // The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
  // makes SQLite copy the key, since the binding outlives this call.
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(get_);
  sqlite3_reset(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Failed("read", rc);
  return rc == SQLITE_ROW;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) {
  std::string out(defaultValue);
  if (!db_) return out;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(get_);
  // A value stored as an integer is not converted; the caller gets the default.
  if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
    // Copied before the reset, which ends the life of SQLite's pointer. Using the byte count keeps
    // zero bytes inside the text.
    out.assign(t, static_cast<size_t>(sqlite3_column_bytes(get_, 0)));
  }
  sqlite3_reset(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Failed("read", rc);
  return out;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) {
  int out = defaultValue;
  if (!db_) return out;
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(get_, 0);
    // A stored 3000000000 does not fit an int, so the default is returned instead of a wrapped
    // number.
    if (v >= INT32_MIN && v <= INT32_MAX) out = static_cast<int>(v);
  }
  sqlite3_reset(get_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Failed("read", rc);
  return out;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  if (!Begin()) return;
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(put_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(put_);
  // The reset comes before Failed(), which may close the database and finalize this statement.
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) Failed("write", rc);
}

void SettingsStore::SetInt(std::string_view key, int value) {
  if (!Begin()) return;
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(put_, 2, value);
  const int rc = sqlite3_step(put_);
  sqlite3_reset(put_);
  if (rc != SQLITE_DONE) Failed("write", rc);
}

// Deleting a missing key is no error, as the statement still ends with SQLITE_DONE.
void SettingsStore::DeleteKey(std::string_view key) {
  if (!Begin()) return;
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(del_);
  sqlite3_reset(del_);
  if (rc != SQLITE_DONE) Failed("delete", rc);
}

// Lists the entries sorted by key, including unsaved writes. Values that are neither text nor an
// integer in int range are left out, so the list can be shorter than the table.
std::vector<SettingsStore::Entry> SettingsStore::AllEntries() {
  std::vector<Entry> out;
  if (!db_) return out;
  sqlite3_stmt* st = Prepare("SELECT key, value FROM prefs ORDER BY key");
  if (!st) return out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Entry e;
    e.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                 static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(st, 1);
      if (v < INT32_MIN || v > INT32_MAX) continue;  // GetInt would not read it either
      e.isInt = true;
      e.intValue = static_cast<int>(v);
    } else if (sqlite3_column_type(st, 1) == SQLITE_TEXT) {
      e.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    } else {
      continue;
    }
    out.push_back(std::move(e));
  }
  // Close() knows only the three shared statements, so this one is finalized here, before Failed()
  // may close the database.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) Failed("read", rc);
  return out;
}

// Part of the open transaction like other writes, so the file keeps its old values until Save().
void SettingsStore::DeleteAll() {
  if (!Begin()) return;
  const int rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Failed("delete all", rc);
}

void SettingsStore::Save() {
  // Without a write since the last commit there is no transaction, so frequent calls cost nothing.
  if (!db_ || !inTransaction_) return;
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    inTransaction_ = false;
    return;
  }
  // A commit that fails leaves the writes unsaved; roll back so the next
  // save starts clean instead of piling onto a dead transaction.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
  Failed("save", rc);
}

SettingsStore& SettingsStore::Current() {
  if (g_current) return *g_current;
  // Created on the first call without a current store, so the message is logged once. Settings
  // written here stay in this store and are not carried over when SetCurrent() names another.
  static SettingsStore* fallback = [] {
    engine::Log("settings store: no data folder set up; settings live in memory for this run");
    return new SettingsStore(kMemory);  // lives to process end, on purpose
  }();
  return *fallback;
}

// The pointer is borrowed: the caller keeps ownership, and the store's destructor clears it if it
// is still current.
void SettingsStore::SetCurrent(SettingsStore* store) { g_current = store; }

}  // namespace platform
