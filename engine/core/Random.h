#pragma once
// The one seeded random source of the game. Integer ranges exclude the maximum, float ranges
// include it. Deterministic for a seed on every platform (no std distributions).
#include <cstdint>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    int Range(int minInclusive, int maxExclusive);     // min when the range is empty
    float Range(float minInclusive, float maxInclusive);
    float Value();                                      // [0, 1]

private:
    uint64_t m_State[2] = {1, 2};
};

// Static front of the current engine's source.
class Random {
public:
    static void InitState(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();
};

}  // namespace engine
