/*
 * Gathers a segment's obstacles, collectibles and alternatives into flat lists, then puts them
 * back in place and lets each decide again whenever the segment is reused. GetStart has to run
 * first, because Restart and OnUpdate work only from its lists. Restart either resets everything
 * in the call or just arms a cursor that OnUpdate advances a few entries per frame. Both routes
 * share ResetInstead and ResetDisplay and finish the alternatives before the displays.
 */
#include "game/world/TerrainInformation.h"

#include "game/base/Modules.h"
#include "game/world/BarrierController.h"
#include "game/world/ItemInformation.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;

// The collected lists and the restart cursor are left out, as GetStart and Restart fill them at
// run time.
void TerrainInformation::Declare(engine::TypeBuilder<TerrainInformation>& t) {
  t.Field("codeTerrain", &TerrainInformation::codeTerrain)
      .Field("lengthTerrain", &TerrainInformation::lengthTerrain)
      .Field("listTerrainRan", &TerrainInformation::listTerrainRan)
      .Field("percentRan", &TerrainInformation::percentRan)
      .Field("supportMenu", &TerrainInformation::supportMenu)
      .Field("objectTwoSide", &TerrainInformation::objectTwoSide)
      .Field("containDisplays", &TerrainInformation::containDisplays)
      .Field("containInsteads", &TerrainInformation::containInsteads)
      .Field("coinDisplays", &TerrainInformation::coinDisplays)
      .Field("coinInsteads", &TerrainInformation::coinInsteads)
      .Field("listObjectChilds", &TerrainInformation::listObjectChilds)
      .Field("handelPerTime", &TerrainInformation::handelPerTime);
}

namespace {

void AppendChildren(GameObject* parent, std::vector<Ref<GameObject>>& out) {
  if (!parent) return;
  for (Transform* c : parent->transform().children()) out.emplace_back(c->gameObject());
}

void AppendGrandchildren(GameObject* parent, std::vector<Ref<GameObject>>& out) {
  if (!parent) return;
  for (Transform* group : parent->transform().children()) AppendChildren(group->gameObject(), out);
}

}  // namespace

void TerrainInformation::GetStart() {
  // Clearing first keeps a repeated call from listing entries twice.
  listDisplays.clear();
  listInsteads.clear();
  listOriginPointDisplays.clear();
  listOriginPointInsteads.clear();
  AppendChildren(containDisplays.Get(), listDisplays);
  AppendChildren(containInsteads.Get(), listInsteads);
  // Coins sit in groups: the coins themselves are re-rolled, not the group.
  AppendGrandchildren(coinDisplays.Get(), listDisplays);
  AppendGrandchildren(coinInsteads.Get(), listInsteads);
  for (const Ref<GameObject>& ref : listObjectChilds) {
    GameObject* o = ref.Get();
    if (!o) continue;
    // An entry that is itself an obstacle or collectible is listed directly; any other counts as a
    // group whose children are listed.
    if (o->GetComponent<BarrierController>() || o->GetComponent<ItemInformation>())
      listDisplays.push_back(ref);
    else
      AppendChildren(o, listDisplays);
  }
  // Index i must match in both lists, as the resets pair them. Positions are read as they stand
  // now, so call this before anything moves the children.
  for (const Ref<GameObject>& d : listDisplays) listOriginPointDisplays.push_back(d->transform().localPosition());
  for (const Ref<GameObject>& d : listInsteads) listOriginPointInsteads.push_back(d->transform().localPosition());
}

void TerrainInformation::ShowAndDecide(GameObject& display) {
  display.SetActive(true);
  if (auto* barrier = display.GetComponent<BarrierController>())
    barrier->CallStart();
  else if (auto* item = display.GetComponent<ItemInformation>())
    item->CallStart();
  // Anything else is a level-data mistake the lint test reports; it just stays shown.
}

void TerrainInformation::ResetInstead(size_t i) {
  GameObject* o = listInsteads[i].Get();
  if (!o) return;
  o->transform().SetLocalPosition(listOriginPointInsteads[i]);
  o->SetActive(false);
}

void TerrainInformation::ResetDisplay(size_t i) {
  GameObject* o = listDisplays[i].Get();
  if (!o) return;
  o->transform().SetLocalPosition(listOriginPointDisplays[i]);
  // Runs after the position is restored, so CallStart begins from the original place.
  ShowAndDecide(*o);
}

void TerrainInformation::Restart(bool handleSafe) {
  if (GameObject* side = objectTwoSide.Get()) side->SetActive(Modules::reducedEffect != 2);
  if (handleSafe) {
    // Rewinding the cursor makes a restart during an unfinished one begin again from the first
    // alternative.
    runReset = 0;
    typeReset = 0;
    startReset = true;
    return;
  }
  // Cancels a spread restart still under way, which would otherwise roll the displays again.
  startReset = false;
  // Alternatives first: a display that gives way shows its alternative,
  // which must not be hidden again afterwards.
  for (size_t i = 0; i < listInsteads.size(); ++i) ResetInstead(i);
  for (size_t i = 0; i < listDisplays.size(); ++i) ResetDisplay(i);
}

void TerrainInformation::OnUpdate() {
  if (!startReset || handelPerTime <= 0) return;
  // Changing phase also costs a step. With 3 alternatives, 8 displays and 10 steps, the first
  // frame does 3 resets, the change and 6 displays; the second does the last 2 and stops.
  for (int step = 0; step < handelPerTime; ++step) {
    if (typeReset == 0) {
      if (runReset < static_cast<int>(listInsteads.size())) {
        ResetInstead(static_cast<size_t>(runReset));
        ++runReset;
      } else {
        runReset = 0;
        typeReset = 1;
      }
    } else {
      if (runReset >= static_cast<int>(listDisplays.size())) {
        runReset = 0;
        typeReset = 0;
        startReset = false;
        return;
      }
      ResetDisplay(static_cast<size_t>(runReset));
      ++runReset;
    }
  }
}
