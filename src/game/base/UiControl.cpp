/*
 * Screens pass their objects here and mostly need no checks of their own, since null objects and
 * missing components are skipped. Text calls end in SetText or SetTextInFont, with the words and
 * font mark coming from GameTexts. Dialog calls end in FireTrigger, which looks for a taker in a
 * fixed order. The only state kept here is the frame in which the back key was last taken.
 */
#include "game/base/UiControl.h"

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/AllLanguages.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"

namespace UiControl {

void SetText(engine::GameObject* label, const std::string& text) {
  if (!label) return;
  if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
}

void SetTextInFont(engine::GameObject* label, const std::string& text, char fontSet) {
  if (!label) return;
  auto* t = label->GetComponent<engine::Text>();
  if (!t) return;
  // The language is read at the time of the call, so a label given set A or B keeps that font
  // until it is written again.
  const int lang = Modules::indexLanguage;
  if (fontSet == 'A' || fontSet == 'B') {
    t->fontSet = fontSet == 'A' ? engine::FontSet::A : engine::FontSet::B;
    t->font = fontSet == 'A' ? AllLanguages::FontA(lang) : AllLanguages::FontB(lang);
  } else {
    t->font.clear();  // drawn in the current language's fonts
  }
  t->text = text;
}

void SetLocalized(engine::GameObject* label, const std::string& field) {
  SetTextInFont(label, GameTexts::Get(field), GameTexts::FontOf(field));
}

void SetLocalizedInSet(engine::GameObject* label, const std::string& field, engine::FontSet set) {
  if (!label) return;
  // Only the set changes; a font name already on the label stays in place.
  if (auto* t = label->GetComponent<engine::Text>()) t->fontSet = set;
  SetText(label, GameTexts::Get(field));
}

void SetLocalizedItem(engine::GameObject* label, const std::string& field, size_t item) {
  SetTextInFont(label, GameTexts::GetItem(field, item), GameTexts::FontOf(field));
}

std::string GetText(const engine::GameObject* label) {
  if (!label) return "";
  const auto* t = label->GetComponent<engine::Text>();
  return t ? t->text : "";
}

void SetPicture(engine::GameObject* image, const std::string& picture) {
  if (!image) return;
  if (auto* i = image->GetComponent<engine::Image>()) i->sprite = picture;
}

void ShowPicture(engine::GameObject* image, bool shown) {
  if (!image) return;
  if (auto* i = image->GetComponent<engine::Image>()) i->SetEnabled(shown);
}

bool FireTrigger(engine::GameObject* object, const std::string& trigger) {
  if (!object) return false;
  // An animator takes every trigger, known to it or not, so the routines and the show or hide
  // fallback below are not tried.
  if (auto* animator = object->GetComponent<engine::Animator>()) {
    animator->SetTrigger(trigger);
    return true;
  }
  for (engine::Component* c : object->Components()) {
    if (c->Type().FindRoutine(trigger)) {
      c->CallRoutine(trigger);
      // Stops at the first match, so two components with the same routine name do not both run.
      return true;
    }
  }
  if (trigger == "TriOpen") {
    object->SetActive(true);
    return true;
  }
  if (trigger == "TriClose") {
    object->SetActive(false);
    return true;
  }
  return false;
}

void OpenBox(engine::GameObject* box) {
  if (!box) return;
  // Activated before the trigger, so the box is already on when its animator or routine receives
  // it.
  box->SetActive(true);
  FireTrigger(box, "TriOpen");
}

void CloseBox(engine::GameObject* box) { FireTrigger(box, "TriClose"); }

bool IsShown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

bool IsFrontmost(const engine::GameObject* box) {
  if (!IsShown(box)) return false;
  const engine::Transform* parent = box->transform().parent();
  if (!parent) return true;
  bool after = false;
  // Later siblings are drawn on top. With A, B and C in order and C hidden, B is frontmost and A
  // is not. activeSelf is enough for siblings, because the shared parent is known to be active.
  for (engine::Transform* sibling : parent->children()) {
    if (sibling == &box->transform())
      after = true;
    else if (after && sibling->gameObject()->activeSelf())
      return false;
  }
  return true;
}

bool TakeBackKey(const engine::GameObject* box) {
  // One value shared by all dialogs: if the front one takes the key in frame 120 and closes, the
  // next one asking in frame 120 is refused even though it is now frontmost.
  static int64_t takenFrame = -1;
  if (!engine::Input::GetKeyDown(engine::Key::Escape) && !engine::Input::GetKeyDown(engine::Key::Back)) return false;
  const int64_t frame = engine::Time::frameCount();
  if (frame == takenFrame || !IsFrontmost(box)) return false;
  // Marked only on success, so a covered dialog that asks first does not use up the press.
  takenFrame = frame;
  return true;
}

void SetActive(engine::GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

void DestroyChildren(engine::GameObject* parent) {
  if (!parent) return;
  // Destruction waits for the end of the frame, so the child list is not shortened during the
  // loop.
  for (engine::Transform* child : parent->transform().children()) parent->world().Destroy(child->gameObject());
}

}  // namespace UiControl
