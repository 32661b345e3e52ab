#pragma once
// TarnixProcessor: the engine library's processor, driving one CTarnix engine.
//
// It keeps the whole sound in one program record and reaches the engine only by re-sending
// parameters: SetParameter stores a normalised value in the record through the parameter table
// and turns the stored values of that parameter and its companions into engine messages,
// modulation routes or direct setters of the vocal filter and the motion recorder; it then
// publishes the parameter's value text as the tooltip. The block machinery of its bases cuts
// host calls into 44-frame blocks; ProcessAudio renders one of them and completes finished
// motion-curve recordings. The three output reports give the host the vocal filter's listener
// position, the curve data with the playhead trails or the tooltip, and the keys that started
// or stopped sounding.
//
// Bad input never reaches the engine as such: every stored value is limited to its parameter's
// range (NaN becomes the range's minimum) where the record is written and before a program is
// applied, motion-curve points likewise to -0.5..0.5 (from SetParameterData and from a state or
// program), and the indexes of the tuning messages are limited to their tables.
//
// Threads: Process and everything it calls (SetParameter from parameter changes, notes, the
// engine) run on the host's audio thread and never allocate, lock or log. State, program and
// query operations come from the plug-in's other threads; the processor takes no lock of its
// own (the plug-in keeps Process and Terminate apart). Errors go to the handler given to Init
// or to the library's log, which lives as long as any processor does; entries dropped on the
// audio thread, and voices the engine had to reset for non-finite output, are reported later,
// from SetUpProcessing or Terminate. Only a Process call the
// processor cannot serve at all (not initialised, a missing output channel) is reported at once.

#include "engine/core/CTarnix.h"
#include "engine/interface/ProcessorInterface.h"
#include "engine/processor/ParamDescriptorMap.h"
#include "engine/processor/ProgramRecord.h"
#include "engine/processor/ValueTexts.h"
#include "engine/types/EngineTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace Processor {

class TarnixProcessor final : public ILegacyProcessor<2, 2, 44>
{
public:
    static constexpr int kVoices = TarnixEngine::kMaxVoices;
    static constexpr int kRoutes = ProgramRecord::kParameterRouteCount;
    static constexpr int kCurves = ProgramRecord::kCurveCount;
    static constexpr int kOutputDataEntries = 9;
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr float kMaxSampleRate = 384000.0f;
    // The destination choice a finished recording of the expression pedal selects: the
    // amplifier level, the one choice of the controller run that no other parameter takes.
    static constexpr int16_t kExpressionPedalDestination = 24;

    TarnixProcessor();
    ~TarnixProcessor() override;
    TarnixProcessor(const TarnixProcessor&) = delete;
    TarnixProcessor& operator=(const TarnixProcessor&) = delete;

    // --- IProcessor ------------------------------------------------------------------------
    // Re-rates the engine at once. 0, negative and non-finite rates become 44100 and rates
    // above kMaxSampleRate become that maximum, each with a logged warning.
    bool SetUpProcessing(float* sampleRate) override;
    bool GetParameter(int32_t id, float* value) override;
    bool SetParameter(int32_t id, float value) override;
    bool GetParameterData(int32_t id, void* buffer, int32_t* size) override;
    bool SetParameterData(int32_t id, const void* data, uint32_t* size) override;
    bool GetParamInfo(int32_t id, ParamInfo* info) override;
    bool GetParamInfoByIndex(int32_t index, int32_t* id, ParamInfo* info) override;

    // --- IHighLevelProcessor ---------------------------------------------------------------
    int32_t GetParameterCount() override;
    // Reports entries dropped while processing (control path).
    bool OnTerminate() override;
    void ProcessAudio(float** inputs, float** outputs, int32_t frames, ProcessData& block) override;
    bool GetOutputParamChanges(ParameterPacket** list, int32_t* count) override;
    bool GetOutputParamData(ParamData** list, int32_t* count) override;
    // A block's parameter changes are applied as one: a width that the block gives is kept
    // when a wave change of the same block (before or after it) moves into another zone.
    bool BeginBlock(ProcessData& block) override;
    bool EndParameterChanges(ProcessData& block) override;

    // --- ILegacyProcessor ------------------------------------------------------------------
    void ResetEngine() override;
    void LoadDefaultProgram() override;
    void GetProgramBuffer(void** data, uint64_t* size) override;
    // Limits every stored value to its range, then re-sends ids 0-47 and, with the
    // applying-program flag set, ids 100-370.
    void ApplyProgram() override;
    void NoteOnOff(int32_t note, int32_t velocity, int32_t channel) override;
    void PolyPressure(int32_t note, int32_t pressure) override;
    void UpdateParamValueText(int32_t id) override;

    // Voice detune (VoiceSpread) and drift (Drift) from DETUNE_VOIES, POLY_ON, UNISSON_ON.
    void SendDetune();
    // Arms the first motion curve that holds no recorded data.
    void StartMotionRecording();

    // Logs the calls Process refused, and the engine's voice resets and silenced blocks, since
    // the last report, and, once each, dropped block-list entries and output notes (control
    // paths).
    void ReportDroppedEntries();

