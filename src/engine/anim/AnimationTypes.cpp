#include "engine/EngineTypes.h"

namespace engine {

void RegisterAnimationTypes() {}

}  // namespace engine
