/*
 * Turns the text of a goal record into a Mission or Challenge, or into a reason why not. The Parse
 * functions split the text, convert its fields and check their ranges; the Usable functions add a
 * check against the lists in Modules, so these must be filled first. Results are built in a local
 * and copied to the caller's record at the very end, so a failed parse leaves that untouched.
 */
#include "game/progression/GoalRecord.h"

#include <charconv>

#include "game/base/Modules.h"

namespace goal_record {

namespace {

// Fields between ";"; an empty record is one empty field.
std::vector<std::string> Split(const std::string& record) {
  // Empty fields are kept, so the callers' exact counts hold: "a;;b" gives three fields, and
  // "a;b;" gives three as well, the last one empty.
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t semi; (semi = record.find(';', start)) != std::string::npos; start = semi + 1)
    fields.push_back(record.substr(start, semi - start));
  fields.push_back(record.substr(start));
  return fields;
}

// The number must fill the whole text: "-3" passes, while "12x", " 5", "+5", an empty text and a
// value too large for int fail. On "12x" out has already become 12, so use it only after true.
bool WholeNumber(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool Fail(std::string* why, const std::string& what) {
  if (why) *why = what;
  return false;
}

// Field `index` as a whole number; `name` says which one in the reason.
bool Number(const std::vector<std::string>& fields, size_t index, const char* name, int& out, std::string* why) {
  if (WholeNumber(fields[index], out)) return true;
  return Fail(why, std::string(name) + " \"" + fields[index].substr(0, 20) + "\" is not a whole number");
}

}  // namespace

bool ParseMission(const std::string& record, Mission& out, std::string* why) {
  const std::vector<std::string> f = Split(record);
  if (f.size() != 6) return Fail(why, "a mission has 6 fields, this one " + std::to_string(f.size()));
  Mission m;
  if (!Number(f, 2, "item", m.item, why) || !Number(f, 3, "count", m.total, why) ||
      !Number(f, 4, "reward kind", m.kind, why) || !Number(f, 5, "amount", m.amount, why))
    return false;
  // A goal of no items could never be reached, a negative amount would take.
  if (m.total < 1) return Fail(why, "a mission needs at least 1 item");
  if (m.amount < 0) return Fail(why, "a negative reward");
  out = m;
  return true;
}

bool ParseChallenge(const std::string& record, Challenge& out, std::string* why) {
  const std::vector<std::string> f = Split(record);
  if (f.size() != 5) return Fail(why, "a challenge has 5 fields, this one " + std::to_string(f.size()));
  Challenge c;
  if (f[2].empty()) return Fail(why, "a challenge without a word");
  for (char ch : f[2]) c.letters.emplace_back(1, ch);
  if (!Number(f, 3, "reward kind", c.kind, why)) return false;
  const size_t comma = f[4].find(',');
  if (comma == std::string::npos) return Fail(why, "the reward range \"" + f[4].substr(0, 20) + "\" is not min,max");
  std::vector<std::string> range = {f[4].substr(0, comma), f[4].substr(comma + 1)};
  if (!Number(range, 0, "reward min", c.min, why) || !Number(range, 1, "reward max", c.max, why)) return false;
  // The upper end is exclusive, so "5,6" can pay only 5 and "5,5" has nothing to draw from.
  if (c.min < 0 || c.max <= c.min) return Fail(why, "the reward range " + f[4] + " holds no amount");
  out = std::move(c);
  return true;
}

bool UsableMission(const std::string& record, std::string* why) {
  Mission m;
  if (!ParseMission(record, m, why)) return false;
  // The reward kind is not checked against a list here; whoever uses it as an index has to check
  // its range.
  if (m.item < 0 || m.item >= static_cast<int>(Modules::listMissions.size()))
    return Fail(why, "no mission item kind " + std::to_string(m.item));
  return true;
}

bool UsableChallenge(const std::string& record, std::string* why) {
  Challenge c;
  if (!ParseChallenge(record, c, why)) return false;
  for (const std::string& letter : c.letters) {
    bool found = false;
    for (const ListChallengeClass& entry : Modules::listChallenge) found = found || entry.value == letter;
    if (!found) return Fail(why, "no road letter \"" + letter + "\"");
  }
  return true;
}

}  // namespace goal_record
