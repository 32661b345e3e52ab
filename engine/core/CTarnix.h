#pragma once
// CTarnix: the synthesis engine.
//
// One object owns every sound-producing module, the state of 32 voices, the note ring and the
// arpeggiator, and renders stereo audio in fixed blocks of 44 frames. It is driven through three
// doors: engine messages (HandleMessage, engine/types/EngineProtocol.h), note events (the Note
// message, queued in the note ring until the next block) and Process, once per block. The
// processor also calls the routing operations (RouteModulation, UnrouteModulation, with the
// numbers of engine/types/ModulationIds.h) and the direct setters of the vocal filter and the
// motion recorder.
//
// Threads: the engine owns no thread and takes no lock. Every call, messages and getters
// included, comes from the thread that calls Process (the host's audio thread once processing
// runs). Only Init, Free and a sample-rate change (the SampleRate message, which re-sizes the
// chorus and delay lines) allocate or release; every other message, the routing operations and
// Process never allocate.
//
// Memory: construction allocates nothing (every part is a member) and cannot fail. Init takes
// its tables and every module's buffers from the engine's allocation helper
// (engine/types/Allocation.h); when memory runs out it frees all it made and returns 1. A
// sample-rate change that cannot get new delay lines keeps the old ones. Nothing throws.
//
// Lifecycle: construct -> Init (once; 0 on success) -> the SampleRate message -> install the
// key-state listener -> messages and blocks -> Free -> destroy. Before Init succeeds Process does
// nothing, messages are ignored and every source query answers null.
//
// Bad values in messages (voice counts, rates, glide times, arpeggiator octaves) fall back to the
// nearest safe value without a log line: the engine runs on the audio thread.
//
// No infinity or NaN ever leaves Process. A voice whose block is not finite (its amplifier
// output or its pan) is left out of the mix and reset: its filter memories are cleared, its
// envelopes restart (from silence while its key is held; a released voice ends), and for one
// block its modules see it idle, so each clears its part of the voice as for a finished note.
// Should the summed output still not be finite after the output chain, the block goes out
// silent and the vocal filter, chorus and delay memories are cleared. Both are counted
// (GetVoiceFaults, GetOutputFaults); checking costs one pass over each voice's block.

#include "engine/core/EngineTables.h"
#include "engine/core/NoteRing.h"
#include "engine/core/RandomPair.h"
#include "engine/modules/Chorus.h"
#include "engine/modules/EngineMessageQueue.h"
#include "engine/modules/Envelope.h"
#include "engine/modules/FormantFilter.h"
#include "engine/modules/IAutomationRecorderEvent.h"
#include "engine/modules/Lfo.h"
#include "engine/modules/ModulationMatrix.h"
#include "engine/modules/MotionRecorderCurve.h"
#include "engine/modules/NoiseGenerator.h"
#include "engine/modules/Oscillator.h"
#include "engine/modules/RouteSlots.h"
#include "engine/modules/SourceMixer.h"
#include "engine/modules/StereoDelay.h"
#include "engine/modules/VoiceAmplifier.h"
#include "engine/modules/VoiceFilter.h"
#include "engine/modules/VoicePanner.h"
#include "engine/types/EngineProtocol.h"
#include "engine/types/EngineTypes.h"
#include "engine/types/ModulationIds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace Meridane {
class NKSHostNotifier;
}

namespace TarnixEngine {

// Everything the engine keeps per voice.
struct VoiceState
{
    int mState = kVoiceIdle;
    int mNote = -72;  // > 0 sounding; the negated note after release
    float mVelocity = 0.0f;
    int mKeybOsc3 = 1;
    int mKeybOsc2 = 1;
    int mFilterModulation = 0;
    int mOscModulation = 0;
    float mFrequency = 440.0f;
    float mFilterKeyboardFactor = 1.0f;
    float mDetune = 1.0f;
    float mRightGain = 0.5f;
    float mLeftGain = 0.5f;
    int mOsc2Sync = 0;
    int mOsc3Sync = 0;
    float mPulseWidth[3] = {0.2f, 0.2f, 0.2f};
    float mRangeMultiplier[3] = {1.0f, 1.0f, 1.0f};
    float mFineRatio[3] = {1.0f, 1.0f, 1.0f};
    float mPitchRatio[3] = {1.0f, 1.0f, 1.0f};
    int mOsc3LowRange = 0;
    float mEmphasisTarget = 0.707f;
    float mEmphasis = 0.707f;
    float mCutoffTarget = 1000.0f;
    float mCutoff = 1000.0f;
    float mPressureTarget = 0.0f;
    float mPressure = 0.0f;
    float mGlideStep = 0.0f;
    float mGlidedNote = 60.0f;
    // The engine's own multi-slot inputs.
    RouteSlots mGlideTimeInput;
    RouteSlots mModulationMixInput;
    RouteSlots mWheelDepthInput;
    // Which pitch-bend routes this voice holds: oscillator 1, 3, 2.
    int mBendRouted[3] = {};
    GateState mGate;
    float mSpread[2] = {};   // previous, current
    float mRandom1[2] = {};  // previous, current
    float mRandom2[2] = {};
    // Set when the voice's output went non-finite: its modules see it idle for the next block
    // and that block is not mixed.
    int mResetPending = 0;

