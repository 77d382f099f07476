#include "platform/SettingsStore.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

namespace platform {

namespace {

constexpr const char* kMemory = ":memory:";

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// First column of the first row of a query, as text; empty on failure.
std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(st);
  return out;
}

std::string Stamp() {
  const engine::DateTime t = engine::Clock::Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

SettingsStore* g_current = nullptr;

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {
  if (path_ == kMemory) {
    OpenMemory();
    return;
  }
  if (TryOpen(path_)) {
    persistent_ = true;
    return;
  }
  MoveAsideAndStartFresh(openError_);
}

SettingsStore::~SettingsStore() {
  Save();
  Close();
  if (g_current == this) g_current = nullptr;
}

bool SettingsStore::TryOpen(const std::string& file) {
  Close();
  openError_.clear();
  auto fail = [&](const char* step) {
    openError_ = std::string(step) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  };
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return fail("open");
  sqlite3_busy_timeout(db_, 5000);
  const bool memory = file == kMemory;
  // WAL: a commit is one append to the log, so a kill mid-write cannot tear
  // the main file; FULL sync makes every save durable once Save() returns.
  if (!memory && QueryText(db_, "PRAGMA journal_mode=WAL") != "wal") return fail("journal mode");
  if (!Exec(db_, "PRAGMA synchronous=FULL")) return fail("sync mode");
  if (!Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"))
    return fail("table");
  if (!memory && QueryText(db_, "PRAGMA quick_check") != "ok") return fail("integrity check");
  get_ = Prepare("SELECT value FROM prefs WHERE key = ?1");
  put_ = Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  del_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  if (!get_ || !put_ || !del_) return fail("unexpected layout");
  return true;
}

sqlite3_stmt* SettingsStore::Prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return nullptr;
  return st;
}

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
  persistent_ = false;
  if (!TryOpen(kMemory)) {
    // Out of memory at start: every call below sees db_ null and does nothing.
    engine::Log("settings store: cannot even open a store in memory; nothing will be kept");
    Close();
  }
}

void SettingsStore::MoveAsideAndStartFresh(std::string why) {
  recovering_ = true;
  Close();
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string target;
  if (fs::exists(path_, ec)) {
    const std::string base = path_ + ".broken-" + Stamp();
    target = base;
    for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
    fs::rename(path_, target, ec);
    if (ec) {
      engine::Log("settings store: " + path_ + " could not be used (" + why + ") nor moved aside (" + ec.message() +
                  "); keeping settings in memory for this run");
      OpenMemory();
      recovering_ = false;
      return;
    }
    // The log and index files belong to the broken file: keep them with it.
    for (const char* side : {"-wal", "-shm"}) {
      if (fs::exists(path_ + side, ec)) fs::rename(path_ + side, target + side, ec);
    }
    movedAside_ = target;
  }
  if (TryOpen(path_)) {
    persistent_ = true;
    engine::Log("settings store: " + path_ + " could not be used (" + why + ")" +
                (target.empty() ? std::string() : "; moved it to " + target) + " and started a fresh store");
  } else {
    engine::Log("settings store: " + path_ + " could not be used (" + why + ")" +
                (target.empty() ? std::string() : "; moved it to " + target) +
                "; no fresh store could be made there, keeping settings in memory for this run");
    OpenMemory();
  }
  recovering_ = false;
}

void SettingsStore::Failed(const char* what, int rc) {
  const std::string msg = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  const int primary = rc & 0xff;
  if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && persistent_ && !recovering_) {
    MoveAsideAndStartFresh(msg);
    return;
  }
  engine::Log("settings store: " + msg);
}

bool SettingsStore::Begin() {
  if (!db_) return false;
  if (inTransaction_) return true;
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Failed("begin", rc);
    return false;
  }
  inTransaction_ = true;
  return true;
}

bool SettingsStore::HasKey(std::string_view key) {
  if (!db_) return false;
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
  if (rc == SQLITE_ROW && sqlite3_column_type(get_, 0) == SQLITE_TEXT) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(get_, 0));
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

void SettingsStore::DeleteKey(std::string_view key) {
  if (!Begin()) return;
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(del_);
  sqlite3_reset(del_);
  if (rc != SQLITE_DONE) Failed("delete", rc);
}

std::vector<SettingsStore::Entry> SettingsStore::AllEntries() {
  std::vector<Entry> out;
  if (!db_) return out;
  sqlite3_stmt* st = Prepare("SELECT key, value FROM prefs ORDER BY key");
  if (!st) return out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Entry e;
    e.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_type(st, 1) == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(st, 1);
      if (v < INT32_MIN || v > INT32_MAX) continue;  // GetInt would not read it either
      e.isInt = true;
      e.intValue = static_cast<int>(v);
    } else if (sqlite3_column_type(st, 1) == SQLITE_TEXT) {
      e.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    } else {
      continue;
    }
    out.push_back(std::move(e));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) Failed("read", rc);
  return out;
}

void SettingsStore::DeleteAll() {
  if (!Begin()) return;
  const int rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Failed("delete all", rc);
}

void SettingsStore::Save() {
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
  static SettingsStore* fallback = [] {
    engine::Log("settings store: no data folder set up; settings live in memory for this run");
    return new SettingsStore(kMemory);  // lives to process end, on purpose
  }();
  return *fallback;
}

void SettingsStore::SetCurrent(SettingsStore* store) { g_current = store; }

}  // namespace platform
