/*
 * Supplies the missions half of the shared goal dialog. Kind binds the base class to the mission
 * fields, texts and functions in Modules, and SetValueContent turns a record into two icons and
 * two counts. It serves both the fetched offer and the stored mission, and one that cannot be
 * parsed is logged and changes nothing on screen.
 */
#include "game/progression/MissionsController.h"

#include "engine/core/Log.h"
#include "game/base/UiControl.h"
#include "game/progression/GoalRecord.h"

void MissionsController::Declare(engine::TypeBuilder<MissionsController>& t) {
  using C = MissionsController;
  DeclareShared(t);
  t.Field("iconRequire", &C::iconRequire)
      .Field("numRequire", &C::numRequire)
      .Field("iconResult", &C::iconResult)
      .Field("numResult", &C::numResult)
      .Routine("CheckValueMissions", &C::CheckOffer);
}

const GoalKind& MissionsController::Kind() const {
  // The order of the values follows GoalKind's members. The third must match the routine declared
  // above, because the base class books and cancels its checks by that name.
  static const GoalKind kind{"missions",
                             "MissionsiRun",
                             "CheckValueMissions",
                             "menuMissions",
                             "menuTitleMissions",
                             "menuNoteMissions",
                             "menuNoMissions",
                             Modules::dataMissionsUse,
                             Modules::dataMissionsNew,
                             Modules::dataMissionsOld,
                             Modules::newMissions,
                             Modules::autoGetMissions,
                             Modules::linkGetMissions,
                             &Modules::SaveDataMissions,
                             &Modules::ResetMissions,
                             &goal_record::UsableMission};
  return kind;
}

void MissionsController::SetValueContent(const std::string& data) {
  goal_record::Mission m;
  std::string why;
  if (!goal_record::ParseMission(data, m, &why)) return engine::Log("missions: cannot show \"" + data + "\": " + why);
  // A negative number turns into a huge size_t here, hence the separate test for >= 0 below.
  // ParseMission does not compare item or kind with the lists, so an index outside them gives an
  // empty picture name. For "a;b;1;30;0;500" the counts read "x30" and "x500".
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
