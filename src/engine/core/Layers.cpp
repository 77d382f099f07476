/*
 * Maps layer names to bit positions through one table of 32 strings, where an empty string marks a
 * free index. Define adds names to the table, and the lookups and Mask read it.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/TypeInfo.h"

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[2] = "IgnoreRaycast";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& n = Names();
  // Free entries are skipped, so an empty name gives -1 and not the first free index.
  for (size_t i = 0; i < n.size(); ++i)
    if (!n[i].empty() && n[i] == name) return static_cast<int>(i);
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return Names()[static_cast<size_t>(layer)];
}

int Layers::Define(std::string_view name) {
  if (int existing = NameToLayer(name); existing >= 0) return existing;
  auto& n = Names();
  // The search starts at 8, so indices 1, 3, 4, 6 and 7 are not handed out here.
  for (size_t i = 8; i < n.size(); ++i) {
    if (n[i].empty()) {
      n[i] = std::string(name);
      return static_cast<int>(i);
    }
  }
  throw UsageError("no free layer for " + std::string(name));
}

uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto nm : names) {
    const int l = NameToLayer(nm);
    if (l < 0) throw UsageError("unknown layer " + std::string(nm));
    // The unsigned 1 keeps the shift valid for layer 31; "UI" at 5 adds 32.
    m |= 1u << l;
  }
  return m;
}

}  // namespace engine
