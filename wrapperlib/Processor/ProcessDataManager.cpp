/*
 * Moves parameter values, data messages and notes between the message thread and the audio thread,
 * slot by slot. What the message thread pushes waits in per-slot queues until
 * SetUpMeridaneProcessData copies it, followed by the host's own changes and events, into the
 * record of one block. After the engine has run, TearDownMeridaneProcessData releases the data
 * lent to it and queues its answers, which timerCallback forwards to the controller. A host must
 * be bound with SetUp first, and each block's setup must be followed by its teardown. Clearing is
 * a request the audio thread carries out, since it alone reads the engine-bound queues.
 */
#include "wrapperlib/Processor/ProcessDataManager.h"

#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/IMidiControllerLookup.h"
#include "wrapperlib/Processor/IProcessDataHost.h"
#include "wrapperlib/Processor/ProcessDataLookups.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

using Processor::MidiPacket;
using Processor::ParamData;
using Processor::ParameterPacket;
using namespace ProcessDataLookups;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// Used by the push function's two error logs that name it by hand instead of going through the
// location macro.
constexpr const char* kPushFunctionName =
    "Meridane::WrapperLib::ProcessDataManager::PushParamDataFromProcessorNotify";

// A MIDI CC helper position counts controllers 0..129 of channel 0, then of channel 1, ...
constexpr uint32_t kNbControllersPerChannel = 130;

// The slot whose pass handles a parameter: an extra slot's parameter belongs to its own slot;
// a slot-0 parameter to the first slot whose engine is the one the parameter drives (slot 0
// for the main engine). -1 when no slot runs that engine.
int32_t FindOwnerSlot(uint32_t inParamSlot, const ParameterDescriptor& inDescriptor,
                      const PlugInsManager& inPlugInsManager)
{
    const uint32_t nbSlots = inPlugInsManager.GetNbSlots();
    // An extra slot's parameter counts only while that slot exists and still runs the engine its
    // descriptor was written for. After the slot has changed engine, the id finds no owner.
    if (inParamSlot != 0)
    {
        const bool runsIt = inParamSlot < nbSlots && inPlugInsManager.GetProcessorIdForSlot(
                                                         inParamSlot) == inDescriptor.mProcessorId;
        return runsIt ? static_cast<int32_t>(inParamSlot) : -1;
    }
    // The first match wins, so a change has one owner even when two slots run the same engine.
    // With slots running engines A, B, B, a slot-0 parameter of engine B belongs to slot 1, and
    // the passes of slots 0 and 2 skip it.
    for (uint32_t slot = 0; slot < nbSlots; ++slot)
        if (inPlugInsManager.GetProcessorIdForSlot(slot) == inDescriptor.mProcessorId)
            return static_cast<int32_t>(slot);
    // No slot index equals -1, so TakeParameterChanges skips such a change in every pass, without
    // a report.
    return -1;
}

// The place of a value among a slot's latest output values (ProcessDataQueues): the slot's own
// host parameters, its internal ones, then slot 0's internal ones; -1 for any other id.
int32_t OutputKey(int32_t inId, uint32_t inSlot)
{
    const SlotParamId parts = SplitSlotParamId(static_cast<uint32_t>(inId));
    const std::size_t limit = parts.isInternal ? ProcessDataQueues::kOutputInternalKeys
                                               : ProcessDataQueues::kOutputVstKeys;
    // A host parameter of another slot has no key, not even one of slot 0: the third range holds
    // internal parameters only, and IdOfOutputKey could not rebuild the id from any other key.
    if (parts.position >= limit || (parts.slot != inSlot && (parts.slot != 0 || !parts.isInternal)))
        return -1;
    std::size_t key = parts.position;
    if (parts.isInternal)
        key += ProcessDataQueues::kOutputVstKeys +
               (parts.slot != inSlot ? ProcessDataQueues::kOutputInternalKeys : 0);
    return static_cast<int32_t>(key);
}

// The parameter id of a place among a slot's latest output values.
int32_t IdOfOutputKey(uint32_t inKey, uint32_t inSlot)
{
    // Exact inverse of OutputKey: subtracting each range's start gives the position back. The two
    // must change together, or the timer would send values under the wrong id.
    constexpr auto kVst = static_cast<uint32_t>(ProcessDataQueues::kOutputVstKeys);
    constexpr auto kInternal = static_cast<uint32_t>(ProcessDataQueues::kOutputInternalKeys);
    if (inKey < kVst)
        return static_cast<int32_t>(ComposeSlotParamId(inSlot, inKey, false));
    if (inKey < kVst + kInternal)
        return static_cast<int32_t>(ComposeSlotParamId(inSlot, inKey - kVst, true));
    return static_cast<int32_t>(ComposeSlotParamId(0, inKey - kVst - kInternal, true));
}

}  // namespace

// Default-initialised in fresh pages: the byte pools (2 MB at the block's end) are left untouched,
// so their pages take no resident memory until records use them; what the constructors write
// before them is mapped in huge pages.
ProcessDataManager::ProcessDataManager() : mQueues(offsetof(ProcessDataQueues, mMessageInputData))
{
    // Starts with every entry marked as holding no note, the same state ForgetPlayedNotes restores
    // later.
    for (auto& slotNotes : mPlayedNotes)
        slotNotes.fill(kNoPlayedNote);
}

ProcessDataManager::~ProcessDataManager()
{
    Log().Log(kLogExit, CLog::kDebug, "In : ", MERIDANE_LOG_LOCATION);
    // Every data copy lives in the queues' pools: freeing the block releases them all.
    Log().Log(kLogExit, CLog::kDebug, "Out : ", MERIDANE_LOG_LOCATION);
}

void ProcessDataManager::SetUp(IProcessDataHost* inHost)
{
    // A second call is reported but still takes effect: the new host replaces the old one below.
    if (mIsSetUp.load(std::memory_order_acquire))
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError,
                             "second call to this function processDataManager::SetUp should not "
                             "happen");
    // The host is stored before the flag, both with release order, so a thread that sees the flag
    // set through an acquiring load also sees the host.
    mHost.store(inHost, std::memory_order_release);
    mIsSetUp.store(inHost != nullptr, std::memory_order_release);
    // The log filter is sampled here and again at each timer tick, which leaves a plain flag to
    // read between ticks.
    mMidiTraces.store(Log().IsEnabled(kLogMidi, CLog::kInfo), std::memory_order_relaxed);
}

InstrumentParamDescProxy* ProcessDataManager::GetParamDescProxy() const
{
    // Null as long as no host is bound. The block setup, the push and the timer all use that as
    // their test for having parameter descriptions.
    IProcessDataHost* host = Host();
    return host != nullptr ? &host->GetParametersModifier().GetParamDescProxy() : nullptr;
}

// --- Filling a slot's record (audio thread) ---------------------------------------------------

