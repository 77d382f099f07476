/*
 * Runs the social service's SQL on SQLite or PostgreSQL behind one interface. Both classes prepare
 * a statement the first time its text is seen, keep it under that text, bind the values and return
 * the columns as strings. Values therefore belong in the bound list: SQL with values pasted in
 * would add a cache entry for each new text. CreateSocialTables has to run before the tables are
 * used, and callers hold SocialDb::lock around their calls, since a connection and its cache are
 * shared.
 */
#include "social/SocialDb.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace zem::server::social {
namespace {

// SQLITE_OPEN_NOMUTEX switches off SQLite's own lock on the connection, so SocialDb::lock is what
// keeps two threads out of it.
class Sqlite final : public SocialDb {
 public:
  explicit Sqlite(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open normally still yields a handle, which holds the message and has to be
      // closed. The destructor does not run for a constructor that throws, so it is closed here,
      // after the message is copied.
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw std::runtime_error("cannot open " + path + ": " + msg);
    }
    // The score writer shares the file: wait for its commits rather than fail.
    sqlite3_busy_timeout(db_, 5000);
    // In WAL mode readers and the one writer do not block each other. FULL syncs the log at each
    // commit, so a committed change survives a power loss.
    Query("PRAGMA journal_mode=WAL", {});
    Query("PRAGMA synchronous=FULL", {});
  }
  ~Sqlite() override {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [text, stmt] : prepared_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  Rows Query(const std::string& sql, const std::vector<Value>& values) override {
    // A reference into the map: a new text gets a null slot, which the prepare call fills in
    // place. After a failure the slot is erased, so s must not be used again.
    sqlite3_stmt*& s = prepared_[sql];
    if (!s && sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      const std::string msg = sqlite3_errmsg(db_);
      prepared_.erase(sql);
      throw std::runtime_error("sqlite prepare: " + msg);
    }
    sqlite3_reset(s);
    // A reset keeps the old bindings, so they are cleared apart; a shorter value list would
    // otherwise run with values of the call before.
    sqlite3_clear_bindings(s);
    for (size_t i = 0; i < values.size(); ++i) {
      const Value& v = values[i];
      // SQLite counts parameters from 1 and numbers $1, $2 by first appearance in the text, so a
      // statement has to mention them first in rising order.
      const int at = static_cast<int>(i + 1);
      switch (v.kind) {
        case Value::Kind::text:
          sqlite3_bind_text(s, at, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
          break;
        case Value::Kind::integer:
          sqlite3_bind_int64(s, at, v.integer);
          break;
        case Value::Kind::blob:
          sqlite3_bind_blob(s, at, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
          break;
        case Value::Kind::null:
          sqlite3_bind_null(s, at);
          break;
      }
    }
    Rows rows;
    for (;;) {
      const int rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        const std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(s);
        throw std::runtime_error("sqlite: " + msg);
      }
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        // By length: a picture's bytes hold zeros.
        const void* b = sqlite3_column_blob(s, c);
        // Numbers come back as their decimal text. The blob call goes before the length call
        // because it may convert the value. NULL and an empty blob both give a null pointer and so
        // "".
        row.emplace_back(b ? std::string(static_cast<const char*>(b), static_cast<size_t>(sqlite3_column_bytes(s, c)))
                           : std::string());
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(s);
    return rows;
  }
  // Read this right after an INSERT, UPDATE or DELETE: SQLite leaves the count alone on a SELECT,
  // while PostgreSQL reports the rows read.
  int64_t Changed() override { return sqlite3_changes(db_); }
  // IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes waits
  // here rather than failing at its first write.
  void Begin() override { Query("BEGIN IMMEDIATE", {}); }
  void Commit() override { Query("COMMIT", {}); }
  void Rollback() override { Query("ROLLBACK", {}); }

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> prepared_;
};

// A column as text; bytea (sent as "\\x" and hex digits) as its bytes.
std::string ColumnText(const PGresult* r, int row, int column) {
  const char* v = PQgetvalue(r, row, column);
  const int n = PQgetlength(r, row, column);
  constexpr Oid kBytea = 17;
  // The type is checked first, so ordinary text that happens to start with \x stays as it is. For
  // bytea, "\x0aff" has length 6 and gives the two bytes 10 and 255.
  if (PQftype(r, column) != kBytea || n < 2 || v[0] != '\\' || v[1] != 'x')
    return std::string(v, static_cast<size_t>(n));
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string bytes;
  bytes.reserve(static_cast<size_t>(n - 2) / 2);
  for (int k = 2; k + 1 < n; k += 2) bytes += static_cast<char>(nibble(v[k]) * 16 + nibble(v[k + 1]));
  return bytes;
}

class Postgres final : public SocialDb {
 public:
  explicit Postgres(const std::string& url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string msg = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw std::runtime_error("cannot connect to the database: " + msg);
    }
  }
  ~Postgres() override { PQfinish(conn_); }

  Rows Query(const std::string& sql, const std::vector<Value>& values) override {
    auto it = names_.find(sql);
    if (it == names_.end()) {
      // The count is a free name because entries are added on success and not removed; a failed
      // prepare leaves its number to the next text.
      const std::string name = "social_" + std::to_string(names_.size());
      PGresult* p = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
      const bool ok = p && PQresultStatus(p) == PGRES_COMMAND_OK;
      const std::string msg = p ? PQresultErrorMessage(p) : PQerrorMessage(conn_);
      PQclear(p);
      if (!ok) throw std::runtime_error("postgres prepare: " + msg);
      it = names_.emplace(sql, name).first;
    }
    // Sized once and never grown: ptrs points into these strings, and a reallocation could move
    // them.
    std::vector<std::string> texts(values.size());
    std::vector<const char*> ptrs(values.size());
    std::vector<int> lengths(values.size()), formats(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      const Value& v = values[i];
      if (v.kind == Value::Kind::null) {
        // A null pointer is how libpq sends NULL; its length and format stay 0.
        ptrs[i] = nullptr;
        continue;
      }
      texts[i] = v.kind == Value::Kind::integer ? std::to_string(v.integer) : v.text;
      ptrs[i] = texts[i].data();
      lengths[i] = static_cast<int>(texts[i].size());
      // Format 1 sends a picture's raw bytes by length. Format 0 is read up to the closing zero,
      // which std::string::data() supplies.
      formats[i] = v.kind == Value::Kind::blob ? 1 : 0;
    }
    PGresult* r = PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()), ptrs.data(),
                                 lengths.data(), formats.data(), 0);
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
      const std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
      PQclear(r);
      throw std::runtime_error("postgres: " + msg);
    }
    Rows rows;
    for (int i = 0; i < PQntuples(r); ++i) {
      std::vector<std::string> row;
      for (int c = 0; c < PQnfields(r); ++c) row.push_back(ColumnText(r, i, c));
      rows.push_back(std::move(row));
    }
    const char* n = PQcmdTuples(r);
    // PQcmdTuples gives an empty text for commands such as BEGIN, which counts as 0.
    changed_ = n && *n ? std::stoll(n) : 0;
    PQclear(r);
    return rows;
  }
  int64_t Changed() override { return changed_; }
  void Begin() override { Query("BEGIN", {}); }
  void Commit() override { Query("COMMIT", {}); }
  void Rollback() override { Query("ROLLBACK", {}); }

 private:
  PGconn* conn_ = nullptr;
  std::map<std::string, std::string> names_;
  int64_t changed_ = 0;
};

}  // namespace

