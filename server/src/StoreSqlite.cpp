#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "Log.h"
#include "Store.h"

namespace zem::server {
namespace {

class Statement {
 public:
  Statement(sqlite3* db, const std::string& text) {
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
      throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

PlayerRow ReadRow(sqlite3_stmt* s) {
  auto text = [&](int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  PlayerRow r;
  r.idUser = text(0);
  r.name = text(1);
  r.avatar = text(2);
  r.score = sqlite3_column_int64(s, 3);
  r.country = text(4);
  r.win = sqlite3_column_int64(s, 5);
  r.lose = sqlite3_column_int64(s, 6);
  r.fail = sqlite3_column_int64(s, 7);
  return r;
}

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    // WAL with synchronous=FULL: every commit is fsynced before it returns,
    // which is what answering "Done" promises.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec(
        "CREATE TABLE IF NOT EXISTS \"useZembrick\" (iduser TEXT PRIMARY KEY, name TEXT NOT NULL, avatar TEXT NOT "
        "NULL, "
        "score INTEGER NOT NULL, country TEXT NOT NULL, win INTEGER NOT NULL, lose INTEGER NOT NULL, "
        "fail INTEGER NOT NULL, updated INTEGER NOT NULL) WITHOUT ROWID");
    // Only the country index: it serves the rare refill of a country list on
    // the write path. The world and race lists are read once, at start, where
    // a scan is cheap; more indexes would cost every post.
    Exec("CREATE INDEX IF NOT EXISTS \"useZembrick_country\" ON \"useZembrick\" (country, score DESC, iduser)");
    // Posts are made durable by appending each player's whole new record to
    // this log: a commit then writes the log's last page or two, where an
    // update in place writes a page of the table and one of the index for
    // every player, so one fsync carries far less. The records are folded
    // into the table in large batches between posts, at start and at stop;
    // each holds the whole record, so folding one twice changes nothing.
    Exec(
        "CREATE TABLE IF NOT EXISTS \"postLog\" (seq INTEGER PRIMARY KEY, iduser TEXT NOT NULL, name TEXT NOT NULL, "
        "avatar TEXT NOT NULL, score INTEGER NOT NULL, country TEXT NOT NULL, win INTEGER NOT NULL, "
        "lose INTEGER NOT NULL, fail INTEGER NOT NULL, updated INTEGER NOT NULL)");
    Exec("PRAGMA cache_size=-65536");
    // Checkpoints (copying the WAL into the database file, with fsyncs of
    // their own) run on a thread of their own, not inside a post's commit.
    Exec("PRAGMA wal_autocheckpoint=0");
    append_ = std::make_unique<Statement>(
        db_,
        "INSERT INTO \"postLog\" (iduser, name, avatar, score, country, win, lose, fail, updated) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    stored_ = std::make_unique<Statement>(db_, "SELECT score, win, lose, fail FROM \"useZembrick\" WHERE iduser = ?1");
    fold_ = std::make_unique<Statement>(
        db_,
        "INSERT INTO \"useZembrick\" (iduser, name, avatar, score, country, win, lose, fail, updated) "
        "SELECT iduser, name, avatar, score, country, win, lose, fail, updated FROM \"postLog\" WHERE seq <= ?1 "
        "ORDER BY seq ON CONFLICT (iduser) DO UPDATE SET name = excluded.name, avatar = excluded.avatar, "
        "country = excluded.country, score = MAX(score, excluded.score), win = excluded.win, "
        "lose = excluded.lose, fail = excluded.fail, updated = excluded.updated");
    forget_ = std::make_unique<Statement>(db_, "DELETE FROM \"postLog\" WHERE seq <= ?1");
    nth_ = std::make_unique<Statement>(db_, "SELECT seq FROM \"postLog\" ORDER BY seq LIMIT 1 OFFSET ?1");
    // What an earlier run logged and had no time to fold.
    Fold(true);
    countryTop_ = std::make_unique<Statement>(
        db_, std::string("SELECT ") + sql::kColumns +
                 " FROM \"useZembrick\" WHERE country = ?1 ORDER BY score DESC, iduser LIMIT ?2");
    checkpointer_ = std::thread([this] { Checkpoints(); });
  }
  ~SqliteStore() override {
    try {
      Fold();
    } catch (const std::exception& e) {
      Log(LogLevel::error, e.what(), " (the log keeps the posts for the next start)");
    }
    {
      std::lock_guard g(checkpointLock_);
      stopping_ = true;
      checkpointWake_.notify_one();
    }
    if (checkpointer_.joinable()) checkpointer_.join();
    append_.reset();
    stored_.reset();
    fold_.reset();
    forget_.reset();
    nth_.reset();
    countryTop_.reset();
    sqlite3_close(db_);
  }

