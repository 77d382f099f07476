/*
 * Keeps a shared list of labels that have been enabled, so that RefreshAll can update the visible
 * ones after a language change. OnEnable adds a label and refreshes it, and OnDestroy takes it
 * out.
 */
#include "game/presentation/LocalizedText.h"

#include <vector>

#include "game/base/UiControl.h"

namespace {
// The labels that have been shown: hidden ones refresh when shown again.
std::vector<engine::Ref<LocalizedText>>& Live() {
  static std::vector<engine::Ref<LocalizedText>> list;
  return list;
}
}  // namespace

void LocalizedText::Refresh() {
  if (textName.empty()) return;
  if (item >= 0)
    UiControl::SetLocalizedItem(gameObject(), textName, static_cast<size_t>(item));
  else
    UiControl::SetLocalized(gameObject(), textName);
}

void LocalizedText::OnEnable() {
  auto& live = Live();
  bool known = false;
  // OnEnable runs again at every showing, so a label already listed is not added twice.
  for (auto& r : live) known = known || r.Get() == this;
  if (!known) live.push_back(engine::Ref<LocalizedText>(this));
  Refresh();
}

void LocalizedText::OnDestroy() {
  auto& live = Live();
  std::erase_if(live, [this](const engine::Ref<LocalizedText>& r) { return !r.Get() || r.Get() == this; });
}

void LocalizedText::RefreshAll() {
  auto& live = Live();
  // Dead entries must go first, because the loop below uses the references without a null check.
  std::erase_if(live, [](const engine::Ref<LocalizedText>& r) { return !r.Get(); });
  for (auto& r : live)
    if (r.Get()->gameObject()->activeInHierarchy()) r.Get()->Refresh();
}
