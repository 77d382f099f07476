/*
 * Registers the concrete collider types and the rigidbody with the type registry; the abstract
 * Collider is left out.
 */
#include "engine/EngineTypes.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
  TypeRegistry::Register<BoxCollider>();
  TypeRegistry::Register<SphereCollider>();
  TypeRegistry::Register<Rigidbody>();
}

}  // namespace engine