  std::string Describe() const override { return "sqlite " + path_; }

  std::vector<PlayerRow> Apply(const std::vector<PostRecord>& posts) override {
    std::vector<size_t> of;
    const std::vector<PostRecord> players = MergeByPlayer(posts, of);
    // Each player's record after the post: the last logged one, else the
    // table's, merged with the post.
    std::vector<PlayerRow> merged;
    merged.reserve(players.size());
    for (const PostRecord& p : players) {
      PlayerRow r{p.idUser, p.name, p.avatar, p.country};
      if (const auto it = unfolded_.find(p.idUser); it != unfolded_.end()) {
        r.score = it->second.row.score;
        r.win = it->second.row.win;
        r.lose = it->second.row.lose;
        r.fail = it->second.row.fail;
      } else {
        sqlite3_stmt* s = stored_->get();
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, p.idUser.data(), static_cast<int>(p.idUser.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
          r.score = sqlite3_column_int64(s, 0);
          r.win = sqlite3_column_int64(s, 1);
          r.lose = sqlite3_column_int64(s, 2);
          r.fail = sqlite3_column_int64(s, 3);
        }
        sqlite3_reset(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw StoreError(std::string("sqlite read: ") + sqlite3_errmsg(db_));
      }
      r.score = std::max(r.score, p.score);
      r.win += p.win;
      r.lose += p.lose;
      r.fail += p.fail;
      merged.push_back(std::move(r));
    }
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::vector<int64_t> seqs;
    seqs.reserve(merged.size());
    Exec("BEGIN IMMEDIATE");
    try {
      sqlite3_stmt* s = append_->get();
      for (const PlayerRow& r : merged) {
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, r.idUser.data(), static_cast<int>(r.idUser.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 2, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, r.avatar.data(), static_cast<int>(r.avatar.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 4, r.score);
        sqlite3_bind_text(s, 5, r.country.data(), static_cast<int>(r.country.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 6, r.win);
        sqlite3_bind_int64(s, 7, r.lose);
        sqlite3_bind_int64(s, 8, r.fail);
        sqlite3_bind_int64(s, 9, now);
        if (sqlite3_step(s) != SQLITE_DONE) throw StoreError(std::string("sqlite log: ") + sqlite3_errmsg(db_));
        seqs.push_back(sqlite3_last_insert_rowid(db_));
      }
      sqlite3_reset(s);
      Exec("COMMIT");
    } catch (...) {
      sqlite3_reset(append_->get());
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    for (size_t i = 0; i < merged.size(); ++i) unfolded_[merged[i].idUser] = {merged[i], seqs[i]};
    std::vector<PlayerRow> rows;
    rows.reserve(posts.size());
    for (size_t i = 0; i < posts.size(); ++i) rows.push_back(merged[of[i]]);
    return rows;
  }

  // Folds the oldest part of the log once it holds many players or has
  // waited a while: a part at a time, so that no post waits long for it.
  void Idle() override {
    if (unfolded_.empty()) return;
    if (unfolded_.size() >= kFoldPlayers || std::chrono::steady_clock::now() - folded_ >= kFoldEvery)
      Fold(false, kFoldRows);
  }

  // Lists are read from the table with the log folded in first.
  std::vector<PlayerRow> TopByScore(size_t n) override {
    Fold();
    return Query(sql::kTopByScore + std::to_string(n));
  }
  std::vector<PlayerRow> TopByWins(size_t n) override {
    Fold();
    return Query(sql::kTopByWins + std::to_string(n));
  }
  std::vector<PlayerRow> TopOfEveryCountry(size_t n) override {
    Fold();
    return Query(sql::kTopOfEveryCountry + std::to_string(n));
  }
  std::vector<PlayerRow> TopByScoreIn(const std::string& country, size_t n) override {
    Fold();
    sqlite3_stmt* s = countryTop_->get();
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, country.data(), static_cast<int>(country.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, static_cast<int64_t>(n));
    std::vector<PlayerRow> rows;
    while (sqlite3_step(s) == SQLITE_ROW) rows.push_back(ReadRow(s));
    sqlite3_reset(s);
    return rows;
  }

 private:
  void Exec(const char* text) {
    char* err = nullptr;
    if (sqlite3_exec(db_, text, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown";
      sqlite3_free(err);
      throw StoreError(std::string("sqlite: ") + msg);
    }
  }
  // Only for the fixed texts above: numbers are appended by this file, never input.
  std::vector<PlayerRow> Query(const std::string& text) {
    Statement st(db_, text);
    std::vector<PlayerRow> rows;
    while (sqlite3_step(st.get()) == SQLITE_ROW) rows.push_back(ReadRow(st.get()));
    return rows;
  }

  // The oldest `rows` records of the log (all of them by default) into the
  // table and out of the log, in one transaction: a crash leaves either both
  // as they were or both done. `always`: at start, when nothing is known of
  // what the log holds.
  void Fold(bool always = false, int64_t rows = 0) {
    folded_ = std::chrono::steady_clock::now();
    if (unfolded_.empty() && !always) return;
    int64_t upTo = INT64_MAX;
    if (rows > 0) {
      sqlite3_stmt* s = nth_->get();
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, rows - 1);
      if (sqlite3_step(s) == SQLITE_ROW) upTo = sqlite3_column_int64(s, 0);
      sqlite3_reset(s);
    }
    Exec("BEGIN IMMEDIATE");
    try {
      for (sqlite3_stmt* s : {fold_->get(), forget_->get()}) {
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, upTo);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) throw StoreError(std::string("sqlite fold: ") + sqlite3_errmsg(db_));
      }
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // A player whose last record is folded is read from the table again.
    for (auto it = unfolded_.begin(); it != unfolded_.end();)
      it = it->second.seq <= upTo ? unfolded_.erase(it) : std::next(it);
    // Copied back while no post is being written, the WAL is wholly
    // checkpointed and the next commit starts it again from its beginning:
    // commits then overwrite a file that keeps its size, whose fsync is much
    // cheaper than that of a file that grows.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }

  void Checkpoints() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      Log(LogLevel::error, "sqlite checkpoints: cannot open ", path_);
      sqlite3_close(db);
      return;
    }
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    std::unique_lock g(checkpointLock_);
    while (!stopping_) {
      checkpointWake_.wait_for(g, std::chrono::milliseconds(200));
      g.unlock();
      // PASSIVE never blocks the writer; it copies what no reader still needs.
      int walPages = 0, copied = 0;
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walPages, &copied);
      g.lock();
    }
    g.unlock();
    // At the end the WAL is emptied, so the file alone is a complete copy.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  std::thread checkpointer_;
  std::mutex checkpointLock_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::unique_ptr<Statement> append_, stored_, fold_, forget_, nth_, countryTop_;
  // Players logged and not yet folded, with their last records as logged.
  struct Logged {
    PlayerRow row;
    int64_t seq = 0;
  };
  std::unordered_map<std::string, Logged> unfolded_;
  std::chrono::steady_clock::time_point folded_ = std::chrono::steady_clock::now();
  static constexpr size_t kFoldPlayers = 1024;
  static constexpr int64_t kFoldRows = 512;
  static constexpr auto kFoldEvery = std::chrono::milliseconds(250);
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace zem::server
