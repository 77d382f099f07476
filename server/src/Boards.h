#pragma once
// The top lists, kept in memory so that reads never touch storage.
//
// Scores only rise and wins only add up, so a list of the best N is exact by
// itself: a player outside it can only enter it by a post, which is applied
// here. The one way out of a list is a player moving to another country; a
// full country list that loses a player is read again from the store.
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Store.h"

namespace zem::server {

class TopList {
 public:
  struct Entry {
    std::string id, name, avatar;
    int64_t value = 0;
  };
  explicit TopList(size_t size) : size_(size) {}
  // Returns whether the list changed; `evicted` gets the id pushed out, if any.
  bool Offer(const std::string& id, const std::string& name, const std::string& avatar, int64_t value,
             std::string* evicted = nullptr);
  bool Remove(const std::string& id);
  bool Full() const { return entries_.size() >= size_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  // "name;avatar;value" records joined by line feeds; "null" for an empty list,
  // which the game reads as "no list".
  std::string Text() const;

 private:
  size_t size_;
  std::vector<Entry> entries_;  // best first; ties by id so that every server agrees
};

class Boards {
 public:
  explicit Boards(size_t size);
  size_t Size() const { return size_; }
  // Refill asks the store for a country's best `size` rows.
  using Refill = std::function<std::vector<PlayerRow>(const std::string& country)>;

  // Start-up: rows of the three kinds of lists, in any order.
  void Seed(const std::vector<PlayerRow>& world, const std::vector<PlayerRow>& countries,
            const std::vector<PlayerRow>& race);
  // Merged rows from the store: this server's writes, or other servers' on a shared database.
  void Apply(const std::vector<PlayerRow>& rows, const Refill& refill);

  // A published list: its text and, made once per change rather than once
  // per read, the whole HTTP/1.1 answer that carries it.
  struct Published {
    std::string body, wire;
    size_t records = 0;
  };
  using Text = std::shared_ptr<const Published>;

  // Reads, from any thread. `limit` cuts the answer to its first records;
  // a list that fits within it is handed out as it is, without a copy.
  Text World() const;
  Text Country(const std::string& code) const;
  Text Race() const;
  static std::string Cut(const Published& list, size_t limit);

 private:
  void ApplyOne(const PlayerRow& row, const Refill& refill, std::vector<std::string>& touched);
  void Publish(const std::vector<std::string>& countries, bool world, bool race);

  size_t size_;
  std::mutex applyLock_;  // the writer and the follower of other servers both apply
  TopList world_, race_;
  std::unordered_map<std::string, TopList> countries_;
  std::unordered_map<std::string, std::string> countryOf_;  // players in a country list
  // What readers see: ready answers swapped in under a short lock.
  mutable std::shared_mutex publishedLock_;
  Text worldText_, raceText_;
  std::unordered_map<std::string, Text> countryText_;
};

}  // namespace zem::server
