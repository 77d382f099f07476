/*
 * Hands the shared bonus-text clip to Modules at each enable.
 */
#include "game/presentation/PlayAudioOnEnable.h"

#include "game/base/Modules.h"

void PlayAudioOnEnable::OnEnable() { Modules::PlayAudioClipFree(Modules::audioBonusText, false); }
