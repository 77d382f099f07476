#include "game/progression/MissionsController.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "game/progression/GoalRecord.h"

void MissionsController::Declare(engine::TypeBuilder<MissionsController>& t) {
  using C = MissionsController;
  t.Field("messageBox", &C::messageBox)
      .Field("parentContent", &C::parentContent)
      .Field("iconRequire", &C::iconRequire)
      .Field("numRequire", &C::numRequire)
      .Field("iconResult", &C::iconResult)
      .Field("numResult", &C::numResult)
      .Field("imageButApplyCancel", &C::imageButApplyCancel)
      .Field("colorApply", &C::colorApply)
      .Field("colorCancel", &C::colorCancel)
      .Field("requestTime", &C::requestTime)
      .Field("maxTime", &C::maxTime)
      .Field("textTitle", &C::textTitle)
      .Field("textInfo", &C::textInfo)
      .Field("textNote", &C::textNote)
      .Field("textNoContent", &C::textNoContent)
      .Field("textApplyCancel", &C::textApplyCancel)
      .Routine("ButtonApplyCancelClick", &C::ButtonApplyCancelClick)
      .Routine("ButtonCloseClick", &C::ButtonCloseClick)
      .Routine("CheckValueMissions", &C::CheckValueMissions);
}

namespace {

bool IsCancelText(const std::string& text) {
  for (int i = 0; i < static_cast<int>(AllLanguages::listLangShort.size()); ++i)
    if (text == GameTexts::Get("menuCancel", i)) return true;
  return false;
}

}  // namespace

void MissionsController::SetButton(bool cancel) {
  UiControl::SetText(textApplyCancel.Get(), GameTexts::Get(cancel ? "menuCancel" : "menuApply"));
  if (engine::GameObject* b = imageButApplyCancel.Get())
    if (auto* image = b->GetComponent<engine::Image>()) image->color = cancel ? colorCancel : colorApply;
}

void MissionsController::StartShowMessage(bool updateLanguages) {
  if (updateLanguages) UpdateLanguage();
  HandleFailLoad();
  if (Modules::dataMissionsUse.empty()) return GetValueMissions();
  // Something is active: a fetch still running would overwrite it.
  CancelInvoke("CheckValueMissions");
  fetch_.Clear();
  Modules::autoGetMissions = false;
  UiControl::SetActive(textNoContent.Get(), false);
  UiControl::SetActive(parentContent.Get(), true);
  SetValueContent(Modules::dataMissionsUse);
  SetButton(true);
  Modules::ResetMissions();
}

void MissionsController::HandleFailLoad() {
  SetButton(false);
  UiControl::SetActive(textNoContent.Get(), true);
  UiControl::SetActive(parentContent.Get(), false);
}

void MissionsController::SetValueContent(const std::string& data) {
  goal_record::Mission m;
  std::string why;
  if (!goal_record::ParseMission(data, m, &why)) return engine::Log("missions: cannot show \"" + data + "\": " + why);
  const size_t item = static_cast<size_t>(m.item), kind = static_cast<size_t>(m.kind);
  UiControl::SetPicture(iconRequire.Get(), m.item >= 0 && item < Modules::listMissions.size()
                                               ? Modules::listMissions[item].icon
                                               : std::string());
  UiControl::SetText(numRequire.Get(), "x" + std::to_string(m.total));
  UiControl::SetPicture(iconResult.Get(), m.kind >= 0 && kind < Modules::listIconBonus.size()
                                              ? Modules::listIconBonus[kind]
                                              : std::string());
  UiControl::SetText(numResult.Get(), "x" + std::to_string(m.amount));
}

void MissionsController::GetValueMissions() {
  CancelInvoke("CheckValueMissions");
  fetch_.Start(Modules::linkGetMissions, "MissionsiRun", maxTime);
  CheckValueMissions();
}

void MissionsController::CheckValueMissions() {
  if (!fetch_.Step(requestTime, maxTime)) return Invoke("CheckValueMissions", requestTime);
  const std::string error = fetch_.Error();
  const std::string answer = fetch_.Body();
  fetch_.Clear();
  if (!error.empty()) {
    engine::Log("missions: fetch failed: " + error);
    return HandleFailLoad();
  }
  if (answer.empty() || answer == "null") return HandleFailLoad();
  std::string why;
  if (!goal_record::UsableMission(answer, &why)) {
    engine::Log("missions: answer \"" + answer.substr(0, 60) + "\" not loaded: " + why);
    return HandleFailLoad();
  }
  // Today's mission was done already.
  if (!Modules::newMissions && answer == Modules::dataMissionsOld) return HandleFailLoad();
  Modules::dataMissionsNew = answer;
  UiControl::SetActive(textNoContent.Get(), false);
  UiControl::SetActive(parentContent.Get(), true);
  SetValueContent(answer);
  SetButton(false);
  if (Modules::autoGetMissions) GetNewMissions();
}

void MissionsController::GetNewMissions() {
  SetButton(true);
  Modules::dataMissionsUse = Modules::dataMissionsNew;
  Modules::SaveDataMissions();
  Modules::ResetMissions();
  Modules::autoGetMissions = false;
}

void MissionsController::ButtonApplyCancelClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  if (IsCancelText(UiControl::GetText(textApplyCancel.Get()))) {
    SetButton(false);
    // The cancelled mission is on offer again until the fetch answers.
    Modules::dataMissionsNew = Modules::dataMissionsUse;
    Modules::dataMissionsUse.clear();
    Modules::SaveDataMissions();
    return GetValueMissions();
  }
  if (UiControl::IsShown(textNoContent.Get())) return ButtonCloseClick();
  // Apply before the offer has come: nothing to accept yet.
  if (Modules::dataMissionsNew.empty()) return;
  GetNewMissions();
}

void MissionsController::ButtonCloseClick() {
  Modules::SaveDataMissions();
  GameAudio::PlayOnce(Modules::audioButton);
  UiControl::FireTrigger(messageBox.Get(), "TriClose");
}

void MissionsController::UpdateLanguage() {
  UiControl::SetText(textTitle.Get(), GameTexts::Get("menuMissions"));
  UiControl::SetText(textInfo.Get(), GameTexts::Get("menuTitleMissions"));
  UiControl::SetText(textNote.Get(), GameTexts::Get("menuNoteMissions"));
  UiControl::SetText(textNoContent.Get(), GameTexts::Get("menuNoMissions"));
  UiControl::SetText(textApplyCancel.Get(),
                     GameTexts::Get(Modules::dataMissionsUse.empty() ? "menuApply" : "menuCancel"));
}
