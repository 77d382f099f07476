#pragma once
// Small helpers the game's screens share: labels, pictures and the "Tri..."
// triggers of panels and dialogs.
//
// A trigger goes to the object's animator; without one, to the first
// component that registered a routine of that name (the camera's menu
// moves). Without one, "TriOpen" simply shows the object and "TriClose"
// hides it, which is what the dialogs' open and close animations end in.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace UiControl {

// Writes a label's text; objects without a Text are skipped.
void SetText(engine::GameObject* label, const std::string& text);
// Shows a field of the text table in the current language, in the font the
// table gives it: set A or B of the language, or ('-') the label's own set
// in the language's fonts.
void SetLocalized(engine::GameObject* label, const std::string& field);
// One item of a nested field, the same way.
void SetLocalizedItem(engine::GameObject* label, const std::string& field, size_t item);
// A text built from table texts (a caption and a number) in set 'A' or 'B'
// of the current language ('-': the label's own set).
void SetTextInFont(engine::GameObject* label, const std::string& text, char fontSet);
// A field of the text table in the current language, drawn in the label's
// set A or B of whatever language is shown (the dialogs' titles and notes).
void SetLocalizedInSet(engine::GameObject* label, const std::string& field, engine::FontSet set);
// The label's text, or "" when there is none.
std::string GetText(const engine::GameObject* label);
// Sets the picture of an image object; objects without an Image are skipped.
void SetPicture(engine::GameObject* image, const std::string& picture);
// Shows or hides an image's picture (the object stays active).
void ShowPicture(engine::GameObject* image, bool shown);
// Fires a named trigger on the object (see above). False when nothing took it.
bool FireTrigger(engine::GameObject* object, const std::string& trigger);
// Dialog pattern: activate, then "TriOpen"; close with "TriClose".
void OpenBox(engine::GameObject* box);
void CloseBox(engine::GameObject* box);
// Active in the hierarchy (an empty reference counts as not shown).
bool IsShown(const engine::GameObject* object);
// Shown, and no sibling after it (drawn over it) is shown: the dialog the
// back key belongs to when dialogs stack.
bool IsFrontmost(const engine::GameObject* box);
// True once per frame when the back key went down this frame, for the
// frontmost dialog that takes it: a dialog that closes at once must not
// hand the same press on to the one behind it.
bool TakeBackKey(const engine::GameObject* box);
void SetActive(engine::GameObject* object, bool on);
// Destroys every child of the object at the end of the frame.
void DestroyChildren(engine::GameObject* parent);

}  // namespace UiControl
