#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string_view>
#include <thread>

#include "Log.h"
#include "Store.h"

namespace zem::server {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

int64_t ToInt(const char* s) { return s ? std::strtoll(s, nullptr, 10) : 0; }

// Names this process in its notices, so that its followers skip what any of
// its own writer connections committed (whatever their backend, after any
// reconnect) and hear every other server.
const std::string& ProcessToken() {
  static const std::string token = [] {
    std::random_device rd;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
    return std::string(buf);
  }();
  return token;
}

class PostgresStore final : public Store {
 public:
  explicit PostgresStore(const std::string& url) : url_(url) {
    conn_ = PQconnectdb(url.c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string msg = PQerrorMessage(conn_);
      PQfinish(conn_);
      throw StoreError("cannot connect to PostgreSQL: " + msg);
    }
    Exec("SET synchronous_commit = on");
    Exec(
        "CREATE TABLE IF NOT EXISTS \"useZembrick\" (iduser TEXT PRIMARY KEY, name TEXT NOT NULL, avatar TEXT NOT "
        "NULL, "
        "score BIGINT NOT NULL, country TEXT NOT NULL, win BIGINT NOT NULL, lose BIGINT NOT NULL, "
        "fail BIGINT NOT NULL, updated BIGINT NOT NULL)");
    // As on SQLite: only the index the write path may need (country refills).
    Exec("CREATE INDEX IF NOT EXISTS \"useZembrick_country\" ON \"useZembrick\" (country, score DESC, iduser)");
    Prepare();
  }
  ~PostgresStore() override { PQfinish(conn_); }

  std::string Describe() const override {
    return std::string("postgresql database ") + PQdb(conn_) + " on " + (PQhost(conn_) ? PQhost(conn_) : "?");
  }

  std::vector<PlayerRow> Apply(const std::vector<PostRecord>& posts) override {
    EnsureConnected();
    // Rows are locked in idUser order so that two servers writing the same
    // players in one batch each cannot deadlock on each other.
    std::vector<size_t> order(posts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return posts[a].idUser < posts[b].idUser; });
    std::vector<PlayerRow> rows(posts.size());
    const std::string now = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // One round trip for the whole batch: BEGIN, the upserts and COMMIT go out
    // together in pipeline mode and their results are read back in order.
    std::vector<std::array<std::string, 4>> numbers(posts.size());
    if (!PQenterPipelineMode(conn_)) throw StoreError(std::string("postgres pipeline: ") + PQerrorMessage(conn_));
    bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (size_t i : order) {
      const PostRecord& p = posts[i];
      numbers[i] = {std::to_string(p.score), std::to_string(p.win), std::to_string(p.lose), std::to_string(p.fail)};
      const char* values[] = {p.idUser.c_str(),      p.name.c_str(),        p.avatar.c_str(),
                              numbers[i][0].c_str(), p.country.c_str(),     numbers[i][1].c_str(),
                              numbers[i][2].c_str(), numbers[i][3].c_str(), now.c_str()};
      sent = sent && PQsendQueryPrepared(conn_, "upsert", 9, values, nullptr, nullptr, 0);
    }
    // Other servers on this database learn which players changed when this
    // commits (NOTIFY is delivered at commit), and read those rows back.
    const std::vector<std::string> notices = NoticePayloads(posts);
    for (const std::string& payload : notices) {
      const char* values[] = {payload.c_str()};
      sent = sent &&
             PQsendQueryParams(conn_, "SELECT pg_notify('zembrick_rows', $1)", 1, nullptr, values, nullptr, nullptr, 0);
    }
    sent = sent && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQpipelineSync(conn_);
    std::string error = sent ? "" : PQerrorMessage(conn_);
    // Read every result up to the sync, even after a failure, so the
    // connection is clean for the next batch.
    auto next = [&]() -> Result {
      Result r(PQgetResult(conn_));
      if (r && PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC) {
        // Each query's results end with a null.
        while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
      }
      return r;
    };
    if (sent) {
      auto check = [&](PGresult* r, ExecStatusType want) {
        if (error.empty() && (!r || PQresultStatus(r) != want))
          error = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        return error.empty();
      };
      {
        Result r = next();
        check(r.get(), PGRES_COMMAND_OK);
      }
      for (size_t i : order) {
        Result r = next();
        if (check(r.get(), PGRES_TUPLES_OK) && PQntuples(r.get()) == 1) {
          const PostRecord& p = posts[i];
          PlayerRow row{p.idUser, p.name, p.avatar, p.country};
          row.score = ToInt(PQgetvalue(r.get(), 0, 0));
          row.win = ToInt(PQgetvalue(r.get(), 0, 1));
          row.lose = ToInt(PQgetvalue(r.get(), 0, 2));
          row.fail = ToInt(PQgetvalue(r.get(), 0, 3));
          rows[i] = std::move(row);
        }
      }
      for (size_t k = 0; k < notices.size(); ++k) {
        Result r = next();
        check(r.get(), PGRES_TUPLES_OK);
      }
      {
        Result r = next();
        check(r.get(), PGRES_COMMAND_OK);
      }
      for (Result r = next(); r && PQresultStatus(r.get()) != PGRES_PIPELINE_SYNC; r = next()) {
      }
    }
    if (!sent || !PQexitPipelineMode(conn_)) {
      // A half-sent pipeline leaves the connection unusable: start it afresh.
      PQreset(conn_);
      if (PQstatus(conn_) == CONNECTION_OK) {
        Exec("SET synchronous_commit = on");
        Prepare();
      }
      throw StoreError("postgres upsert: " + (error.empty() ? std::string("pipeline failed") : error));
    }
    if (!error.empty()) {
      Result r(PQexec(conn_, "ROLLBACK"));
      throw StoreError("postgres upsert: " + error);
    }
    return rows;
  }

