/*
 * Hands the animation components to the type registry, which must happen before data files can
 * create them by name.
 */
#include "engine/EngineTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/TypeInfo.h"

namespace engine {

void RegisterAnimationTypes() {
  TypeRegistry::Register<ClipLibrary>();
  TypeRegistry::Register<Animation>();
  TypeRegistry::Register<Animator>();
  TypeRegistry::Register<ParticleEmitter>();
}

}  // namespace engine
