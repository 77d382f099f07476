/*
 * Switches a button between two looks: both public calls go through Apply, which sets whether it
 * can be pressed and recolours its parts. The share-video helper picks the look from a hook and
 * does nothing when the object or its ButtonStatus is absent.
 */
#include "game/services/ButtonStatus.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/base/GameHooks.h"

namespace {
void Tint(const GameObjectRef& o, const engine::Color& c) {
  if (!o) return;
  if (auto* g = o->GetComponent<engine::Graphic>()) g->color = c;
}
}  // namespace

void ButtonStatus::Enable() { Apply(true); }
void ButtonStatus::Disable() { Apply(false); }

void ButtonStatus::Apply(bool on) {
  enabledLook_ = on;
  if (auto* b = GetComponent<engine::Button>()) b->SetInteractable(on);
  Tint(myBackground, on ? enableColorBackground : disableColorBackground);
  Tint(myText, on ? enableColorText : disableColorText);
  // The icon has no colours of its own and follows the text's.
  Tint(myIcon, on ? enableColorText : disableColorText);
}

void Modules::SetStatusButShareVideo(engine::GameObject* objButton) {
  auto* status = objButton ? objButton->GetComponent<ButtonStatus>() : nullptr;
  if (!status) return;
  // Without a recorder there is never a video to share.
  const bool available = GameHooks::videoAvailable && GameHooks::videoAvailable();
  if (available)
    status->Enable();
  else
    status->Disable();
}
