#include "engine/core/RandomPair.h"

#include <ctime>

namespace TarnixEngine {

namespace {
uint32_t ClockMilliseconds()
{
    return static_cast<uint32_t>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
}
}  // namespace

RandomPair::RandomPair()
{
    const uint32_t first = ClockMilliseconds();
    uint32_t second = ClockMilliseconds();
    // Two readings a moment apart are nearly always equal, which would make the two values
    // of every pair equal too; the second state is then moved onto a stream of its own.
    if (second == first)
        second ^= 0x9E3779B9u;
    Seed(first, second);
}

void RandomPair::Next(float& first, float& second)
{
    constexpr float kScale = 1.0f / 2147483648.0f;
    float* out[2] = {&first, &second};
    for (int i = 0; i < 2; ++i)
    {
        mState[i] = mState[i] * 196314165u + 907633515u;
        *out[i] = static_cast<float>(static_cast<int32_t>(mState[i])) * kScale;
    }
}

}  // namespace TarnixEngine
