#include "game/base/GameAudio.h"

#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundDevice.h"
#include "game/base/Modules.h"

namespace GameAudio {

bool PlayOnce(const std::string& clip) {
  if (clip.empty() || Modules::volumeAction < 1 || !engine::Sound::Clip(clip)) return false;
  for (const GameObjectRef& ref : Modules::audioSource) {
    engine::GameObject* o = ref.Get();
    auto* player = o ? o->GetComponent<engine::AudioSource>() : nullptr;
    if (!player || player->isPlaying()) continue;
    player->clip = clip;
    player->pitch = 1.0f;
    player->loop = false;
    player->Play();
    return true;
  }
  return false;
}

void PlayLoop(const std::string& clip, engine::GameObject* on) {
  if (!on || clip.empty() || !engine::Sound::Clip(clip)) return;
  auto* player = on->GetComponent<engine::AudioSource>();
  if (!player) player = on->AddComponent<engine::AudioSource>();
  player->clip = clip;
  player->music = true;
  player->loop = true;
  player->volume = Modules::volumeBackground >= 1 ? 1.0f : 0.0f;
  player->Play();
}

}  // namespace GameAudio
