#include "game/progression/ChallengeController.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "game/progression/GoalRecord.h"

void ChallengeController::Declare(engine::TypeBuilder<ChallengeController>& t) {
  using C = ChallengeController;
  t.Field("messageBox", &C::messageBox)
      .Field("parentContent", &C::parentContent)
      .Field("textValueText", &C::textValueText)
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
      .Routine("CheckValueChallenge", &C::CheckValueChallenge);
}

namespace {

bool IsCancelText(const std::string& text) {
  for (int i = 0; i < static_cast<int>(AllLanguages::listLangShort.size()); ++i)
    if (text == GameTexts::Get("menuCancel", i)) return true;
  return false;
}

}  // namespace

void ChallengeController::SetButton(bool cancel) {
  UiControl::SetText(textApplyCancel.Get(), GameTexts::Get(cancel ? "menuCancel" : "menuApply"));
  if (engine::GameObject* b = imageButApplyCancel.Get())
    if (auto* image = b->GetComponent<engine::Image>()) image->color = cancel ? colorCancel : colorApply;
}

void ChallengeController::StartShowMessage(bool updateLanguages) {
  if (updateLanguages) UpdateLanguage();
  HandleFailLoad();
  if (Modules::dataChallengeUse.empty()) return GetValueChallenge();
  // Something is active: a fetch still running would overwrite it.
  CancelInvoke("CheckValueChallenge");
  fetch_.Clear();
  Modules::autoGetChallenge = false;
  UiControl::SetActive(textNoContent.Get(), false);
  UiControl::SetActive(parentContent.Get(), true);
  SetValueContent(Modules::dataChallengeUse);
  SetButton(true);
  Modules::ResetChallenge();
}

void ChallengeController::HandleFailLoad() {
  SetButton(false);
  UiControl::SetActive(textNoContent.Get(), true);
  UiControl::SetActive(parentContent.Get(), false);
}

void ChallengeController::SetValueContent(const std::string& data) {
  goal_record::Challenge record;
  std::string why;
  if (!goal_record::ParseChallenge(data, record, &why))
    return engine::Log("challenge: cannot show \"" + data + "\": " + why);
  std::string word;
  for (const std::string& letter : record.letters) word += letter;
  UiControl::SetText(textValueText.Get(), word);
}

void ChallengeController::GetValueChallenge() {
  CancelInvoke("CheckValueChallenge");
  fetch_.Start(Modules::linkGetChallenge, "ChallengeiRun", maxTime);
  CheckValueChallenge();
}

void ChallengeController::CheckValueChallenge() {
  if (!fetch_.Step(requestTime, maxTime)) return Invoke("CheckValueChallenge", requestTime);
  const std::string error = fetch_.Error();
  const std::string answer = fetch_.Body();
  fetch_.Clear();
  if (!error.empty()) {
    engine::Log("challenge: fetch failed: " + error);
    return HandleFailLoad();
  }
  if (answer.empty() || answer == "null") return HandleFailLoad();
  std::string why;
  if (!goal_record::UsableChallenge(answer, &why)) {
    engine::Log("challenge: answer \"" + answer.substr(0, 60) + "\" not loaded: " + why);
    return HandleFailLoad();
  }
  // Today's challenge was done already.
  if (!Modules::newChallenge && answer == Modules::dataChallengeOld) return HandleFailLoad();
  Modules::dataChallengeNew = answer;
  UiControl::SetActive(textNoContent.Get(), false);
  UiControl::SetActive(parentContent.Get(), true);
  SetValueContent(answer);
  SetButton(false);
  if (Modules::autoGetChallenge) GetNewChallenge();
}

void ChallengeController::GetNewChallenge() {
  SetButton(true);
  Modules::dataChallengeUse = Modules::dataChallengeNew;
  Modules::SaveDataChallenge();
  Modules::ResetChallenge();
  Modules::autoGetChallenge = false;
}

void ChallengeController::ButtonApplyCancelClick() {
  GameAudio::PlayOnce(Modules::audioButton);
  if (IsCancelText(UiControl::GetText(textApplyCancel.Get()))) {
    SetButton(false);
    // The cancelled challenge is on offer again until the fetch answers.
    Modules::dataChallengeNew = Modules::dataChallengeUse;
    Modules::dataChallengeUse.clear();
    Modules::SaveDataChallenge();
    return GetValueChallenge();
  }
  if (UiControl::IsShown(textNoContent.Get())) return ButtonCloseClick();
  // Apply before the offer has come: nothing to accept yet.
  if (Modules::dataChallengeNew.empty()) return;
  GetNewChallenge();
}

void ChallengeController::ButtonCloseClick() {
  Modules::SaveDataChallenge();
  GameAudio::PlayOnce(Modules::audioButton);
  UiControl::FireTrigger(messageBox.Get(), "TriClose");
}

void ChallengeController::UpdateLanguage() {
  UiControl::SetText(textTitle.Get(), GameTexts::Get("menuChallenge"));
  UiControl::SetText(textInfo.Get(), GameTexts::Get("menuTitleChallenge"));
  UiControl::SetText(textNote.Get(), GameTexts::Get("menuNoteChallenge"));
  UiControl::SetText(textNoContent.Get(), GameTexts::Get("menuNoChallenge"));
  UiControl::SetText(textApplyCancel.Get(),
                     GameTexts::Get(Modules::dataChallengeUse.empty() ? "menuApply" : "menuCancel"));
}
