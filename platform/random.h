// The shared random generator: one seedable stream for the whole game, so a seed fixes a run.
#pragma once

#include <cstdint>

namespace lt {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Uniform integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  // Uniform float in [min, max], both ends included.
  static float Range(float min, float max);
  static float Value() { return Range(0.0f, 1.0f); }  // [0, 1]
  static uint64_t NextU64();
  static uint64_t State();  // for determinism hashes
};

}  // namespace lt
