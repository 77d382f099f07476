#pragma once
// Bits from the operating system's entropy source, for what must differ
// between players even when the game's seeded source is fixed.
#include <cstdint>

namespace platform {

uint64_t EntropyBits();

}  // namespace platform