    float mVelocityBuffer[kSignalBufferSize] = {};
    float mPressureBuffer[kSignalBufferSize] = {};
    float mKeyboardBuffer[kSignalBufferSize] = {};
    float mGateBuffer[kSignalBufferSize] = {};
    ModulationSignal mVelocitySignal;
    ModulationSignal mPressureSignal;
    ModulationSignal mKeyboardSignal;
    ModulationSignal mGateSignal;
    ModulationSignal mSpreadSignal;
    ModulationSignal mRandom1Signal;
    ModulationSignal mRandom2Signal;
};

// An array with every element `value`.
template <size_t N>
constexpr std::array<int, N> FilledArray(int value)
{
    std::array<int, N> filled{};
    for (size_t i = 0; i < N; ++i)
        filled[i] = value;
    return filled;
}

class CTarnix : public IAutomationRecorderEvent
{
public:
    static constexpr int kCurves = 4;
    static constexpr int kHeldNotes = 128;
    static constexpr int kArpeggiatorNotes = 128;
    static constexpr int kMaxArpeggiatorCount = 127;
    static constexpr float kFixedFrequency = 261.62f;
    static constexpr double kSampleRateAtInit = 44100.0;
    // 200 ms of blocks at the rate of Init.
    static constexpr int kChordWindowBlocks =
        static_cast<int>(static_cast<float>(kSampleRateAtInit) * 0.001f / kBlockSize * 200.0f);
    static constexpr int kCurveReportSize = 16;
    static constexpr int kMessageQueueSize = 200;

    CTarnix();
    ~CTarnix() override;
    CTarnix(const CTarnix&) = delete;
    CTarnix& operator=(const CTarnix&) = delete;

    // Builds the tables, initialises every module at 44100 Hz, resets every state group to its
    // defaults and wires the default routes. 0 on success; 1 when an allocation failed
    // (everything is freed again). The record is not read.
    int Init(const EngineMessage& message);
    void Free();

    // Applies one engine message between blocks (engine/types/EngineProtocol.h); unknown codes
    // are ignored.
    void HandleMessage(const EngineMessage& message, MessageCode code);

    // Renders one block of 44 frames. inL may be null (no input), inR null (mono input).
    void Process(const float* inL, const float* inR, float* outL, float* outR);

    // Queues an all-notes-off for the next block, then ClearVoiceState.
    void ResetVoices();
    // Resets both envelope banks for every voice and clears the chorus and the delay.
    void ClearVoiceState();

    // The processor's key-state listener: told (note, on) whenever a key starts or stops.
    void SetKeyStateListener(Meridane::NKSHostNotifier* listener) { mKeyListener = listener; }

    // --- Routing -------------------------------------------------------------------------
    // 0 done, 1 refused (not initialised, negative or unknown source, no free slot, voice out
    // of range). A negative destination removes the source from every destination of the voice.
    int RouteModulation(int source, int destination, int voice);
    // Frees the slots of `destination` holding `source` (every occupied slot when source < 0);
    // a negative destination frees the source everywhere for the voice.
    void UnrouteModulation(int destination, int source, int voice);
    ModulationSignal* GetModulationSource(int source, int voice);
    void ReleaseModulationSource(int source, int voice);
    int ConnectDestination(int destination, ModulationSignal* signal, int voice, int key);
    void DisconnectDestination(int destination, int voice, int key);
    static int SlotsOfDestination(int destination);
    // The source id routed in a slot of the table, or -1.
    int GetRoute(int destination, int voice, int slot) const;

