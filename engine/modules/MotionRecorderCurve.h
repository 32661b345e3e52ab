#pragma once
// One motion-recorder curve: records the movements of one parameter into 384 points over about
// 16 seconds and plays them back per voice as a modulation source (one value per block).
//
// The curve data (384 floats, each a parameter value minus 0.5) belong to the processor; the
// engine hands their pointer to the curve every block through UpdateVoice, and nothing happens
// while there is none. Points the curve records are limited to -0.5..0.5 (ClampCurvePoint);
// the processor limits those it is given the same way. Playback and recording follow each voice's gate input:
// - playback (write state 0): a gate-on puts the voice at the start bound; while the voice
//   plays its position advances by 1058.4 / sample rate x speed points per block, loops from the
//   stop bound (or the end) back to the start bound or holds there, and the output is the
//   interpolated (or, with quantising, stepped) point times the amount;
// - armed (1): the next gate-on starts a recording from point 0 and reports it;
// - recording (2): voice 0's position advances by 1058.4 / sample rate per block and each new
//   integer position takes the last offered value of the claimed parameter; a gate-off or the
//   end of the curve finishes it: the rest of the curve holds the last point, the stop bound
//   moves to where the recording ended, and the receiver is told.
// Each voice also keeps a trail of its last ten sampled integer positions for drawing.
//
// Construction allocates nothing beyond the object; every operation runs on the audio thread
// (setters between blocks) and never allocates or locks.

#include "engine/modules/IAutomationRecorderEvent.h"
#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

class MotionRecorderCurve
{
public:
    static constexpr int kPoints = 384;
    static constexpr int kHistoryLength = 12;
    static constexpr int kBufferLength = kBlockSize + kHistoryLength;
    static constexpr int kTrailLength = 10;

    enum WriteState
    {
        kPlayback = 0,
        kArmed = 1,
        kRecording = 2
    };

    explicit MotionRecorderCurve(int index);
    MotionRecorderCurve(const MotionRecorderCurve&) = delete;
    MotionRecorderCurve& operator=(const MotionRecorderCurve&) = delete;

    // The receiver of start and finish reports and the curve index they carry.
    void SetReceiver(IAutomationRecorderEvent* receiver, int curveIndex);
    void SetSampleRate(float sampleRate);

    // Every voice, every block: the voice's state (16 playing) and the curve data pointer.
    void UpdateVoice(int voice, int voiceState, float* data);

    // Routing: the voice's output (one value per block) and one more consumer; the last
    // release makes the curve inactive and clears its outputs.
    ModulationSignal* GetSource(int voice);
    void ReleaseSource();
    // The voice's gate input (a gate signal).
    void Connect(int voice, ModulationSignal* gate);
    void Disconnect(int voice);

    // One block while the motion recorder is on.
    void Process();
    // Instead of Process while the motion recorder is off: playing voices output 0.
    void Silence();

    void SetAmount(float amount);
    void SetBound(int which, float value);  // 0 start, 1 stop; -1..1 over the curve
    void SetLoop(float x);                  // loops when x > 0.5
    void SetQuantize(float steps);          // steps per bar: 16, 12, 8, 6, 4, 3, 2; 0 off
    void SetSpeed(float x);                 // speed ratio 8^(2x - 1): 0.125 .. 1 .. 8
    void SetWrite(float x);                 // x > 0.5 arms; otherwise back to playback

    // Offers a parameter change: the first parameter offered claims the curve (filling the
    // points recorded so far when a recording runs); the claimed parameter's value is recorded.
    void RecordParameter(int id, float value);

    // Per-voice trails, 32 x 10 floats, newest first (read and cleared by the processor).
    float* GetTrail() { return &mTrail[0][0]; }

    int GetWriteState() const { return mWriteState; }
    int GetRecordedId() const { return mRecordedId; }
    bool IsRecording() const { return mRecordingActive != 0; }
    float GetStartBound() const { return mStartBound; }
    float GetStopBound() const { return mStopBound; }
    float GetSpeedRatio() const { return mSpeedRatio; }
    float GetPosition(int voice) const { return mPosition[ClampVoice(voice)]; }
    int GetTrailPeriod() const { return mTrailPeriod; }
    bool IsActive() const { return mActive != 0; }
    int GetIndex() const { return mIndex; }

private:
    void ProcessPlayback();
    void ProcessRecording();
    void FinishRecording();
    void ClearTrail(int voice);
    // Gate edge of a voice this block: +1 gate-on, -1 gate-off, 0 none. Updates the previous
    // gate state.
    int GateEdge(int voice);

    float mAmount = 1.0f;
    float mPlaybackLevel = 1.0f;
    float mSpeedRatio = 1.0f;
    float mPosition[kMaxVoices] = {};
    int mVoiceState[kMaxVoices];
    int mActive = 0;
    int mConsumers = 0;
    float mBuffer[kMaxVoices][kBufferLength] = {};
    ModulationSignal mOutput[kMaxVoices];
    ModulationSignal* mGate[kMaxVoices] = {};
    float* mData = nullptr;
    float mLength = static_cast<float>(kPoints);
    int mLoop = 1;
    int mPreviousGate[kMaxVoices] = {};
    int mWriteState = kPlayback;
    int mRecordedId = -1;
    float mRecordedValue = 0.0f;
    int mRecordingActive = 0;
    int mLastWritten = 0;
    float mSampleRate = 44100.0f;
    IAutomationRecorderEvent* mReceiver = nullptr;
    int mCurveIndex = 0;
    float mTempo = 120.0f;
    float mQuantizeSteps = 0.0f;
    int mTrailPeriod = 200;
    float mStartBound = -1.0f;
    float mStopBound = 1.0f;
    float mTrail[kMaxVoices][kTrailLength] = {};
    int mTrailCounter[kMaxVoices] = {};
    int mIndex = 0;
};

}  // namespace TarnixEngine
