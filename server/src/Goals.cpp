/*
 * Reads mission and challenge definitions from JSON and writes the record for a given day.
 * FromJson checks each entry as it reads it, so the record methods can index and join fields
 * without further checks. DayOf turns a clock time into a day number, which both picks the entry,
 * through Pick and CoprimeStride, and becomes the date at the front of the record. Nothing is
 * remembered between days.
 */
#include "Goals.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace zem::server {

namespace {

// The reward kinds the game pays: coins, keys, hoverboards, head starts, score boosters.
constexpr int kRewardKinds = 5;

std::string DateText(int64_t day) {
  // Civil date from a day number (Howard Hinnant's algorithm).
  int64_t z = day + 719468;
  // Rounds down for days before the start of the count, where plain division would round towards
  // zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, so a leap day falls at the end of the year. Day 0 gives doy 306
  // and mp 10, hence January 1; the (m <= 2) below then moves 1969 on to 1970.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld%02lld%02lld", static_cast<long long>(y), static_cast<long long>(m),
                static_cast<long long>(d));
  return buf;
}

// n must not be zero; FromJson refuses empty lists for this reason.
size_t Pick(int64_t day, size_t n, size_t stride) {
  // A stride coprime to n walks the whole set before repeating, without the
  // same neighbours every cycle that plain day % n would give.
  const int64_t m = static_cast<int64_t>(n);
  // The second step lifts a negative remainder: day -1 with 10 entries gives -1, then 9.
  const int64_t k = ((day % m) + m) % m;
  return static_cast<size_t>((k * static_cast<int64_t>(stride)) % m);
}

// For 10 entries this is 7, so successive days pick 0, 7, 4, 1 and so on; for 14 it is 5, as 7
// divides 14. Reordering the candidates changes which entry a day gets.
size_t CoprimeStride(size_t n) {
  auto gcd = [](size_t a, size_t b) {
    while (b) {
      a %= b;
      std::swap(a, b);
    }
    return a;
  };
  for (size_t s : {7u, 5u, 3u, 11u, 13u})
    if (n > s && gcd(s, n) == 1) return s;
  return 1;
}

}  // namespace

GoalBook GoalBook::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read goals file " + path);
  std::stringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), path);
}

GoalBook GoalBook::FromJson(const std::string& text, const std::string& origin) {
  GoalBook book;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    throw std::runtime_error(origin + ": " + e.what());
  }
  auto fail = [&](const std::string& where, const std::string& what) {
    throw std::runtime_error(origin + ": " + where + ": " + what);
  };
  try {
    // Read first, because each mission's item is checked against it.
    book.itemKinds_ = doc.at("missionItemKinds").get<int>();
    for (const auto& m : doc.at("missions")) {
      MissionDef d{m.at("id").get<std::string>(), m.at("item").get<int>(), m.at("count").get<int>(),
                   m.at("reward").get<int>(), m.at("amount").get<int>()};
      // A ';' in an id would add a field to the record.
      if (d.id.empty() || d.id.find(';') != std::string::npos) fail("mission " + d.id, "bad id");
      if (d.item < 0 || d.item >= book.itemKinds_) fail("mission " + d.id, "item out of range");
      if (d.count < 1 || d.reward < 0 || d.reward >= kRewardKinds || d.amount < 1)
        fail("mission " + d.id, "count, reward or amount out of range");
      book.missions_.push_back(std::move(d));
    }
    for (const auto& c : doc.at("challenges")) {
      ChallengeDef d{c.at("id").get<std::string>(), c.at("word").get<std::string>(), c.at("reward").get<int>(),
                     c.at("min").get<int>(), c.at("max").get<int>()};
      if (d.id.empty() || d.id.find(';') != std::string::npos) fail("challenge " + d.id, "bad id");
      // Each letter of the word is a road model of the game: A to Z only.
      if (d.word.size() < 3 || d.word.size() > 10) fail("challenge " + d.id, "word must have 3 to 10 letters");
      for (char ch : d.word)
        if (ch < 'A' || ch > 'Z') fail("challenge " + d.id, "word may hold only the letters A to Z");
      // max itself is not drawn, so it must be above min to leave at least one amount.
      if (d.reward < 0 || d.reward >= kRewardKinds || d.min < 1 || d.max <= d.min)
        fail("challenge " + d.id, "reward or range out of range (min >= 1, max > min)");
      book.challenges_.push_back(std::move(d));
    }
  } catch (const nlohmann::json::exception& e) {
    // Reached for a missing key or a value of the wrong type. Errors from fail are of another type
    // and pass through with their own text.
    throw std::runtime_error(origin + ": " + e.what());
  }
  if (book.missions_.empty() || book.challenges_.empty()) fail("file", "needs at least one mission and one challenge");
  return book;
}

int64_t GoalBook::DayOf(int64_t unixSeconds, int utcOffsetMinutes) {
  const int64_t t = unixSeconds + int64_t{utcOffsetMinutes} * 60;
  // Rounds down before 1970 as well: t = -1 gives -86400 / 86400 = -1, not day 0.
  return t >= 0 ? t / 86400 : (t - 86399) / 86400;
}

// The pick depends on the number of entries and their order, so editing the file can change
// today's record.
std::string GoalBook::MissionRecord(int64_t day) const {
  const MissionDef& d = missions_[Pick(day, missions_.size(), CoprimeStride(missions_.size()))];
  return DateText(day) + ";" + d.id + ";" + std::to_string(d.item) + ";" + std::to_string(d.count) + ";" +
         std::to_string(d.reward) + ";" + std::to_string(d.amount);
}

// The range goes out as "min,max" in one field.
std::string GoalBook::ChallengeRecord(int64_t day) const {
  const ChallengeDef& d = challenges_[Pick(day, challenges_.size(), CoprimeStride(challenges_.size()))];
  return DateText(day) + ";" + d.id + ";" + d.word + ";" + std::to_string(d.reward) + ";" + std::to_string(d.min) +
         "," + std::to_string(d.max);
}

}  // namespace zem::server
