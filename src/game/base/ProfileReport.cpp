/*
 * Turns the registry's static fields into text pairs for printing. Each value goes through the
 * small formatter for its type, and strings pass through as they are. Nothing is loaded here, so
 * the report shows whatever Modules holds at the moment of the call.
 */
#include "game/base/ProfileReport.h"

#include <cstdio>

#include "game/base/Modules.h"

namespace {

// Six significant digits without trailing zeros: 12.5 gives "12.5" and 1234567 gives
// "1.23457e+06", so large values are rounded. The longest such text fits well inside the buffer.
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// The separator goes before each item but the first, so two items give "a;b" and an empty list
// gives "". Items are not escaped.
std::string Joined(const StringList& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) out += (i ? ";" : "") + list[i];
  return out;
}

std::string Flag(bool b) { return b ? "true" : "false"; }

}  // namespace

// Returns copies, so later changes to the registry do not reach a report already taken.
std::vector<std::pair<std::string, std::string>> ProfileReport() {
  using M = Modules;
  // Keeps the table below to one short call per whole number.
  auto I = [](int v) { return std::to_string(v); };
  // The order of the rows is the order of the report; a new field has to be added here by hand to
  // appear in it.
  return {
      {"versionCode", I(M::versionCode)},
      {"totalUseGame", I(M::totalUseGame)},
      {"totalScore", Num(M::totalScore)},
      {"totalCoin", I(M::totalCoin)},
      {"totalKey", I(M::totalKey)},
      {"totalSkis", I(M::totalSkis)},
      {"totalHeadStart", I(M::totalHeadStart)},
      {"totalScoreBooster", I(M::totalScoreBooster)},
      {"totalBoxBank", I(M::totalBoxBank)},
      {"codeHeroUse", M::codeHeroUse},
      {"codeSkisUse", M::codeSkisUse},
      {"levelUpgradeRocket", I(M::levelUpgradeRocket)},
      {"levelUpgradePower", I(M::levelUpgradePower)},
      {"levelUpgradeMagnet", I(M::levelUpgradeMagnet)},
      {"levelUpgradeXPoint", I(M::levelUpgradeXPoint)},
      {"levelUpgradeCable", I(M::levelUpgradeCable)},
      {"levelUpgradeSkis", I(M::levelUpgradeSkis)},
      {"listHeroUnlock", Joined(M::listHeroUnlock)},
      {"listSkisUnlock", Joined(M::listSkisUnlock)},
      {"bonusFacebook", M::bonusFacebook},
      {"autoCheckLang", I(M::autoCheckLang)},
      {"indexLanguage", I(M::indexLanguage)},
      {"fbName", M::fbName},
      {"volumeBackground", I(M::volumeBackground)},
      {"volumeAction", I(M::volumeAction)},
      {"reducedEffect", I(M::reducedEffect)},
      {"skyEffect", I(M::skyEffect)},
      {"valueSensitivity", I(M::valueSensitivity)},
      {"countryEnemy", I(M::countryEnemy)},
      {"curvedWorld", I(M::curvedWorld)},
      {"clickRate", I(M::clickRate)},
      {"coinMaxInvite", I(M::coinMaxInvite)},
      {"indexTypeTerrain", I(M::indexTypeTerrain)},
      {"indexRunTerrain", I(M::indexRunTerrain)},
      {"pointRunTerrain", Num(M::pointRunTerrain)},
      {"pointHeroTerrain", Num(M::pointHeroTerrain)},
      {"listCodeTerrain", M::listCodeTerrain},
      {"gameGuide", M::gameGuide},
      {"newMissions", Flag(M::newMissions)},
      {"newChallenge", Flag(M::newChallenge)},
      {"dataMissionsUse", M::dataMissionsUse},
      {"dataChallengeUse", M::dataChallengeUse},
      {"dataMissionsOld", M::dataMissionsOld},
      {"dataChallengeOld", M::dataChallengeOld},
      {"namePlayOnline", M::namePlayOnline},
      {"nameRoomOnline", M::nameRoomOnline},
      {"bonusFirst", I(M::bonusFirst)},
      {"bonusWin", I(M::bonusWin)},
      {"totalWin", I(M::totalWin)},
  };
}
