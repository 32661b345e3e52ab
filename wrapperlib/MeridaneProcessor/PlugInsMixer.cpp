/*
 * Runs the slots from the highest index down to 0, so the extra slots have already rendered when
 * slot 0 takes their buffers as inputs. Process checks the wiring and the block length, clears
 * those buffers and calls ProcessSlot per slot; that builds a record on the stack, routes its
 * channels and brackets the engine call with two counter readings. MeasureLoad turns the readings
 * into one smoothed load figure shared by the slots. The channel pointer arrays are members reused
 * from slot to slot, so slots cannot run concurrently.
 */
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/TimeStampCounter.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// Clock ticks (100 ns) per microsecond.
constexpr int64_t kClockTicksPerMicrosecond = 10;

// A monotonic clock in 100-nanosecond ticks: a step of the wall clock between the two readings
// of a calibration cannot skew it. Read without a system call (vDSO); the audio thread may.
int64_t MonotonicTicks()
{
    return std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DumpChannels(CLog& inLog, const char* inTitle, float* const* inChannels, int32_t inNbChannels,
                  int32_t inFrames)
{
    if (inChannels == nullptr)
        return;
    for (int32_t c = 0; c < inNbChannels; ++c)
    {
        std::ostringstream text;
        text << std::string(19, '-') << "\n" << std::string(26, ' ') << inTitle << c << "]";
        // A null channel still logs its title; the loop condition below then keeps its samples
        // from being read.
        const float* samples = inChannels[c];
        for (int32_t frame = 0; samples != nullptr && frame + 4 < inFrames; frame += 4)
        {
            text << "\n";
            for (int32_t i = 0; i < 4; ++i)
                text << " | " << samples[frame + i];
        }
        inLog.Log(kLogProcess, CLog::kInfo, text.str());
    }
}

}  // namespace

// Example: 30,000,000 counter ticks over 100,000 clock ticks are 10,000 microseconds, which gives
// 3000.
double TicksPerMicrosecond(uint64_t inStartTicks, uint64_t inEndTicks, int64_t inStartTime,
                           int64_t inEndTime)
{
    // The integer division drops fractions, so a stretch shorter than one microsecond becomes 0
    // and takes the fallback of 1, which avoids a division by zero.
    const int64_t elapsedMicroseconds = (inEndTime - inStartTime) / kClockTicksPerMicrosecond;
    const double ticks = static_cast<double>(inEndTicks - inStartTicks);
    if (elapsedMicroseconds <= 0 || ticks <= 0.0)
        return 1.0;
    return ticks / static_cast<double>(elapsedMicroseconds);
}

void DumpProcessData(const Processor::ProcessData& inData)
{
    CLog& log = Log();
    log.Log(kLogProcess, CLog::kInfo, "msg inputs nb :", inData.mMsgInputs.mCount);
    log.Log(kLogProcess, CLog::kInfo, "msg outputs nb :", inData.mMsgOutputs.mCount);
    log.Log(kLogProcess, CLog::kInfo, "midi msg input nb :", inData.mMidiInputs.mCount);
    log.Log(kLogProcess, CLog::kInfo, "midi msg output nb :", inData.mMidiOutputs.mCount);
    log.Log(kLogProcess, CLog::kInfo, "param changes input nb :", inData.mParamChangesIn.mCount);
    log.Log(kLogProcess, CLog::kInfo, "param changes nb :", inData.mParamChangesOut.mCount);
    log.Log(kLogProcess, CLog::kInfo, "inputs nb :", inData.mInputsNb);
    for (int32_t i = 0; inData.mInputs != nullptr && i < inData.mInputsNb; ++i)
        log.Log(kLogProcess, CLog::kInfo, "inputs [", i,
                "]:", static_cast<const void*>(inData.mInputs[i]));
    log.Log(kLogProcess, CLog::kInfo, "outputs nb :", inData.mOutputsNb);
    for (int32_t i = 0; inData.mOutputs != nullptr && i < inData.mOutputsNb; ++i)
        log.Log(kLogProcess, CLog::kInfo, "outputs [", i,
                "]:", static_cast<const void*>(inData.mOutputs[i]));
    DumpChannels(log, "Data input [", inData.mInputs, inData.mInputsNb, inData.mFramesNb);
    DumpChannels(log, "Data output [", inData.mOutputs, inData.mOutputsNb, inData.mFramesNb);
}

