#pragma once
// Makes every engine component type creatable from data files by name.

namespace engine {

void RegisterEngineTypes();

// One per subsystem, called by RegisterEngineTypes.
void RegisterRenderTypes();
void RegisterPhysicsTypes();
void RegisterAnimationTypes();
void RegisterUiTypes();
void RegisterSoundTypes();

}  // namespace engine