bool ProcessDataManager::SetUpMeridaneProcessData(const Steinberg::Vst::ProcessData& inHostData,
                                                  Processor::ProcessData& ioRecord, uint32_t inSlot,
                                                  PlugInsManager* inPlugInsManager)
{
    // Only noted: the host test below decides whether the block goes on. Reports of the audio side
    // are collected in mAudioReports and flushed by the timer, so this thread does not write to
    // the log itself.
    if (!IsSetUp())
        mAudioReports.Note(AudioReport::kNotSetUp);
    // Without a bound processor there are no parameter descriptors either.
    IProcessDataHost* host = Host();
    if (host == nullptr || GetParamDescProxy() == nullptr)
    {
        mAudioReports.Note(AudioReport::kNoParamDescriptors);
        return false;
    }
    // Must come before anything below, because the slot indexes every per-slot array and queue
    // without a further check.
    if (inSlot >= kNbQueueSlots)
    {
        mAudioReports.Note(AudioReport::kBadSlot, inSlot);
        return false;
    }
    // Remembered for the teardown, which is not given a manager but needs the slot's handler to
    // scale the engine's values. Null is accepted: the host's parameter changes are then not
    // taken.
    mSlotPlugInsManagers[inSlot] = inPlugInsManager;
    // Everything queued up to now is taken (or dropped by a clear request) below.
    mTakingValues[inSlot] = mQueuedValues[inSlot].load(std::memory_order_acquire);

    ProcessDataQueues& queues = *mQueues;
    // The three input lists are pointed at this slot's arrays inside the queues and start empty.
    // The output lists keep the arrays the record came with, so only their counts are reset.
    ioRecord.mMidiInputs = {0, queues.mMidiInputLists[inSlot]};
    ioRecord.mParamChangesIn = {0, queues.mParamInputLists[inSlot]};
    ioRecord.mMsgInputs = {0, queues.mMessageInputLists[inSlot]};
    ioRecord.mParamChangesOut.mCount = 0;
    ioRecord.mMsgOutputs.mCount = 0;
    ioRecord.mMidiOutputs.mCount = 0;

    // Has to run before anything is taken from the queues: what was queued before the clear
    // request must not reach the engine, while what was queued after it can still go into this
    // same block.
    CarryOutClearRequest(inSlot);
    if (inSlot > 0)
        ReadSplitSettings(inSlot);
    TakeChannels(inHostData, ioRecord);
    // The controller's values enter the list first and the host's changes follow, so
    // TakeParameterChanges has only the room left over by these.
    TakeControllerValues(ioRecord, inSlot);

    // Turns false when a host change names an unknown parameter or one that should reach an engine
    // but has no engine id. The events are still taken and the block is still usable.
    bool result = true;
    if (inHostData.inputParameterChanges != nullptr && inPlugInsManager != nullptr)
        result = TakeParameterChanges(*inHostData.inputParameterChanges, ioRecord, inSlot,
                                      *inPlugInsManager, *host);
    if (inHostData.inputEvents != nullptr)
        TakeEvents(*inHostData.inputEvents, ioRecord, inSlot, host);
    return result;
}

void ProcessDataManager::CarryOutClearRequest(uint32_t inSlot)
{
    ClearRequest& request = mClearRequests[inSlot];
    // The exchange consumes the request, so it is carried out once. Its acquire side pairs with
    // the release store in ClearSlotQueues and makes the marks written before it visible here.
    if (!request.mPending.exchange(false, std::memory_order_acq_rel))
        return;
    ProcessDataQueues& queues = *mQueues;

    auto& messages = queues.mMessageInputQueue[inSlot];
    // Only records up to the mark are dropped. With 5 records queued when the clear was asked for
    // and 2 more pushed before this block, the count is 5 and the last 2 survive.
    std::size_t count = messages.CountUpTo(request.mMessageMark.load(std::memory_order_relaxed));
    ParamData record;
    ParamData lastWithData;
    // Records of empty values carry no pool bytes, so the last one that does carry some is
    // remembered on its own rather than simply the last one popped.
    for (; count > 0 && messages.Pop(record); --count)
        if (record.mData != nullptr)
            lastWithData = record;
    if (lastWithData.mData != nullptr)
    {
        // Everything taken before these records is given back with them.
        queues.mMessageInputData[inSlot].ReleaseThrough(lastWithData.mData, lastWithData.mSize);
        // The release above also covered any data still noted as lent to the engine. Forgetting
        // that note keeps the teardown from releasing the same bytes a second time.
        mInputDataInUse[inSlot] = ParamData();
    }

    auto& params = queues.mParamInputQueue[inSlot];
    ParameterPacket packet;
    // Parameter packets hold their value themselves and own no pool bytes, so popping them is
    // enough. The same goes for the notes below.
    for (count = params.CountUpTo(request.mParamMark.load(std::memory_order_relaxed));
         count > 0 && params.Pop(packet); --count)
    {
    }
    queues.mParamInputLatest[inSlot].Clear();
    auto& notes = queues.mMidiInputQueue[inSlot];
    MidiPacket note;
    for (count = notes.CountUpTo(request.mMidiMark.load(std::memory_order_relaxed));
         count > 0 && notes.Pop(note); --count)
    {
    }
}

void ProcessDataManager::TakeChannels(const Steinberg::Vst::ProcessData& inHostData,
                                      Processor::ProcessData& ioRecord)
{
    // The record's pointer arrays hold 2 output and at least 2 input entries (the mixer's).
    // Entries that are not filled from the host are cleared, so an engine never writes
    // through a pointer of an earlier block.
    auto clearOutputs = [&ioRecord] {
        // A count of 0 and two null entries together tell the engine there is nothing to write to.
        ioRecord.mOutputsNb = 0;
        if (ioRecord.mOutputs != nullptr)
            ioRecord.mOutputs[0] = ioRecord.mOutputs[1] = nullptr;
    };
    if (inHostData.numOutputs < 1 || inHostData.outputs == nullptr)
    {
        mAudioReports.Note(AudioReport::kNoOutputBus);
        clearOutputs();
        return;
    }
    ioRecord.mFramesNb = inHostData.numSamples;

    // Inputs: at most a stereo pair is taken; a wider bus gives its first two channels.
    int32_t nbInputs = 0;
    float** inputs = nullptr;
    if (inHostData.numInputs >= 1 && inHostData.inputs != nullptr)
    {
        // Only the first input bus is looked at, and it may be missing: an instrument without
        // inputs leaves the count at 0 and takes the first branch below.
        nbInputs = inHostData.inputs[0].numChannels;
        inputs = inHostData.inputs[0].channelBuffers32;
    }
    if (nbInputs > 2)
    {
        // The count is cut to 2 after being reported, so a bus of 6 channels is noted with 6 and
        // gives its first two.
        mAudioReports.Note(AudioReport::kInputChannelsNotSupported, nbInputs);
        nbInputs = 2;
    }
    if (nbInputs <= 0 || inputs == nullptr || inputs[0] == nullptr || ioRecord.mInputs == nullptr)
    {
        ioRecord.mInputsNb = 0;
        // The record's array pointer itself is cleared, not just its entries, so a later block
        // gets inputs only if the caller sets mInputs again.
        ioRecord.mInputs = nullptr;
    }
    else
    {
        // A bus announced as stereo whose second buffer is missing is taken as mono instead of
        // being refused.
        if (nbInputs == 2 && inputs[1] == nullptr)
            nbInputs = 1;
        ioRecord.mInputsNb = nbInputs;
        ioRecord.mInputs[0] = inputs[0];
        if (nbInputs == 2)
            ioRecord.mInputs[1] = inputs[1];
    }

    // Outputs: the same rule.
    const Steinberg::Vst::AudioBusBuffers& outputBus = inHostData.outputs[0];
    int32_t nbOutputs = outputBus.numChannels;
    if (nbOutputs < 1 || nbOutputs > 2)
    {
        mAudioReports.Note(AudioReport::kOutputChannelsNotSupported, nbOutputs);
        // The clamp serves both ends: 6 channels become 2, while 0 or a negative count becomes 0
        // and falls into the clearing branch below.
        nbOutputs = std::clamp(nbOutputs, 0, 2);
    }
    float** outputs = outputBus.channelBuffers32;
    if (nbOutputs == 0 || outputs == nullptr || outputs[0] == nullptr ||
        ioRecord.mOutputs == nullptr)
    {
        clearOutputs();
        return;
    }
    // As for the inputs, a missing second buffer turns stereo into mono.
    if (nbOutputs == 2 && outputs[1] == nullptr)
        nbOutputs = 1;
    ioRecord.mOutputsNb = nbOutputs;
    ioRecord.mOutputs[0] = outputs[0];
    // The second entry is written for mono too, as null, so that a pointer left by an earlier
    // stereo block does not stay behind.
    ioRecord.mOutputs[1] = nbOutputs == 2 ? outputs[1] : nullptr;
}

