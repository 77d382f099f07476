#include "engine/EngineTypes.h"

namespace engine {

void RegisterPhysicsTypes() {}

}  // namespace engine
