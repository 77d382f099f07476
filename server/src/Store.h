#pragma once
// Durable storage of the player records: one row per idUser in "useZembrick".
// A store is used by one thread at a time (the writer, or start-up).
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // Called by the writer thread between batches, once their answers are out:
  // room for upkeep that must not hold up a post.
  virtual void Idle() {}

  // A store whose commit is a write and then a sync splits Apply in two, so
  // that the next batch is written while the last one is being synced:
  // Write (one thread at a time, like every call above) merges and writes,
  // not yet durably; Sync, which threads may call side by side with the
  // rest, returns once everything written before it began is durable.
  virtual bool Splits() const { return false; }
  virtual std::vector<PlayerRow> Write(const std::vector<PostRecord>& posts) { return Apply(posts); }
  virtual void Sync() {}

  // A store that other servers write too reports the rows they commit: a
  // thread calls `apply` with them and a store to refill lists from, until the
  // returned handle is dropped. nullptr where this process is the only writer.
  using OthersRows = std::function<void(const std::vector<PlayerRow>& rows, Store& refillFrom)>;
  virtual std::shared_ptr<void> FollowOthers(size_t /*listSize*/, OthersRows) { return nullptr; }
};

// One post per player, in the order players first appear: the best score,
// the race results added up, the last name, avatar and country. `of[i]` is
// the index of posts[i]'s player in the result.
inline std::vector<PostRecord> MergeByPlayer(const std::vector<PostRecord>& posts, std::vector<size_t>& of) {
  std::vector<PostRecord> merged;
  std::unordered_map<std::string_view, size_t> at;
  merged.reserve(posts.size());
  of.resize(posts.size());
  for (size_t i = 0; i < posts.size(); ++i) {
    const PostRecord& p = posts[i];
    auto [it, fresh] = at.try_emplace(p.idUser, merged.size());
    of[i] = it->second;
    if (fresh) {
      merged.push_back(p);
      continue;
    }
    PostRecord& m = merged[it->second];
    m.score = std::max(m.score, p.score);
    m.win += p.win;
    m.lose += p.lose;
    m.fail += p.fail;
    m.name = p.name;
    m.avatar = p.avatar;
    m.country = p.country;
  }
  return merged;
}

// SQLite: posts are made durable in a journal beside the file (see Journal.h)
// of `journalBytes`.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, size_t journalBytes = 32u << 20);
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
