/*
 * Carries the host's notes, parameters, programs and audio to the synthesis engine and brings the
 * engine's reports back. Values rest in mProgram in their parameter's own range, while
 * SetParameter takes them normalized, so stored values are re-sent through NormalizedStored.
 * Notes, pressure and sample rate travel as fields of one shared mMessage, filled before Send. A
 * program written into the record takes effect once ApplyProgram has run. ProcessAudio renders a
 * block, then acts on at most one engine message; the GetOutput methods hand out pointers into the
 * processor's own storage.
 */
#include "engine/processor/TarnixProcessor.h"

#include "basictools/log/CLog.h"
#include "engine/processor/EngineParamIds.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>

namespace Meridane {
namespace Processor {

namespace {

using namespace ParamIds;

// Processors alive in this library; the last one to go destroys the library's log.
std::mutex gLogUsersMutex;
// Read and changed under gLogUsersMutex.
int gLogUsers = 0;

constexpr int kRemanenceFloats = ParamDescriptorMap::kRemanenceBytes / sizeof(float);
constexpr int kCurveDataFloats = ParamDescriptorMap::kCurveDataBytes / sizeof(float);
constexpr int kTooltipFloats = ParamDescriptorMap::kTooltipBytes / sizeof(float);
// The position in this array is the curve number, which CurveOfDataId returns as an index into
// mProgram.mCurves.
constexpr int kCurveDataIds[4] = {COURBE1_RECORDER, COURBE2_RECORDER, COURBE3_RECORDER,
                                  COURBE4_RECORDER};
// The matrix source choice of aftertouch: its routes are made again at every note-on.
constexpr float kAftertouchSourceChoice = 5.0f;

// The curve (0..3) whose data parameter `id` is, or -1.
int CurveOfDataId(int id)
{
    for (int c = 0; c < 4; ++c)
        if (kCurveDataIds[c] == id)
            return c;
    return -1;
}

// The levels of the handler's Log: the plug-in writes 1 as a warning and 2 as an error line.
constexpr int32_t kHandlerWarning = 1;
constexpr int32_t kHandlerError = 2;

// Parameter id -> destination choice of a finished recording of that parameter.
constexpr int16_t kCurveDestinations[][2] = {
    {WIDTH_OSC1, 1},
    {LEVEL_OSC1, 2},
    {FINE_OSC2, 3},
    {WIDTH_OSC2, 4},
    {LEVEL_OSC2, 5},
    {FINE_OSC3, 6},
    {WIDTH_OSC3, 7},
    {LEVEL_OSC3, 8},
    {LEVEL_NOISE, 9},
    {LEVEL_EXT, 10},
    {TEMPS_ATTAQUE_VCF, 13},
    {TEMPS_DECAY_VCF, 14},
    {TEMPS_ATTAQUE_VCA, 17},
    {TEMPS_DECAY_VCA, 18},
    {LEVEL_SUSTAIN_VCA, 19},
    {VOLUME, 20},
    {ON_GLIDE, 21},
    {MIXE_MODULATION, 22},
    {MODULATION_WHEEL_CONTROL, 23},
    {LFO_RATE, 25},
    {CUT_OFF, 11},
    {EMPHASIS, 12},
    {AMOUNT, 16},
    {LEVEL_SUSTAIN_VCF, 15},
    {FOOT_WHEEL_CONTROL, TarnixProcessor::kExpressionPedalDestination},
};

}  // namespace

TarnixProcessor::LogUser::LogUser()
{
    std::lock_guard<std::mutex> lock(gLogUsersMutex);
    ++gLogUsers;
}

TarnixProcessor::LogUser::~LogUser()
{
    std::lock_guard<std::mutex> lock(gLogUsersMutex);
    // The count drops and the log is destroyed under one lock, so a processor being created
    // meanwhile waits and cannot count itself in between the two.
    if (--gLogUsers == 0)
        CSingleton<CLog>::DestroyInstance();
}

TarnixProcessor::TarnixProcessor()
{
    for (ParamData& entry : mOutputParamData)
        entry = ParamData();
    for (ParameterPacket& change : mOutputParamChanges)
        change = ParameterPacket();
    // The order matters: PushInitialState reads the oscillator waves from the default program, and
    // GetParamInfo further down looks names up in the table that Build makes.
    mProgram.LoadDefaults();
    mParams.Build();
    PushInitialState();
    for (const auto& pair : kCurveDestinations)
        mCurveDestinationMap[pair[0]] = pair[1];
    for (int c = 0; c < kCurves; ++c)
    {
        // Slots 4 to 7 hold the curve trails, each backed by its own buffer in mRemanenceCopies.
        // Slots 0 to 3 (curve points) and 8 (tooltip) are filled in GetOutputParamData.
        ParamData& entry = mOutputParamData[4 + c];
        ParamInfo info;
        GetParamInfo(COURBE1_REMANENCE + c, &info);
        entry.mId = COURBE1_REMANENCE + c;
        entry.mSize = info.mDataSize;
        entry.mData = mRemanenceCopies[c];
    }
    // RefreshOutputDataEntry copies a whole trail into this buffer without resizing it, so it must
    // have its full length from the start.
    mCompareScratch.assign(kRemanenceFloats, 0.0f);
    mEngine.SetKeyStateListener(static_cast<NKSHostNotifier*>(this));
}

TarnixProcessor::~TarnixProcessor()
{
    mEngine.Free();
}

void TarnixProcessor::PushInitialState()
{
    if (mEngine.Init(mMessage) != 0)
        LogError("Engine initialisation failed: out of memory");
    mMessage.mSampleRate = kDefaultSampleRate;
    Send(TarnixEngine::MessageCode::SampleRate);
    mHostTempo = 120.0;
    for (int i = 0; i < 3; ++i)
        mOscConnected[i] = true;
    mNoiseConnected = true;
    mExtInputState = 1;
    // Taken from the record, so LoadDefaults must have run before this.
    mLastWave[0] = mProgram.mWaveOsc1;
    mLastWave[1] = mProgram.mWaveOsc2;
    mLastWave[2] = mProgram.mWaveOsc3;
    for (int r = 0; r < kRoutes; ++r)
    {
        // -1 differs from the record's own codes for an unused route, which are 32 for the output
        // and 12 for the input.
        mRouteOutput[r] = -1;
        mRouteInput[r] = -1;
    }
    for (int32_t& destination : mCurveDestination)
        destination = -1;
    mApplyingProgram = false;
    mPresetLoading = false;
}

void TarnixProcessor::LogError(const char* text)
{
    // The host's handler takes the text when there is one; otherwise it goes to the library's own
    // log.
    if (mHandler != nullptr)
        mHandler->Log(text, kHandlerError);
    else
        CSingleton<CLog>::GetInstance()->Log(kLogDsp, CLog::kError, text);
}

void TarnixProcessor::LogWarning(const std::string& text)
{
    if (mHandler != nullptr)
        mHandler->Log(text.c_str(), kHandlerWarning);
    else
        CSingleton<CLog>::GetInstance()->Log(kLogDsp, CLog::kWarning, text);
}

void TarnixProcessor::ReportDroppedEntries()
{
    ReportProcessFaults();
    ReportDroppedBlockEntries();
    ReportDroppedOutputNotes();
    ReportEngineFaults();
}

void TarnixProcessor::ReportEngineFaults()
{
    const uint32_t voices = mEngine.GetVoiceFaults();
    const uint32_t blocks = mEngine.GetOutputFaults();
    // The engine's counts are running totals, so they are compared with the totals of the last
    // report, and nothing is logged while both stand still. With 7 voice resets reported and 10
    // now, the text says 3.
    if (voices == mReportedVoiceFaults && blocks == mReportedOutputFaults)
        return;
    char text[192];
    std::snprintf(text, sizeof(text),
                  "Engine output was not finite: %u voice resets and %u silenced blocks since the "
                  "last report",
                  voices - mReportedVoiceFaults, blocks - mReportedOutputFaults);
    mReportedVoiceFaults = voices;
    mReportedOutputFaults = blocks;
    LogError(text);
}

// --- Lifecycle ---------------------------------------------------------------------------------

bool TarnixProcessor::SetUpProcessing(float* sampleRate)
{
    // Reports what earlier processing counted before the new rate is set.
    ReportDroppedEntries();
    // A null pointer reads as 0 and so takes the same fallback as an unusable rate.
    float rate = sampleRate != nullptr ? *sampleRate : 0.0f;
    // The finite test is needed because NaN compares false with everything and would pass both
    // range checks. It also sends infinity to the default rate, not to the maximum.
    if (!std::isfinite(rate) || rate <= 0.0f)
    {
        std::ostringstream text;
        text << "You're trying to set sample rate to " << rate
             << ", which is not supported. We automatically force sample rate to 44100";
        LogWarning(text.str());
        rate = kDefaultSampleRate;
    }
    else if (rate > kMaxSampleRate)
    {
        std::ostringstream text;
        text << "Sample rate " << rate << " is above the supported maximum, using "
             << kMaxSampleRate;
        LogWarning(text.str());
        rate = kMaxSampleRate;
    }
    // The call succeeds with the substituted rate too; the caller's value is only read.
    mMessage.mSampleRate = rate;
    Send(TarnixEngine::MessageCode::SampleRate);
    return true;
}

bool TarnixProcessor::OnTerminate()
{
    ReportDroppedOutputNotes();
    ReportEngineFaults();
    return true;
}

int32_t TarnixProcessor::GetParameterCount()
{
    return mParams.GetCount();
}

// --- Program and state ------------------------------------------------------------------------

void TarnixProcessor::ResetEngine()
{
    mEngine.ResetVoices();
}

// Changes the record alone; the engine keeps its present sound until ApplyProgram pushes the new
// values.
void TarnixProcessor::LoadDefaultProgram()
{
    mProgram.LoadDefaults();
}

// Hands out the live record, not a copy. Whoever writes through the pointer must call ApplyProgram
// afterwards, which limits the values and sends them on.
void TarnixProcessor::GetProgramBuffer(void** data, uint64_t* size)
{
    if (data != nullptr)
        *data = mProgram.Bytes();
    if (size != nullptr)
        *size = ProgramRecord::kSize;
}

void TarnixProcessor::ClampProgram()
{
    uint8_t* record = mProgram.Bytes();
    for (int id = 0; id <= TOOLTIP_UPDATE; ++id)
    {
        // Ids can have gaps, so an id without a table row is passed over.
        const EngineParamDescriptor* row = mParams.Find(id);
        if (row == nullptr)
            continue;
        float value = 0.0f;
        mParams.ReadValue(id, record, &value);
        // The value is written back only when the clamp changed it or it was NaN. In a row ranging
        // from 0 to 1, a stored 1.5 becomes 1, while 0.4 leaves its bytes untouched.
        const float clamped = TarnixEngine::SafeClamp(value, row->min, row->max);
        if (clamped != value || std::isnan(value))
            mParams.WriteValue(id, clamped, record);
    }
    // The loop above treats one value per id; the recorded points are arrays and have their own
    // limit.
    for (CurveBlock& curve : mProgram.mCurves)
        curve.ClampPoints();
}

void TarnixProcessor::ApplyProgram()
{
    // Must come before the clamp: a negative LFO_WAVE_EXT means "not set", and clamping could lift
    // it to the row's minimum and lose that mark.
    mProgram.ResolveLfoWaveExt();
    ClampProgram();
    for (int c = 0; c < kCurves; ++c)
    {
        // Empties the trails left by the previous program; the engine may have none to give.
        float* trail = mEngine.GetCurveRemanence(c);
        if (trail != nullptr)
            std::memset(trail, 0, ParamDescriptorMap::kRemanenceBytes);
    }
    for (int id = 0; id <= FORMANT_Q; ++id)
        SetParameter(id, NormalizedStored(id));
    // The flag covers this second range of ids and not the first, and must be down again before
    // ordinary parameter changes arrive.
    mApplyingProgram = true;
    for (int id = ON_GLIDE; id <= TOOLTIP_UPDATE; ++id)
        SetParameter(id, NormalizedStored(id));
    mApplyingProgram = false;
}

// Turns a stored value into the form SetParameter expects. Setting a parameter to this result
// repeats its current value, which is how callers make SetParameter run again after something it
// depends on has changed.
float TarnixProcessor::NormalizedStored(int id) const
{
    float value = 0.0f;
    mParams.ReadValue(id, mProgram.Bytes(), &value);
    return mParams.Normalize(id, value);
}

void TarnixProcessor::NoteOnOff(int32_t note, int32_t velocity, int32_t /*channel*/)
{
    mMessage.mNote = note;
    // As in MIDI, a note-on with velocity 0 is a release.
    if (velocity == 0)
    {
        mMessage.mVelocity = 0;
        mMessage.mSwitch = TarnixEngine::NoteEvent::kOff;
        Send(TarnixEngine::MessageCode::Note);
        // Sends each curve the same 1.0 that SetParameterData sends after storing new points.
        for (int id : kCurveDataIds)
            SetParameter(id, 1.0f);
        return;
    }
    mMessage.mVelocity = velocity;
    mMessage.mSwitch = TarnixEngine::NoteEvent::kOn;
    Send(TarnixEngine::MessageCode::Note);
    if (mProgram.mTrappeModul > 0.5f)
    {
        for (int r = 0; r < kRoutes; ++r)
        {
            // Route choices are stored as whole numbers, which a float holds exactly, so the
            // equality test is reliable.
            if (mProgram.mRoutes[r].mInput == kAftertouchSourceChoice)
            {
                // Output ids lie two apart, so r = 3 gives MODULATION01_OUTPUT + 6. The stored
                // choice is set again unchanged.
                const int id = MODULATION01_OUTPUT + 2 * r;
                SetParameter(id, NormalizedStored(id));
            }
        }
    }
}

void TarnixProcessor::PolyPressure(int32_t note, int32_t pressure)
{
    mMessage.mNote = note;
    // Maps 0..127 to 0..1; a pressure of 64 gives about 0.504.
    mMessage.mPressure = static_cast<float>(pressure) * (1.0f / 127.0f);
    Send(TarnixEngine::MessageCode::Pressure);
}

void TarnixProcessor::UpdateParamValueText(int32_t id)
{
    mTexts.UpdateParamValueText(id, mValueText);
}

// --- Queries ----------------------------------------------------------------------------------

bool TarnixProcessor::GetParameter(int32_t id, float* value)
{
    float stored = 0.0f;
    // For an unknown id the result is false, yet the caller's value is still written, from a
    // stored value of 0.
    const bool found = mParams.ReadValue(id, mProgram.Bytes(), &stored);
    const float normalized = mParams.Normalize(id, stored);
    if (value != nullptr)
        *value = normalized;
    return found;
}

bool TarnixProcessor::GetParameterData(int32_t id, void* buffer, int32_t* size)
{
    // With a null buffer this is a size query, which GetParamInfo uses to recognise data
    // parameters. The incoming size is not read, so a buffer must already have room for
    // DataSize(id) bytes.
    const uint32_t bytes = ParamDescriptorMap::DataSize(id);
    const bool remanence = id >= COURBE1_REMANENCE && id <= COURBE4_REMANENCE;
    const int curve = CurveOfDataId(id);
    if (bytes == 0 || !(remanence || curve >= 0 || id == TOOLTIP_TEXT))
    {
        if (size != nullptr)
            *size = 0;
        return false;
    }
    if (size != nullptr)
        *size = static_cast<int32_t>(bytes);
    if (buffer == nullptr)
        return true;
    if (remanence)
    {
        // Copies the engine's current trail, or silence when it has none, so the buffer is filled
        // either way.
        const float* trail = mEngine.GetCurveRemanence(id - COURBE1_REMANENCE);
        if (trail != nullptr)
            std::memcpy(buffer, trail, bytes);
        else
            std::memset(buffer, 0, bytes);
    }
    else if (curve >= 0)
    {
        std::memcpy(buffer, mProgram.mCurves[curve].mPoints, bytes);
    }
    else
    {
        std::memcpy(buffer, mTooltipText, bytes);
    }
    return true;
}

bool TarnixProcessor::CheckParameterDataSize(int32_t id, uint32_t size, int floats)
{
    if (static_cast<float>(size) == static_cast<float>(floats * 4))
        return true;
    const std::string text = "Set Parameter size failed for paramId " + std::to_string(id) +
                             "\n[LOG] ## inByteSize = " + std::to_string(size);
    LogError(text.c_str());
    return false;
}

bool TarnixProcessor::SetParameterData(int32_t id, const void* data, uint32_t* size)
{
    // A null size counts as 0 bytes and fails the size check below.
    const uint32_t bytes = size != nullptr ? *size : 0;
    if (id >= COURBE1_REMANENCE && id <= COURBE4_REMANENCE)
    {
        if (!CheckParameterDataSize(id, bytes, kRemanenceFloats))
            return false;
        // The engine produces the trails, so the caller's data is not read; the call only triggers
        // the parameter.
        SetParameter(id, 1.0f);
        return true;
    }
    const int curve = CurveOfDataId(id);
    if (curve >= 0)
    {
        if (!CheckParameterDataSize(id, bytes, kCurveDataFloats))
            return false;
        if (data == nullptr)
            return false;
        // The check above has fixed the byte count, so the copy fills the points exactly. They are
        // clamped before the engine receives them.
        std::memcpy(mProgram.mCurves[curve].mPoints, data, bytes);
        mProgram.mCurves[curve].ClampPoints();
        mEngine.SetCurveData(curve, mProgram.mCurves[curve].mPoints);
        SetParameter(id, 1.0f);
        return true;
    }
    if (id == TOOLTIP_TEXT)
    {
        if (!CheckParameterDataSize(id, bytes, kTooltipFloats))
            return false;
        SetParameter(id, 1.0f);
        return true;
    }
    return false;
}

bool TarnixProcessor::GetParamInfo(int32_t id, ParamInfo* info)
{
    if (info == nullptr)
        return false;
    const bool found = mParams.GetNameById(id, info->mName);
    int32_t size = 0;
    // Plain parameters fail this query and keep the type and size already in the caller's info.
    if (GetParameterData(id, nullptr, &size))
    {
        info->mType = ParamInfo::kType_Data;
        info->mDataSize = static_cast<uint64_t>(size);
    }
    return found;
}

bool TarnixProcessor::GetParamInfoByIndex(int32_t index, int32_t* id, ParamInfo* info)
{
    if (index < 0 || index >= GetParameterCount() || info == nullptr)
        return false;
    int rowId = -1;
    // The index counts table rows and is not an id, since ids can have gaps; the row's id comes
    // back in rowId.
    const bool found = mParams.GetNameByIndex(static_cast<unsigned>(index), &rowId, info->mName);
    if (!found)
        return false;
    if (id != nullptr)
        *id = rowId;
    int32_t size = 0;
    if (GetParameterData(rowId, nullptr, &size))
    {
        info->mType = ParamInfo::kType_Data;
        info->mDataSize = static_cast<uint64_t>(size);
    }
    return true;
}

int TarnixProcessor::GetCurveDestinationChoice(int parameterId) const
{
    // The map's keys are 16-bit, hence the cast.
    const auto found = mCurveDestinationMap.find(static_cast<int16_t>(parameterId));
    return found != mCurveDestinationMap.end() ? found->second : -1;
}

// --- Audio ------------------------------------------------------------------------------------

void TarnixProcessor::ProcessAudio(float** inputs, float** outputs, int32_t /*frames*/,
                                   ProcessData& block)
{
    const double tempo = static_cast<double>(block.mTempo);
    // A NaN tempo is ignored. Zero is stored as 0.0001, so mHostTempo does not become zero here.
    // It is updated before the three sync parameters are set again, so that they see the new
    // tempo.
    if (!std::isnan(tempo) && tempo != mHostTempo)
    {
        mHostTempo = tempo == 0.0 ? static_cast<double>(0.0001f) : tempo;
        SetParameter(ARP_SYNC, NormalizedStored(ARP_SYNC));
        SetParameter(SYNC_DELAI, NormalizedStored(SYNC_DELAI));
        SetParameter(LFO_SYNC, NormalizedStored(LFO_SYNC));
    }

    // One input channel: the engine's mono path reads the left channel alone.
    const float* inL = inputs != nullptr && block.mInputsNb > 0 ? inputs[0] : nullptr;
    const float* inR = inputs != nullptr && block.mInputsNb > 1 ? inputs[1] : nullptr;
    // Without both outputs nothing is rendered and the engine's queue is not read, so a waiting
    // message stays for a later block.
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr)
        return;
    mEngine.Process(inL, inR, outputs[0], outputs[1]);

