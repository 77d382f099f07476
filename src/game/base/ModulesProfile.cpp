// The player profile: the one load at scene start and one save routine per
// stored value. Numbers are stored as decimal text, lists joined with ";",
// fractional terrain positions as whole thousandths.
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/Graphic.h"
#include "game/base/AllLanguages.h"
#include "game/base/DeviceKey.h"
#include "game/base/GameHooks.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "platform/Device.h"
#include "platform/SettingsStore.h"

namespace {

// Half-way cases go to the even neighbour, as everywhere else in the game.
long long Nearest(float v) {
  if (!(std::fabs(v) < 9.0e18f)) return 0;  // NaN or beyond any stored number
  return static_cast<long long>(std::nearbyint(v));
}

std::string Join(const StringList& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ';';
    out += list[i];
  }
  return out;
}

// Every piece in order; an empty piece stays an empty entry ("" gives {""}).
StringList Split(const std::string& text) {
  StringList out(1);
  for (char c : text) {
    if (c == ';')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

std::string Piece(const StringList& pieces, size_t i) { return i < pieces.size() ? pieces[i] : std::string(); }

// Reads a scrambled value; empty (missing or not verifying) gives the default.
std::string Load(const char* key, const std::string& defaultValue) {
  std::string v = SaveLoadData::LoadData(key, true);
  return v.empty() ? defaultValue : v;
}

constexpr int kAny = std::numeric_limits<int>::max();

// Decimal digits only, as the game writes its numbers, and no more than an
// int holds; nothing otherwise (IntParseFast would turn "-5" into -25).
std::optional<long long> Whole(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > kAny) return std::nullopt;
  return v;
}

void LogOutOfRange(const char* key, const std::string& text, const std::string& range, const std::string& used) {
  const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
  engine::Log("profile: " + std::string(key) + " holds \"" + shown + "\", not " + range + "; using " + used);
}

// A stored number within [lo, hi]; anything else falls back to the default,
// with a log line, as a value that does not verify does.
int LoadInt(const char* key, const std::string& defaultValue, int lo = 0, int hi = kAny) {
  const std::string text = SaveLoadData::LoadData(key, true);
  if (!text.empty()) {
    if (const auto v = Whole(text); v && *v >= lo && *v <= hi) return static_cast<int>(*v);
    LogOutOfRange(key, text, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), defaultValue);
  }
  return Modules::IntParseFast(defaultValue);
}

void Save(const char* key, const std::string& value) { SaveLoadData::SaveData(key, value, true); }

std::string Decimal(int v) { return std::to_string(v); }

std::string Thousandths(float position) { return std::to_string(Nearest(position * 1000.0f)); }

float LoadThousandths(const char* key) {
  std::string text = Load(key, "0");
  const bool negative = !text.empty() && text[0] == '-';
  const auto v = Whole(negative ? text.substr(1) : text);
  if (!v) {
    LogOutOfRange(key, text, "a whole number of thousandths", "0");
    return 0.0f;
  }
  const float f = static_cast<float>(*v) / 1000.0f;
  return negative ? -f : f;
}

// Device-language numbers to two-letter codes. Only the codes that name one
// of the game's languages matter for the language choice.
std::string CodeOfDeviceLanguage(int language) {
  static const std::unordered_map<int, std::string> kCodes = {
      {0, "ZA"},  {1, "SA"},  {2, "US"},  {3, "BY"},  {4, "BJ"},  {5, "ES"},  {6, "CN"},    {7, "HK"},  {8, "DK"},
      {9, "BE"},  {10, "US"}, {11, "EE"}, {12, "FU"}, {13, "FI"}, {14, "FR"}, {15, "DE"},   {16, "JR"}, {17, "IL"},
      {18, "HU"}, {19, "IS"}, {20, "ID"}, {21, "IT"}, {22, "JP"}, {23, "KR"}, {24, "LV"},   {25, "LT"}, {26, "NO"},
      {27, "PL"}, {28, "PT"}, {29, "RO"}, {30, "RU"}, {31, "SP"}, {32, "SK"}, {33, "SI"},   {34, "ES"}, {35, "SE"},
      {36, "TH"}, {37, "TR"}, {38, "UA"}, {39, "VN"}, {40, "CN"}, {41, "CN"}, {42, "Null"},
  };
  const auto it = kCodes.find(language);
  return it == kCodes.end() ? "Null" : it->second;
}

