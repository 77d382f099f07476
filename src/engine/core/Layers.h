#pragma once
// Named layers, 0 to 31, shared by the whole process. Layer 0 is "Default".
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  // Index of a layer name; -1 when unknown.
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  // Defines a layer name at the first free index (or returns the existing one).
  static int Define(std::string_view name);
  // Bit mask of the named layers; unknown names throw UsageError.
  static uint32_t Mask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t kAll = 0xffffffffu;
};

}  // namespace engine
