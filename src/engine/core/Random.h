#pragma once
// The one seeded random source of the process. Same seed, same sequence, on
// every platform (own generator, not the standard library's distributions).
#include <cstdint>

namespace engine {

class Random {
 public:
  // Restarts the sequence from a seed.
  static void Seed(uint64_t seed);
  static uint64_t CurrentSeed();
  // Whole number in [a, b); returns a when b <= a.
  static int Range(int a, int b);
  // Float in [a, b], both ends reachable.
  static float Range(float a, float b);
  // Float in [0, 1].
  static float Value();
  // Raw 64 random bits.
  static uint64_t Next();
};

}  // namespace engine
