// The player profile: the one load at scene start and one save routine per
// stored value. Numbers are stored as decimal text, lists joined with ";",
// fractional terrain positions as whole thousandths.
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "game/base/GameHooks.h"
#include "game/base/ItemKinds.h"
#include "game/base/Modules.h"
#include "game/base/SaveLoadData.h"
#include "engine/ui/Graphic.h"
#include "game/base/AllLanguages.h"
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

int LoadInt(const char* key, const char* defaultValue) { return Modules::IntParseFast(Load(key, defaultValue)); }

void Save(const char* key, const std::string& value) { SaveLoadData::SaveData(key, value, true); }

std::string Decimal(int v) { return std::to_string(v); }

std::string Thousandths(float position) { return std::to_string(Nearest(position * 1000.0f)); }

float LoadThousandths(const char* key) {
  std::string text = Load(key, "0");
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    std::erase(text, '-');
  }
  const float v = static_cast<float>(Modules::IntParseFast(text)) / 1000.0f;
  return negative ? -v : v;
}

// Device-language numbers to two-letter codes. Only the codes that name one
// of the game's languages matter for the language choice.
std::string CodeOfDeviceLanguage(int language) {
  static const std::unordered_map<int, std::string> kCodes = {
      {0, "ZA"},  {1, "SA"},  {2, "US"},  {3, "BY"},  {4, "BJ"},  {5, "ES"},  {6, "CN"},  {7, "HK"},
      {8, "DK"},  {9, "BE"},  {10, "US"}, {11, "EE"}, {12, "FU"}, {13, "FI"}, {14, "FR"}, {15, "DE"},
      {16, "JR"}, {17, "IL"}, {18, "HU"}, {19, "IS"}, {20, "ID"}, {21, "IT"}, {22, "JP"}, {23, "KR"},
      {24, "LV"}, {25, "LT"}, {26, "NO"}, {27, "PL"}, {28, "PT"}, {29, "RO"}, {30, "RU"}, {31, "SP"},
      {32, "SK"}, {33, "SI"}, {34, "ES"}, {35, "SE"}, {36, "TH"}, {37, "TR"}, {38, "UA"}, {39, "VN"},
      {40, "CN"}, {41, "CN"}, {42, "Null"},
  };
  const auto it = kCodes.find(language);
  return it == kCodes.end() ? "Null" : it->second;
}

// The device language is applied once, at the first start on which it names
// a supported language; after that the stored choice decides.
void ChooseLanguage() {
  Modules::autoCheckLang = LoadInt("SaveCheckLanguage", "1");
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
  // The key comes first: nothing may be read under the starting key. A device
  // without an identifier keeps the starting key rather than an empty one.
  const std::string id = platform::Device::Identity().UniqueIdentifier();
  if (!id.empty()) SaveLoadData::khoaBiMat = id.substr(0, 5);

  totalScore = static_cast<float>(LoadInt("SaveScore", std::to_string(Nearest(totalScore)).c_str()));
  totalCoin = LoadInt("SaveCoin", "0");
  totalKey = LoadInt("SaveKey", "0");
  totalSkis = LoadInt("SaveSkis", "5");
  totalHeadStart = LoadInt("SaveHeadStart", "3");
  totalScoreBooster = LoadInt("SaveScoreBooster", "0");
  totalBoxBank = LoadInt("SaveBoxBank", "0");
  codeHeroUse = Load("SaveBodyHero", "001");
  codeSkisUse = Load("SaveSkisHero", "001");
  for (const ItemKind& row : ItemKinds::All())
    if (row.levelUpgrade) *row.levelUpgrade = LoadInt(row.saveLevelKey, "0");
  listHeroUnlock = Split(Load("SaveHeroUnlock", "001"));
  listSkisUnlock = Split(Load("SaveSkisUnlock", "001"));
  bonusFacebook = Load("SaveBonusFacebook", "No");

  // The settings are read before the language step: when the device language
  // is taken, that step saves all settings, and it must write back the
  // player's own values, not the defaults of a process that has not read them.
  volumeBackground = LoadInt("SaveSetVolumeBG", "1");
  volumeAction = LoadInt("SaveSetVolumeAT", "1");
  reducedEffect = LoadInt("SaveReducedEffect", "0");
  valueSensitivity = LoadInt("SaveSensitivity", "60");
  countryEnemy = LoadInt("SaveCountryEnemy", "1");
  curvedWorld = LoadInt("SaveCurvedWorld", "1");

  ChooseLanguage();
  if (indexLanguage < 0) indexLanguage = 0;
  engine::Text::currentLanguage = indexLanguage;
  if (fbName == "Null") fbName = AllLanguages::TopNoName(indexLanguage);

  clickRate = LoadInt("SaveRateGame", "0");
  coinMaxInvite = LoadInt("SaveCheckInviteFB", "5000");

  // A new build does not resume an old terrain position. The version mark and
  // the deletions go out in one commit, so a kill cannot store the new
  // version while keeping the old position.
  platform::SettingsStore& store = platform::SettingsStore::Current();
  if (store.GetInt("SaveVersionCode", 0) != versionCode) {
    store.SetInt("SaveVersionCode", versionCode);
    for (const char* key : {"SaveIndexTypeTerrain", "SaveIndexRunTerrain", "SavePointRunTerrain", "SaveCodeRunTerrain"}) {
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

  const StringList win = Split(Load("SaveBonusWinFirst", "0;0;0"));
  bonusFirst = IntParseFast(Piece(win, 0));
  bonusWin = IntParseFast(Piece(win, 1));
  totalWin = IntParseFast(Piece(win, 2));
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
}

void Modules::SaveNewDateTime(const std::string& firstSave) {
  const engine::DateTime t = engine::Clock::Now();
  const int values[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  platform::SettingsStore& store = platform::SettingsStore::Current();
  for (int i = 0; i < 6; ++i) store.SetInt(firstSave + kStampParts[i], values[i]);
  store.Save();
}

engine::DateTime Modules::LoadOldDateTime(const std::string& firstSave) {
  const engine::DateTime now = engine::Clock::Now();
  int* fields[6];
  engine::DateTime t = now;
  fields[0] = &t.year, fields[1] = &t.month, fields[2] = &t.day;
  fields[3] = &t.hour, fields[4] = &t.minute, fields[5] = &t.second;
  platform::SettingsStore& store = platform::SettingsStore::Current();
  for (int i = 0; i < 6; ++i) *fields[i] = store.GetInt(firstSave + kStampParts[i], *fields[i]);
  return t;
}

int Modules::SensitivityOffset() {
  const float d = 50.0f - static_cast<float>(valueSensitivity);
  return static_cast<int>(std::nearbyint(d / 10.0f + d / 10.0f));
}

void Modules::UpdateValueSensitivity() {
  if (GameHooks::swipeThresholds) GameHooks::swipeThresholds(SensitivityOffset());
}
