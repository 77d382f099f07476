/*
 * Supplies the challenge half of the shared goal dialog: Kind binds the base class to the
 * challenge fields and texts, and SetValueContent joins the letters of a parsed record back into
 * one word. A record that cannot be parsed is logged and leaves the word as it was.
 */
#include "game/progression/ChallengeController.h"

#include "engine/core/Log.h"
#include "game/base/UiControl.h"
#include "game/progression/GoalRecord.h"

void ChallengeController::Declare(engine::TypeBuilder<ChallengeController>& t) {
  using C = ChallengeController;
  DeclareShared(t);
  t.Field("textValueText", &C::textValueText).Routine("CheckValueChallenge", &C::CheckOffer);
}

const GoalKind& ChallengeController::Kind() const {
  // Built once and filled by position, so neighbours of the same type can be swapped unnoticed.
  // The references let GoalDialog write straight to Modules, and checkRoutine must equal the
  // routine name given in Declare.
  static const GoalKind kind{"challenge",
                             "ChallengeiRun",
                             "CheckValueChallenge",
                             "menuChallenge",
                             "menuTitleChallenge",
                             "menuNoteChallenge",
                             "menuNoChallenge",
                             Modules::dataChallengeUse,
                             Modules::dataChallengeNew,
                             Modules::dataChallengeOld,
                             Modules::newChallenge,
                             Modules::autoGetChallenge,
                             Modules::linkGetChallenge,
                             &Modules::SaveDataChallenge,
                             &Modules::ResetChallenge,
                             &goal_record::UsableChallenge};
  return kind;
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