    void UpdateModulationRoutes(int voice);
    void UpdatePitchBendRoutes(int voice);
    void SetWheelDepth(int voice, float x);

    // --- Motion recorder ------------------------------------------------------------------
    void SetCurveData(int curve, float* data);
    void SetCurveAmount(int curve, float amount);
    void SetCurveBound(int curve, int which, float value);
    void SetCurveLoop(int curve, float x);
    void SetCurveQuantize(int curve, float steps);
    void SetCurveRead(int curve, float x);
    void SetCurveSpeed(int curve, float x);
    void SetCurveWrite(int curve, float x);
    void RecordParameter(int id, float value);
    void SetMotionRecorderOn(float x);
    // The curve's per-voice playhead trail, 32 x 10 floats; curves beyond 0..2 select curve 3.
    float* GetCurveRemanence(int curve);
    EngineMessageQueue& GetMessageQueue() { return mMessageQueue; }
    // Stop bounds of finished recordings: entry curve + 2.
    const float* GetCurveReport() const { return mCurveReport; }

    void OnRecordEvent(int curve) override;
    void OnRecordDone(int curve, int parameter, int curveIndex, float stop) override;

    // --- Vocal filter -----------------------------------------------------------------------
    void SetFormantOn(int on) { mFormant.SetOn(on); }
    void SetFormantMix(float x) { mFormant.SetMix(x); }
    void SetFormantResonance(float x) { mFormant.SetResonance(x); }
    void SetFormantLfoRate(float rate) { mFormant.SetLfoRate(rate); }
    void SetFormantLfoOn(float x) { mFormant.SetLfoOn(x); }
    void SetFormantPointX(int index, float x) { mFormant.SetPointX(index, x); }
    void SetFormantPointY(int index, float y) { mFormant.SetPointY(index, y); }
    void SetFormantPoint(int index, float x, float y) { mFormant.SetPoint(index, x, y); }
    bool GetFormantPosition(int point, float* x, float* y);
    bool GetFormantRadius(float& radius) const { return mFormant.GetRadius(radius); }
    int GetFormantOn() const { return mFormant.GetOn(); }
    float GetFormantMix() const { return mFormant.GetMix(); }
    float GetFormantLfoRate() const { return mFormant.GetLfoRate(); }
    int GetFormantLfoOn() const { return mFormant.GetLfoOn(); }
    float GetFormantResonance() const { return mFormant.GetResonance(); }

    // The source mixer's overload flag, cleared by the read.
    int GetOverloadState();

    // --- Inspection (tests, diagnostics) ------------------------------------------------
    bool IsInitialised() const { return mInitialised != 0; }
    const VoiceState& GetVoice(int voice) const { return mVoice[ClampVoice(voice)]; }
    int GetVoiceCount() const { return mVoiceCount; }
    float GetSampleRate() const { return mSampleRate; }
    int GetHeldCount() const { return mNotes.mHeldCount; }
    int GetSoundingCount() const { return mNotes.mSoundingCount; }
    float GetModulationWheel() const { return mControls.mWheelSmoothed; }
    float GetPitchWheel() const { return mControls.mPitchWheelSmoothed; }
    float GetExpression() const { return mControls.mExpressionSmoothed; }
    int GetGlideOn() const { return mControls.mGlideOn; }
    int GetReleaseOn() const { return mControls.mReleaseOn; }
    int GetPedalHold() const { return mControls.mPedalHold; }
    int IsMonoLike() const { return mControls.mMonoLike; }
    int IsChorusOn() const { return mChorusOn; }
    int IsDelayOn() const { return mDelayOn; }
    int IsArpeggiatorOn() const { return mArp.mOn; }
    float GetArpeggiatorPeriod() const { return mArp.mPeriod; }
    float GetTuneRatio() const { return mControls.mTuneRatio; }
    // Voices reset, and output blocks silenced, because their samples were not finite.
    uint32_t GetVoiceFaults() const { return mVoiceFaults; }
    uint32_t GetOutputFaults() const { return mOutputFaults; }

    // Reseeds the per-note random values (Source::kRandom1, kRandom2), normally seeded from the
    // clock.
    void SeedRandom(uint32_t seed1, uint32_t seed2) { mRandomPair.Seed(seed1, seed2); }