    int32_t message[TarnixEngine::EngineMessageQueue::kWords];
    // Code 1 says that a curve recording has ended; a message with another code is taken off the
    // queue and ignored.
    if (!mEngine.GetMessageQueue().Pop(message) || message[0] != 1)
        return;
    // The mask keeps the curve within 0..3, and the offset then moves from curve 1's ids to those
    // of the same parameters of this curve.
    const int curve = message[1] & 3;
    const int parameter = message[2];
    const int offset = kCurveIdStride * curve;
    // Recording is switched off before reading is switched on, so the finished curve starts to
    // play back.
    SetParameter(MOTION_REC_START_STOP, 0.0f);
    SetParameter(COURBE1_WRITE + offset, 0.0f);
    SetParameter(COURBE1_READ + offset, 1.0f);
    const float* report = mEngine.GetCurveReport();
    // The stop positions begin at the report's third float, so curve 1 reads report[3]. Without a
    // report the curve runs to 1.0.
    const float stop = report != nullptr ? report[curve + 2] : 1.0f;
    SetParameter(COURBE1_STOP + offset, mParams.Normalize(COURBE1_STOP + offset, stop));
    // A recorded parameter that has no destination choice leaves the curve's destination as it
    // was.
    const auto found = mCurveDestinationMap.find(static_cast<int16_t>(parameter));
    if (found != mCurveDestinationMap.end())
        SetParameter(COURBE1_DEST + offset,
                     mParams.Normalize(COURBE1_DEST + offset, static_cast<float>(found->second)));
}

bool TarnixProcessor::GetOutputParamChanges(ParameterPacket** list, int32_t* count)
{
    SetParameter(OVERLOAD_ON, static_cast<float>(mEngine.GetOverloadState()));
    float x = 0.0f, y = 0.0f;
    // Indices 0 to 4 are the vowels; 5 is the listener.
    mEngine.GetFormantPosition(5, &x, &y);
    mOutputParamChanges[0].mId = FORMANT_LISTENER_X;
    mOutputParamChanges[1].mId = FORMANT_LISTENER_Y;
    mOutputParamChanges[0].mSampleOffset = 0;
    mOutputParamChanges[1].mSampleOffset = 0;
    bool due = false;
    // The comparison is with the last value taken over, not the last one seen, so slow drift adds
    // up: from 0.5, steps of 0.0004 are taken over at the third, 0.5012.
    if (std::fabs(mOutputParamChanges[0].mValue - x) > 0.001f)
    {
        mOutputParamChanges[0].mValue = x;
        due = true;
    }
    if (std::fabs(mOutputParamChanges[1].mValue - y) > 0.001f)
    {
        mOutputParamChanges[1].mValue = y;
        due = true;
    }
    // Tested after the values are stored, so moves made while the filter is off are absorbed and
    // not announced when it is switched on.
    if (mProgram.mOnFormantFilter == 0.0f || !due)
        return false;
    if (list != nullptr)
        *list = mOutputParamChanges;
    if (count != nullptr)
        *count = 2;
    return true;
}

// Brings a trail copy up to date and tells whether any point moved by more than 0.001. The entry's
// data must be a trail-sized buffer, since the old contents are saved for comparison and then
// overwritten.
bool TarnixProcessor::RefreshOutputDataEntry(ParamData& entry)
{
    float* data = static_cast<float*>(entry.mData);
    std::memcpy(mCompareScratch.data(), data, ParamDescriptorMap::kRemanenceBytes);
    int32_t size = 0;
    GetParameterData(entry.mId, data, &size);
    entry.mSize = static_cast<uint64_t>(size);
    bool changed = false;
    for (int i = 0; i < kRemanenceFloats; ++i)
        if (std::fabs(data[i] - mCompareScratch[i]) > 0.001f)
            changed = true;
    return changed;
}

bool TarnixProcessor::GetOutputParamData(ParamData** list, int32_t* count)
{
    for (int c = 0; c < kCurves; ++c)
    {
        ParamData& entry = mOutputParamData[c];
        entry.mId = kCurveDataIds[c];
        entry.mSize = ParamDescriptorMap::kCurveDataBytes;
        // Points straight into the record, so the host sees the points as they are when it reads
        // them.
        entry.mData = mProgram.mCurves[c].mPoints;
    }
    ParamData& tooltip = mOutputParamData[8];
    tooltip.mId = TOOLTIP_TEXT;
    tooltip.mSize = ParamDescriptorMap::kTooltipBytes;
    tooltip.mData = mTooltipText;

    bool changed = false;
    // The refresh stands left of the || so that it runs for every curve; the other way round, one
    // changed trail would leave the later copies stale.
    for (int c = 0; c < kCurves; ++c)
        changed = RefreshOutputDataEntry(mOutputParamData[4 + c]) || changed;
    if (changed)
    {
        if (list != nullptr)
            *list = mOutputParamData;
        // Slots 0 to 7: four sets of points and four trails, sent together. The tooltip is not
        // among them and its flag stays set, so it goes out on a later call with no trail change.
        if (count != nullptr)
            *count = 8;
        return true;
    }
    if (!mTooltipChanged)
        return false;
    // Cleared as the text is handed over, so each change is delivered once.
    mTooltipChanged = false;
    if (list != nullptr)
        *list = &tooltip;
    if (count != nullptr)
        *count = 1;
    return true;
}

}  // namespace Processor
}  // namespace Meridane
