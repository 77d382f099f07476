// Fuzzes the data loader with every component type of the game: a file it
// refuses is a DataError (or a UsageError for a name that does not resolve)
// and leaves nothing behind; anything else thrown is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "content/DataLoader.h"
#include "engine/EngineTypes.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/base/Modules.h"

// A refused file leaves no object behind.
static void LeftNothing(const engine::World& world, const std::exception& e) {
  if (world.ObjectCount() == 0) return;
  std::fprintf(stderr, "%zu objects left behind after: %s\n", world.ObjectCount(), e.what());
  __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    return true;
  }();
  (void)registered;
  Modules::ResetToDefaults();
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::World world;
  try {
    content::DataLoader(world).LoadText(text, "fuzz.json");
  } catch (const engine::DataError& e) {
    LeftNothing(world, e);
  } catch (const engine::UsageError& e) {
    // A name that does not resolve (a routine, a trigger) as the objects came alive.
    LeftNothing(world, e);
  }
  return 0;
}