  std::shared_ptr<void> FollowOthers(size_t listSize, OthersRows apply) override;

  // Rows of the given players, for a follower.
  std::vector<PlayerRow> RowsOf(const std::string& idsArray) {
    EnsureConnected();
    const char* values[] = {idsArray.c_str()};
    Result r(PQexecPrepared(conn_, "rows_of", 1, values, nullptr, nullptr, 0));
    return Rows(r.get());
  }
  PGconn* Connection() { return conn_; }
  // A new session: its prepared statements are made again.
  void Reconnect() {
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) throw StoreError(std::string("postgres: ") + PQerrorMessage(conn_));
    Exec("SET synchronous_commit = on");
    Prepare();
  }

  std::vector<PlayerRow> TopByScore(size_t n) override { return Query(sql::kTopByScore + std::to_string(n)); }
  std::vector<PlayerRow> TopByWins(size_t n) override { return Query(sql::kTopByWins + std::to_string(n)); }
  std::vector<PlayerRow> TopOfEveryCountry(size_t n) override {
    return Query(sql::kTopOfEveryCountry + std::to_string(n));
  }
  std::vector<PlayerRow> TopByScoreIn(const std::string& country, size_t n) override {
    EnsureConnected();
    const std::string limit = std::to_string(n);
    const char* values[] = {country.c_str(), limit.c_str()};
    Result r(PQexecPrepared(conn_, "country_top", 2, values, nullptr, nullptr, 0));
    return Rows(r.get());
  }

 private:
  void Prepare() {
    const char* upsert =
        "INSERT INTO \"useZembrick\" AS u (iduser, name, avatar, score, country, win, lose, fail, updated) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (iduser) DO UPDATE SET name = EXCLUDED.name, "
        "avatar = EXCLUDED.avatar, country = EXCLUDED.country, score = GREATEST(u.score, EXCLUDED.score), "
        "win = u.win + EXCLUDED.win, lose = u.lose + EXCLUDED.lose, fail = u.fail + EXCLUDED.fail, "
        "updated = EXCLUDED.updated RETURNING score, win, lose, fail";
    PrepareOne("upsert", upsert, 9);
    PrepareOne(
        "rows_of",
        (std::string("SELECT ") + sql::kColumns + " FROM \"useZembrick\" WHERE iduser = ANY($1::text[])").c_str(), 1);
    PrepareOne("country_top",
               (std::string("SELECT ") + sql::kColumns +
                " FROM \"useZembrick\" WHERE country = $1 ORDER BY score DESC, iduser LIMIT $2")
                   .c_str(),
               2);
  }
  void PrepareOne(const char* name, const char* text, int params) {
    Result r(PQprepare(conn_, name, text, params, nullptr));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StoreError(std::string("postgres prepare: ") + PQerrorMessage(conn_));
  }
  void EnsureConnected() {
    if (PQstatus(conn_) != CONNECTION_OK) Reconnect();
  }
  void Exec(const char* text) {
    Result r(PQexec(conn_, text));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StoreError(std::string("postgres: ") + PQerrorMessage(conn_));
  }
  static std::vector<PlayerRow> Rows(PGresult* r) {
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
      throw StoreError(std::string("postgres query: ") + PQresultErrorMessage(r));
    std::vector<PlayerRow> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
      PlayerRow row;
      row.idUser = PQgetvalue(r, i, 0);
      row.name = PQgetvalue(r, i, 1);
      row.avatar = PQgetvalue(r, i, 2);
      row.score = ToInt(PQgetvalue(r, i, 3));
      row.country = PQgetvalue(r, i, 4);
      row.win = ToInt(PQgetvalue(r, i, 5));
      row.lose = ToInt(PQgetvalue(r, i, 6));
      row.fail = ToInt(PQgetvalue(r, i, 7));
      rows.push_back(std::move(row));
    }
    return rows;
  }
  // Only for the fixed texts of Store.h with a number appended here.
  std::vector<PlayerRow> Query(const std::string& text) {
    EnsureConnected();
    Result r(PQexecParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    return Rows(r.get());
  }

  // "token:id,id,..." of at most ~7900 bytes each (NOTIFY payloads stay under 8000).
  static std::vector<std::string> NoticePayloads(const std::vector<PostRecord>& posts) {
    const std::string head = ProcessToken() + ":";
    std::vector<std::string> out(1, head);
    for (const PostRecord& p : posts) {
      if (out.back().size() + p.idUser.size() + 1 > 7900) out.push_back(head);
      if (out.back().size() > head.size()) out.back() += ',';
      out.back() += p.idUser;
    }
    return out;
  }

  std::string url_;
  PGconn* conn_ = nullptr;
};

