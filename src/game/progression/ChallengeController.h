#pragma once
// The challenge dialog of the home screen: shows the word of the active
// challenge, or fetches the day's offer from the score service and shows it;
// its one button accepts the offer or cancels the active challenge. The first
// offer after the game starts is accepted without a tap when nothing is active.
#include <string>

#include "engine/core/Component.h"
#include "game/base/Modules.h"
#include "game/progression/GoalFetch.h"

class ChallengeController : public engine::Component {
  ZEM_COMPONENT(ChallengeController)
  static void Declare(engine::TypeBuilder<ChallengeController>& t);

  GameObjectRef messageBox;     // the dialog root ("TriClose")
  GameObjectRef parentContent;  // shown with a record
  GameObjectRef textValueText;  // the word
  GameObjectRef imageButApplyCancel;
  engine::Color colorApply{0.18f, 0.68f, 0.31f, 1.0f};
  engine::Color colorCancel{0.75f, 0.22f, 0.17f, 1.0f};
  float requestTime = 0.1f;  // seconds between checks of the fetch
  float maxTime = 10.0f;     // seconds of checks before only the transport's time-out is left
  GameObjectRef textTitle, textInfo, textNote, textNoContent, textApplyCancel;

  // Fills the dialog; fetches an offer when no challenge is active.
  void StartShowMessage(bool updateLanguages);
  void ButtonApplyCancelClick();
  void ButtonCloseClick();
  // The offer becomes the active challenge.
  void GetNewChallenge();
  // Starts the fetch of an offer (a step every requestTime, see CheckValueChallenge).
  void GetValueChallenge();
  // The no-content state: "No challenge", the button says Apply.
  void HandleFailLoad();
  void SetValueContent(const std::string& data);
  void UpdateLanguage();
  // A fetch is on its way.
  bool Fetching() const { return fetch_.Started(); }

 private:
  void CheckValueChallenge();
  void SetButton(bool cancel);
  GoalFetch fetch_;
};
