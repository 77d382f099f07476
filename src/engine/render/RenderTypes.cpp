/*
 * Registers the concrete render components with TypeRegistry; MeshRenderer declares the Renderer
 * base's fields itself.
 */
#include "engine/EngineTypes.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Renderer.h"

namespace engine {

void RegisterRenderTypes() {
  TypeRegistry::Register<MeshRenderer>();
  TypeRegistry::Register<Camera>();
  TypeRegistry::Register<Environment>();
  TypeRegistry::Register<CurvedWorld>();
}

}  // namespace engine
