/*
 * Plays a 384-point curve as a per-voice control signal, or fills it from one moving parameter.
 * UpdateVoice hands in the data pointer and the voice states first; Process does nothing without
 * data, and otherwise picks playback or recording by the write state. Both paths read gate edges
 * through GateEdge, which remembers one gate state per voice. A gate-on in an armed curve starts
 * recording with voice 0's position as the write head, RecordParameter supplies the values, and
 * FinishRecording returns the curve to playback.
 */
#include "engine/modules/MotionRecorderCurve.h"

#include <cmath>

namespace TarnixEngine {

namespace {
// Points per block at speed 1 are this over the sample rate: 384 points in about 16 s.
constexpr float kPointsPerBlockRate = 1058.4f;
// Quantising: points per step = this / steps / tempo (one bar at 24 points per second).
constexpr float kQuantizeBase = 5760.0f;
}  // namespace

MotionRecorderCurve::MotionRecorderCurve(int index) : mCurveIndex(index), mIndex(index)
{
    for (int v = 0; v < kMaxVoices; ++v)
    {
        mVoiceState[v] = kVoiceIdle;
        ModulationSignal& out = mOutput[v];
        out.mRateFlag = 1;
        // The pointer skips the 12 history samples, so that out[-1] in ProcessPlayback still lies
        // inside the buffer.
        out.mData = &mBuffer[v][kHistoryLength];
        out.mHistoryLength = kHistoryLength;
        out.mBlockLength = kBlockSize;
        out.mKind = SignalKind::Ordinary;
    }
}

void MotionRecorderCurve::SetReceiver(IAutomationRecorderEvent* receiver, int curveIndex)
{
    mReceiver = receiver;
    mCurveIndex = curveIndex;
}

void MotionRecorderCurve::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate < 1.0f || sampleRate > 1.0e7f)
        return;
    mSampleRate = sampleRate;
    // Blocks between trail entries: 8820000 / 44100 gives 200, and 8820000 / 96000 gives 91. The
    // lower limit above keeps the divisor at 1 or more.
    mTrailPeriod = 8820000 / static_cast<int>(sampleRate);
}

void MotionRecorderCurve::UpdateVoice(int voice, int voiceState, float* data)
{
    mData = data;
    mVoiceState[ClampVoice(voice)] = voiceState;
}

ModulationSignal* MotionRecorderCurve::GetSource(int voice)
{
    // The count covers the whole curve and not one voice, so each GetSource needs its own
    // ReleaseSource before the buffers are cleared.
    ++mConsumers;
    mActive = 1;
    return &mOutput[ClampVoice(voice)];
}

void MotionRecorderCurve::ReleaseSource()
{
    if (mConsumers > 0)
        --mConsumers;
    if (mConsumers == 0 && mActive)
    {
        mActive = 0;
        for (auto& buffer : mBuffer)
            for (float& x : buffer)
                x = 0.0f;
    }
}

void MotionRecorderCurve::Connect(int voice, ModulationSignal* gate)
{
    mGate[ClampVoice(voice)] = gate;
}

void MotionRecorderCurve::Disconnect(int voice)
{
    mGate[ClampVoice(voice)] = nullptr;
}

void MotionRecorderCurve::SetAmount(float amount)
{
    if (std::isfinite(amount))
        mAmount = amount;
}

void MotionRecorderCurve::SetBound(int which, float value)
{
    if (std::isnan(value))
        return;
    value = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    if (which == 0)
        mStartBound = value;
    else if (which == 1)
        mStopBound = value;
}

void MotionRecorderCurve::SetLoop(float x)
{
    mLoop = x > 0.5f ? 1 : 0;
}

void MotionRecorderCurve::SetQuantize(float steps)
{
    mQuantizeSteps = (std::isfinite(steps) && steps > 0.0f) ? steps : 0.0f;
}

void MotionRecorderCurve::SetSpeed(float x)
{
    if (std::isfinite(x))
        mSpeedRatio = std::pow(8.0f, 2.0f * x - 1.0f);
}

void MotionRecorderCurve::SetWrite(float x)
{
    if (x > 0.5f)
    {
        mWriteState = kArmed;
        return;
    }
    // Leaving a recording without a report: nothing more may be written into the curve.
    mWriteState = kPlayback;
    mRecordingActive = 0;
}

void MotionRecorderCurve::RecordParameter(int id, float value)
{
    if (id < 0)
        return;
    // An id of -1 means that no parameter has claimed the curve. ProcessRecording restores it at a
    // gate-on, so the first parameter moved after that becomes the recorded one.
    if (mRecordedId == -1)
    {
        mRecordedId = id;
        // Points passed before the claim were not written from the claiming parameter, so they are
        // overwritten with its first value: at position 12.7, points 0 to 12 are filled.
        if (mRecordingActive && mData)
        {
            int last = static_cast<int>(mPosition[0]);
            if (last > kPoints - 1)
                last = kPoints - 1;
            for (int p = 0; p <= last; ++p)
                mData[p] = ClampCurvePoint(value - 0.5f);
        }
    }
    if (id == mRecordedId)
        mRecordedValue = value;
}

void MotionRecorderCurve::Silence()
{
    for (int v = 0; v < kMaxVoices; ++v)
        if (mVoiceState[v] == kVoicePlaying)
            mOutput[v].mData[0] = 0.0f;
}

void MotionRecorderCurve::Process()
{
    if (!mData)
        return;
    if (mWriteState == kPlayback)
    {
        // Without consumers playback is skipped together with its gate tracking; recording runs
        // whether or not the output is used.
        if (mActive)
            ProcessPlayback();
    }
    else
    {
        ProcessRecording();
    }
}