    // For tests and diagnostics (same thread rules as the operations above).
    TarnixEngine::CTarnix& GetEngine() { return mEngine; }
    const ProgramRecord& GetProgram() const { return mProgram; }
    const ParamDescriptorMap& GetParams() const { return mParams; }
    int16_t GetRouteOutput(int route) const { return mRouteOutput[route & 7]; }
    int16_t GetRouteInput(int route) const { return mRouteInput[route & 7]; }
    int32_t GetCurveDestination(int curve) const { return mCurveDestination[curve & 7]; }
    double GetHostTempo() const { return mHostTempo; }
    // The destination choice a finished recording of `parameterId` selects, or -1.
    int GetCurveDestinationChoice(int parameterId) const;

private:
    // The vocal filter's settings as the engine holds them, for the value texts.
    class EngineFormantReadout final : public IFormantReadout
    {
    public:
        explicit EngineFormantReadout(const TarnixEngine::CTarnix& engine) : mEngine(engine) {}
        int GetFormantOn() const override { return mEngine.GetFormantOn(); }
        float GetFormantMix() const override { return mEngine.GetFormantMix(); }
        float GetFormantResonance() const override { return mEngine.GetFormantResonance(); }
        float GetFormantLfoRate() const override { return mEngine.GetFormantLfoRate(); }
        int GetFormantLfoOn() const override { return mEngine.GetFormantLfoOn(); }

    private:
        const TarnixEngine::CTarnix& mEngine;
    };

    // Keeps the library's log alive while any processor exists.
    struct LogUser
    {
        LogUser();
        ~LogUser();
    };

    void PushInitialState();
    void LogError(const char* text);
    void LogWarning(const std::string& text);
    // Logs the voices the engine reset, and the blocks it silenced, because their samples were
    // not finite, when there were any since the last report. Control paths only.
    void ReportEngineFaults();
    bool CheckParameterDataSize(int32_t id, uint32_t size, int floats);
    // Limits every stored value of the record to its row's range (NaN to the minimum) and every
    // motion-curve point to -0.5..0.5.
    void ClampProgram();
    float NormalizedStored(int id) const;
    bool RefreshOutputDataEntry(ParamData& entry);

    // Routing (one parameter id into engine input): Route hands the id to the family that
    // takes it; each family answers false for an id of another.
    void Route(int id, float v, float value);
    bool RouteSources(int id, float v);
    bool RouteShaping(int id);
    bool RouteEffects(int id, float v);
    bool RoutePerformance(int id, float v, float value);
    void RouteModulation(int id, float v);
    void RouteCurveParameter(int curve, int firstCurveId, float v);
    void Send(TarnixEngine::MessageCode code) { mEngine.HandleMessage(mMessage, code); }
    // The message once for every voice, with mVoice set.
    void SendPerVoice(TarnixEngine::MessageCode code);
    // A range message with its range and semitones limited to the engine's tables.
    void SendTuning(TarnixEngine::MessageCode code);
    void SetTempoSync(bool sync, float division);
    void SendVolume(float v);
    void SendChorus();
    void SendDelayLine(bool left);
    void SendDelayMix();
    void SendRoutingSwitches();
    void SendMixerLevels();
    void SendFilter();
    void SendFilterEnvelope();
    void SendAmpEnvelope();
    void SendLfo();
    void SendRouteAmount(int route);
    void SendArpeggiator();
    void FillWave(int oscillator, bool resetAllowed);
    void SendOscillator(int oscillator);
    void SendOscillatorWidth(int oscillator);
    void SendNoise();
    void SendExternalInput();
    void SendKeyboardFollow();
    void SendVoiceMode();
    void SendSoftClipping();
    void SetModulationGate();
    void RouteOutput(int route, float v);
    void RouteInput(int route, float v);
    void RouteCurveDestination(int curve, float v);
    void StartMotionRecorder(float v);
    void ConnectSource(int source, int input, bool& connected, bool on);
    void RouteAllVoices(int source, int destination);
    void UnrouteAllVoices(int destination, int source);

    LogUser mLogUser;
    std::map<int16_t, int16_t> mCurveDestinationMap;
    ProgramRecord mProgram;
    TarnixEngine::EngineMessage mMessage;
    TarnixEngine::CTarnix mEngine;
    ParamDescriptorMap mParams;
    EngineFormantReadout mFormantReadout{mEngine};
    ValueTexts mTexts{mProgram, mParams, mFormantReadout};
    double mHostTempo = 120.0;
    bool mApplyingProgram = false;
    int mSentVoiceCount = 0;  // the voice count last sent to the engine; 0 before the first
    bool mPresetLoading = false;
    bool mOscConnected[3] = {true, true, true};
    bool mNoiseConnected = true;
    uint8_t mExtInputState = 1;
    float mLastWave[3] = {};
    // Set from BeginBlock to EndParameterChanges: the widths the block's changes gave.
    bool mApplyingBlock = false;
    bool mWidthGiven[3] = {};
    int16_t mRouteOutput[kRoutes] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int16_t mRouteInput[kRoutes] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mCurveDestination[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    ParamData mOutputParamData[kOutputDataEntries];
    ParameterPacket mOutputParamChanges[2];
    float mRemanenceCopies[kCurves][ParamDescriptorMap::kRemanenceBytes / sizeof(float)] = {};
    std::vector<float> mCompareScratch;
    uint32_t mReportedVoiceFaults = 0;
    uint32_t mReportedOutputFaults = 0;
};

}  // namespace Processor
}  // namespace Meridane
