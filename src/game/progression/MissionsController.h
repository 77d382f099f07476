#pragma once
// The missions dialog of the home screen: the active mission, or the day's
// offer, as the icon and count it asks for and the icon and count it pays.
#include <string>

#include "game/progression/GoalDialog.h"

class MissionsController : public GoalDialog {
  ZEM_COMPONENT(MissionsController)
  static void Declare(engine::TypeBuilder<MissionsController>& t);

  GameObjectRef iconRequire, numRequire, iconResult, numResult;

  // The offer becomes the active mission.
  void GetNewMissions() { AcceptOffer(); }
  // Starts the fetch of an offer (a step every requestTime).
  void GetValueMissions() { FetchOffer(); }
  void SetValueContent(const std::string& data) override;

 private:
  const GoalKind& Kind() const override;
};