PlugInsMixer::PlugInsMixer()
{
    // Id and offset are fixed here; MeasureLoad later changes just the value before it queues the
    // packet.
    mCpuPacket.mId = static_cast<int32_t>(kCpuParamId);
    mCpuPacket.mSampleOffset = 0;
    mCpuPacket.mValue = 0.0f;
    // Both clocks are read back to back so that the two differences taken at calibration cover the
    // same stretch.
    mCalibrationStartTicks = ReadTimeStampCounter();
    mCalibrationStartTime = MonotonicTicks();
}

void PlugInsMixer::SetPlugInsManager(PlugInsManager* inManager)
{
    if (mPlugInsManager == nullptr)
        mPlugInsManager = inManager;
}

void PlugInsMixer::SetProcessDataManager(ProcessDataManager* inManager)
{
    if (mProcessDataManager == nullptr)
        mProcessDataManager = inManager;
}

bool PlugInsMixer::SetSampleRate(float inSampleRate)
{
    std::ostringstream rate;
    rate << std::fixed << std::setprecision(6) << inSampleRate;
    Log().Log(kLogInit, CLog::kNotice, "PlugInsMixer : set sample rate to ", rate.str());
    // Stored before the manager is checked, so the load figure uses the new rate even when this
    // returns false. The engines are handed the address of the member, not of the parameter.
    mSampleRate = inSampleRate;
    if (mPlugInsManager == nullptr)
        return false;
    return mPlugInsManager->SetUpProcessing(&mSampleRate);
}

bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& ioData)
{
    // A block of zero frames passes: VST3 hosts use such calls to flush parameter changes, and the
    // slots still run.
    if (mProcessDataManager == nullptr || mPlugInsManager == nullptr || ioData.numSamples < 0)
        return false;
    // The cap of 3 slots keeps the index inSlot - 1 inside the two extra buffers.
    const uint32_t nbSlots = std::min(mPlugInsManager->GetNbSlots(), kNbExtraSlots + 1);
    if (nbSlots > 1 && ioData.numSamples > kMaxSubSlotFrames)
    {
        mProcessDataManager->NoteAudioReport(AudioReport::kBlockTooLong, ioData.numSamples);
        return false;
    }
    // Slot 0 reads these buffers even when an extra slot has no running engine; without the
    // clearing it would hear that slot's audio from an earlier block again. The reference keeps
    // the array type, so sizeof covers all 4096 samples.
    for (uint32_t extra = 0; extra + 1 < nbSlots; ++extra)
        for (auto& channel : mSubSlotBuffers[extra])
            std::memset(channel, 0, sizeof(channel));
    // The test comes before the decrement, so 3 slots run as 2, 1, 0 and no slots run nothing. A
    // slot without an engine returns false, which is ignored here and does not fail the block.
    for (uint32_t slot = nbSlots; slot-- > 0;)
        ProcessSlot(ioData, slot, nbSlots);
    return true;
}

