// What a mission item or a challenge letter picked up means for the goals:
// progress on the run-screen panels and, once complete, the reward.
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/hero/HeroController.h"

using engine::GameObject;

void HeroController::EatItemMissions() {
  if (Modules::dataMissionsUse.empty()) return;
  Modules::runItemMissions += 1;
  if (Modules::runItemMissions == Modules::totalItemMissions) {
    Modules::newMissions = false;
    Modules::dataMissionsOld = Modules::dataMissionsUse;
    Modules::SaveDataMissionsOld();
    Modules::dataMissionsUse.clear();
    Modules::SaveDataMissions();
    if (GameObject* panel = Modules::panelMissions.Get()) panel->SetActive(false);
    Modules::BonusMissionsChallenge(Modules::indexBonusMissions, std::string(), Modules::totalBonusMissions,
                                    engine::Vec3(0.0f));
    return;
  }
  if (GameHooks::updateValueMissions) GameHooks::updateValueMissions();
  if (GameObject* panel = Modules::panelMissions.Get()) panel->SetActive(true);
}

void HeroController::EatTextChallenge() {
  if (Modules::dataChallengeUse.empty()) return;
  // Only the next letter of the word counts; one picked out of turn still
  // shows the panel, so the player sees which letter is wanted.
  if (indexChallenge == static_cast<int>(Modules::listTextColect.size()))
    Modules::listTextColect.push_back(valueChallenge);
  if (Modules::listTextColect.size() >= Modules::listTextRequire.size()) {
    Modules::newChallenge = false;
    Modules::dataChallengeOld = Modules::dataChallengeUse;
    Modules::SaveDataChallengeOld();
    Modules::dataChallengeUse.clear();
    Modules::SaveDataChallenge();
    if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(false);
    Modules::BonusMissionsChallenge(Modules::indexBonusChallenge, std::string(), Modules::totalBonusChallenge,
                                    engine::Vec3(0.0f));
    return;
  }
  if (GameHooks::updateValueChallenge) GameHooks::updateValueChallenge();
  if (GameObject* panel = Modules::panelChallenge.Get()) panel->SetActive(true);
  CancelInvoke("AudoHideChallenge");
  Invoke("AudoHideChallenge", 2.0f);
}
