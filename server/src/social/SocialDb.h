#pragma once
// The social service's tables, in the same database as the score table
// (SQLite file or PostgreSQL), behind one small query call. Every statement
// is prepared with its values bound; the SQL texts use $1, $2, ... which both
// engines read as positional parameters, so each statement is written once.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zem::server::social {

struct Value {
  enum class Kind { text, integer, blob, null } kind = Kind::null;
  std::string text;
  int64_t integer = 0;
  static Value Text(std::string s) { return {Kind::text, std::move(s), 0}; }
  static Value Int(int64_t v) { return {Kind::integer, {}, v}; }
  static Value Blob(std::string bytes) { return {Kind::blob, std::move(bytes), 0}; }
};

// Rows of text columns (NULL reads as "").
using Rows = std::vector<std::vector<std::string>>;

class SocialDb {
 public:
  virtual ~SocialDb() = default;
  // Runs one statement; throws std::runtime_error on failure.
  virtual Rows Query(const std::string& sql, const std::vector<Value>& values = {}) = 0;
  // Rows changed by the last statement.
  virtual int64_t Changed() = 0;
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // One caller at a time: the event loops share one connection.
  std::mutex lock;
};

std::unique_ptr<SocialDb> OpenSocialSqlite(const std::string& path);
std::unique_ptr<SocialDb> OpenSocialPostgres(const std::string& url);
// Creates the tables and indexes if missing.
void CreateSocialTables(SocialDb& db);

// A transaction that rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(SocialDb& db) : db_(db) { db_.Begin(); }
  ~Transaction() {
    if (!done_) try {
        db_.Rollback();
      } catch (...) {
      }
  }
  void Commit() {
    db_.Commit();
    done_ = true;
  }

 private:
  SocialDb& db_;
  bool done_ = false;
};

}  // namespace zem::server::social