bool PlugInsMixer::ProcessSlot(Steinberg::Vst::ProcessData& ioData, uint32_t inSlot,
                               uint32_t inNbSlots)
{
    PlugInHandler* handler = mPlugInsManager->GetPlugInHandler(inSlot);
    if (handler == nullptr || !handler->IsInitialized())
        return false;

    // The defaults set here stand when the host passes no process context.
    Processor::ProcessData record;
    record.mOffline = 0;
    record.mSampleRate = kDefaultSampleRate;
    record.mTempo = kDefaultTempo;
    record.mPlaying = 0;
    record.mOutputs = mChannelOutputs;
    record.mInputs = mChannelInputs;
    record.mInputsNb = handler->GetInfo().mInputsNb;
    record.mOutputsNb = static_cast<int32_t>(kNbChannels);
    record.mFramesNb = ioData.numSamples;
    if (const Steinberg::Vst::ProcessContext* context = ioData.processContext)
    {
        record.mSampleRate = static_cast<float>(context->sampleRate);
        // The host's tempo means something only with this flag set; otherwise 120 stays.
        if ((context->state & Steinberg::Vst::ProcessContext::kTempoValid) != 0)
            record.mTempo = static_cast<float>(context->tempo);
        record.mPlaying = (context->state & Steinberg::Vst::ProcessContext::kPlaying) != 0 ? 1 : 0;
    }
    record.mOffline = ioData.processMode == Steinberg::Vst::kOffline ? 1 : 0;

    // The routing below must follow this call, so that the pointers and counts it sets are the
    // ones the engine gets.
    mProcessDataManager->SetUpMeridaneProcessData(ioData, record, inSlot, mPlugInsManager);

    const uint64_t start = ReadTimeStampCounter();
    if (inSlot > 0)
    {
        // An extra slot plays into its own buffers.
        record.mOutputs[0] = mSubSlotBuffers[inSlot - 1][0];
        record.mOutputs[1] = mSubSlotBuffers[inSlot - 1][1];
        record.mOutputsNb = static_cast<int32_t>(kNbChannels);
    }
    else if (inNbSlots > 1)
    {
        // Slot 0 hears every extra slot, silent ones included.
        record.mInputsNb = static_cast<int32_t>(2 * inNbSlots - 2);
        record.mInputs = mChannelInputs;
        for (uint32_t extra = 0; extra + 1 < inNbSlots; ++extra)
        {
            mChannelInputs[2 * extra] = mSubSlotBuffers[extra][0];
            mChannelInputs[2 * extra + 1] = mSubSlotBuffers[extra][1];
        }
    }
    handler->Process(record);
    // The interval spans the routing and the engine call, not the set-up or the tear-down.
    MeasureLoad(start, ReadTimeStampCounter(), ioData.numSamples, inSlot);

    mProcessDataManager->TearDownMeridaneProcessData(record, inSlot);
    return true;
}

// Until enough time has passed the rate stays 0, and MeasureLoad tries again on its next call. The
// result is positive even in the fallback case, so calibration happens once.
void PlugInsMixer::CalibrateCounter(uint64_t inNowTicks)
{
    const int64_t now = MonotonicTicks();
    constexpr int64_t kCalibrationTicks =
        static_cast<int64_t>(kCalibrationMilliseconds) * 1000 * kClockTicksPerMicrosecond;
    if (now - mCalibrationStartTime >= kCalibrationTicks)
        mTicksPerMicrosecond =
            TicksPerMicrosecond(mCalibrationStartTicks, inNowTicks, mCalibrationStartTime, now);
}

void PlugInsMixer::MeasureLoad(uint64_t inStartTicks, uint64_t inEndTicks, int32_t inFrames,
                               uint32_t inSlot)
{
    if (mTicksPerMicrosecond <= 0.0)
        CalibrateCounter(inEndTicks);
    if (inFrames > 0 && mTicksPerMicrosecond > 0.0)
    {
        // Still counter ticks scaled by 1e-6; the division by ticks per microsecond below makes it
        // seconds. Example: 3,000,000 ticks give 3.0, and at 3000 ticks per microsecond, 48000 Hz
        // and 480 frames the load is 3.0 * 48000 / (480 * 3000) = 0.1.
        const double seconds =
            static_cast<double>(inEndTicks - inStartTicks) * static_cast<double>(1e-6f);
        const auto load = static_cast<float>(
            seconds * mSampleRate / (static_cast<double>(inFrames) * mTicksPerMicrosecond));
        // Starting from 0, two calls measured at 0.5 give 0.05 and then 0.095.
        mCpuLoad = load * kCpuLoadNewWeight + mCpuLoad * (1.0f - kCpuLoadNewWeight);
    }
    mFramesSinceCpuReport += static_cast<uint32_t>(inFrames > 0 ? inFrames : 0);
    // At 48000 Hz the threshold is 24000 frames. One slot with 512-frame blocks reaches it on the
    // 47th call, at 24064; the reset drops the 64 frames over.
    const auto threshold = static_cast<uint32_t>(mSampleRate * kCpuReportSeconds);
    if (mFramesSinceCpuReport >= threshold)
    {
        mFramesSinceCpuReport = 0;
        mCpuPacket.mValue = mCpuLoad;
        mProcessDataManager->AddParameterPacketOnOutputQueue(mCpuPacket, inSlot);
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
