/*
 * Adds AudioSource to the type registry when RegisterSoundTypes is called.
 */
#include "engine/EngineTypes.h"
#include "engine/core/TypeInfo.h"
#include "engine/sound/AudioSource.h"

namespace engine {

void RegisterSoundTypes() { TypeRegistry::Register<AudioSource>(); }

}  // namespace engine
