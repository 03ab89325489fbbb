// xoshiro256** seeded through splitmix64: fast, well mixed and the same on every standard library.
#include "platform/random.h"

namespace lt {
namespace {

// Keeps one process-wide generator state that both Range overloads draw from through NextU64. Seed
// expands a single number into the four words with SplitMix; a draw or a State call made before
// that seeds with 1, so unseeded runs repeat too. Every draw advances the shared state, so adding,
// dropping or reordering calls changes all later results. Nothing here locks.
uint64_t g_state[4];
bool g_seeded = false;

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

void EnsureSeeded() {
  if (!g_seeded) Random::Seed(1);
}

}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (auto& s : g_state) s = SplitMix(x);
  g_seeded = true;
}

uint64_t Random::NextU64() {
  EnsureSeeded();
  const uint64_t result = Rotl(g_state[1] * 5, 7) * 9;
  const uint64_t t = g_state[1] << 17;
  g_state[2] ^= g_state[0];
  g_state[3] ^= g_state[1];
  g_state[1] ^= g_state[2];
  g_state[0] ^= g_state[3];
  g_state[2] ^= t;
  g_state[3] = Rotl(g_state[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  // An empty or reversed range returns without drawing, so the stream does not move.
  if (max <= min) return min;
  // Lemire's nearly-divisionless method with rejection: exactly uniform.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  uint64_t x = NextU64() >> 32;
  uint64_t m = x * span;
  uint64_t low = m & 0xFFFFFFFFull;
  if (low < span) {
    // This is 2^32 mod span. For span 6 it is 4, so low values 0 to 3 are redrawn, and one call
    // may use several draws.
    const uint64_t threshold = (0x100000000ull - span) % span;
    while (low < threshold) {
      x = NextU64() >> 32;
      m = x * span;
      low = m & 0xFFFFFFFFull;
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

float Random::Range(float min, float max) {
  // 24 random bits over 2^24 - 1 steps, so both ends can come up.
  const float unit = static_cast<float>(NextU64() >> 40) / 16777215.0f;
  return min + (max - min) * unit;
}

uint64_t Random::State() {
  EnsureSeeded();
  // Differing rotations keep equal words from cancelling in the XOR. Reading this does not step
  // the stream.
  return g_state[0] ^ Rotl(g_state[1], 13) ^ Rotl(g_state[2], 29) ^ Rotl(g_state[3], 43);
}

}  // namespace lt
