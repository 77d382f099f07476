// The registry's goal routines: progress of the active mission and
// challenge, and the run-screen panels that show it.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/progression/GoalRecord.h"

using engine::GameObject;

// Unpacks the active record into the fields the run works with and sets the progress back to 0,
// which also happens when the dialog opens on an active mission. With no active mission the old
// values stay.
void Modules::ResetMissions() {
  if (dataMissionsUse.empty()) return;
  goal_record::Mission m;
  std::string why;
  if (!goal_record::ParseMission(dataMissionsUse, m, &why)) {
    // A stored record that cannot be read would show and pay nonsense.
    engine::Log("missions: stored mission dropped: " + why);
    // Once this is empty, the dialog fetches an offer the next time it opens.
    dataMissionsUse.clear();
    SaveDataMissions();
    return;
  }
  indexItemMissions = m.item;
  totalItemMissions = m.total;
  indexBonusMissions = m.kind;
  totalBonusMissions = m.amount;
  runItemMissions = 0;
}

void Modules::ResetChallenge() {
  if (dataChallengeUse.empty()) return;
  goal_record::Challenge c;
  std::string why;
  if (!goal_record::ParseChallenge(dataChallengeUse, c, &why)) {
    engine::Log("challenge: stored challenge dropped: " + why);
    dataChallengeUse.clear();
    SaveDataChallenge();
    return;
  }
  listTextRequire = c.letters;
  listTextColect.clear();
  indexBonusChallenge = c.kind;
  // Drawn afresh on each reset; "5,10" gives 5 to 9. ParseChallenge has made sure that max is
  // above min.
  totalBonusChallenge = engine::Random::Range(c.min, c.max);
}

// Shows progress as "3/30". An item index outside the list leaves the icon as it was, and the
// label sits inside an object of the same name, hence the double lookup.
void Modules::UpdateValueMissions() {
  GameObject* panel = panelMissions.Get();
  if (!panel) return;
  const size_t i = static_cast<size_t>(indexItemMissions);
  if (indexItemMissions >= 0 && i < listMissions.size())
    UiControl::SetPicture(GetChildObject(panel, "IconMissions"), listMissions[i].icon);
  SetText(GetChildObject(GetChildObject(panel, "TextMissions"), "TextMissions"),
          std::to_string(runItemMissions) + "/" + std::to_string(totalItemMissions));
}

void Modules::UpdateValueChallenge() {
  GameObject* panel = panelChallenge.Get();
  GameObject* content = GetChildObject(panel, "Content");
  GameObject* first = GetChildObject(content, "Text");
  // The first letter has to be a direct child of the content, because its copies are placed there
  // by offsets from its local position.
  if (!first || first->transform().parent() != &content->transform()) return;
  engine::World& world = first->world();
  // Clears the row before it is filled again. The first letter stays as the template for the
  // copies, and any other child named "Text" stays too.
  for (engine::Transform* child : content->transform().children())
    if (child->gameObject() != first && child->gameObject()->name != "Text") world.Destroy(child->gameObject());
  // The letters stand side by side, one cell of the first letter's width apart.
  const auto* cell = first->GetComponent<engine::RectTransform>();
  const float step = cell ? cell->sizeDelta.x : 24.0f;
  const engine::Vec3 origin = first->transform().localPosition();
  const engine::Color done(1.0f, 0.92f, 0.016f, 1.0f);
  const engine::Color open(0.0f, 40.0f / 255.0f, 70.0f / 255.0f, 1.0f);
  // Only the number of collected letters counts here, not which they are: with "RUN" and two
  // collected, R and U get the done colour and N the open one. At a width of 24 they stand at
  // offsets 0, 24 and 48.
  const size_t collected = listTextColect.size();
  for (size_t i = 0; i < listTextRequire.size(); ++i) {
    GameObject* letter = i == 0 ? first : world.Instantiate(first, content);
    if (i > 0) letter->transform().SetLocalPosition(origin + engine::Vec3(step * static_cast<float>(i), 0.0f, 0.0f));
    if (auto* text = letter->GetComponent<engine::Text>()) {
      text->text = listTextRequire[i];
      text->color = i < collected ? done : open;
    }
  }
  // With no word the first cell stays empty rather than showing an old letter.
  if (listTextRequire.empty()) SetText(first, "");
}
