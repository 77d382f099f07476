/*
 * Draws every random number from one shared state, so an extra draw anywhere shifts all later
 * results. Seed fills the state, Next advances it, and the Range and Value functions shape its
 * output.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
// xoshiro256** seeded through splitmix64: small, fast and portable.
struct State {
  uint64_t s[4];
  uint64_t seed;
};

State& St() {
  static State st = [] {
    State s{};
    return s;
  }();
  return st;
}

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

bool& Seeded() {
  static bool seeded = false;
  return seeded;
}
}  // namespace

void Random::Seed(uint64_t seed) {
  State& st = St();
  st.seed = seed;
  uint64_t x = seed;
  // SplitMix advances x on each call, so the four words differ even for seed 0. The state must not
  // be all zero, since the generator could never leave it.
  for (auto& v : st.s) v = SplitMix(x);
  Seeded() = true;
}

uint64_t Random::CurrentSeed() { return St().seed; }

uint64_t Random::Next() {
  // A draw before any Seed call gives the sequence of seed 0.
  if (!Seeded()) Seed(0);
  uint64_t* s = St().s;
  const uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Widening first keeps b - a from overflowing int. For Range(3, 7) the span is 4, and a raw draw
  // of 10 gives 3 + 2 = 5.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  return static_cast<int>(a + static_cast<int64_t>(Next() % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps so that 1.0 is reachable.
  return static_cast<float>(Next() >> 40) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

}  // namespace engine
