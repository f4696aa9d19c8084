/*
 * Produces repeatable random numbers from a two-word xorshift state and shapes them into integers
 * and floats. Seeding fills both words, every draw advances them through NextU32, and the Random
 * functions forward to the source held by the current engine. Results depend on how many draws
 * came before, so adding one shifts all that follow.
 */
#include "engine/core/Random.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void RandomSource::Seed(uint64_t seed) {
    m_State[0] = SplitMix(seed);
    m_State[1] = SplitMix(seed);
    // Two zero words would yield zeros forever, since shifts and xors cannot leave that state.
    if (m_State[0] == 0 && m_State[1] == 0) m_State[1] = 1;
}

uint32_t RandomSource::NextU32() {
    // xorshift128+
    uint64_t s1 = m_State[0];
    const uint64_t s0 = m_State[1];
    m_State[0] = s0;
    s1 ^= s1 << 23;
    m_State[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return uint32_t((m_State[1] + s0) >> 32);
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % span);
    uint64_t r;
    // For a span of 6, 2^32 % 6 is 4, so draws from 4294967292 up are retried.
    do {
        r = NextU32();
    } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

// The top 24 bits fit a float exactly, and dividing by 2^24 - 1 lets 1 itself come up.
float RandomSource::Value() { return float(NextU32() >> 8) / float((1u << 24) - 1); }

float RandomSource::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

void Random::InitState(uint64_t seed) { Engine::Current().GetRandom().Seed(seed); }
int Random::Range(int a, int b) { return Engine::Current().GetRandom().Range(a, b); }
float Random::Range(float a, float b) { return Engine::Current().GetRandom().Range(a, b); }
float Random::Value() { return Engine::Current().GetRandom().Value(); }

}  // namespace engine
