#pragma once
// The per-voice source mixer in front of the voice filter.
//
// Eight rows, each taking one input signal per voice, applying a smoothed per-voice level
// (optionally modulated by up to six level routes, 10^(2x) for a route sum x limited to
// +-1.1) and, when the row's soft-clip flag is on, a `SoftClipper` on audio-rate inputs.
// A row whose chain flag is 0 starts a sum in its own output; each following row whose chain
// flag is 1 adds its processed block into that sum. The engine chains rows 1-4 onto row 0
// (oscillators 1-3, noise, external input: the audio mix feeding the filter) and row 6 onto
// row 5 (the modulation mix). Row 4 also watches for overload: any sample above 0.9 after its
// level raises the overload flag (taken by `TakeOverload`), and its samples stay within +-4.
//
// Owned by the engine core; every operation runs on the audio thread. Buffers are allocated
// by Init only.

#include "engine/modules/RouteSlots.h"
#include "engine/modules/SignalBank.h"
#include "engine/modules/SoftClipper.h"
#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

struct SourceMixerCommand
{
    int32_t mVoiceCount = kMaxVoices;
    int32_t mBlockFrames = kBlockSize;
    int32_t mHistory = kHistory;
    int32_t mVoice = 0;
    int32_t mRow = 0;
    int32_t mState = kVoiceIdle;
    float mLevel = 0.0f;
    int32_t mChain = 0;
    int32_t mSoftClip = 0;
};

class SourceMixer
{
public:
    static constexpr int kRows = 8;
    static constexpr int kOverloadRow = 4;

    // Command numbers of HandleCommand (and the Init code that takes the sizes from the record).
    static constexpr int kCommandVoiceCount = 116;  // mVoiceCount (at most 32)
    static constexpr int kCommandVoiceState = 118;  // mVoice, mState, for all rows
    static constexpr int kCommandLevel = 119;       // mRow, mVoice, mLevel
    static constexpr int kCommandChain = 121;       // mRow (1..7), mChain
    static constexpr int kCommandSoftClip = 128;    // mRow, mSoftClip
    static constexpr int kCommandFreeRunOn = 129;
    static constexpr int kCommandFreeRunOff = 130;

    // Inputs of Connect / Disconnect.
    static constexpr int kInputRow = 0;         // the row's input signal
    static constexpr int kInputLevelRoute = 1;  // six level-route slots

    SourceMixer() = default;
    ~SourceMixer();
    SourceMixer(const SourceMixer&) = delete;
    SourceMixer& operator=(const SourceMixer&) = delete;

    // Allocates the 256 row buffers. With code 116 the voice count, block frames and history
    // come from the command, otherwise 1, 44 and 12. Returns 0, or 1 on allocation failure.
    int Init(const SourceMixerCommand& command, int code, int sampleRate);
    void SetSampleRate(float sampleRate);
    void Free();

    // Returns 0; unknown codes are ignored. Rows and voices are limited to their ranges.
    int HandleCommand(const SourceMixerCommand& command, int code);

    // Row input (always succeeds) or a level route (1 when all six slots are taken).
    int Connect(int input, const ModulationSignal* signal, int row, int voice, int key);
    void Disconnect(int input, int row, int voice, int key);

    // The output of (row, voice); counts a consumer of the row. Null before Init.
    ModulationSignal* GetSource(int row, int voice);
    void ReleaseSource(int row);

    // The overload flag, cleared by the read.
    int TakeOverload();

    // One block, after the oscillators and before the modulation matrix and the filter.
    void Process();

    // Level modulation factor of (row, voice): 1 with no route, else 10^(2x).
    float LevelModulation(int row, int voice) const;

private:
    struct Cell
    {
        const ModulationSignal* mInput = nullptr;
        RouteSlots mRoutes;
        float mLevelTarget = 0.0f;
        float mGain = 0.0f;
        int32_t mState = kVoiceIdle;
    };
    struct Row
    {
        int32_t mConsumers = 0;
        int32_t mClearOnce = 0;
        int32_t mChained = 0;
        int32_t mSoftClip = 0;
        SoftClipper mClipper;
    };

    bool IsRowActive(int row) const;
    // A cell's gain into its output block `out`; the input row also limits and reports.
    void ApplyRowGain(Cell& cell, float* out, float modulation);
    void ApplyInputGain(Cell& cell, float* out, float modulation);
    // The output of (row, voice) in the bank.
    static int Index(int row, int voice) { return row * kMaxVoices + voice; }
    ModulationSignal& Output(int row, int voice) { return mOutputs.Signal(Index(row, voice)); }

    int mVoiceCount = 0;
    int mBlockFrames = 0;
    int mHistory = 0;
    float mSampleRate = 0.0f;
    Cell mCells[kRows][kMaxVoices];
    SignalBank<kRows * kMaxVoices> mOutputs;  // one output per row and voice
    Row mRows[kRows];
    // Per voice: the record of the sum that chained rows add into (its data is the sum buffer).
    ModulationSignal* mSum[kMaxVoices] = {};
    float mGainCoefficient = 0.0f;
    int32_t mFreeRunning = 0;
    int32_t mOverload = 0;
};

}  // namespace TarnixEngine
