#include "engine/EngineTypes.h"

namespace engine {

void RegisterSoundTypes() {}

}  // namespace engine
