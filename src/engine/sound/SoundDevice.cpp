/*
 * Holds the process's current device and its clip cache. Clip looks in the cache, then asks the
 * clip source, then the synthesiser, and keeps what it finds. SetClipSource empties that cache.
 */
#include "engine/sound/SoundDevice.h"

#include <map>
#include <memory>

#include "engine/sound/SoundSynth.h"

namespace engine {
namespace {
NullSoundDevice gNull;
SoundDevice* gDevice = &gNull;
std::map<std::string, std::unique_ptr<AudioClip>>& Library() {
  static std::map<std::string, std::unique_ptr<AudioClip>> lib;
  return lib;
}
Sound::ClipSource& Source() {
  static Sound::ClipSource source;
  return source;
}
}  // namespace

float Sound::effectsVolume = 1.0f;
float Sound::musicVolume = 1.0f;

SoundDevice& Sound::Device() { return *gDevice; }
void Sound::SetDevice(SoundDevice* device) { gDevice = device ? device : &gNull; }

void Sound::SetClipSource(ClipSource source) {
  Source() = std::move(source);
  // This destroys the clips, so pointers that Clip returned earlier are no longer valid.
  Library().clear();
}

const AudioClip* Sound::Clip(const std::string& name) {
  auto& lib = Library();
  if (auto it = lib.find(name); it != lib.end()) return it->second.get();
  AudioClip c;
  // A source that returns true without samples counts as a miss, and the synthesiser is tried.
  if (Source() && Source()(name, c) && !c.samples.empty()) {
    c.name = name;
    auto [it, _] = lib.emplace(name, std::make_unique<AudioClip>(std::move(c)));
    return it->second.get();
  }
  c = SoundSynth::Make(name);
  // A miss is not cached, so the source is asked again next time.
  if (c.samples.empty()) return nullptr;
  auto [it, _] = lib.emplace(name, std::make_unique<AudioClip>(std::move(c)));
  return it->second.get();
}

void Sound::LoadBuiltInClips() {
  for (const std::string& n : SoundSynth::ClipNames()) Clip(n);
}

}  // namespace engine
