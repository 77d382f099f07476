/*
 * Offers dialog animations two routines, one hiding the dialog object and one playing its sound.
 */
#include "game/presentation/DeactiveMessageBox.h"

#include "engine/core/GameObject.h"
#include "game/base/Modules.h"

void DeactiveMessageBox::DeactiveBox() { gameObject()->SetActive(false); }

void DeactiveMessageBox::PlayAudioShow() { Modules::PlayAudioClipFree(Modules::audioShowMessage, false); }
