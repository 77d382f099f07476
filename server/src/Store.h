#pragma once
// Durable storage of the player records: one row per idUser in "useZembrick".
// A store is used by one thread at a time (the writer, or start-up).
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Form.h"

namespace zem::server {

struct PlayerRow {
  std::string idUser, name, avatar, country;
  int64_t score = 0, win = 0, lose = 0, fail = 0;
};

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string Describe() const = 0;
  // Merges every post (best score kept, race results added, name, avatar and
  // country replaced) in one transaction that is on disk when this returns.
  // Returns the merged rows in the order of `posts`. Throws StoreError.
  virtual std::vector<PlayerRow> Apply(const std::vector<PostRecord>& posts) = 0;
  virtual std::vector<PlayerRow> TopByScore(size_t n) = 0;
  virtual std::vector<PlayerRow> TopByScoreIn(const std::string& country, size_t n) = 0;
  // The best n of every country at once, for start-up.
  virtual std::vector<PlayerRow> TopOfEveryCountry(size_t n) = 0;
  virtual std::vector<PlayerRow> TopByWins(size_t n) = 0;

  // A store that other servers write too reports the rows they commit: a
  // thread calls `apply` with them and a store to refill lists from, until the
  // returned handle is dropped. nullptr where this process is the only writer.
  using OthersRows = std::function<void(const std::vector<PlayerRow>& rows, Store& refillFrom)>;
  virtual std::shared_ptr<void> FollowOthers(size_t /*listSize*/, OthersRows) { return nullptr; }
};

std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

// Shared SQL: both backends keep the same table and indexes.
namespace sql {
inline constexpr const char* kColumns = "iduser, name, avatar, score, country, win, lose, fail";
inline constexpr const char* kTopByScore =
    "SELECT iduser, name, avatar, score, country, win, lose, fail FROM \"useZembrick\" ORDER BY score DESC, iduser "
    "LIMIT ";
inline constexpr const char* kTopByWins =
    "SELECT iduser, name, avatar, score, country, win, lose, fail FROM \"useZembrick\" WHERE win > 0 "
    "ORDER BY win DESC, iduser LIMIT ";
inline constexpr const char* kTopOfEveryCountry =
    "SELECT iduser, name, avatar, score, country, win, lose, fail FROM (SELECT *, ROW_NUMBER() OVER "
    "(PARTITION BY country ORDER BY score DESC, iduser) AS rn FROM \"useZembrick\") ranked WHERE rn <= ";
}  // namespace sql

}  // namespace zem::server
