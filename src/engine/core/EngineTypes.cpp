/*
 * Registers render, physics, animation, UI and sound types, in that order.
 */
#include "engine/EngineTypes.h"

namespace engine {

void RegisterEngineTypes() {
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  RegisterAnimationTypes();
  RegisterUiTypes();
  RegisterSoundTypes();
}

}  // namespace engine
