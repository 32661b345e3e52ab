#pragma once
// The engine's noise source: one white or pink noise stream per block, shared by all voices.
//
// Each voice reads the stream through its own ModulationSignal, voice v with a fixed delay of
// v samples, so that voices are not in phase with each other. The random numbers come from a
// chaotic logistic map with a fixed start value (a render repeats exactly); pink noise is the
// white stream through Paul Kellet's refined pink filter. Both colours pass a first-order
// high-pass at 70 Hz with a gain of 0.25, whose coefficients keep their Init-rate values.
//
// Threading: Init, SetSampleRate and Free on the engine's set-up path; the rest on the audio
// thread. Nothing here allocates after Init, locks or throws.

#include "engine/types/EngineTypes.h"

#include <cstdint>
#include <memory>

namespace TarnixEngine {

struct NoiseGeneratorCommand
{
    int32_t mVoiceCount = kMaxVoices;   // Init with code 36, command 36
    int32_t mBlockFrames = kBlockSize;  // Init with code 36
    int32_t mHistoryLength = kHistory;  // Init with code 36
    int32_t mVoice = 0;                 // command 38
    int32_t mVoiceState = kVoiceIdle;   // command 38
    int32_t mMode = 3;                  // command 39: 3 white, any other value pink
};

class NoiseGenerator
{
public:
    static constexpr int kCommandVoiceCount = 36;
    static constexpr int kCommandVoiceState = 38;
    static constexpr int kCommandMode = 39;
    static constexpr int kModeWhite = 3;
    static constexpr int kModePink = 5;

    NoiseGenerator() = default;
    NoiseGenerator(const NoiseGenerator&) = delete;
    NoiseGenerator& operator=(const NoiseGenerator&) = delete;

    // With code 36 the voice count, block frames and history come from the command, otherwise
    // 1, 44 and 12. Returns 0, or 1 when the buffer cannot be allocated.
    int Init(const NoiseGeneratorCommand& command, int code, float sampleRate);
    // Stores the rate only: the high-pass keeps its Init coefficients.
    void SetSampleRate(float sampleRate);
    void Free();
    int HandleCommand(const NoiseGeneratorCommand& command, int code);

    // Voice v's signal (the stream delayed by v samples), counting one consumer; null for a
    // voice out of range or before Init.
    ModulationSignal* GetSource(int voice);
    void ReleaseSource(int voice);

    // Renders one block while some consumer holds a signal; after the last one left, clears
    // the buffer once.
    void Process();

    int GetMode() const { return mMode; }
    int GetVoiceState(int voice) const;

private:
    static constexpr int kMaxBlockFrames = 4096;
    static constexpr int kMaxHistory = 4096;

    int mVoiceCount = 0;
    int mBlockFrames = 0;
    int mHistory = 0;
    int mOffset = 0;  // history + kMaxVoices
    float mSampleRate = 0.0f;
    float mSampleTime = 0.0f;
    std::unique_ptr<float[]> mBuffer;
    ModulationSignal mSignal[kMaxVoices];
    int mVoiceState[kMaxVoices] = {};
    int mMode = kModeWhite;

    double mX = 0.0;
    double mR = 0.0;
    float mPink[7] = {};
    float mPreviousInput = 0.0f;
    float mPreviousOutput = 0.0f;
    float mGain = 0.0f;
    float mPole = 0.0f;

    int mConsumers = 0;
    bool mActive = false;
    bool mClearOnce = false;
};

}  // namespace TarnixEngine