// Listens on its own connection; a follower thread per server.
class Follower {
 public:
  Follower(const std::string& url, size_t listSize, Store::OthersRows apply)
      : store_(url), listSize_(listSize), apply_(std::move(apply)) {
    Listen();
    thread_ = std::thread([this] { Run(); });
  }
  ~Follower() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Listen() {
    Result r(PQexec(store_.Connection(), "LISTEN zembrick_rows"));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw StoreError(std::string("postgres listen: ") + PQerrorMessage(store_.Connection()));
  }

  // Ids of other servers' notices that libpq holds. Reading rows back reads
  // the socket too, and notices that arrive meanwhile wait in libpq, not on
  // the socket: they are taken here before waiting for more.
  std::string TakeNotices() {
    std::string ids;
    const std::string& own = ProcessToken();
    while (PGnotify* n = PQnotifies(store_.Connection())) {
      const std::string_view payload(n->extra);
      const size_t colon = payload.find(':');
      if (colon != std::string_view::npos && payload.substr(0, colon) != own && colon + 1 < payload.size()) {
        if (!ids.empty()) ids += ',';
        ids += payload.substr(colon + 1);
      }
      PQfreemem(n);
    }
    return ids;
  }

  void Run() {
    while (!stop_) {
      const std::string ids = TakeNotices();
      if (ids.empty()) {
        PGconn* c = store_.Connection();
        if (PQstatus(c) != CONNECTION_OK) {
          Recover(PQerrorMessage(c));
          continue;
        }
        pollfd p{PQsocket(c), POLLIN, 0};
        if (poll(&p, 1, 200) > 0 && !PQconsumeInput(c)) Recover(PQerrorMessage(c));
        continue;
      }
      try {
        // Ids are hex digits and hyphens (checked before storing): safe inside an array literal.
        apply_(store_.RowsOf("{" + ids + "}"), store_);
      } catch (const std::exception& e) {
        Log(LogLevel::warn, "postgres follower: ", e.what());
      }
    }
  }

  // What others wrote while the connection was down was not heard: listen
  // again, then read the lists again (values only rise, so offering them
  // again is safe).
  void Recover(const std::string& why) {
    Log(LogLevel::warn, "postgres follower: ", why);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    try {
      store_.Reconnect();
      Listen();
      std::vector<PlayerRow> rows = store_.TopByScore(listSize_);
      for (auto&& more : {store_.TopOfEveryCountry(listSize_), store_.TopByWins(listSize_)})
        rows.insert(rows.end(), more.begin(), more.end());
      apply_(rows, store_);
    } catch (const std::exception& e) {
      Log(LogLevel::warn, "postgres follower: ", e.what());
    }
  }

  PostgresStore store_;
  size_t listSize_;
  Store::OthersRows apply_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::shared_ptr<void> PostgresStore::FollowOthers(size_t listSize, OthersRows apply) {
  return std::make_shared<Follower>(url_, listSize, std::move(apply));
}

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace zem::server
