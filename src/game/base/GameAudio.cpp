/*
 * Forwards each call to the clip players in Modules and keeps no state itself.
 */
#include "game/base/GameAudio.h"

#include "game/base/Modules.h"

namespace GameAudio {

void PlayOnce(const std::string& clip) { Modules::PlayAudioClipFree(clip, false); }

void PlayLoop(const std::string& clip, engine::GameObject* on) { Modules::PlayAudioClipLoop(clip, on); }

}  // namespace GameAudio