void ProcessDataManager::TakeControllerValues(Processor::ProcessData& ioRecord, uint32_t inSlot)
{
    ProcessDataQueues& queues = *mQueues;

    ParamData record;
    auto& messages = queues.mMessageInputQueue[inSlot];
    // The room test comes before Pop on purpose: a record that does not fit stays in the queue for
    // the next block instead of being popped and lost.
    while (ioRecord.mMsgInputs.mCount < ProcessDataQueues::kMessageInputListSize &&
           messages.Pop(record))
    {
        queues.mMessageInputLists[inSlot][ioRecord.mMsgInputs.mCount++] = record;
        // Remembering only the last record with data is enough, because releasing the pool through
        // it gives back the bytes of the earlier ones too. The teardown does this once the engine
        // has read them.
        if (record.mData != nullptr)
            mInputDataInUse[inSlot] = record;
    }

    ParameterPacket packet;
    auto& params = queues.mParamInputQueue[inSlot];
    ParameterPacket* const list = queues.mParamInputLists[inSlot];
    // Same order as for the messages: room first, then Pop, so packets beyond the list's size wait
    // for the next block.
    while (ioRecord.mParamChangesIn.mCount < ProcessDataQueues::kParamInputListSize &&
           params.Pop(packet))
        list[ioRecord.mParamChangesIn.mCount++] = packet;
    // The latest values follow what the queue held before them (the producer keeps using them
    // until they are all taken), so they win.
    if (params.IsEmpty())
        queues.mParamInputLatest[inSlot].TakeAll([&](uint32_t inEngineId, float inValue) {
            if (ioRecord.mParamChangesIn.mCount < ProcessDataQueues::kParamInputListSize)
                list[ioRecord.mParamChangesIn.mCount++] =
                    ParameterPacket{static_cast<int32_t>(inEngineId), 0, inValue};
        });

    MidiPacket note;
    auto& notes = queues.mMidiInputQueue[inSlot];
    while (notes.Pop(note))
        ProcessMidiEventInSlots(inSlot, ioRecord, note);
}

