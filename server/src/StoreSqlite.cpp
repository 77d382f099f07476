#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "Journal.h"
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
  SqliteStore(const std::string& path, size_t journalBytes) : path_(path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    // A post is durable once it is in the journal; the tables are brought up
    // to date from it, so their commits need no sync of their own. In WAL mode
    // NORMAL still keeps the file whole on a crash and syncs at checkpoints,
    // which is when the journal's records may be overwritten.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec(
        "CREATE TABLE IF NOT EXISTS \"useZembrick\" (iduser TEXT PRIMARY KEY, name TEXT NOT NULL, avatar TEXT NOT "
        "NULL, "
        "score INTEGER NOT NULL, country TEXT NOT NULL, win INTEGER NOT NULL, lose INTEGER NOT NULL, "
        "fail INTEGER NOT NULL, updated INTEGER NOT NULL) WITHOUT ROWID");
    // Only the country index: it serves the rare refill of a country list on
    // the write path. The world and race lists are read once, at start, where
    // a scan is cheap; more indexes would cost every post.
    Exec("CREATE INDEX IF NOT EXISTS \"useZembrick_country\" ON \"useZembrick\" (country, score DESC, iduser)");
    // The last journal record the table holds, changed in the same
    // transaction as the rows: replay starts after it.
    Exec("CREATE TABLE IF NOT EXISTS \"journalApplied\" (id INTEGER PRIMARY KEY CHECK (id = 0), seq INTEGER NOT NULL)");
    Exec("INSERT OR IGNORE INTO \"journalApplied\" (id, seq) VALUES (0, 0)");
    Exec("PRAGMA cache_size=-65536");
    // Checkpoints (copying the WAL into the database file, with fsyncs of
    // their own) run on a thread of their own, not between posts.
    Exec("PRAGMA wal_autocheckpoint=0");
    FoldOldLog();
    // The table is brought up to date on a connection and thread of its own,
    // so that a large transaction never holds up the next batch of posts.
    applyDb_ = OpenConnection(path);
    sqlite3_exec(applyDb_, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    upsert_ = std::make_unique<Statement>(
        applyDb_,
        "INSERT INTO \"useZembrick\" (iduser, name, avatar, score, country, win, lose, fail, updated) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (iduser) DO UPDATE SET name = excluded.name, "
        "avatar = excluded.avatar, country = excluded.country, score = MAX(score, excluded.score), "
        "win = excluded.win, lose = excluded.lose, fail = excluded.fail, updated = excluded.updated");
    markApplied_ = std::make_unique<Statement>(applyDb_, "UPDATE \"journalApplied\" SET seq = ?1 WHERE id = 0");
    stored_ = std::make_unique<Statement>(db_, "SELECT score, win, lose, fail FROM \"useZembrick\" WHERE iduser = ?1");
    begin_ = std::make_unique<Statement>(db_, "BEGIN");
    countryTop_ = std::make_unique<Statement>(
        db_, std::string("SELECT ") + sql::kColumns +
                 " FROM \"useZembrick\" WHERE country = ?1 ORDER BY score DESC, iduser LIMIT ?2");
    {
      Statement s(db_, "SELECT seq FROM \"journalApplied\" WHERE id = 0");
      if (sqlite3_step(s.get()) == SQLITE_ROW) appliedSeq_ = sqlite3_column_int64(s.get(), 0);
    }
    // What an earlier run journaled and had no time to put in the table.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    journal_ = std::make_unique<Journal>((std::filesystem::path(dir) / "posts.journal").string(), journalBytes);
    int64_t lastSeq = 0;
    {
      const std::vector<JournalRecord> replay = journal_->Read(appliedSeq_, lastSeq);
      if (!replay.empty()) {
        Log(LogLevel::info, "journal: replaying ", replay.size(), " posts after number ", appliedSeq_);
        ApplyRecords(replay);
        appliedSeq_ = replay.back().seq;
      }
    }
    nextSeq_ = std::max(appliedSeq_, lastSeq) + 1;
    // Everything is in the database file and synced: the journal starts over.
    int walPages = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &walPages, &copied) != SQLITE_OK)
      throw StoreError(std::string("sqlite checkpoint at start: ") + sqlite3_errmsg(db_));
    journal_->Restart();
    durableSeq_ = appliedSeq_;
    appliedShared_ = appliedSeq_;
    checkpointer_ = std::thread([this] { Checkpoints(); });
    applier_ = std::thread([this] { Applies(); });
  }
  ~SqliteStore() override {
    {
      // The applier puts in what is left before it ends.
      std::lock_guard g(applyLock_);
      applyStop_ = true;
      applyWake_.notify_all();
    }
    if (applier_.joinable()) applier_.join();
    {
      std::lock_guard g(checkpointLock_);
      stopping_ = true;
      checkpointWake_.notify_all();
    }
    if (checkpointer_.joinable()) checkpointer_.join();
    upsert_.reset();
    markApplied_.reset();
    stored_.reset();
    countryTop_.reset();
    begin_.reset();
    sqlite3_close(applyDb_);
    sqlite3_close(db_);
  }

  std::string Describe() const override { return "sqlite " + path_ + ", journal " + journal_->Path(); }

  std::vector<PlayerRow> Apply(const std::vector<PostRecord>& posts) override {
    std::vector<PlayerRow> rows = Write(posts);
    Sync();
    return rows;
  }
  bool Splits() const override { return true; }
  void Sync() override { journal_->Sync(); }

  std::vector<PlayerRow> Write(const std::vector<PostRecord>& posts) override {
    std::vector<size_t> of;
    const std::vector<PostRecord> players = MergeByPlayer(posts, of);
    // Each player's record after the post: the last journaled one, else the
    // table's, merged with the post. A player missing from pending_ has his
    // last record committed in the table (the applier drops it only after the
    // commit), so a read here sees it.
    std::vector<PlayerRow> merged;
    merged.reserve(players.size());
    std::unique_lock a(applyLock_);
    // The batch's reads share one read transaction: one set of file locks
    // instead of one per player. Its snapshot starts at the first read, under
    // applyLock_, so it holds every row the applier has dropped from pending_.
    bool reading = false;
    struct EndRead {
      sqlite3* db;
      bool& reading;
      ~EndRead() {
        if (reading) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      }
    } endRead{db_, reading};
    for (const PostRecord& p : players) {
      PlayerRow r{p.idUser, p.name, p.avatar, p.country};
      if (const auto it = pending_.find(p.idUser); it != pending_.end()) {
        r.score = it->second.row.score;
        r.win = it->second.row.win;
        r.lose = it->second.row.lose;
        r.fail = it->second.row.fail;
      } else {
        if (!reading) {
          if (sqlite3_step(begin_->get()) != SQLITE_DONE) {
            sqlite3_reset(begin_->get());
            throw StoreError(std::string("sqlite read: ") + sqlite3_errmsg(db_));
          }
          sqlite3_reset(begin_->get());
          reading = true;
        }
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
    a.unlock();
    // One write for the whole batch; the fdatasync after it is the commit.
    const int64_t first = nextSeq_;
    while (!journal_->Append(first, merged, Durable())) MakeRoom();
    nextSeq_ += static_cast<int64_t>(merged.size());
    a.lock();
    for (size_t i = 0; i < merged.size(); ++i) {
      const JournalRecord j{first + static_cast<int64_t>(i), merged[i]};
      pending_[j.row.idUser] = j;
      toApply_.push_back(j);
    }
    a.unlock();
    std::vector<PlayerRow> rows;
    rows.reserve(posts.size());
    for (size_t i = 0; i < posts.size(); ++i) rows.push_back(merged[of[i]]);
    return rows;
  }

  // The table catches up with the journal in large transactions, once many
  // players wait or a while has gone by; the applier does it while the
  // writers go on.
  void Idle() override {
    std::lock_guard g(applyLock_);
    if (toApply_.empty() || applyWanted_) return;
    if (toApply_.size() >= kApplyPlayers || std::chrono::steady_clock::now() - applied_ >= kApplyEvery) {
      applyWanted_ = true;
      applyWake_.notify_all();
    }
  }

  // Lists are read from the table once it holds everything journaled.
  std::vector<PlayerRow> TopByScore(size_t n) override {
    WaitApplied(nextSeq_ - 1);
    return Query(sql::kTopByScore + std::to_string(n));
  }
  std::vector<PlayerRow> TopByWins(size_t n) override {
    WaitApplied(nextSeq_ - 1);
    return Query(sql::kTopByWins + std::to_string(n));
  }
  std::vector<PlayerRow> TopOfEveryCountry(size_t n) override {
    WaitApplied(nextSeq_ - 1);
    return Query(sql::kTopOfEveryCountry + std::to_string(n));
  }
  std::vector<PlayerRow> TopByScoreIn(const std::string& country, size_t n) override {
    WaitApplied(nextSeq_ - 1);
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

  // Earlier versions logged posts in a table of the database; what one left
  // there goes into the table once.
  void FoldOldLog() {
    bool present = false;
    {
      Statement s(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'postLog'");
      present = sqlite3_step(s.get()) == SQLITE_ROW;
    }
    if (!present) return;
    Exec("BEGIN IMMEDIATE");
    try {
      Exec(
          "INSERT INTO \"useZembrick\" (iduser, name, avatar, score, country, win, lose, fail, updated) "
          "SELECT iduser, name, avatar, score, country, win, lose, fail, updated FROM \"postLog\" WHERE true "
          "ORDER BY seq ON CONFLICT (iduser) DO UPDATE SET name = excluded.name, avatar = excluded.avatar, "
          "country = excluded.country, score = MAX(score, excluded.score), win = excluded.win, "
          "lose = excluded.lose, fail = excluded.fail, updated = excluded.updated");
      Exec("DROP TABLE \"postLog\"");
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  static sqlite3* OpenConnection(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw StoreError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db, 5000);
    // Per connection, as on the first one: no sync per commit, checkpoints
    // on their own thread.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    return db;
  }

  // Journaled records go into the table, in order, with the number of the
  // last one, in one transaction: a crash leaves the table and the number as
  // they were, or both done. On the applier's connection (or at start, before
  // its thread runs).
  void ApplyRecords(const std::vector<JournalRecord>& records) {
    if (records.empty()) return;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto exec = [&](const char* text) {
      char* err = nullptr;
      if (sqlite3_exec(applyDb_, text, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw StoreError(std::string("sqlite: ") + msg);
      }
    };
    // A record is the player's whole row: only his last one in the run counts.
    std::vector<const PlayerRow*> last;
    {
      std::unordered_map<std::string_view, size_t> at;
      at.reserve(records.size());
      for (const JournalRecord& j : records) {
        const auto [it, fresh] = at.try_emplace(j.row.idUser, last.size());
        if (fresh)
          last.push_back(&j.row);
        else
          last[it->second] = &j.row;
      }
    }
    exec("BEGIN IMMEDIATE");
    try {
      sqlite3_stmt* s = upsert_->get();
      for (const PlayerRow* row : last) {
        const PlayerRow& r = *row;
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
        if (sqlite3_step(s) != SQLITE_DONE) throw StoreError(std::string("sqlite write: ") + sqlite3_errmsg(applyDb_));
      }
      sqlite3_reset(s);
      sqlite3_stmt* m = markApplied_->get();
      sqlite3_reset(m);
      sqlite3_bind_int64(m, 1, records.back().seq);
      if (sqlite3_step(m) != SQLITE_DONE) throw StoreError(std::string("sqlite write: ") + sqlite3_errmsg(applyDb_));
      sqlite3_reset(m);
      exec("COMMIT");
    } catch (...) {
      sqlite3_reset(upsert_->get());
      sqlite3_reset(markApplied_->get());
      sqlite3_exec(applyDb_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // The applier's thread: takes what is queued when asked (Idle, or someone
  // waiting for the table), puts it in, and only then drops the players'
  // entries from pending_, so that a writer never reads a row the table does
  // not hold yet. At the end it puts in what is left.
  void Applies() {
    Background();
    std::vector<JournalRecord> batch;
    std::unique_lock g(applyLock_);
    for (;;) {
      applyWake_.wait(g, [&] { return applyStop_ || applyWanted_; });
      applyWanted_ = false;
      if (toApply_.empty()) {
        appliedWake_.notify_all();
        if (applyStop_) return;
        continue;
      }
      batch.swap(toApply_);
      g.unlock();
      std::string error;
      try {
        ApplyRecords(batch);
      } catch (const std::exception& e) {
        error = e.what();
      }
      g.lock();
      applied_ = std::chrono::steady_clock::now();
      if (error.empty()) {
        appliedSeq_ = batch.back().seq;
        for (const JournalRecord& j : batch)
          if (const auto it = pending_.find(j.row.idUser); it != pending_.end() && it->second.seq <= appliedSeq_)
            pending_.erase(it);
        appliedShared_ = appliedSeq_;
        batch.clear();
      } else {
        // The records stay queued, ahead of what came in meanwhile, and the
        // journal keeps them for the next start.
        ++applyFailures_;
        Log(LogLevel::error, "storage: table update: ", error, " (the journal keeps the posts)");
        batch.insert(batch.end(), std::make_move_iterator(toApply_.begin()), std::make_move_iterator(toApply_.end()));
        toApply_.swap(batch);
        batch.clear();
        if (applyStop_) {
          appliedWake_.notify_all();
          return;
        }
        appliedWake_.notify_all();
        applyWake_.wait_for(g, std::chrono::milliseconds(100), [&] { return applyStop_; });
        applyWanted_ = true;
        continue;
      }
      appliedWake_.notify_all();
    }
  }

  // Returns once the table holds every record up to `seq` (committed, maybe
  // not yet checkpointed). Throws StoreError when the update failed.
  void WaitApplied(int64_t seq) {
    std::unique_lock g(applyLock_);
    if (appliedSeq_ >= seq) return;
    const uint64_t failures = applyFailures_;
    applyWanted_ = true;
    applyWake_.notify_all();
    if (!appliedWake_.wait_for(g, std::chrono::seconds(30),
                               [&] { return appliedSeq_ >= seq || applyFailures_ != failures; }) ||
        appliedSeq_ < seq)
      throw StoreError("the table could not be brought up to date with the journal");
  }

  // The table's upkeep gives way to the posts: on a core shared with an event
  // loop it runs mostly while the loop waits for its sync. Not below that: it
  // must still catch up on a machine that is busy with other work.
  static void Background() { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10); }

  int64_t Durable() {
    std::lock_guard g(checkpointLock_);
    return durableSeq_;
  }

  // The journal's next half still holds records the database file may not
  // have on disk: put them in the table and wait for a checkpoint to sync it.
  void MakeRoom() {
    const int64_t need = journal_->OtherHalfLastSeq();
    WaitApplied(need);
    std::unique_lock g(checkpointLock_);
    checkpointWanted_ = true;
    checkpointWake_.notify_all();
    if (!durableWake_.wait_for(g, std::chrono::seconds(30), [&] { return durableSeq_ >= need; }))
      throw StoreError("journal full: the database could not be checkpointed");
  }

  void Checkpoints() {
    Background();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      Log(LogLevel::error, "sqlite checkpoints: cannot open ", path_);
      sqlite3_close(db);
      return;
    }
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    std::unique_lock g(checkpointLock_);
    // Once a second is plenty (a half of the journal lasts far longer) and
    // keeps these syncs from crowding the journal's on the disk; a writer
    // that needs the room asks for one at once.
    while (!stopping_) {
      checkpointWake_.wait_for(g, std::chrono::seconds(1), [&] { return stopping_ || checkpointWanted_; });
      checkpointWanted_ = false;
      const int64_t applied = appliedShared_;
      if (stopping_ || applied <= durableSeq_) continue;
      g.unlock();
      // PASSIVE never blocks the writer. When it copied the whole WAL, it
      // synced the WAL and then the database file: every commit made before
      // it began, up to `applied`, is on disk.
      int walPages = -1, copied = -2;
      const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walPages, &copied);
      g.lock();
      if (rc == SQLITE_OK && walPages == copied) {
        durableSeq_ = std::max(durableSeq_, applied);
        durableWake_.notify_all();
      } else {
        checkpointWanted_ = true;  // readers held it back; again soon
        g.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g.lock();
      }
    }
    g.unlock();
    // At the end the WAL is emptied, so the file alone is a complete copy.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_close(db);
  }

  std::string path_;
  sqlite3* db_ = nullptr;       // the writers' reads, and start-up
  sqlite3* applyDb_ = nullptr;  // the applier's table updates
  std::unique_ptr<Journal> journal_;
  std::unique_ptr<Statement> upsert_, markApplied_;         // on applyDb_
  std::unique_ptr<Statement> stored_, countryTop_, begin_;  // on db_
  int64_t nextSeq_ = 1;                                     // the writers' alone

  // Under applyLock_: journaled and not yet in the table, the records in
  // order (toApply_) and each player's last one (pending_, until its record
  // is committed).
  std::thread applier_;
  std::mutex applyLock_;
  std::condition_variable applyWake_, appliedWake_;
  std::vector<JournalRecord> toApply_;
  std::unordered_map<std::string, JournalRecord> pending_;
  int64_t appliedSeq_ = 0;
  uint64_t applyFailures_ = 0;
  bool applyStop_ = false, applyWanted_ = false;
  std::chrono::steady_clock::time_point applied_ = std::chrono::steady_clock::now();

  std::thread checkpointer_;
  std::mutex checkpointLock_;
  std::condition_variable checkpointWake_, durableWake_;
  bool stopping_ = false, checkpointWanted_ = false;
  std::atomic<int64_t> appliedShared_{0};  // the table holds this much (maybe not yet synced)
  int64_t durableSeq_ = 0;                 // ... and this much is synced in the database file

  static constexpr size_t kApplyPlayers = 4096;
  static constexpr auto kApplyEvery = std::chrono::milliseconds(1000);
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, size_t journalBytes) {
  return std::make_unique<SqliteStore>(path, journalBytes);
}

}  // namespace zem::server