int MotionRecorderCurve::GateEdge(int voice)
{
    const ModulationSignal* gate = mGate[voice];
    if (!gate || gate->mKind != SignalKind::Gate || !gate->mGateState)
        return 0;
    const GateState& state = *gate->mGateState;
    const int open = state.mGate != 0 ? 1 : 0;
    // A retrigger counts as an edge although the gate has not moved: an open gate with mRetrigger
    // 1 gives +1 again, which restarts the voice.
    const bool edge = open != mPreviousGate[voice] || state.mRetrigger == 1;
    mPreviousGate[voice] = open;
    if (!edge)
        return 0;
    return open ? 1 : -1;
}

void MotionRecorderCurve::ClearTrail(int voice)
{
    for (float& x : mTrail[voice])
        x = 0.0f;
}

void MotionRecorderCurve::ProcessPlayback()
{
    const float length = mLength;
    // Bounds from -1..1 become points: -1 gives 0, 0 gives 192 and 1 gives 384.
    const float start = (mStartBound + 1.0f) * 0.5f * length;
    const float stop = (mStopBound + 1.0f) * 0.5f * length;
    const float step = kPointsPerBlockRate / mSampleRate;
    const bool playing = mPlaybackLevel > 0.5f;

    for (int v = 0; v < kMaxVoices; ++v)
    {
        if (GateEdge(v) > 0)
        {
            ClearTrail(v);
            mTrailCounter[v] = 0;
            mPosition[v] = start;
            mLastWritten = 0;
        }
        if (mVoiceState[v] != kVoicePlaying)
        {
            ClearTrail(v);
            continue;
        }

        float& position = mPosition[v];
        if (playing)
            position += step * mSpeedRatio;
        // The end test comes first, so with looping off and the stop bound at 384 the position is
        // held at 383 and the second test does not apply.
        if (position >= length)
            position = mLoop ? start : length - 1.0f;
        if (position >= stop)
            position = mLoop ? start : stop;

        // A start bound at the very end leaves the position on the last point, never past it.
        int i = static_cast<int>(position);
        if (i > kPoints - 1)
            i = kPoints - 1;
        else if (i < 0)
            i = 0;
        const int j = i + 1 >= kPoints ? kPoints - 1 : i + 1;
        const float f = position - static_cast<float>(static_cast<int>(position));

        if (++mTrailCounter[v] > mTrailPeriod)
        {
            mTrailCounter[v] = 0;
            for (int t = kTrailLength - 1; t > 0; --t)
                mTrail[v][t] = mTrail[v][t - 1];
            mTrail[v][0] = static_cast<float>(i);
        }

        float* out = mOutput[v].mData;
        out[-1] = out[0];
        if (!playing)
        {
            out[0] = 0.0f;
        }
        else if (mQuantizeSteps > 0.0f && kQuantizeBase / mQuantizeSteps / mTempo >= 1.0f)
        {
            // 16 steps at tempo 120 give 5760 / 16 / 120 = 3 points per step, so point 10 reads
            // point 9. The condition of at least 1 keeps the integer divisor from being 0.
            const float pointsPerStep = kQuantizeBase / mQuantizeSteps / mTempo;
            const int index = static_cast<int>(
                static_cast<float>(i / static_cast<int>(pointsPerStep)) * pointsPerStep);
            out[0] = mData[index] * mAmount;
        }
        else
        {
            out[0] = ((1.0f - f) * mData[i] + f * mData[j]) * mAmount;
        }
    }
}

void MotionRecorderCurve::ProcessRecording()
{
    bool finished = false;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        mTrail[v][0] = 0.0f;
        // The edge is read for each voice even after a finish, since GateEdge also updates the
        // remembered gate; a skipped voice would show a stale edge in a later block.
        const int edge = GateEdge(v);
        if (finished || edge == 0)
            continue;
        if (edge > 0)
        {
            mRecordingActive = 1;
            if (mReceiver)
                mReceiver->OnRecordEvent(mCurveIndex);
            mWriteState = kRecording;
            mRecordedId = -1;
            mPosition[0] = 0.0f;
            mLastWritten = 0;
        }
        else
        {
            FinishRecording();
            finished = true;
        }
    }
    if (finished || !mRecordingActive)
        return;

    mPosition[0] += kPointsPerBlockRate / mSampleRate;
    if (mPosition[0] >= mLength)
    {
        FinishRecording();
        return;
    }
    const int k = static_cast<int>(mPosition[0]);
    // At 44100 Hz the head moves 0.024 points per block, so about 41 blocks pass between writes.
    // mLastWritten starts at 0, which leaves point 0 to the fill in RecordParameter.
    if (k < kPoints && k != mLastWritten)
    {
        mData[k] = ClampCurvePoint(mRecordedValue - 0.5f);
        mLastWritten = k;
    }
}

void MotionRecorderCurve::FinishRecording()
{
    const float position = SafeClamp(mPosition[0], 0.0f, mLength);
    int k = static_cast<int>(position);
    if (k > kPoints - 1)
        k = kPoints - 1;
    for (int p = k + 1; p < kPoints; ++p)
        mData[p] = mData[k];
    // Inverse of the mapping in ProcessPlayback: a take ending at point 96 gives 2 * 96 / 384 - 1
    // = -0.5, which plays up to point 96 again.
    mStopBound = 2.0f * position / mLength - 1.0f;
    // The report goes out before the id is reset below, because it carries that id.
    if (mReceiver)
        mReceiver->OnRecordDone(mCurveIndex, mRecordedId, mCurveIndex, mStopBound);
    mWriteState = kPlayback;
    mRecordedId = -1;
    mRecordedValue = 0.0f;
    mRecordingActive = 0;
}

}  // namespace TarnixEngine
