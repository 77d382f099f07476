/*
 * Runs a goal dialog whose button look tells its state: Cancel for an active goal, Apply for an
 * offer, Close for no content. StartShowMessage shows dataUse if there is one, else starts
 * FetchOffer. CheckOffer then reschedules itself until the answer is in, vets it and stores it in
 * dataNew, from where AcceptOffer moves it to dataUse. What differs between missions and
 * challenges comes through Kind and SetValueContent.
 */
#include "game/progression/GoalDialog.h"

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameAudio.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"

namespace {

// The button's meaning is read back from its label, so the text is compared with the Cancel word
// of each language: a label written before a change of language still counts.
bool IsCancelText(const std::string& text) {
  for (int i = 0; i < static_cast<int>(AllLanguages::listLangShort.size()); ++i)
    if (text == GameTexts::Get("menuCancel", i)) return true;
  return false;
}

}  // namespace

void GoalDialog::SetButton(Look look) {
  const char* key = look == Look::Cancel ? "menuCancel" : look == Look::Close ? "captionClose" : "menuApply";
  UiControl::SetText(textApplyCancel.Get(), GameTexts::Get(key));
  if (engine::GameObject* b = imageButApplyCancel.Get())
    if (auto* image = b->GetComponent<engine::Image>())
      image->color = look == Look::Cancel ? colorCancel : look == Look::Close ? colorClose : colorApply;
}

void GoalDialog::ShowNoContent(bool waiting) {
  SetButton(Look::Close);
  UiControl::SetText(textNoContent.Get(), GameTexts::Get(waiting ? "menuWaitMoment" : Kind().noContent));
  UiControl::SetActive(textNoContent.Get(), true);
  UiControl::SetActive(parentContent.Get(), false);
}

void GoalDialog::StartShowMessage(bool updateLanguages) {
  const GoalKind& k = Kind();
  if (updateLanguages) UpdateLanguage();
  if (k.dataUse.empty()) {
    ShowNoContent(true);
    return FetchOffer();
  }
  // Something is active: a fetch still running would overwrite it.
  CancelInvoke(k.checkRoutine);
  fetch_.Clear();
  k.autoGet = false;
  UiControl::SetActive(textNoContent.Get(), false);
  UiControl::SetActive(parentContent.Get(), true);
  SetValueContent(k.dataUse);
  SetButton(Look::Cancel);
  k.reset();
}

void GoalDialog::HandleFailLoad() { ShowNoContent(false); }

void GoalDialog::FetchOffer() {
  const GoalKind& k = Kind();
  // Drops a check still pending from an earlier fetch; otherwise two chains of checks would step
  // the same exchange.
  CancelInvoke(k.checkRoutine);
  fetch_.Start(k.link, k.table, maxTime);
  CheckOffer();
}

void GoalDialog::CheckOffer() {
  const GoalKind& k = Kind();
  // Not finished yet: the routine books itself again by name, which is why checkRoutine has to be
  // a declared routine.
  if (!fetch_.Step(requestTime, maxTime)) return Invoke(k.checkRoutine, requestTime);
  // Both are taken before Clear, which replaces the exchange they are read from and makes Fetching
  // false, so a failure shows as no content and not as a wait.
  const std::string error = fetch_.Error();
  const std::string answer = fetch_.Body();
  fetch_.Clear();
  if (!error.empty()) {
    engine::Log(std::string(k.logName) + ": fetch failed: " + error);
    return HandleFailLoad();
  }
  if (answer.empty() || answer == "null") return HandleFailLoad();
  std::string why;
  if (!k.usable(answer, &why)) {
    engine::Log(std::string(k.logName) + ": answer \"" + answer.substr(0, 60) + "\" not loaded: " + why);
    return HandleFailLoad();
  }
  // Today's goal was done already.
  if (!k.newToday && answer == k.dataOld) return HandleFailLoad();
  k.dataNew = answer;
  UiControl::SetActive(textNoContent.Get(), false);
  UiControl::SetActive(parentContent.Get(), true);
  SetValueContent(answer);
  SetButton(Look::Apply);
  if (k.autoGet) AcceptOffer();
}

void GoalDialog::AcceptOffer() {
  const GoalKind& k = Kind();
  SetButton(Look::Cancel);
  // The order matters: save and reset both come after the move, since reset parses dataUse to set
  // up the goal's progress.
  k.dataUse = k.dataNew;
  k.save();
  k.reset();
  k.autoGet = false;
}

void GoalDialog::ButtonApplyCancelClick() {
  const GoalKind& k = Kind();
  GameAudio::PlayOnce(Modules::audioButton);
  if (IsCancelText(UiControl::GetText(textApplyCancel.Get()))) {
    SetButton(Look::Apply);
    // The cancelled goal is on offer again until the fetch answers.
    k.dataNew = k.dataUse;
    k.dataUse.clear();
    k.save();
    return FetchOffer();
  }
  // Here the button reads Close or, during a fetch, still shows the no-content text, so the tap
  // only closes.
  if (UiControl::IsShown(textNoContent.Get())) return ButtonCloseClick();
  // Apply before the offer has come: nothing to accept yet.
  if (k.dataNew.empty()) return;
  AcceptOffer();
}

void GoalDialog::ButtonCloseClick() {
  Kind().save();
  GameAudio::PlayOnce(Modules::audioButton);
  UiControl::FireTrigger(messageBox.Get(), "TriClose");
}

void GoalDialog::UpdateLanguage() {
  const GoalKind& k = Kind();
  UiControl::SetText(textTitle.Get(), GameTexts::Get(k.title));
  UiControl::SetText(textInfo.Get(), GameTexts::Get(k.info));
  UiControl::SetText(textNote.Get(), GameTexts::Get(k.note));
  // Relabelled in the state the dialog is in, so a change of language keeps
  // the button's meaning.
  const bool nothing = textNoContent.Get() && textNoContent->activeSelf();
  UiControl::SetText(textNoContent.Get(), GameTexts::Get(nothing && Fetching() ? "menuWaitMoment" : k.noContent));
  SetButton(nothing ? Look::Close : k.dataUse.empty() ? Look::Apply : Look::Cancel);
}