    // --- Lanes (set-up) ---------------------------------------------------------------------
    // The widest group of voices the per-voice modules render side by side, one voice per SIMD
    // lane (engine/lanes/LaneWidth.h): Lanes::kAutomatic, Lanes::kScalar or a width, cut to
    // what the processor supports. The output is the same at every width. Init applies the
    // width TARNIX_LANE_WIDTH asks for. Set-up only, between blocks.
    void SetLaneWidth(int width);
    int GetLaneWidth() const;

private:
    // Engine setup and rate.
    int InitModules();
    void SetSampleRate(float sampleRate);
    void RecomputePitchRatios(int voice);
    void InitVoiceSignals(int voice);
    void WireDefaultRoutes();

    // Core sources and inputs.
    ModulationSignal* GetCoreSource(int source, int voice);
    void ReleaseCoreSource(int source, int voice);
    int ConnectCoreInput(int destination, ModulationSignal* signal, int voice, int key);
    void DisconnectCoreInput(int destination, int voice, int key);
    RouteSlots* CoreInputOf(int destination, int voice);
    // Routes source -> destination for the voice when the destination has a free slot holding
    // no copy of the source already; removes it when `on` is false.
    void SetFixedRoute(int source, int destination, int voice, bool on);

    // Note layer.
    void HandleNoteOn(int note, int velocity);
    void HandleNoteOff(int note, int velocity);
    // Start and release a note in the note layer (mNotes), as the keyboard and the arpeggiator
    // play it; a negative note releases every note.
    void StartNote(int note, int velocity, int glideSource);
    void StopNote(int note, int velocity);
    void StartVoice(int note, int voice);
    void RetargetVoice(int note, int voice);
    void ReleaseVoice(int voice);
    void ClearPressureWhenSilent();
    void NotifyKey(int note, bool on);
    double NextGuardedLogistic();

    // Arpeggiator.
    void SetArpeggiator(const EngineMessage& message);
    void ArpeggiatorNoteOn(int note, int velocity, bool newChord, int previousKeys);
    void ArpeggiatorNoteOff(int note);
    void ArpeggiatorClearLists();
    void ArpeggiatorStep();
    void ArpeggiatorStartNote(int note, int velocity);
    void ArpeggiatorStopNote(int note);

    // Message helpers.
    void QueueNoteEvent(const EngineMessage& message);
    void ChangeSampleRate(float sampleRate);
    void SetOscillatorRange(int oscillator, const EngineMessage& message);
    void SetOscillatorFine(int oscillator, const EngineMessage& message);
    void SetOscillatorWave(int oscillator, const EngineMessage& message);
    void SetRoutingSwitches(const EngineMessage& message);
    // A new voice count lays the voices out anew: every voice is released and the keys held
    // then sound on at the next block, on the new voices (RestartHeldKeys).
    void SetVoiceCount(int count);
    void RestartHeldKeys();
    void SetGlide(float timeMs, int on);
    void SetEnvelope(const EngineMessage& message);
    void SetChorus(const EngineMessage& message);
    void SetPlayMode(int playMode, int legatoMode);
    void SetPressure(int note, float pressure);
    void SetModulationWheel(float x);
    void SetPedal(int down);
    void SetPitchBend(int active, float range);
    void SetVoiceSpread(float spread);
    // line: StereoDelay::kSetLeft or kSetRight.
    void SetDelayLine(const EngineMessage& message, int line);
    void SetDrift(float drift);

    // Block helpers.
    void DrainNoteRing();
    // The input audio, mono, into the external-input signal.
    inline void TakeExternalInput(const float* inL, const float* inR);
    // The 440 Hz reference tone into both outputs.
    inline void WriteReferenceTone(float* outL, float* outR);
    // The wheels and the expression pedal glide one block towards their targets.
    inline void SmoothGlobalControllers();
    // One voice's block: its state, pressure, glide and the commands of its modules.
    void ProcessVoice(int voice);
    // Moves the voice's glided note one block on; returns the frequency the oscillators follow.
    inline float GlideVoice(VoiceState& voice);
    inline void SendOscillatorVoice(int voice, int state, float frequency);
    // The keyboard source, the curves' voice state, and the filter's cutoff (with keyboard
    // follow), emphasis and voice state, with the noise's.
    inline void SendFilterVoice(int voice, int state);
    // The modulation mix of the voice, with its amount routes, into mixer rows 5 and 6.
    inline void SendModulationMix(int voice);
    // Mixes the playing voices into the output block; returns how many were mixed.
    int MixVoices(float* outL, float* outR);
    // Leaves a voice whose output went non-finite out and resets it (see the header).
    void ResetFaultyVoice(int voice);
    // Per-voice modules that are told each block whether a voice is playing or idle.
    enum class StateTarget
    {
        Lfo,
        Amplifier,
        Filter,
        Noise,
        Mixer,
        Matrix
    };
    // Hands the voice's state (kVoicePlaying or kVoiceIdle) to the targets in the order given.
    void SendVoiceState(int voice, int state, std::initializer_list<StateTarget> targets);

