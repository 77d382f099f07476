/*
 * Saving and loading meet in one check: SaveData scrambles the text with khoaBiMat, and LoadData
 * unscrambles the second copy with the same key and compares it with the first. The key is shared
 * static state, so it has to be the same at load as it was at save. A failed check gives an empty
 * text and a log line, and the keys already logged are remembered until ResetReports.
 */
#include "game/base/SaveLoadData.h"

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "platform/SettingsStore.h"

namespace {

constexpr std::string_view kTable = "Qp;.y6fE9xLNw8zAUd-j/DM0SCKaouRVg43ZBqlW2sOXIYHFe15t7cvTbGrPJkhmni,";
// All shifts are taken modulo N, so the table and N must change together.
static_assert(kTable.size() == SaveLoadData::N);

// Table position of a character, -1 when it is not in the table.
int IndexOf(char c) {
  const size_t at = kTable.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The suffix is spelled out again in SaveData and CheckKey; all three must match.
std::string Scrambled(const std::string& varName) { return varName + "mh"; }

bool AllInTable(std::string_view text) {
  for (char c : text)
    if (IndexOf(c) < 0) return false;
  return true;
}

// Built on first use, so it is ready whenever the first report comes.
std::set<std::string>& Reported() {
  static std::set<std::string> keys;
  return keys;
}
bool g_report = true;

void ReportMismatch(const std::string& key, const std::string& plain, const std::string& scrambled) {
  // The report switch is tested first, so a key met while reports are off is not marked as already
  // logged.
  if (!g_report || !Reported().insert(key).second) return;
  const char* why = plain.empty() || scrambled.empty() ? "one of its two copies is missing"
                    : AllInTable(plain)                ? "its two copies disagree: changed outside the game or damaged"
                                                       : "it holds characters the store cannot check";
  engine::Log("save store: " + key + " does not verify (" + why + "); its default is used");
}

}  // namespace

const std::array<std::string, SaveLoadData::N> SaveLoadData::banKyTu = [] {
  std::array<std::string, N> t;
  for (size_t i = 0; i < N; ++i) t[i] = std::string(1, kTable[i]);
  return t;
}();

// Positions of the key's characters, the key repeated over the text's length. Key characters
// outside the table are dropped and the rest close up, leaving zeros at the end.
std::vector<int> SaveLoadData::ViTriPhanTuKhoa(std::string_view chuoi, std::string_view khoa) {
  const size_t L = chuoi.size();
  std::vector<int> R(L, 0);
  // An empty key shifts nothing (the cyclic extension of nothing is empty).
  if (khoa.empty()) return R;
  size_t f = 0;
  for (size_t i = 0; i < L; ++i) {
    const int j = IndexOf(khoa[i % khoa.size()]);
    if (j >= 0) R[f++] = j;
  }
  return R;
}

namespace {

// The shifts of ViTriPhanTuKhoa one at a time, without a list (a save in play
// allocates nothing).
class Shifts {
 public:
  Shifts(std::string_view khoa, size_t length) : khoa_(khoa), length_(length) {}
  // For a text of length 4 and a key of three characters whose middle one is outside the table,
  // the shifts are first, third, first, then 0. The limit is on key characters read, not on shifts
  // given, which matches ViTriPhanTuKhoa.
  int Next() {
    while (!khoa_.empty() && at_ < length_) {
      const int j = IndexOf(khoa_[at_++ % khoa_.size()]);
      if (j >= 0) return j;
    }
    return 0;
  }

