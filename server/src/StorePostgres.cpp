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
#include <unordered_map>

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
    std::vector<size_t> of;
    std::vector<PostRecord> players = MergeByPlayer(posts, of);
    // Rows are locked in idUser order so that two servers writing the same
    // players in one batch each cannot deadlock on each other.
    std::vector<size_t> order(players.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return players[a].idUser < players[b].idUser; });
    // The whole batch is one statement over arrays: one parse, one plan and
    // one executor start for all the players instead of one each.
    std::array<std::string, 8> arrays;
    for (std::string& a : arrays) a = "{";
    for (size_t k = 0; k < order.size(); ++k) {
      const PostRecord& p = players[order[k]];
      const char* sep = k ? "," : "";
      AppendElement(arrays[0], sep, p.idUser);
      AppendElement(arrays[1], sep, p.name);
      AppendElement(arrays[2], sep, p.avatar);
      AppendElement(arrays[3], sep, std::to_string(p.score));
      AppendElement(arrays[4], sep, p.country);
      AppendElement(arrays[5], sep, std::to_string(p.win));
      AppendElement(arrays[6], sep, std::to_string(p.lose));
      AppendElement(arrays[7], sep, std::to_string(p.fail));
    }
    for (std::string& a : arrays) a += '}';
    const std::string now = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // One round trip: BEGIN, the upsert, the notices and COMMIT go out
    // together in pipeline mode and their results are read back in order.
    if (!PQenterPipelineMode(conn_)) throw StoreError(std::string("postgres pipeline: ") + PQerrorMessage(conn_));
    bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    const char* values[9];
    for (size_t i = 0; i < 8; ++i) values[i] = arrays[i].c_str();
    values[8] = now.c_str();
    sent = sent && PQsendQueryPrepared(conn_, "upsert", 9, values, nullptr, nullptr, 0);
    sent = sent && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    // Other servers on this database learn which players changed (NOTIFY is
    // delivered at commit), and read those rows back. In a transaction of its
    // own, after the rows': a transaction that notifies holds a lock of the
    // whole database until its commit is flushed, which would put every
    // server's commits in one line. The notices need no flush of their own.
    const std::vector<std::string> notices = NoticePayloads(players);
    sent = sent && PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent &&
           PQsendQueryParams(conn_, "SET LOCAL synchronous_commit = off", 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (const std::string& payload : notices) {
      const char* v[] = {payload.c_str()};
      sent =
          sent && PQsendQueryParams(conn_, "SELECT pg_notify('zembrick_rows', $1)", 1, nullptr, v, nullptr, nullptr, 0);
    }
    sent = sent && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQpipelineSync(conn_);
    std::string error = sent ? "" : PQerrorMessage(conn_);
    std::vector<PlayerRow> merged(players.size());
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
      {
        Result r = next();
        if (check(r.get(), PGRES_TUPLES_OK) && PQntuples(r.get()) != static_cast<int>(players.size()))
          error = "postgres upsert: " + std::to_string(PQntuples(r.get())) + " rows for " +
                  std::to_string(players.size()) + " players";
        if (error.empty()) {
          std::unordered_map<std::string_view, size_t> at;
          for (size_t i = 0; i < players.size(); ++i) at.emplace(players[i].idUser, i);
          for (int k = 0; k < PQntuples(r.get()); ++k) {
            const auto found = at.find(PQgetvalue(r.get(), k, 0));
            if (found == at.end()) {
              error = "postgres upsert: a row of no player in the batch";
              break;
            }
            const size_t i = found->second;
            const PostRecord& p = players[i];
            PlayerRow row{p.idUser, p.name, p.avatar, p.country};
            row.score = ToInt(PQgetvalue(r.get(), k, 1));
            row.win = ToInt(PQgetvalue(r.get(), k, 2));
            row.lose = ToInt(PQgetvalue(r.get(), k, 3));
            row.fail = ToInt(PQgetvalue(r.get(), k, 4));
            merged[i] = std::move(row);
          }
        }
      }
      {
        Result r = next();
        check(r.get(), PGRES_COMMAND_OK);
      }
      // The rows are committed now; a notice that fails only leaves the
      // other servers to learn of them with a later one.
      std::string noticeError;
      for (size_t k = 0; k < notices.size() + 3; ++k) {
        Result r = next();
        // BEGIN, SET LOCAL, the notices, COMMIT.
        const ExecStatusType want = k < 2 || k == notices.size() + 2 ? PGRES_COMMAND_OK : PGRES_TUPLES_OK;
        if (error.empty() && noticeError.empty() && (!r || PQresultStatus(r.get()) != want))
          noticeError = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_);
        if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
      }
      if (!noticeError.empty()) Log(LogLevel::warn, "postgres notice to other servers: ", noticeError);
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
    std::vector<PlayerRow> rows;
    rows.reserve(posts.size());
    for (size_t i = 0; i < posts.size(); ++i) rows.push_back(merged[of[i]]);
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
    // The arrays hold one player each, in idUser order; ORDER BY keeps that
    // order for the row locks.
    const char* upsert =
        "INSERT INTO \"useZembrick\" AS u (iduser, name, avatar, score, country, win, lose, fail, updated) "
        "SELECT t.iduser, t.name, t.avatar, t.score, t.country, t.win, t.lose, t.fail, $9::bigint FROM "
        "unnest($1::text[], $2::text[], $3::text[], $4::bigint[], $5::text[], $6::bigint[], $7::bigint[], "
        "$8::bigint[]) WITH ORDINALITY AS t(iduser, name, avatar, score, country, win, lose, fail, n) ORDER BY t.n "
        "ON CONFLICT (iduser) DO UPDATE SET name = EXCLUDED.name, "
        "avatar = EXCLUDED.avatar, country = EXCLUDED.country, score = GREATEST(u.score, EXCLUDED.score), "
        "win = u.win + EXCLUDED.win, lose = u.lose + EXCLUDED.lose, fail = u.fail + EXCLUDED.fail, "
        "updated = EXCLUDED.updated RETURNING iduser, score, win, lose, fail";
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

  // One element of an array literal, quoted: a name may hold quotes,
  // backslashes, braces or commas. The literal is a bound value, never SQL.
  static void AppendElement(std::string& array, const char* sep, const std::string& value) {
    array += sep;
    array += '"';
    for (char c : value) {
      if (c == '"' || c == '\\') array += '\\';
      array += c;
    }
    array += '"';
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
