/*
 * Keeps the world, race and country rankings sorted and turns them into ready-made answers. Seed
 * and Apply change the lists while holding applyLock_, then Publish renders the touched ones and
 * swaps them in under publishedLock_. Readers take that second lock only to copy a shared pointer,
 * so an answer already handed out stays intact when a newer one replaces it.
 */
#include "Boards.h"

#include <algorithm>
#include <mutex>

namespace zem::server {

namespace {
// A strict order with no ties between different ids: the higher value wins, and at 50 against 50
// id "a" ranks before "b".
bool Better(int64_t v, const std::string& id, const TopList::Entry& e) {
  return v != e.value ? v > e.value : id < e.id;
}
const std::string kNoList = "null";

// The length and the wire copy must be taken before body is moved from.
std::shared_ptr<const Boards::Published> Publish(std::string body, size_t records) {
  auto p = std::make_shared<Boards::Published>();
  p->wire = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
  p->wire += std::to_string(body.size());
  p->wire += "\r\n\r\n";
  p->wire += body;
  p->body = std::move(body);
  p->records = records;
  return p;
}
}  // namespace

bool TopList::Offer(const std::string& id, const std::string& name, const std::string& avatar, int64_t value,
                    std::string* evicted) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
  if (it != entries_.end()) {
    // Rows can arrive out of order from several writers: values never go down.
    value = std::max(value, it->value);
    if (it->name == name && it->avatar == avatar && it->value == value) return false;
    // Taken out and inserted again because a higher value can change its rank. The list is then
    // one short, so this path evicts nobody.
    entries_.erase(it);
  } else if (Full() && !Better(value, id, entries_.back())) {
    return false;
  }
  // With size 3 and values 90, 70, 50, an offer of 60 goes in before 50, and 50 is then pushed
  // out. If it beats no entry, it is appended.
  auto pos = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return Better(value, id, e); });
  entries_.insert(pos, Entry{id, name, avatar, value});
  if (entries_.size() > size_) {
    if (evicted) *evicted = std::move(entries_.back().id);
    entries_.pop_back();
  }
  return true;
}

bool TopList::Remove(const std::string& id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::string TopList::Text() const {
  if (entries_.empty()) return kNoList;
  std::string out;
  for (const Entry& e : entries_) {
    if (!out.empty()) out += '\n';
    out += e.name;
    out += ';';
    out += e.avatar;
    out += ';';
    out += std::to_string(e.value);
  }
  return out;
}

// Both texts start as "null" answers, so World and Race have something to return before Seed runs.
Boards::Boards(size_t size) : size_(size), world_(size), race_(size) {
  worldText_ = raceText_ = zem::server::Publish(kNoList, 0);
}

void Boards::Seed(const std::vector<PlayerRow>& world, const std::vector<PlayerRow>& countries,
                  const std::vector<PlayerRow>& race) {
  std::lock_guard applying(applyLock_);
  std::vector<std::string> touched;
  for (const PlayerRow& r : world) world_.Offer(r.idUser, r.name, r.avatar, r.score);
  for (const PlayerRow& r : race)
    if (r.win > 0) race_.Offer(r.idUser, r.name, r.avatar, r.win);
  for (const PlayerRow& r : countries) {
    countries_.try_emplace(r.country, size_).first->second.Offer(r.idUser, r.name, r.avatar, r.score);
    countryOf_[r.idUser] = r.country;
    touched.push_back(r.country);
  }
  Publish(touched, true, true);
}

void Boards::ApplyOne(const PlayerRow& r, const Refill& refill, std::vector<std::string>& touched) {
  auto was = countryOf_.find(r.idUser);
  if (was != countryOf_.end() && was->second != r.country) {
    // Copied because the erase below invalidates the iterator.
    const std::string old = was->second;
    countryOf_.erase(was);
    TopList& list = countries_.at(old);
    // Read before Remove, which always leaves room. Only a full list can have turned players away,
    // so only then is the store asked again. That call runs under applyLock_, so refill must not
    // call back into Apply or Seed.
    const bool wasFull = list.Full();
    list.Remove(r.idUser);
    if (wasFull && refill) {
      TopList fresh(size_);
      for (const PlayerRow& x : refill(old)) {
        fresh.Offer(x.idUser, x.name, x.avatar, x.score);
        countryOf_[x.idUser] = old;
      }
      list = std::move(fresh);
    }
    touched.push_back(old);
  }
  TopList& list = countries_.try_emplace(r.country, size_).first->second;
  std::string evicted;
  if (list.Offer(r.idUser, r.name, r.avatar, r.score, &evicted)) touched.push_back(r.country);
  // An evicted player is no longer in the list, so a later move must not look for them there.
  if (!evicted.empty()) countryOf_.erase(evicted);
  // Keep the owner map to the players the lists actually hold.
  if (std::any_of(list.Entries().begin(), list.Entries().end(), [&](const auto& e) { return e.id == r.idUser; }))
    countryOf_[r.idUser] = r.country;
}

void Boards::Apply(const std::vector<PlayerRow>& rows, const Refill& refill) {
  std::lock_guard applying(applyLock_);
  std::vector<std::string> touched;
  bool world = false, race = false;
  for (const PlayerRow& r : rows) {
    // The |= evaluates Offer for every row; a short-circuiting || would skip the offers after the
    // first change.
    world |= world_.Offer(r.idUser, r.name, r.avatar, r.score);
    if (r.win > 0) race |= race_.Offer(r.idUser, r.name, r.avatar, r.win);
    ApplyOne(r, refill, touched);
  }
  Publish(touched, world, race);
}

void Boards::Publish(const std::vector<std::string>& countries, bool world, bool race) {
  // The qualified name is needed because the member Publish hides the free function.
  auto make = [](const TopList& list) { return zem::server::Publish(list.Text(), list.Entries().size()); };
  Text w = world ? make(world_) : nullptr;
  Text r = race ? make(race_) : nullptr;
  std::vector<std::pair<std::string, Text>> c;
  for (const std::string& code : countries) c.emplace_back(code, make(countries_.at(code)));
  // Rendering is finished by now, so readers wait only for pointer swaps. A null w or r means that
  // list did not change.
  std::unique_lock lock(publishedLock_);
  if (w) worldText_ = std::move(w);
  if (r) raceText_ = std::move(r);
  for (auto& [code, text] : c) countryText_[code] = std::move(text);
}

std::string Boards::Cut(const Published& list, size_t limit) {
  if (limit >= list.records) return list.body;
  size_t pos = 0;
  // Steps past one line feed per record: for "a;x;9\nb;y;7\nc;z;5" and limit 2, pos goes to 6,
  // then 12, and the first 11 characters are returned.
  for (size_t n = 0; n < limit; ++n) pos = list.body.find('\n', pos) + 1;
  return list.body.substr(0, pos - 1);
}

Boards::Text Boards::World() const {
  std::shared_lock lock(publishedLock_);
  return worldText_;
}

Boards::Text Boards::Race() const {
  std::shared_lock lock(publishedLock_);
  return raceText_;
}

Boards::Text Boards::Country(const std::string& code) const {
  static const Text none = zem::server::Publish(kNoList, 0);
  std::shared_lock lock(publishedLock_);
  // Uses find, as operator[] would insert unknown codes into the map under a lock that is only
  // shared.
  auto it = countryText_.find(code);
  return it == countryText_.end() ? none : it->second;
}

}  // namespace zem::server
