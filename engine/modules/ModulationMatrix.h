#pragma once
// The eight routes of the modulation matrix, per voice.
//
// Each route takes one input signal per voice, multiplies it by the route's amount for that
// voice and offers the product as a new source (Source::kMatrixRoute1 ..). A one-value input
// gives a one-value output; an audio-rate input gives a whole scaled block. Amounts glide with a
// one-pole whose coefficient is 1 at any audio rate, so a new amount is heard from the next
// block. A route renders only while some consumer holds it; the last release clears its buffers
// once, and a voice that stops playing has its buffers cleared once.
//
// Init and Free allocate and release; everything else runs on the audio thread between or inside
// blocks and never allocates.

#include "engine/modules/SignalBank.h"
#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

struct ModulationMatrixCommand
{
    int mBlockLength = kBlockSize;
    int mHistoryLength = kHistory;
    int mVoiceState = kVoiceIdle;
    int mVoiceCount = kMaxVoices;
    int mVoice = 0;
    int mRoute = 0;
    float mAmount = 1.0f;
};

class ModulationMatrix
{
public:
    static constexpr int kRoutes = 8;

    // Command numbers.
    static constexpr int kSetAmount = 1;
    static constexpr int kSetVoiceState = 2;
    static constexpr int kSetVoiceCount = 5;

    ModulationMatrix() = default;
    ModulationMatrix(const ModulationMatrix&) = delete;
    ModulationMatrix& operator=(const ModulationMatrix&) = delete;

    // With code kSetVoiceCount the block, history and voice count come from the command; any
    // other code gives 44, 12 and 32. Returns 0, or 1 after freeing when allocation fails.
    int Init(const ModulationMatrixCommand& command, int code, int sampleRate);
    void SetSampleRate(float sampleRate);
    void Free();

    // kSetAmount: target amount of (route, voice), both clamped; kSetVoiceState: the voice's
    // state in every route; kSetVoiceCount: voice count, at most 32. Other codes do nothing.
    void HandleCommand(const ModulationMatrixCommand& command, int code);

    // The output of (route, voice), counting one consumer of the route.
    ModulationSignal* GetSource(int route, int voice);
    void ReleaseSource(int route);
    // The input of (route, voice); a null signal disconnects.
    int Connect(int route, ModulationSignal* signal, int voice);
    void Disconnect(int route, int voice);

    void Process();

    bool IsRouteActive(int route) const { return mActive[ClampRoute(route)] != 0; }
    float GetAmount(int route, int voice) const
    {
        return mAmount[ClampRoute(route)][ClampVoice(voice)];
    }

private:
    static int ClampRoute(int route)
    {
        return route < 0 ? 0 : (route >= kRoutes ? kRoutes - 1 : route);
    }
    // The output of (route, voice) in the bank.
    static int Index(int route, int voice) { return route * kMaxVoices + voice; }

    float mSampleRate = 44100.0f;
    float mInverseSampleRate = 1.0f / 44100.0f;
    int mVoiceCount = kMaxVoices;
    int mBlockLength = kBlockSize;
    int mHistoryLength = 12;
    int mNeedsClear[kRoutes] = {};
    int mActive[kRoutes] = {};
    int mConsumers[kRoutes] = {};
    int mVoiceState[kRoutes][kMaxVoices] = {};
    int mRunning[kRoutes][kMaxVoices] = {};
    float mAmount[kRoutes][kMaxVoices] = {};
    float mTargetAmount[kRoutes][kMaxVoices] = {};
    float mSmoothing = 1.0f;
    ModulationSignal* mInput[kRoutes][kMaxVoices] = {};
    SignalBank<kRoutes * kMaxVoices> mOutputs;  // one output per route and voice
};

}  // namespace TarnixEngine