std::unique_ptr<SocialDb> OpenSocialSqlite(const std::string& path) { return std::make_unique<Sqlite>(path); }
std::unique_ptr<SocialDb> OpenSocialPostgres(const std::string& url) { return std::make_unique<Postgres>(url); }

// IF NOT EXISTS makes this harmless at each start, but it also leaves an existing table as it is:
// a column added here does not reach a database made earlier. The texts run one by one because a
// prepared statement holds a single command. SQLite accepts type names such as BYTEA, so the same
// texts serve both engines.
void CreateSocialTables(SocialDb& db) {
  // Ids are decimal digit strings made by the service; codes and tokens are
  // kept only as their SHA-256, so a copy of the database logs nobody in.
  static const char* const statements[] = {
      "CREATE TABLE IF NOT EXISTS social_accounts (id TEXT PRIMARY KEY, login TEXT NOT NULL UNIQUE, "
      "first_name TEXT NOT NULL, name TEXT NOT NULL, email TEXT NOT NULL, salt TEXT NOT NULL, "
      "password TEXT NOT NULL, created BIGINT NOT NULL)",
      // (a, b, 0): a asked b; acceptance makes both (a, b, 1) and (b, a, 1).
      "CREATE TABLE IF NOT EXISTS social_friends (account TEXT NOT NULL, friend TEXT NOT NULL, "
      "accepted INTEGER NOT NULL, created BIGINT NOT NULL, PRIMARY KEY (account, friend))",
      "CREATE TABLE IF NOT EXISTS social_codes (code TEXT PRIMARY KEY, client TEXT NOT NULL, account TEXT NOT NULL, "
      "redirect TEXT NOT NULL, challenge TEXT NOT NULL, scopes TEXT NOT NULL, expires BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS social_tokens (token TEXT PRIMARY KEY, client TEXT NOT NULL, "
      "account TEXT NOT NULL, scopes TEXT NOT NULL, expires BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS social_scores (client TEXT NOT NULL, account TEXT NOT NULL, score BIGINT NOT NULL, "
      "updated BIGINT NOT NULL, PRIMARY KEY (client, account))",
      "CREATE TABLE IF NOT EXISTS social_posts (id TEXT PRIMARY KEY, account TEXT NOT NULL, client TEXT NOT NULL, "
      "kind TEXT NOT NULL, link TEXT NOT NULL, title TEXT NOT NULL, description TEXT NOT NULL, "
      "picture TEXT NOT NULL, image BYTEA, created BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS social_requests (id TEXT NOT NULL, sender TEXT NOT NULL, recipient TEXT NOT NULL, "
      "client TEXT NOT NULL, message TEXT NOT NULL, title TEXT NOT NULL, data TEXT NOT NULL, created BIGINT NOT NULL, "
      "PRIMARY KEY (id, recipient))",
      "CREATE INDEX IF NOT EXISTS social_requests_sender ON social_requests (sender, created)",
      "CREATE INDEX IF NOT EXISTS social_tokens_expires ON social_tokens (expires)",
  };
  for (const char* s : statements) db.Query(s, {});
}

}  // namespace zem::server::social