// The device language is applied once, at the first start on which it names
// a supported language; after that the stored choice decides.
void ChooseLanguage() {
  Modules::autoCheckLang = LoadInt("SaveCheckLanguage", "1", 0, 1);
  if (Modules::autoCheckLang == 1) {
    const std::string code = CodeOfDeviceLanguage(platform::Device::Language().SystemLanguage());
    const int index = AllLanguages::IndexOfShort(code);
    if (AllLanguages::Supported(index)) {
      Modules::indexLanguage = index;
      Modules::autoCheckLang = 0;
      Modules::SaveCheckLanguage();
      Modules::SaveSettingValue();
      return;
    }
  }
  int candidate = AllLanguages::IndexOfShort(Load("SaveSetLanguage", "EN"));
  if (candidate < 0) candidate = 0;
  if (AllLanguages::Supported(candidate)) Modules::indexLanguage = candidate;
}

std::string DayText(const engine::DateTime& t) {
  return std::to_string(t.day) + ";" + std::to_string(t.month) + ";" + std::to_string(t.year);
}

std::string OnlineName(const char* key, const char* prefix) {
  std::string name = SaveLoadData::LoadData(key, true);
  std::erase(name, ' ');
  if (name.empty()) name = prefix + std::to_string(engine::Random::Range(0, 1000));
  return name;
}

}  // namespace

void Modules::LoadDataSave() {
  // The key comes first: nothing may be read under the starting key.
  DeviceKey::Set();

  totalScore = static_cast<float>(LoadInt("SaveScore", std::to_string(Nearest(totalScore))));
  totalCoin = LoadInt("SaveCoin", "0");
  totalKey = LoadInt("SaveKey", "0");
  totalSkis = LoadInt("SaveSkis", "5", 0, maxHoverboard);
  totalHeadStart = LoadInt("SaveHeadStart", "3", 0, maxHeadstart);
  totalScoreBooster = LoadInt("SaveScoreBooster", "0", 0, maxScorebooster);
  totalBoxBank = LoadInt("SaveBoxBank", "0");
  codeHeroUse = Load("SaveBodyHero", "001");
  codeSkisUse = Load("SaveSkisHero", "001");
  for (const ItemKind& row : ItemKinds::All())
    if (row.levelUpgrade) *row.levelUpgrade = LoadInt(row.saveLevelKey, "0", 0, maxLevelItem);
  listHeroUnlock = Split(Load("SaveHeroUnlock", "001"));
  listSkisUnlock = Split(Load("SaveSkisUnlock", "001"));
  bonusFacebook = Load("SaveBonusFacebook", "No");

  // The settings are read before the language step: when the device language
  // is taken, that step saves all settings, and it must write back the
  // player's own values, not the defaults of a process that has not read them.
  volumeBackground = LoadInt("SaveSetVolumeBG", "1", 0, 1);
  volumeAction = LoadInt("SaveSetVolumeAT", "1", 0, 1);
  reducedEffect = LoadInt("SaveReducedEffect", "0", 0, 2);
  // The slider's whole range; beyond it the swipe thresholds turn negative.
  valueSensitivity = LoadInt("SaveSensitivity", "60", 0, 100);
  countryEnemy = LoadInt("SaveCountryEnemy", "1", 0, 1);
  curvedWorld = LoadInt("SaveCurvedWorld", "1", 0, 1);

  ChooseLanguage();
  if (indexLanguage < 0) indexLanguage = 0;
  engine::Text::currentLanguage = indexLanguage;
  if (fbName == "Null") fbName = AllLanguages::TopNoName(indexLanguage);

  clickRate = LoadInt("SaveRateGame", "0", 0, 1);
  coinMaxInvite = LoadInt("SaveCheckInviteFB", "5000", 0, 5000);

  // A new build does not resume an old terrain position. The version mark and
  // the deletions go out in one commit, so a kill cannot store the new
  // version while keeping the old position.
  platform::SettingsStore& store = platform::SettingsStore::Current();
  if (store.GetInt("SaveVersionCode", 0) != versionCode) {
    store.SetInt("SaveVersionCode", versionCode);
    for (const char* key :
         {"SaveIndexTypeTerrain", "SaveIndexRunTerrain", "SavePointRunTerrain", "SaveCodeRunTerrain"}) {
      store.DeleteKey(key);
      store.DeleteKey(std::string(key) + "mh");
    }
    store.Save();
  }

  indexTypeTerrain = LoadInt("SaveIndexTypeTerrain", "0");
  indexRunTerrain = LoadInt("SaveIndexRunTerrain", "0");
  pointRunTerrain = LoadThousandths("SavePointRunTerrain");
  pointHeroTerrain = LoadThousandths("SavePointHeroTerrain");
  listCodeTerrain = SaveLoadData::LoadData("SaveCodeRunTerrain", true);
  gameGuide = Load("SaveGameGuide", "YES");

  const StringList oldDay = Split(Load("SaveOldDay", "1;1;2000"));
  const engine::DateTime today = engine::Clock::Now();
  if (IntParseFast(Piece(oldDay, 0)) != today.day || IntParseFast(Piece(oldDay, 1)) != today.month ||
      IntParseFast(Piece(oldDay, 2)) != today.year) {
    newMissions = true;
    newChallenge = true;
    // The allowance is saved before the day mark: a kill in between then only
    // repeats the day change at the next start instead of skipping the reset.
    coinMaxInvite = 5000;
    SaveCheckInviteFB();
    Save("SaveOldDay", DayText(today));
  } else {
    newMissions = false;
    newChallenge = false;
  }

  dataMissionsUse = SaveLoadData::LoadData("SaveDataMissions", true);
  dataChallengeUse = SaveLoadData::LoadData("SaveDataChallenge", true);
  dataMissionsOld = SaveLoadData::LoadData("SaveDataMissionsOld", true);
  dataChallengeOld = SaveLoadData::LoadData("SaveDataChallengeOld", true);

  namePlayOnline = OnlineName("NetworkNamePlay", "Play");
  nameRoomOnline = OnlineName("NetworkNameRoom", "Room");

  const std::string winText = Load("SaveBonusWinFirst", "0;0;0");
  const StringList win = Split(winText);
  // Milestones paid 0 to 3, wins counted up to 100 (the race's own limits).
  const auto piece = [&](size_t i, int hi) {
    const auto v = Whole(Piece(win, i));
    if (v && *v <= hi) return static_cast<int>(*v);
    LogOutOfRange("SaveBonusWinFirst", winText, "three whole numbers in their ranges",
                  "0 for piece " + std::to_string(i + 1));
    return 0;
  };
  bonusFirst = piece(0, 1);
  bonusWin = piece(1, 3);
  totalWin = piece(2, 100);
}