// Takes each host queue through the same steps: a MIDI helper is resolved to the parameter it
// drives, the parameter is matched with the slot that owns it, and its points are written to the
// parameter store and, when an engine takes them, to the slot's list. False means at least one
// queue named an unknown or unconnected parameter; the remaining queues are handled all the same.
bool ProcessDataManager::TakeParameterChanges(Steinberg::Vst::IParameterChanges& inChanges,
                                              Processor::ProcessData& ioRecord, uint32_t inSlot,
                                              PlugInsManager& inPlugInsManager,
                                              IProcessDataHost& inHost)
{
    IParametersModifier& modifier = inHost.GetParametersModifier();
    const InstrumentParamDescProxy& proxy = modifier.GetParamDescProxy();
    const InstrumentParamDesc* mainInstrument = FindInstrument(proxy, 0);
    // The id of the first MIDI CC helper. At -1, when slot 0 has no instrument, no id is taken for
    // a helper and every queue is read as an ordinary parameter.
    const int32_t firstHelper =
        mainInstrument != nullptr ? mainInstrument->GetMIDICCHelperVstIndex(1) : -1;
    IMidiControllerLookup* lookup = inHost.GetMidiControllerLookup();
    ParameterPacket* const list = mQueues->mParamInputLists[inSlot];
    // 0 lets every channel through. Otherwise the setting counts from 1 while the helpers'
    // channels count from 0, so setting 3 accepts helper channel 2.
    const int32_t selectedChannel = SelectedMidiChannel(inHost);

    bool result = true;
    const int32_t nbQueues = inChanges.getParameterCount();
    for (int32_t q = 0; q < nbQueues; ++q)
    {
        Steinberg::Vst::IParamValueQueue* queue = inChanges.getParameterData(q);
        if (queue == nullptr)
            continue;
        const int32_t nbPoints = queue->getPointCount();
        if (nbPoints <= 0)
            continue;
        const uint32_t id = queue->getParameterId();

        // A MIDI CC helper stands for the parameter its controller is assigned to.
        const bool isHelper =
            firstHelper >= 0 && IsMIDICCHelperIndex(static_cast<uint32_t>(firstHelper), id);
        uint32_t target = id;
        int32_t controller = 0;
        int32_t channel = 0;
        float rangeMin = 0.0f;
        float rangeMax = 1.0f;
        bool relative = false;
        int32_t takeover = kTakeoverNone;
        uint32_t helperIndex = 0;
        if (isHelper)
        {
            // Without a MIDI learn table every controller counts as unassigned, which is no error,
            // so the result is left alone.
            if (lookup == nullptr)
                continue;
            helperIndex = id - static_cast<uint32_t>(firstHelper);
            // Undoes the numbering of 130 controllers per channel: helper index 267 gives channel
            // 2 (267 / 130) and controller 7 (the remainder).
            channel = static_cast<int32_t>(helperIndex / kNbControllersPerChannel);
            controller = static_cast<int32_t>(helperIndex % kNbControllersPerChannel);
            // A controller of a channel the MIDI channel setting does not select, from a host
            // that mapped it before the setting changed.
            if (selectedChannel != 0 && selectedChannel != channel + 1)
                continue;
            int32_t assigned = -1;
            lookup->GetControllerAssignment(controller, channel, assigned, rangeMin, rangeMax,
                                            relative, takeover, true);
            // An unassigned controller is an ordinary case: it is skipped without a report and
            // without making the result false.
            if (assigned == -1)
                continue;
            // From here on the assigned parameter stands in for the helper, while helperIndex
            // still says which controller moved.
            target = static_cast<uint32_t>(assigned);
        }

        const ParameterDescriptor* descriptor = FindDescriptor(proxy, target);
        if (descriptor == nullptr)
        {
            // An unknown id has no descriptor and so no owner slot. The check therefore comes
            // before the ownership test, and each slot's pass that meets the id reports it.
            mAudioReports.Note(AudioReport::kUnknownParam, target);
            result = false;
            continue;
        }
        // Each change is applied once, in the pass of the slot whose engine it drives, and
        // goes into that slot's own list.
        if (FindOwnerSlot(SplitSlotParamId(target).slot, *descriptor, inPlugInsManager) !=
            static_cast<int32_t>(inSlot))
            continue;
        const bool toEngine = descriptor->mEngineParamId != -1;
        // A helper goes on even when its parameter has no engine id, since its move still has to
        // be counted, shaped, stored and reported to the controller.
        if (!toEngine && !isHelper)
        {
            // The descriptor asks for transmission but names no engine parameter. That is reported
            // and makes the result false, yet the value is still stored below.
            if (descriptor->mTransmitToEngine)
            {
                mAudioReports.Note(AudioReport::kUnconnectedParam, target);
                result = false;
            }
            // No engine takes it, but the processor keeps the host's value (a macro, say): it
            // belongs to the processor's state like any other.
            int32_t offset = 0;
            // Only the last point is read: no engine plays the steps in between, so the store
            // needs just the final value.
            Steinberg::Vst::ParamValue last = 0.0;
            if (!InternalParamIds::IsInternalParam(target) &&
                queue->getPoint(nbPoints - 1, offset, last) == Steinberg::kResultOk &&
                (isHelper || inHost.IsNewHostValue(target, static_cast<float>(last))))
                modifier.SetVstValue(static_cast<int32_t>(target), static_cast<float>(last),
                                     kParamOriginEngine);
            continue;
        }

        // A block whose list cannot take every point of a parameter takes its last one: the
        // latest value wins.
        const int32_t room =
            ProcessDataQueues::kParamInputListSize - ioRecord.mParamChangesIn.mCount;
        // With room for 3 packets, 3 points are all taken, while 5 points reduce to the last one
        // (index 4). A parameter without an engine id uses no room in the list, so all its points
        // are walked.
        const int32_t firstPoint = toEngine && nbPoints > room ? nbPoints - 1 : 0;
        for (int32_t p = firstPoint; p < nbPoints; ++p)
        {
            int32_t offset = 0;
            Steinberg::Vst::ParamValue pointValue = 0.0;
            if (queue->getPoint(p, offset, pointValue) != Steinberg::kResultOk)
            {
                // One unreadable point is skipped on its own; the other points of the queue are
                // still applied.
                mAudioReports.Note(AudioReport::kPointReadError, target);
                continue;
            }
            auto value = static_cast<float>(pointValue);
            // Every controller message is a move, counted whether it changes the value or not,
            // as the controller counts those the host gives it.
            const uint32_t moves = isHelper ? CountLearnedMove(helperIndex) : 0;
            // The host handing back a value the controller already sent the processor.
            if (!isHelper && !inHost.IsNewHostValue(target, value))
                continue;
            // False means that nothing is to be applied for this point, for instance while the
            // controller has not caught the parameter yet. The move has been counted by then, but
            // nothing is stored, reported or sent to the engine.
            if (isHelper && !ShapeControllerValue(*lookup, modifier, controller, channel,
                                                  static_cast<int32_t>(target), rangeMin, rangeMax,
                                                  relative, takeover, value))
                continue;

            // The store is written before the list and packet checks below, so the processor's
            // state follows the host even when no packet reaches the engine. The engine origin
            // makes the owner store the value without forwarding it, as it travels in this block's
            // list already. The 4 is the size of a float.
            if (InternalParamIds::IsInternalParam(target))
                modifier.SetInternalValue(static_cast<int32_t>(target), 4, &value,
                                          kParamOriginEngine);
            else
                modifier.SetVstValue(static_cast<int32_t>(target), value, kParamOriginEngine);
            // The controller follows what a learned controller did here: the host may have
            // sent the helper to the processor alone.
            if (isHelper)
                NoteLearnedValue(helperIndex, static_cast<int32_t>(target), value, moves);

            // Only a helper can get here without an engine id, as other parameters left the loop
            // earlier. Its value is stored and reported by now, and there is no engine to send it
            // to.
            if (!toEngine)
            {
                if (descriptor->mTransmitToEngine)
                    mAudioReports.Note(AudioReport::kUnconnectedParam, target);
                continue;
            }
            // Checked again for each point, because the points before it have used up room. With
            // no room at all, even a single last point ends here.
            if (ioRecord.mParamChangesIn.mCount >= ProcessDataQueues::kParamInputListSize)
            {
                mAudioReports.Note(AudioReport::kParamListOverflow, target);
                continue;
            }
            ParameterPacket packet;
            if (!inPlugInsManager.CreateParameterPacket(inSlot, *descriptor, value, packet))
            {
                mAudioReports.Note(AudioReport::kPacketCreationFailed, target);
                continue;
            }
            // Only the converted value is taken from the packet. The id comes from the descriptor
            // and the offset from the host's point, which keeps the change at its place within the
            // block.
            list[ioRecord.mParamChangesIn.mCount++] =
                ParameterPacket{descriptor->mEngineParamId, offset, packet.mValue};
        }
    }
    return result;
}

// --- Engine outputs (audio thread) ------------------------------------------------------------

bool ProcessDataManager::TearDownMeridaneProcessData(Processor::ProcessData& ioRecord,
                                                     uint32_t inSlot)
{
    if (inSlot >= kNbQueueSlots)
    {
        mAudioReports.Note(AudioReport::kBadSlot, inSlot);
        return true;
    }
    // The engine has taken the data values it was given during its call.
    ParamData& inUse = mInputDataInUse[inSlot];
    // One release through the last record frees the data of the whole block. Clearing the note
    // afterwards makes a repeated teardown harmless to the pool.
    if (inUse.mData != nullptr)
    {
        mQueues->mMessageInputData[inSlot].ReleaseThrough(inUse.mData, inUse.mSize);
        inUse = ParamData();
    }
    ioRecord.mMsgInputs.mCount = 0;

    IProcessDataHost* host = Host();
    // Without a host there are no descriptors to translate engine ids with, so the engine's
    // outputs are dropped by the resets below.
    if (host != nullptr)
    {
        IParametersModifier& modifier = host->GetParametersModifier();
        InstrumentParamDescProxy& proxy = modifier.GetParamDescProxy();
        QueueOutputData(ioRecord, inSlot, proxy);
        QueueOutputValues(ioRecord, inSlot, proxy, modifier);
        ReportKeyboardNotes(ioRecord, inSlot, modifier);
    }
    // Emptied once they are queued, so the same outputs cannot be queued again from this record.
    ioRecord.mMsgOutputs.mCount = 0;
    ioRecord.mParamChangesOut.mCount = 0;
    ioRecord.mMidiOutputs.mCount = 0;
    // The engine's values now answer every value it was given.
    mTakenValues[inSlot].store(mTakingValues[inSlot], std::memory_order_release);
    return true;
}

