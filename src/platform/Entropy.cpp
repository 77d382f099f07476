#include "platform/Entropy.h"

#include <random>

namespace platform {

uint64_t EntropyBits() {
  // random_device reads the kernel's source (getrandom) with libstdc++.
  std::random_device rd;
  return static_cast<uint64_t>(rd()) << 32 | rd();
}

}  // namespace platform
