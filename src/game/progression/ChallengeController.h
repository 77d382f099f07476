#pragma once
// The challenge dialog of the home screen: the word of the active
// challenge, or of the day's offer.
#include <string>

#include "game/progression/GoalDialog.h"

class ChallengeController : public GoalDialog {
  ZEM_COMPONENT(ChallengeController)
  static void Declare(engine::TypeBuilder<ChallengeController>& t);

  GameObjectRef textValueText;  // the word

  // The offer becomes the active challenge.
  void GetNewChallenge() { AcceptOffer(); }
  // Starts the fetch of an offer (a step every requestTime).
  void GetValueChallenge() { FetchOffer(); }
  void SetValueContent(const std::string& data) override;

 private:
  const GoalKind& Kind() const override;
};