void ProcessDataManager::QueueOutputData(Processor::ProcessData& ioRecord, uint32_t inSlot,
                                         const InstrumentParamDescProxy& inProxy)
{
    // A record without an output array counts as empty, whatever its count says.
    int32_t count = ioRecord.mMsgOutputs.mData != nullptr ? ioRecord.mMsgOutputs.mCount : 0;
    // More records than the ring can hold could not all be queued, so the surplus is cut off here
    // with one report that gives the original count.
    if (count > static_cast<int32_t>(ProcessDataQueues::kOutputQueueSize))
    {
        mAudioReports.Note(AudioReport::kOutputMessageOverflow, count);
        count = static_cast<int32_t>(ProcessDataQueues::kOutputQueueSize);
    }
    auto& ring = mQueues->mMessageOutputQueue[inSlot];
    auto& pool = mQueues->mMessageOutputData[inSlot];
    for (int32_t i = 0; i < count; ++i)
    {
        const ParamData& data = ioRecord.mMsgOutputs.mData[i];
        uint32_t id = 0;
        // The engine knows its own ids only. One bound to no parameter of this slot cannot be
        // addressed to the controller and is skipped, without stopping the others.
        if (!FindParamIdFromEngineId(inProxy, inSlot, data.mId, id))
        {
            mAudioReports.Note(AudioReport::kUnknownEngineParam, data.mId);
            continue;
        }
        // Room in the ring is checked before pool bytes are taken: a copy without a record
        // pointing to it would have nothing to release it by. The same line refuses a size given
        // without data.
        if (ring.IsFull() || (data.mSize != 0 && data.mData == nullptr))
        {
            mAudioReports.Note(AudioReport::kOutputMessageDropped, static_cast<int32_t>(id));
            continue;
        }
        uint8_t* copy = nullptr;
        if (data.mSize != 0)
        {
            copy = pool.Allocate(static_cast<std::size_t>(data.mSize));
            if (copy == nullptr)
            {
                mAudioReports.Note(AudioReport::kOutputMessageDropped, static_cast<int32_t>(id));
                continue;
            }
            // Copied because the timer reads the bytes later on the message thread, when the
            // engine may have reused its own buffer.
            std::memcpy(copy, data.mData, static_cast<std::size_t>(data.mSize));
        }
        // The record leaves with the plug-in's id in place of the engine's. An empty value travels
        // as size 0 with a null pointer.
        ring.Push(ParamData{static_cast<int32_t>(id), data.mSize, copy});
    }
}

void ProcessDataManager::QueueOutputValues(Processor::ProcessData& ioRecord, uint32_t inSlot,
                                           InstrumentParamDescProxy& inProxy,
                                           IParametersModifier& inModifier)
{
    if (ioRecord.mParamChangesOut.mData == nullptr)
        return;
    // The manager kept by the block's setup. Without it, or for a slot it does not have, the
    // engine's values go on unscaled.
    PlugInsManager* plugIns = mSlotPlugInsManagers[inSlot];
    const PlugInHandler* handler = plugIns != nullptr && inSlot < plugIns->GetNbSlots()
                                       ? plugIns->GetPlugInHandler(inSlot)
                                       : nullptr;
    for (int32_t i = 0; i < ioRecord.mParamChangesOut.mCount; ++i)
    {
        const ParameterPacket& packet = ioRecord.mParamChangesOut.mData[i];
        uint32_t id = 0;
        if (!FindParamIdFromEngineId(inProxy, inSlot, packet.mId, id))
        {
            mAudioReports.Note(AudioReport::kUnknownEngineParam, packet.mId);
            continue;
        }
        float value = packet.mValue;
        const ParameterDescriptor* descriptor = FindDescriptor(inProxy, id);
        // The engine answers in its own range, so the value is brought back to the parameter's
        // before it is compared with the store, which holds it in that form.
        if (handler != nullptr && descriptor != nullptr)
            value = handler->ScaleIProcessorValueToParam(*descriptor, value);

        const auto paramId = static_cast<int32_t>(id);
        if (InternalParamIds::IsInternalParam(id))
        {
            int32_t size = 0;
            const void* stored = nullptr;
            inModifier.GetInternalValue(paramId, size, stored);
            // Only an internal parameter stored as 4 bytes can be compared and overwritten as a
            // float; one of another size is left alone.
            if (size != 4 || stored == nullptr)
                continue;
            // An engine repeating the stored value causes no traffic: with 0.5 stored, an answer
            // of 0.5 stops here, while 0.6 is stored and queued. The comparison is exact on
            // purpose, as any difference is a change.
            if (LoadFloatBytes(stored) == value)
                continue;
            inModifier.SetInternalValue(paramId, 4, &value, kParamOriginEngine);
        }
        else
        {
            // The same filter as for the internal parameters. It also stops the engine's echo of a
            // value that the block's setup has just stored.
            if (inModifier.GetVstParameterValue(paramId) == value)
                continue;
            inModifier.SetVstValue(paramId, value, kParamOriginEngine);
        }
        AddParameterPacketOnOutputQueue(ParameterPacket{paramId, packet.mSampleOffset, value},
                                        inSlot);
    }
}

bool ProcessDataManager::AddParameterPacketOnOutputQueue(const ParameterPacket& inPacket,
                                                         uint32_t inSlot)
{
    if (inSlot >= kNbQueueSlots)
        return false;
    ProcessDataQueues& queues = *mQueues;
    auto& ring = queues.mParamOutputQueue[inSlot];
    // Takes over when the ring is full and keeps one value per parameter. If the ring overflows on
    // 0.1, 0.2 and 0.3 of one parameter, the controller gets 0.3 alone. Later packets go here too,
    // even if the ring has room again, until the timer has taken what waits.
    SpscLatestValues<ProcessDataQueues::kOutputKeys>& latest = queues.mParamOutputLatest[inSlot];
    // While values wait among the latest, later ones join them, so that none overtakes them.
    if (!latest.HasPending() && ring.Push(inPacket))
        return true;
    const int32_t key = OutputKey(inPacket.mId, inSlot);
    // The sample offset is not kept on this path; the timer sends id and value only.
    if (key >= 0 && latest.Store(static_cast<uint32_t>(key), inPacket.mValue))
        return true;
    // A parameter with no place among them keeps its own order in the ring.
    if (ring.Push(inPacket))
        return true;
    // Reached when the ring is full and the parameter could not be placed among the latest values.
    mAudioReports.Note(AudioReport::kOutputQueueFull, inSlot);
    return false;
}

uint32_t ProcessDataManager::CountLearnedMove(uint32_t inHelperIndex)
{
    if (inHelperIndex >= ProcessDataQueues::kNbMidiHelpers)
        return 0;
    // A separate load and store do instead of an atomic increment because the audio thread is the
    // one writer. The atomic only keeps the other thread's reads whole.
    std::atomic<uint32_t>& count = mQueues->mLearnedMoveCounts[inHelperIndex];
    const uint32_t moves = count.load(std::memory_order_relaxed) + 1;
    count.store(moves, std::memory_order_relaxed);
    return moves;
}

