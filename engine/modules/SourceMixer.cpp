/*
 * Renders the mixer's rows for the voices in use, block by block, and adds chained rows into the
 * output of the row that starts their sum. Commands and connections set targets, flags and
 * pointers in mCells and mRows, which Process reads at the next block. It walks the rows upward,
 * since a chained row adds into a buffer that an earlier row has already filled, and mSum carries
 * that buffer along. Consumer counts decide which rows run. Without a successful Init, Process and
 * GetSource do nothing.
 */
#include "engine/modules/SourceMixer.h"

#include "engine/types/BufferGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarnixEngine {

namespace {

constexpr int kSizesFromCommand = SourceMixer::kCommandVoiceCount;

int ClampIndex(int value, int count)
{
    return std::min(std::max(value, 0), count - 1);
}

}  // namespace

SourceMixer::~SourceMixer()
{
    Free();
}

// Starts from scratch: releasing the buffers and resetting cells and rows drops inputs, routes,
// levels and consumer counts. Pointers from an earlier GetSource must not be used afterwards.
int SourceMixer::Init(const SourceMixerCommand& command, int code, int sampleRate)
{
    Free();
    const BufferGeometry geometry =
        BufferGeometry::Resolve(code == kSizesFromCommand, command.mVoiceCount,
                                command.mBlockFrames, command.mHistory);
    mVoiceCount = geometry.mVoiceCount;
    mBlockFrames = geometry.mBlockFrames;
    mHistory = geometry.mHistory;

    if (!mOutputs.Allocate(mHistory, mBlockFrames, 1))
        return 1;

    for (int r = 0; r < kRows; ++r)
    {
        for (Cell& cell : mCells[r])
            cell = Cell();
        Row& row = mRows[r];
        row.mConsumers = 0;
        row.mClearOnce = 0;
        row.mChained = 0;
        row.mSoftClip = 0;
        row.mClipper.Reset();
    }
    for (int v = 0; v < kMaxVoices; ++v)
        mSum[v] = &Output(0, v);

    mSampleRate = sampleRate > 0 ? static_cast<float>(sampleRate) : 44100.0f;
    // Until the engine sets the rate, levels glide with a 2 ms time constant.
    mGainCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / (0.002 * mSampleRate)));
    mFreeRunning = 0;
    mOverload = 0;
    return 0;
}

// A rate that is zero, negative, infinite or not a number keeps the old coefficient. The glide
// here is 5 ms: 240 samples at 48000 Hz, so the coefficient is 1 - exp(-1/240), about 0.0042.
void SourceMixer::SetSampleRate(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    mGainCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / (0.005 * sampleRate)));
}

void SourceMixer::Free()
{
    mOutputs.Release();
}

int SourceMixer::HandleCommand(const SourceMixerCommand& command, int code)
{
    switch (code)
    {
    case kCommandVoiceCount:
        mVoiceCount = std::min(command.mVoiceCount, kMaxVoices);
        break;
    case kCommandVoiceState:
    {
        const int v = ClampVoice(command.mVoice);
        for (int r = 0; r < kRows; ++r)
        {
            Cell& cell = mCells[r][v];
            if (cell.mState == kVoicePlaying && command.mState != kVoicePlaying)
            {
                mOutputs.Clear(Index(r, v));
                mSum[v] = &Output(r, v);
            }
            cell.mState = command.mState;
        }
        break;
    }
    case kCommandLevel:
        mCells[ClampIndex(command.mRow, kRows)][ClampVoice(command.mVoice)].mLevelTarget =
            command.mLevel;
        break;
    case kCommandChain:
        // Row 0 always starts a sum.
        if (command.mRow >= 1)
            mRows[std::min(command.mRow, kRows - 1)].mChained = command.mChain != 0 ? 1 : 0;
        break;
    case kCommandSoftClip:
        mRows[ClampIndex(command.mRow, kRows)].mSoftClip = command.mSoftClip != 0 ? 1 : 0;
        break;
    case kCommandFreeRunOn:
        mFreeRunning = 1;
        break;
    case kCommandFreeRunOff:
        mFreeRunning = 0;
        break;
    default:
        break;
    }
    return 0;
}

// The row input is kept as a plain pointer that Process reads, so the signal must stay alive until
// it is disconnected.
int SourceMixer::Connect(int input, const ModulationSignal* signal, int row, int voice, int key)
{
    Cell& cell = mCells[ClampIndex(row, kRows)][ClampVoice(voice)];
    if (input == kInputRow)
    {
        cell.mInput = signal;
        return 0;
    }
    if (input == kInputLevelRoute)
        return cell.mRoutes.Connect(signal, key);
    return 1;
}

void SourceMixer::Disconnect(int input, int row, int voice, int key)
{
    Cell& cell = mCells[ClampIndex(row, kRows)][ClampVoice(voice)];
    if (input == kInputRow)
        cell.mInput = nullptr;
    else if (input == kInputLevelRoute)
        cell.mRoutes.Disconnect(key);
}

// Consumers are counted per row, not per voice, so each non-null result needs one ReleaseSource
// for that row. mClearOnce is armed here for the moment the last consumer leaves.
ModulationSignal* SourceMixer::GetSource(int row, int voice)
{
    if (!mOutputs.IsAllocated())
        return nullptr;
    const int r = ClampIndex(row, kRows);
    ++mRows[r].mConsumers;
    mRows[r].mClearOnce = 1;
    return &Output(r, ClampVoice(voice));
}

void SourceMixer::ReleaseSource(int row)
{
    Row& r = mRows[ClampIndex(row, kRows)];
    if (r.mConsumers > 0)
        --r.mConsumers;
}

int SourceMixer::TakeOverload()
{
    const int overload = mOverload;
    mOverload = 0;
    return overload;
}

