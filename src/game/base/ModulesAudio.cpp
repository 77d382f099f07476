// The registry's sound players: one-shots from the pooled players with the
// rising coin pitch, and the looping music.
#include <string>

#include "engine/core/Time.h"
#include "engine/sound/AudioSource.h"
#include "engine/sound/SoundDevice.h"
#include "game/base/Modules.h"

void Modules::PlayAudioClipFree(const SoundClip& audio, bool typeCoin) {
  if (audio.empty() || volumeAction < 1 || !engine::Sound::Clip(audio)) return;
  const float now = engine::Time::time();
  if (typeCoin) {
    // Coins within 0.1 s of the last one that sounded are dropped before the pitch moves.
    if (oldTimePlayCoin > 0.0f && now - oldTimePlayCoin < 0.1f) return;
    // The gap counts from the previous accepted coin, so first coins at 1.0, 1.3 and 1.6 s get the
    // minimum pitch, then one and two steps more, up to the cap.
    if (oldTime == 0.0f || now - oldTime >= 0.5f) {
      pitchCoin = minPitchCoin;
    } else {
      pitchCoin += numChangePith;
      if (pitchCoin > maxPitchCoin) pitchCoin = maxPitchCoin;
    }
    oldTime = now;
  }
  // The first idle player takes the clip; if none is idle, the sound is dropped.
  for (const GameObjectRef& ref : audioSource) {
    engine::GameObject* o = ref.Get();
    auto* player = o ? o->GetComponent<engine::AudioSource>() : nullptr;
    if (!player || player->isPlaying()) continue;
    player->clip = audio;
    player->loop = false;
    player->pitch = typeCoin ? pitchCoin : 1.0f;
    // Stamped only once a player is found, so a coin that got none does not hold back the next.
    if (typeCoin) oldTimePlayCoin = now;
    player->Play();
    return;
  }
}

void Modules::PlayAudioClipLoop(const SoundClip& audio, engine::GameObject* tran) {
  if (!tran || audio.empty() || !engine::Sound::Clip(audio)) return;
  auto* player = tran->GetComponent<engine::AudioSource>();
  if (!player) player = tran->AddComponent<engine::AudioSource>();
  player->clip = audio;
  player->music = true;
  player->loop = true;
  player->pitch = 1.0f;
  // Muted music still starts, at zero volume.
  player->volume = volumeBackground >= 1 ? 1.0f : 0.0f;
  player->Play();
}