    // The state groups below each hold their defaults, written once here; Init resets a group
    // by assigning a fresh one.

    // The note layer (StartNote, StopNote, the chord window of the arpeggiator and glide).
    struct NoteLayer
    {
        int mPlayMode = PlayMode::kFirstFree;
        int mLegatoMode = LegatoMode::kOff;
        int mLastVoice = 0;  // the rotation continues after it
        std::array<int, kHeldNotes> mHeldNotes = FilledArray<kHeldNotes>(-1);  // -1: free
        std::array<int, kHeldNotes> mHeldVelocities{};                         // beside mHeldNotes
        int mHeldCount = 0;
        int mSoundingCount = 0;
        // Notes starting within this many blocks of the first belong to one chord: 200 ms of
        // 44-frame blocks at the 44.1 kHz the engine starts at (the window keeps its length in
        // blocks when the rate changes).
        int mChordWindow = kChordWindowBlocks;
        int mBlocksSinceChordStart = kChordWindowBlocks + 1;
        int mChordFirstNote = 72;
        int mKeysHeld = 0;
        // The keys held when the voices were laid out anew (a new voice count), started again
        // on the new voices at the next block, once the play mode that comes with the count is
        // set too and before that block's own notes (SetVoiceCount, RestartHeldKeys).
        std::array<int, kHeldNotes> mRestartNotes{};
        std::array<int, kHeldNotes> mRestartVelocities{};
        int mRestartCount = 0;
        bool mRestartPending = false;
    };

    // The settings and controller values that act on every voice.
    struct GlobalControls
    {
        int mFilterKeyFollowOn = 0;
        float mFilterKeyFollowAmount = 0.0f;
        float mWheelTarget = 0.0f;
        float mWheelSmoothed = 0.0f;
        float mPitchWheelTarget = 0.0f;
        float mPitchWheelSmoothed = 0.0f;
        float mExpressionTarget = 0.0f;
        float mExpressionSmoothed = 0.0f;
        float mModulationMix = 0.0f;
        float mEffectiveModulationMix = 0.0f;
        float mTuneRatio = 1.0f;
        int mGlideOn = 1;
        float mGlideTime = 0.0f;  // ms
        float mGlideCoefficient = 1.0f;
        float mGlideSpan = 1.0f;
        int mMonoLike = 0;
        int mReleaseOn = 1;
        int mReleaseByPedal = 0;
        int mGlideByPedal = 0;
        int mPedalHold = 0;
        int mBendActive = 0;
        int mReferenceToneOn = 0;
        float mReferencePhase = 0.0f;
    };

    // The one-pole coefficients of the current sample rate (RateSmoothing).
    struct Smoothing
    {
        float mPitchSlow = 0.0f;   // pitch wheel, 0.8 ms
        float mPitchFast = 0.0f;   // pitch wheel jumps, 0.02 ms
        float mController = 0.0f;  // wheel, expression, pressure: 3 ms
        float mFilter = 0.0f;      // cutoff and emphasis, per block
        float mMsPerBlock = 0.0f;
    };
    static Smoothing RateSmoothing(float sampleRate);

    // The arpeggiator's settings, its two note lists (sorted and as played; -1 free, a negated
    // note released) and its step clock.
    struct ArpeggiatorState
    {
        int mOn = 0;
        int mHold = ArpHold::kOff;
        float mPeriod = 500.0f;  // ms per step
        float mTime = 0.0f;      // ms since the last step
        int mOctaves = 0;
        int mOctave = 0;
        int mRepeats = 0;
        int mRepeat = 0;
        std::array<int, kArpeggiatorNotes> mSortedNote = FilledArray<kArpeggiatorNotes>(-1);
        std::array<int, kArpeggiatorNotes> mSortedVelocity = FilledArray<kArpeggiatorNotes>(-1);
        std::array<int, kArpeggiatorNotes> mPlayedNote = FilledArray<kArpeggiatorNotes>(-1);
        std::array<int, kArpeggiatorNotes> mPlayedVelocity = FilledArray<kArpeggiatorNotes>(-1);
        int mCount = 0;
        int mMode = ArpMode::kUp;
        int mStepMode = ArpMode::kUp;  // the order of the step being played
        int mIndex = 0;
        int mDirection = 0;
        int mRestart = 1;
    };