void Modules::SaveScore() { Save("SaveScore", std::to_string(Nearest(totalScore))); }
void Modules::SaveCoin() { Save("SaveCoin", Decimal(totalCoin)); }
void Modules::SaveKey() { Save("SaveKey", Decimal(totalKey)); }
void Modules::SaveSkis() { Save("SaveSkis", Decimal(totalSkis)); }
void Modules::SaveHeadStart() { Save("SaveHeadStart", Decimal(totalHeadStart)); }
void Modules::SaveScoreBooster() { Save("SaveScoreBooster", Decimal(totalScoreBooster)); }
void Modules::SaveBoxBank() { Save("SaveBoxBank", Decimal(totalBoxBank)); }
void Modules::SaveBodyHero() { Save("SaveBodyHero", codeHeroUse); }
void Modules::SaveSkisHero() { Save("SaveSkisHero", codeSkisUse); }
void Modules::SaveLevelUpgrade(TypeItems kind) {
  const ItemKind& row = ItemKinds::Of(kind);
  if (row.levelUpgrade) Save(row.saveLevelKey, Decimal(*row.levelUpgrade));
}
void Modules::SaveLevelRocket() { SaveLevelUpgrade(TypeItems::jetpack); }
void Modules::SaveLevelPower() { SaveLevelUpgrade(TypeItems::sneaker); }
void Modules::SaveLevelMagnet() { SaveLevelUpgrade(TypeItems::magnet); }
void Modules::SaveLevelXPoint() { SaveLevelUpgrade(TypeItems::xpoint); }
void Modules::SaveLevelCable() { SaveLevelUpgrade(TypeItems::hoverbike); }
void Modules::SaveLevelSkis() { SaveLevelUpgrade(TypeItems::hoverboard); }
void Modules::SaveListHeroUnlock() { Save("SaveHeroUnlock", Join(listHeroUnlock)); }
void Modules::SaveListSkisUnlock() { Save("SaveSkisUnlock", Join(listSkisUnlock)); }
void Modules::SaveBonusFacebook() { Save("SaveBonusFacebook", bonusFacebook); }
void Modules::SaveCheckLanguage() { Save("SaveCheckLanguage", Decimal(autoCheckLang)); }
void Modules::SaveRateGame() { Save("SaveRateGame", Decimal(clickRate)); }
void Modules::SaveCheckInviteFB() { Save("SaveCheckInviteFB", Decimal(coinMaxInvite)); }
void Modules::SaveIndexTypeTerrain() { Save("SaveIndexTypeTerrain", Decimal(indexTypeTerrain)); }
void Modules::SaveIndexRunTerrain() { Save("SaveIndexRunTerrain", Decimal(indexRunTerrain)); }
void Modules::SavePointRunTerrain() { Save("SavePointRunTerrain", Thousandths(pointRunTerrain)); }
void Modules::SavePointHeroTerrain() { Save("SavePointHeroTerrain", Thousandths(pointHeroTerrain)); }
void Modules::SaveCodeRunTerrain() { Save("SaveCodeRunTerrain", listCodeTerrain); }
void Modules::SaveGameGuide() { Save("SaveGameGuide", gameGuide); }
void Modules::SaveDataMissions() { Save("SaveDataMissions", dataMissionsUse); }
void Modules::SaveDataChallenge() { Save("SaveDataChallenge", dataChallengeUse); }
void Modules::SaveDataMissionsOld() { Save("SaveDataMissionsOld", dataMissionsOld); }
void Modules::SaveDataChallengeOld() { Save("SaveDataChallengeOld", dataChallengeOld); }
void Modules::SaveNetworkNamePlay() { Save("NetworkNamePlay", namePlayOnline); }
void Modules::SaveNetworkNameRoom() { Save("NetworkNameRoom", nameRoomOnline); }
void Modules::SaveBonusWinFirst() {
  Save("SaveBonusWinFirst", Decimal(bonusFirst) + ";" + Decimal(bonusWin) + ";" + Decimal(totalWin));
}