void ProcessDataManager::NoteLearnedValue(uint32_t inHelperIndex, int32_t inTarget, float inValue,
                                          uint32_t inMoves)
{
    if (inHelperIndex >= ProcessDataQueues::kNbMidiHelpers)
        return;
    ProcessDataQueues& queues = *mQueues;
    queues.mLearnedTargets[inHelperIndex].store(inTarget, std::memory_order_relaxed);
    uint32_t bits = 0;
    std::memcpy(&bits, &inValue, sizeof(bits));
    // Count and value share one 64-bit word, so the timer cannot pair the count of one move with
    // the value of another. The third move to 1.0 (bits 0x3f800000) is stored as
    // 0x000000033f800000.
    queues.mLearnedReports[inHelperIndex].store((static_cast<uint64_t>(inMoves) << 32) | bits,
                                                std::memory_order_relaxed);
    // Comes last because this is what makes the timer look at the helper: the target and the
    // report should be in place by then. Several moves between two ticks leave one entry, carrying
    // the latest.
    queues.mLearnedValues.Store(inHelperIndex, inValue);
}

// --- Message thread ---------------------------------------------------------------------------

bool ProcessDataManager::PushParamDataFromProcessorNotify(uint32_t inParamId, const void* inData,
                                                          uint32_t inSize,
                                                          PlugInsManager* inPlugInsManager)
{
    // Logged only. What stops the call without a bound host is the null proxy just below.
    if (!IsSetUp())
        MERIDANE_LOG_LOCATED(kLogMessage, CLog::kError,
                             "you need to call setup first to use the base processor ptr");
    InstrumentParamDescProxy* proxy = GetParamDescProxy();
    uint32_t slot = 0;
    if (proxy == nullptr || !proxy->GetSlotIdFromParamId(inParamId, slot))
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "out of range param id ", inParamId,
                             MakeLogWatch("slot_id", slot));
        return false;
    }
    const ParameterDescriptor& descriptor = proxy->GetParameterDescriptor(inParamId);
    const std::string& name = descriptor.mName;
    if (name.empty())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError,
                             "message could not be delivered because descriptor does not exist "
                             "for param ",
                             name);
        return false;
    }
    // The descriptor must allow the trip to the processor; otherwise the value is refused before
    // its size or destination is looked at.
    if ((descriptor.mFlags & ParameterDescriptor::kFlagTransmittedToProcessor) == 0)
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kWarning,
                             "this message should not be transmitted to the processor for param ",
                             name);
        return false;
    }
    // A float value is exactly its 4 bytes; a data value at most the parameter's size.
    const bool isFloat = descriptor.mData.IsFloat();
    // Worked out here but judged later, since parameters that no engine takes are answered without
    // a size check, except for the keyboard notes. An empty data value may come with a null
    // pointer.
    const bool sizeFits =
        isFloat ? (inSize == sizeof(float) && inData != nullptr)
                : (inSize <= descriptor.mData.GetDataSize() && (inData != nullptr || inSize == 0));

    if (!descriptor.mTransmitToEngine)
    {
        // The host cannot be null here: the proxy tested above was obtained through it.
        IParametersModifier& modifier = Host()->GetParametersModifier();
        int32_t base = -1;
        const auto id = static_cast<int32_t>(inParamId);
        // The keyboard note parameters have consecutive ids from base on, so the distance from
        // base is the note's index. With base 40, id 43 gives index 3.
        if (modifier.GetKnownInternalParamId(kKeyKeyboardNote1, base, slot) && id >= base &&
            id < base + kNbKeyboardNotes)
        {
            if (!isFloat || !sizeFits)
            {
                MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError,
                                     "message and data size are not coherent for param ", name);
                return false;
            }
            float value = 0.0f;
            // Copied byte by byte because the message's buffer need not be aligned for a float.
            std::memcpy(&value, inData, sizeof(value));
            return PushKeyboardNote(static_cast<uint32_t>(id - base), slot, value);
        }
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kInfo,
                             "this message is not handled yet for param ", name);
        // Counts as accepted although nothing was queued, so the caller does not treat it as a
        // failed delivery.
        return true;
    }
    if (!sizeFits)
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError,
                             "message and data size are not coherent for param ", name);
        return false;
    }
    // The proxy may know slots the queues have no place for, so the slot is checked against the
    // queues' own limit before it indexes them.
    if (slot >= kNbQueueSlots)
    {
        MERIDANE_LOG_LOCATED(kLogProcess, CLog::kError, "Slot id not defined ", slot);
        return false;
    }

    ProcessDataQueues& queues = *mQueues;
    if (isFloat)
    {
        float value = 0.0f;
        std::memcpy(&value, inData, sizeof(value));
        ParameterPacket packet;
        // Converts the value into what the slot's engine expects, which takes a manager. Without
        // one the push fails instead of queueing an unconverted value.
        if (inPlugInsManager == nullptr ||
            !inPlugInsManager->CreateParameterPacket(slot, descriptor, value, packet))
        {
            Log().Log(kLogMessage, CLog::kError, kPushFunctionName,
                      " CreateParamPacket failed for param ", name);
            return false;
        }
        MERIDANE_LOG_LOCATED(kLogMessage, CLog::kDebug, " Push on param queue ", name, " = ",
                             packet.mValue);
        // No value is lost when values come faster than blocks take them (state calls and
        // edits while the host does not process): a full queue coalesces, the latest value of
        // each engine parameter waiting beside it.
        SpscLatestValues<ProcessDataQueues::kLatestParamIds>& latest =
            queues.mParamInputLatest[slot];
        // The ring is used only while nothing waits among the latest values, otherwise a newer
        // value could overtake an older one. When it is full, the value is filed under its engine
        // id and replaces the one waiting there; a negative id has no such place and fails.
        if ((!latest.HasPending() && queues.mParamInputQueue[slot].Push(packet)) ||
            (packet.mId >= 0 && latest.Store(static_cast<uint32_t>(packet.mId), packet.mValue)))
        {
            // Raised after the value is in place. The block setup reads the count before it takes
            // from the queues, so any count it sees covers values it will find there.
            mQueuedValues[slot].fetch_add(1, std::memory_order_release);
            return true;
        }
        Log().Log(kLogMessage, CLog::kError, kPushFunctionName,
                  " Push failed in mParamInputQueue for param ", name);
        return false;
    }

    MERIDANE_LOG_LOCATED(kLogMessage, CLog::kDebug, " Push on message queue ", name, " : data");
    std::vector<WaitingData>& waiting = mWaitingData[slot];
    const int32_t engineId = descriptor.mEngineParamId;
    // A direct push is allowed only while nothing waits for this slot, so that new data cannot
    // overtake older data.
    if (waiting.empty() && PushData(slot, engineId, inData, inSize))
        return true;
    // No room now (the host has not processed for a while): the value waits here, replacing
    // an earlier one of the parameter that waits too, and goes as soon as there is room.
    const auto* bytes = static_cast<const uint8_t*>(inData);
    // The caller's buffer is needed during the call only, hence a copy of its own. A null pointer
    // gives an empty vector.
    std::vector<uint8_t> copy(bytes, bytes + (inData != nullptr ? inSize : 0));
    const auto same =
        std::find_if(waiting.begin(), waiting.end(),
                     [engineId](const auto& inWaiting) { return inWaiting.mEngineId == engineId; });
    // Replacing in place keeps the parameter's position among the waiting ones and limits the list
    // to one entry per engine parameter.
    if (same != waiting.end())
        same->mBytes = std::move(copy);
    else
        waiting.push_back(WaitingData{engineId, std::move(copy)});
    MERIDANE_LOG_LOCATED(kLogMessage, CLog::kDebug, " data of ", name, " waits for room");
    // Tried at once in case the audio thread has made room meanwhile; otherwise the timer tries
    // again at each tick.
    PushWaitingData(slot);
    // A waiting value counts as accepted. EngineHasTakenValues stays false as long as it waits.
    return true;
}