    // --- Rate block and sizes ----------------------------------------------------------
    int mInitialised = 0;
    float mSampleRate = 44100.0f;
    float mInverseSampleRate = 1.0f / 44100.0f;
    float mSamplesPerMs = 44.1f;
    int mBlockFrames = kBlockSize;
    int mHistory = kHistory;
    int mBufferLength = kSignalBufferSize;
    int mVoiceCount = kMaxVoices;
    std::unique_ptr<SemitoneTable> mSemitoneTable;
    std::unique_ptr<SineTable> mSineTable;

    const float* mVoiceOutput[kMaxVoices] = {};
    ModulationSignal* mAmplifierOutput[kMaxVoices] = {};

    // --- Motion recorder: the curves' data (the curves themselves are at the end) -----------
    float* mCurveData[kCurves] = {};

    // --- Modules and their command records -----------------------------------------------
    Oscillator mOscillator[3];
    OscillatorCommand mOscillatorCommand;
    VoicePanner mPanner;
    NoiseGenerator mNoise;
    NoiseGeneratorCommand mNoiseCommand;
    VoiceFilter mFilter;
    VoiceFilterCommand mFilterCommand;
    EnvelopeCommand mEnvelopeCommand;
    Envelope mEnvelope[2];  // 0 filter envelope, 1 amplifier envelope
    SourceMixer mMixer;
    SourceMixerCommand mMixerCommand;
    VoiceAmplifierCommand mAmplifierCommand;
    VoiceAmplifier mAmplifier;
    ModulationMatrix mMatrix;
    ModulationMatrixCommand mMatrixCommand;
    Lfo mLfo;
    LfoCommand mLfoCommand;
    ChorusCommand mChorusCommand;
    Chorus mChorus;
    int mChorusOn = 0;
    StereoDelayCommand mDelayCommand;
    StereoDelay mDelay;
    int mDelayOn = 0;

    // --- Note state --------------------------------------------------------------------------
    NoteLayer mNotes;

    // --- Voices and core signals ------------------------------------------------------------
    VoiceState mVoice[kMaxVoices];
    RandomPair mRandomPair;
    float mExternalBuffer[kSignalBufferSize] = {};
    float mPitchWheelBuffer[kSignalBufferSize] = {};
    float mWheelBuffer[kSignalBufferSize] = {};
    float mExpressionBuffer[kSignalBufferSize] = {};
    ModulationSignal mExternalSignal;
    ModulationSignal mPitchWheelSignal;
    ModulationSignal mWheelSignal;
    ModulationSignal mExpressionSignal;

    // --- Global control state ---------------------------------------------------------------
    GlobalControls mControls;
    Smoothing mSmoothing;

    VelocityTable mVelocityTable;
    CoarseTuningTable mCoarseTuning;
    LogisticMap mLogistic{0.1, 0.9999999};

    // --- Arpeggiator ----------------------------------------------------------------------
    ArpeggiatorState mArp;
    NoteRing mNoteRing;

    // --- Routing ------------------------------------------------------------------------------
    int mRoute[kDestinationCount][kMaxVoices][kInputSlots];

    // --- Curves, output chain and reports ---------------------------------------------------
    // The large parts come last, after the state that routing and the voices' set-up work on:
    // placed between them, they spread that state over more cache sets.
    MotionRecorderCurve mCurve[kCurves] = {MotionRecorderCurve(0), MotionRecorderCurve(1),
                                           MotionRecorderCurve(2), MotionRecorderCurve(3)};
    FormantFilter mFormant;
    float mCurveReport[kCurveReportSize] = {};
    int mMotionRecorderOn = 0;
    uint32_t mVoiceFaults = 0;
    uint32_t mOutputFaults = 0;
    EngineMessageQueue mMessageQueue{kMessageQueueSize};
    Meridane::NKSHostNotifier* mKeyListener = nullptr;
};

}  // namespace TarnixEngine