void Modules::SaveSettingValue() {
  const size_t lang = static_cast<size_t>(indexLanguage);
  Save("SaveSetLanguage", lang < AllLanguages::listLangShort.size() ? AllLanguages::listLangShort[lang] : "EN");
  Save("SaveSetVolumeBG", Decimal(volumeBackground));
  Save("SaveSetVolumeAT", Decimal(volumeAction));
  Save("SaveReducedEffect", Decimal(reducedEffect));
  Save("SaveSkyEffect", Decimal(skyEffect));
  Save("SaveSensitivity", Decimal(valueSensitivity));
  Save("SaveCountryEnemy", Decimal(countryEnemy));
  Save("SaveCurvedWorld", Decimal(curvedWorld));
}

namespace {
constexpr const char* kStampParts[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};

// A stamp is kept in universal time (marked by prefix + "Utc"), so a time
// zone change or daylight saving does not move it; older stamps are local.
engine::DateTime UtcOf(int64_t epoch) {
  const std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return engine::DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t EpochOfUtc(const engine::DateTime& d) {
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  return static_cast<int64_t>(timegm(&tm));
}
}  // namespace

void Modules::SaveNewDateTime(const std::string& firstSave) {
  const engine::DateTime t = UtcOf(engine::Clock::NowEpoch());
  const int values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  platform::SettingsStore& store = platform::SettingsStore::Current();
  for (int i = 0; i < 6; ++i) store.SetInt(firstSave + kStampParts[i], values[i]);
  store.SetInt(firstSave + "Utc", 1);
  store.Save();
}

int64_t Modules::LoadStampSeconds(const std::string& firstSave) {
  platform::SettingsStore& store = platform::SettingsStore::Current();
  const bool utc = store.GetInt(firstSave + "Utc", 0) == 1;
  const int64_t nowEpoch = engine::Clock::NowEpoch();
  engine::DateTime t = utc ? UtcOf(nowEpoch) : engine::DateTime::FromEpoch(nowEpoch);
  int* fields[6] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
  for (int i = 0; i < 6; ++i) *fields[i] = store.GetInt(firstSave + kStampParts[i], *fields[i]);
  return utc ? EpochOfUtc(t) : t.ToEpoch();
}

engine::DateTime Modules::LoadOldDateTime(const std::string& firstSave) {
  return engine::DateTime::FromEpoch(LoadStampSeconds(firstSave));
}

int Modules::SensitivityOffset() {
  const float d = 50.0f - static_cast<float>(valueSensitivity);
  return static_cast<int>(std::nearbyint(d / 10.0f + d / 10.0f));
}

void Modules::UpdateValueSensitivity() {
  if (GameHooks::swipeThresholds) GameHooks::swipeThresholds(SensitivityOffset());
}
