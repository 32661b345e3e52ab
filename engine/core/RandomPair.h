#pragma once
// Two per-note random values in -1..1 (Source::kRandom1 and kRandom2), drawn at every voice
// start.
//
// Two 32-bit linear congruential states. By default they are seeded from two successive
// readings of the process clock (kept apart when the readings are equal, so that the two values
// differ), and every session differs; tests pass fixed seeds instead.

#include <cstdint>

namespace TarnixEngine {

class RandomPair
{
public:
    RandomPair();  // seeded from the process clock
    RandomPair(uint32_t seed1, uint32_t seed2) { Seed(seed1, seed2); }

    void Seed(uint32_t seed1, uint32_t seed2)
    {
        mState[0] = seed1;
        mState[1] = seed2;
    }

    // Advances both states; each value is the state read as a signed integer times 2^-31.
    void Next(float& first, float& second);

private:
    uint32_t mState[2] = {};
};

}  // namespace TarnixEngine