float SourceMixer::LevelModulation(int row, int voice) const
{
    const RouteSlots& routes = mCells[ClampIndex(row, kRows)][ClampVoice(voice)].mRoutes;
    if (routes.Empty())
        return 1.0f;
    // Limiting the sum first keeps the factor between about 0.0063 and 158; a sum of 0.5 gives
    // 10^1 = 10.
    double x = routes.SumFirstValues();
    if (x > 1.1)
        x = 1.1;
    else if (x < -1.1)
        x = -1.1;
    return static_cast<float>(std::pow(10.0, 2.0 * x));
}

// With rows 1 to 4 chained onto row 0 and a consumer on row 0 only, asking for row 3 passes rows 2
// and 1 and finds it at row 0. The walk ends at the first unchained row, because rows before that
// belong to another sum.
bool SourceMixer::IsRowActive(int row) const
{
    if (mRows[row].mConsumers > 0)
        return true;
    if (!mRows[row].mChained)
        return false;
    // A chained row renders for any consumer of its sum, back to the row that starts it.
    for (int r = row - 1; r >= 0; --r)
    {
        if (mRows[r].mConsumers > 0)
            return true;
        if (!mRows[r].mChained)
            break;
    }
    return false;
}

void SourceMixer::ApplyRowGain(Cell& cell, float* out, float modulation)
{
    const float* in = cell.mInput->mData;
    const float target = std::max(0.0f, cell.mLevelTarget * modulation);
    float gain = cell.mGain;
    // Each sample closes a fixed fraction of the distance to the target. Once a block starts
    // within 0.0001 of it, the gain snaps and one constant factor serves the block.
    if (std::fabs(gain - target) > 0.0001f)
    {
        for (int j = 0; j < mBlockFrames; ++j)
        {
            gain -= (gain - target) * mGainCoefficient;
            out[j] = gain * in[j];
        }
        if (gain < 1e-12f)
            gain = 0.0f;
    }
    else
    {
        gain = target;
        for (int j = 0; j < mBlockFrames; ++j)
            out[j] = target * in[j];
    }
    cell.mGain = gain;
}

void SourceMixer::ApplyInputGain(Cell& cell, float* out, float modulation)
{
    ApplyRowGain(cell, out, modulation);
    for (int j = 0; j < mBlockFrames; ++j)
    {
        const float x = out[j];
        // The NaN test has to be separate: std::max(-4.0f, x) would return -4 for a NaN.
        if (x > 0.9f || std::isnan(x))
            mOverload = 1;
        // A sample that is not a number cannot be limited; it is silenced instead.
        out[j] = std::isnan(x) ? 0.0f : std::min(4.0f, std::max(-4.0f, x));
    }
}

void SourceMixer::Process()
{
    if (!mOutputs.IsAllocated())
        return;
    for (int r = 0; r < kRows; ++r)
    {
        Row& row = mRows[r];
        if (!IsRowActive(r))
        {
            // Clears the outputs once after the last consumer has gone. Gains jump to their
            // targets, so a restarted row does not glide from an old level.
            if (row.mClearOnce)
            {
                row.mClearOnce = 0;
                for (int v = 0; v < kMaxVoices; ++v)
                {
                    Cell& cell = mCells[r][v];
                    mOutputs.Clear(Index(r, v));
                    Output(r, v).mRateFlag = 1;
                    mSum[v] = &Output(r, v);
                    if (row.mSoftClip)
                        row.mClipper.ResetVoice(v);
                    cell.mGain = cell.mLevelTarget;
                }
            }
            continue;
        }

        for (int v = 0; v < mVoiceCount; ++v)
        {
            Cell& cell = mCells[r][v];
            const int index = Index(r, v);
            ModulationSignal& output = mOutputs.Signal(index);
            float* out = output.mData;
            if (cell.mState != kVoicePlaying && !mFreeRunning)
            {
                if (mBlockFrames > 1 && out[1] != 0.0f)
                {
                    if (row.mSoftClip)
                        row.mClipper.ResetVoice(v);
                    mOutputs.Clear(index);
                    cell.mGain = cell.mLevelTarget;
                }
                continue;
            }

            mOutputs.ShiftHistory(index);
            const ModulationSignal* input = cell.mInput;
            // A silent chained row leaves the sum untouched. A silent unchained row still has to
            // become the sum, so that the rows after it find a zeroed buffer to add into.
            if (input == nullptr || input->mData == nullptr || cell.mLevelTarget == 0.0f)
            {
                std::memset(out, 0, sizeof(float) * mBlockFrames);
                if (!row.mChained)
                {
                    mSum[v] = &output;
                    output.mRateFlag = 1;
                }
                continue;
            }

            output.mRateFlag = input->mRateFlag;
            const float modulation = LevelModulation(r, v);
            ModulationSignal* sum = mSum[v];
            // The sum takes over the input's rate flag only while its own is 1. A silent row 0
            // followed by an input with flag 0 ends as 0, and later rows cannot turn it back.
            if (!row.mChained)
                mSum[v] = &output;
            else if (sum->mRateFlag == 1)
                sum->mRateFlag = input->mRateFlag;

            if (r == kOverloadRow)
                ApplyInputGain(cell, out, modulation);
            else
                ApplyRowGain(cell, out, modulation);
            if (row.mSoftClip && input->mRateFlag == 0)
                row.mClipper.Process(out, mBlockFrames, v);

            // After a reset mSum can point at this row's own output, and adding the block to
            // itself would double it.
            if (row.mChained && sum != &output)
            {
                float* total = sum->mData;
                for (int j = 0; j < mBlockFrames; ++j)
                    total[j] += out[j];
            }
        }
    }
}

}  // namespace TarnixEngine
