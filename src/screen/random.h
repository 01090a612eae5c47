#pragma once

#include <cstdint>
#include <random>

namespace cubenet {

// The program's random sequence: the same seed gives the same numbers on
// every platform and standard library. Each number is the top 24 bits of a
// 32-bit Mersenne Twister output over 2^24, so it is exact in single
// precision and always below 1.
class RandomSequence {
 public:
  void Seed(int seed) { engine_.seed(static_cast<std::uint32_t>(seed)); }
  float Next() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }

 private:
  std::mt19937 engine_{5489u};
};

}  // namespace cubenet