 private:
  std::string_view khoa_;
  size_t length_, at_ = 0;
};

}  // namespace

std::string SaveLoadData::MaHoaVigenere(std::string_view banro, std::string_view khoa) {
  Shifts R(khoa, banro.size());
  std::string out;
  for (size_t i = 0; i < banro.size(); ++i) {
    // A shift is used up even when the character is then dropped, so shifts follow positions in
    // the input.
    const int r = R.Next();
    const int j = IndexOf(banro[i]);
    // With shift 60, position 10 becomes 70 % 67 = 3. A character outside the table leaves no
    // output, so the result is shorter and cannot unscramble to the original.
    if (j >= 0) out += kTable[static_cast<size_t>((r + j) % static_cast<int>(N))];
  }
  return out;
}

std::string SaveLoadData::GiaiMaVigenere(std::string_view banma, std::string_view khoa) {
  Shifts R(khoa, banma.size());
  std::string out;
  for (size_t i = 0; i < banma.size(); ++i) {
    const int r = R.Next();
    const int j = IndexOf(banma[i]);
    if (j < 0) continue;
    // The reverse of the step above: 3 - 60 = -57, and adding 67 gives 10 again.
    int d = j - r;
    if (d < 0) d += static_cast<int>(N);
    out += kTable[static_cast<size_t>(d)];
  }
  return out;
}

void SaveLoadData::SaveData(std::string_view varName, std::string_view data, bool MaHoa) {
  platform::SettingsStore& store = platform::SettingsStore::Current();
  store.SetString(varName, data);
  if (MaHoa) {
    // Kept between saves: a save in play allocates nothing once the longest key was written.
    static std::string scrambledKey = [] {
      std::string k;
      k.reserve(64);
      return k;
    }();
    // Built in the kept buffer instead of through Scrambled, which would make a new string on each
    // save.
    scrambledKey.assign(varName);
    scrambledKey += "mh";
    store.SetString(scrambledKey, MaHoaVigenere(data, khoaBiMat));
  }
  // Both copies go out in one commit, so a kill cannot leave them disagreeing.
  store.Save();
}

std::string SaveLoadData::LoadData(std::string_view varName, bool MaHoa) {
  platform::SettingsStore& store = platform::SettingsStore::Current();
  const std::string key(varName);
  std::string P = store.GetString(key);
  if (!MaHoa) return P;
  const std::string S = store.GetString(Scrambled(key));
  // Both copies empty means never saved or saved as empty, which is no mismatch and is not logged.
  if (P.empty() && S.empty()) return {};
  if (!P.empty() && !S.empty() && GiaiMaVigenere(S, khoaBiMat) == P) return P;
  ReportMismatch(key, P, S);
  return {};
}

void SaveLoadData::ResetReports(bool report) {
  Reported().clear();
  g_report = report;
}

SaveLoadData::KeyCheck SaveLoadData::CheckKey(std::string_view key) {
  // Sorted by name so that each scrambled entry can look up its plain partner, whatever order the
  // store lists them in.
  std::map<std::string, std::string> texts;
  for (platform::SettingsStore::Entry& e : platform::SettingsStore::Current().AllEntries())
    if (!e.isInt) texts.emplace(std::move(e.key), std::move(e.text));
  KeyCheck c;
  for (const auto& [name, scrambled] : texts) {
    // "totalCoinmh" is paired with "totalCoin"; a bare "mh" has no name left and is skipped.
    if (name.size() <= 2 || name.compare(name.size() - 2, 2, "mh") != 0 || scrambled.empty()) continue;
    const auto plain = texts.find(name.substr(0, name.size() - 2));
    if (plain == texts.end() || plain->second.empty() || !AllInTable(plain->second)) continue;
    (GiaiMaVigenere(scrambled, key) == plain->second ? c.verified : c.failed) += 1;
  }
  return c;
}

void SaveLoadData::DeleteVar(std::string_view varName) {
  platform::SettingsStore& store = platform::SettingsStore::Current();
  const std::string key(varName);
  store.DeleteKey(key);
  // Both copies must go: one left alone would be reported as a mismatch at the next checked load.
  store.DeleteKey(Scrambled(key));
  store.Save();
}

// The name is ignored; the whole store is cleared, with entries this class did not write.
void SaveLoadData::DeleteAllVar(std::string_view /*varName*/) {
  platform::SettingsStore& store = platform::SettingsStore::Current();
  store.DeleteAll();
  store.Save();
}