bool ProcessDataManager::PushData(uint32_t inSlot, int32_t inEngineId, const void* inData,
                                  uint32_t inSize)
{
    ProcessDataQueues& queues = *mQueues;
    auto& ring = queues.mMessageInputQueue[inSlot];
    // Tested before the pool is touched, so a full ring does not cost pool bytes that no record
    // would give back.
    if (ring.IsFull())
        return false;
    uint8_t* copy = nullptr;
    if (inSize != 0)
    {
        copy = queues.mMessageInputData[inSlot].Allocate(inSize);
        if (copy == nullptr)
            return false;
        // The copy is complete before the record is pushed, since the audio thread may read it as
        // soon as the ring shows it.
        std::memcpy(copy, inData, inSize);
    }
    if (!ring.Push(ParamData{inEngineId, inSize, copy}))
        return false;
    mQueuedValues[inSlot].fetch_add(1, std::memory_order_release);
    return true;
}

void ProcessDataManager::PushWaitingData(uint32_t inSlot)
{
    std::vector<WaitingData>& waiting = mWaitingData[inSlot];
    std::size_t pushed = 0;
    // Stops at the first value that finds no room, even if a smaller one behind it would fit,
    // which keeps their order. If the second of three does not fit, one is erased and two go on
    // waiting.
    while (pushed < waiting.size() &&
           PushData(inSlot, waiting[pushed].mEngineId, waiting[pushed].mBytes.data(),
                    static_cast<uint32_t>(waiting[pushed].mBytes.size())))
        ++pushed;
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(pushed));
}

bool ProcessDataManager::EngineHasTakenValues(uint32_t inSlot) const
{
    // Equal counts mean that a finished block has taken everything queued so far. The setup only
    // notes the count and the teardown publishes it, so values the engine is still working on do
    // not count as taken. A value queued while the block is being set up may be reported one block
    // late, but not too early.
    return inSlot < kNbQueueSlots && mWaitingData[inSlot].empty() &&
           mTakenValues[inSlot].load(std::memory_order_acquire) ==
               mQueuedValues[inSlot].load(std::memory_order_acquire);
}

bool ProcessDataManager::AddParameterPacketFromMessageThread(const ParameterPacket& inPacket,
                                                             uint32_t inSlot)
{
    if (inSlot >= kNbQueueSlots)
        return false;
    // This thread has a ring of its own, because mParamOutputQueue is filled from the audio thread
    // and each ring should have a single writer. The timer empties both.
    if (mQueues->mMessageThreadOutputQueue[inSlot].Push(inPacket))
        return true;
    MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                         "No more space available in the parameter output queue");
    return false;
}

void ProcessDataManager::ForgetPlayedNotes()
{
    // Only the table is reset; no note is sent to an engine from here.
    for (auto& slotNotes : mPlayedNotes)
        slotNotes.fill(kNoPlayedNote);
}

void ProcessDataManager::ClearSlotQueues(uint32_t inSlot)
{
    if (inSlot >= kNbQueueSlots)
        return;
    // The waiting data and the controller-bound queues are read on this thread, so they can be
    // emptied right away, unlike the engine-bound ones below.
    mWaitingData[inSlot].clear();
    DrainControllerQueues(inSlot);
    // The engine-bound rings belong to the audio thread: it drops what was queued up to now
    // at the start of the slot's next block.
    ProcessDataQueues& queues = *mQueues;
    ClearRequest& request = mClearRequests[inSlot];
    request.mMessageMark.store(queues.mMessageInputQueue[inSlot].GetWriteMark(),
                               std::memory_order_relaxed);
    request.mParamMark.store(queues.mParamInputQueue[inSlot].GetWriteMark(),
                             std::memory_order_relaxed);
    request.mMidiMark.store(queues.mMidiInputQueue[inSlot].GetWriteMark(),
                            std::memory_order_relaxed);
    // Stored last and with release order, so an audio thread that sees the request also sees the
    // three marks above.
    request.mPending.store(true, std::memory_order_release);
}

void ProcessDataManager::DrainControllerQueues(uint32_t inSlot)
{
    ProcessDataQueues& queues = *mQueues;
    ParamData record;
    ParamData lastWithData;
    // The records are popped first and the pool is released once, through the last record that had
    // data, which covers all the earlier ones.
    while (queues.mMessageOutputQueue[inSlot].Pop(record))
        if (record.mData != nullptr)
            lastWithData = record;
    queues.mMessageOutputData[inSlot].ReleaseThrough(lastWithData.mData, lastWithData.mSize);
    queues.mParamOutputQueue[inSlot].Clear();
    queues.mParamOutputLatest[inSlot].Clear();
    queues.mMessageThreadOutputQueue[inSlot].Clear();
    // The learned values belong to the whole instance rather than to one slot, so they are cleared
    // with slot 0 only.
    if (inSlot == 0)
        queues.mLearnedValues.Clear();
}

