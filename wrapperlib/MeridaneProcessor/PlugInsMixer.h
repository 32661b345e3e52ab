#pragma once
// PlugInsMixer: runs the engine slots of one plug-in instance for one host audio block.
//
// For every occupied slot, from the last to slot 0, it builds the slot's engine record from
// the host block (rate, tempo and transport from the process context, offline mode), lets the
// ProcessDataManager fill it, runs the slot's engine, and lets the ProcessDataManager drain its
// outputs. The stereo output of each extra slot lands in a buffer of the mixer and reaches the
// engine in slot 0 as two extra input channels (slot 1 as inputs 0/1, slot 2 as inputs 2/3);
// only slot 0 writes the host's outputs.
//
// It also measures the share of the block period each engine call takes, with the
// time-stamp counter calibrated once at construction, smooths it (one pole, 0.1 of each new
// figure) and reports it to the controller as the internal parameter "CPU" (kCpuParamId) every
// half second of processed frames. Every processed slot advances that count, so with three
// running slots the report comes three times as often in host time; it goes to the ring of
// the slot whose call reached the threshold.
//
// Wiring: BaseProcessor creates the mixer after the PlugInsManager and before the
// ProcessDataManager, then hands it both (each only while the mixer has none); until both are
// set, Process refuses blocks. The mixer owns neither.
//
// Threads: Process on the host's audio thread (no lock, no allocation, no log: a refused
// block is reported through the ProcessDataManager's audio reports); SetSampleRate on the
// thread of the host's setupProcessing, outside processing. The counter is calibrated against
// a monotonic clock over the time from the construction to the first block at least 10 ms
// later (no sleep; blocks before then report no load). The object holds 64 KB of audio
// buffers: make it on the heap.

#include "engine/interface/ProcessorInterface.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

class PlugInsManager;
class ProcessDataManager;

// Time-stamp counter ticks per microsecond over a stretch measured on both clocks (the other
// clock in 100-nanosecond ticks). 1 when the stretch is empty or runs backwards.
double TicksPerMicrosecond(uint64_t inStartTicks, uint64_t inEndTicks, int64_t inStartTime,
                           int64_t inEndTime);

// Logs the counts, channel pointers and samples of an engine record (category "process",
// info). A diagnostic for debugging sessions; the block road never calls it.
void DumpProcessData(const Processor::ProcessData& inData);

class PlugInsMixer
{
public:
    static constexpr uint32_t kNbExtraSlots = 2;
    static constexpr uint32_t kNbChannels = 2;
    // The longest block the extra slots' buffers hold; with a single slot any length goes.
    static constexpr int32_t kMaxSubSlotFrames = 4096;
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr float kDefaultTempo = 120.0f;
    // Smoothing of the load figure: new = measured * kCpuLoadNewWeight + old * (1 - weight).
    static constexpr float kCpuLoadNewWeight = 0.1f;
    // The load is reported every kCpuReportSeconds of processed frames.
    static constexpr float kCpuReportSeconds = 0.5f;
    static constexpr uint32_t kCalibrationMilliseconds = 10;

    PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    // Each is set once; a second call with another object is ignored.
    void SetPlugInsManager(PlugInsManager* inManager);
    void SetProcessDataManager(ProcessDataManager* inManager);

    // Runs one host block through every occupied slot. False when the mixer is not wired or
    // the block is refused (several slots and more than kMaxSubSlotFrames frames); the caller
    // then silences the host outputs.
    bool Process(Steinberg::Vst::ProcessData& ioData);

    // Logs the rate (category "init", notice), keeps it for the load figure and the report
    // period, and hands it to every engine. False without a PlugInsManager or when an engine
    // refused it.
    bool SetSampleRate(float inSampleRate);

    float GetCpuLoad() const { return mCpuLoad; }
    float GetSampleRate() const { return mSampleRate; }

private:
    // Builds the slot's engine record and runs the slot; false when the slot has no running
    // engine.
    bool ProcessSlot(Steinberg::Vst::ProcessData& ioData, uint32_t inSlot, uint32_t inNbSlots);
    void MeasureLoad(uint64_t inStartTicks, uint64_t inEndTicks, int32_t inFrames, uint32_t inSlot);
    // Sets mTicksPerMicrosecond once kCalibrationMilliseconds have passed since construction.
    void CalibrateCounter(uint64_t inNowTicks);

    ProcessDataManager* mProcessDataManager = nullptr;
    PlugInsManager* mPlugInsManager = nullptr;
    float mSubSlotBuffers[kNbExtraSlots][kNbChannels][kMaxSubSlotFrames] = {};
    float* mChannelOutputs[kNbChannels] = {};
    float* mChannelInputs[kNbExtraSlots * kNbChannels] = {};
    float mCpuLoad = 0.0f;
    uint32_t mFramesSinceCpuReport = 0;
    // 0 until calibrated; the readings of both clocks at construction.
    double mTicksPerMicrosecond = 0.0;
    uint64_t mCalibrationStartTicks = 0;
    int64_t mCalibrationStartTime = 0;
    float mSampleRate = kDefaultSampleRate;
    Processor::ParameterPacket mCpuPacket;
};

}  // namespace WrapperLib
}  // namespace Meridane