void ProcessDataManager::timerCallback()
{
    // Done before the host test, so that what the audio thread noted while no host was bound still
    // comes out.
    mAudioReports.Flush();
    mMidiTraces.store(Log().IsEnabled(kLogMidi, CLog::kInfo), std::memory_order_relaxed);

    IProcessDataHost* host = Host();
    if (!IsSetUp())
        MERIDANE_LOG_LOCATED(kLogMessage, CLog::kError, "you need to call setup first");
    MERIDANE_LOG_LOCATED(kLogMessage, CLog::kDebug, "run ProcessDataManager::timerCallback");
    if (host == nullptr)
        return;
    IParametersModifier& modifier = host->GetParametersModifier();
    // Covers every queue slot, not just those with an engine, and runs even while a state is
    // loading, so data that found no room keeps moving towards the engine.
    for (uint32_t slot = 0; slot < kNbQueueSlots; ++slot)
        PushWaitingData(slot);
    // Failed sends are repeated before this tick's new values go out, so an old value cannot
    // arrive after a newer one. Without a controller they are forgotten.
    if (host->IsControllerConnected())
        SendUnsent(*host);
    else
        mUnsent.clear();

    // While the processor's state is applied, the controller is told each tick once it is
    // loaded, and the engine's values wait.
    int32_t syncId = -1;
    if (host->IsControllerConnected() &&
        modifier.GetKnownInternalParamId(kKeyStateSynchronisation, syncId, 0))
    {
        if (host->GetStateSyncStep() == kStateSyncProcessorLoaded)
        {
            Log().Log(kLogState, CLog::kNotice, "[SYNCHRO] P->C : Processor state loaded");
            const float loaded = IParametersModifier::StateSyncToFloat(kStateSyncProcessorLoaded);
            host->SendMessageToController(&loaded, sizeof(loaded), syncId);
        }
        // Leaves the engine's values in their queues; they go out at the first tick after loading
        // has ended.
        if (host->IsLoadingState())
            return;
    }

    // The host's slot count may exceed what the queues were built for, and it is 0 before the
    // engines are set up, which skips the loop.
    const uint32_t nbSlots = std::min(host->GetNbEngineSlots(), kNbQueueSlots);
    for (uint32_t slot = 0; slot < nbSlots; ++slot)
    {
        // The try block sits inside the loop, so a failure in one slot does not keep the others
        // from being served in this tick.
        try
        {
            InstrumentParamDescProxy* proxy = GetParamDescProxy();
            if (proxy == nullptr)
            {
                MERIDANE_LOG_LOCATED(kLogParameters, CLog::kDebug,
                                     "No Parameter Descriptors, can't run the ProcessDataManager "
                                     "timerCallback!");
                return;
            }
            // The queued values go first and the engine's polled parameters after them.
            SendQueuedToController(slot, *host);
            if (host->IsControllerConnected() && proxy->IsSlotUsed(slot))
            {
                try
                {
                    for (const int32_t param :
                         proxy->GetInstrumentParamDesc(slot).GetEngineListenerParams())
                        host->SendEngineValueToController(slot, param);
                }
                catch (const std::out_of_range&)
                {
                    // The slot was emptied meanwhile: nothing to poll.
                }
            }
        }
        catch (...)
        {
            MERIDANE_LOG_LOCATED(kLogMessage, CLog::kError,
                                 "ProcessDataManager::timerCallback working quit unexpectedly");
        }
    }
    // Placed after the slot loop and thus also held back while a state is loading.
    SendLearnedToController(*host);
}

void ProcessDataManager::SendQueuedToController(uint32_t inSlot, IProcessDataHost& inHost)
{
    ProcessDataQueues& queues = *mQueues;

    auto& messages = queues.mMessageOutputQueue[inSlot];
    ParamData record;
    uint32_t sent = 0;
    // The limit is tested before Pop, so a record beyond it stays in the ring. This bounds the
    // time one tick spends on a flood of messages.
    while (sent < kMaxSentPerTick && messages.Pop(record))
    {
        SendToController(inHost, record.mId, record.mData, static_cast<uint32_t>(record.mSize));
        // Released only after the send, which reads these very bytes. A send that failed has put
        // its own copy into mUnsent by then.
        queues.mMessageOutputData[inSlot].ReleaseThrough(record.mData, record.mSize);
        ++sent;
    }
    if (sent == kMaxSentPerTick && !messages.IsEmpty())
        MERIDANE_LOG_LOCATED(kLogMessage, CLog::kError,
                             "too many messages pushed on mMessageOutputQueue by audioengine, the "
                             "rest waits for the next tick");

    ParameterPacket packet;
    // Each of the two rings gets the full allowance of the tick, so a busy engine does not hold up
    // what the message thread queued.
    for (auto* ring :
         {&queues.mParamOutputQueue[inSlot], &queues.mMessageThreadOutputQueue[inSlot]})
        for (sent = 0; sent < kMaxSentPerTick && ring->Pop(packet); ++sent)
            SendToController(inHost, packet.mId, &packet.mValue, sizeof(packet.mValue));
    // The latest values come after everything the ring held before them.
    if (queues.mParamOutputQueue[inSlot].IsEmpty())
        queues.mParamOutputLatest[inSlot].TakeUpTo(kMaxSentPerTick, [&](uint32_t inKey,
                                                                        float inValue) {
            SendToController(inHost, IdOfOutputKey(inKey, inSlot), &inValue, sizeof(inValue));
        });

    // The MIDI program changes, in the order they came, each with the time it arrived.
    ProgramChange change;
    // Program changes sit in one queue for the whole instance, so only slot 0's pass sends them.
    for (sent = 0; inSlot == 0 && sent < kMaxSentPerTick && queues.mProgramChangeQueue.Pop(change);
         ++sent)
        inHost.SendProgramChangeToController(change.mValue, change.mParamId, change.mArrivalNs);
}

void ProcessDataManager::SendLearnedToController(IProcessDataHost& inHost)
{
    ProcessDataQueues& queues = *mQueues;
    // The value handed to the callback is ignored: it could belong to another move than the count
    // read here, so both are taken from the packed report instead.
    queues.mLearnedValues.TakeAll([&](uint32_t inHelper, float) {
        const int32_t target = queues.mLearnedTargets[inHelper].load(std::memory_order_relaxed);
        // The value and the count of moves that gave it, read together.
        const uint64_t report = queues.mLearnedReports[inHelper].load(std::memory_order_relaxed);
        // Reverses the packing of NoteLearnedValue: 0x000000033f800000 gives 3 moves and the bits
        // of 1.0.
        const auto moves = static_cast<uint32_t>(report >> 32);
        const auto bits = static_cast<uint32_t>(report & 0xffffffffu);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        // A failed send to a connected controller is kept under the parameter's id and goes out
        // again as a plain value, without the helper and its count.
        if (!inHost.SendLearnedValueToController(value, target, inHelper, moves) &&
            inHost.IsControllerConnected())
            mUnsent[target].assign(reinterpret_cast<const uint8_t*>(&value),
                                   reinterpret_cast<const uint8_t*>(&value) + sizeof(value));
    });
}

void ProcessDataManager::SendToController(IProcessDataHost& inHost, int32_t inId,
                                          const void* inData, uint32_t inSize)
{
    if (inHost.SendMessageToController(inData, inSize, inId))
    {
        // A value that got through makes an older failed one of the same parameter obsolete;
        // sending that later would set the controller back.
        mUnsent.erase(inId);
        return;
    }
    // Nobody to tell (no controller connected): nothing to send again.
    if (!inHost.IsControllerConnected())
        return;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    // Replaces what was kept for this id before, so only the latest failed value of a parameter is
    // repeated.
    mUnsent[inId].assign(bytes, bytes + (inData != nullptr ? inSize : 0));
}

void ProcessDataManager::SendUnsent(IProcessDataHost& inHost)
{
    std::map<int32_t, std::vector<uint8_t>> unsent;
    // The map is swapped out first because SendToController changes mUnsent while the loop runs.
    // Values that fail again land in the emptied map and wait for the next tick.
    unsent.swap(mUnsent);
    for (const auto& [id, bytes] : unsent)
        SendToController(inHost, id, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace WrapperLib
}  // namespace Meridane
