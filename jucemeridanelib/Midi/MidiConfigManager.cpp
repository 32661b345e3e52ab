/*
 * Keeps the user and default lists of MIDI configurations, edits their slots and turns incoming
 * controller values into parameter values. List changes set a pending flag, and Publish copies the
 * current and default slots into a Snapshot that the slot lookups read through ReadScope instead
 * of the lists. Takeover memory lives apart from the snapshots: edits only advance reset counters,
 * and ApplyTakeover clears a slot's memory when it sees them changed. Single-slot edits copy the
 * current configuration, change the copy and hand it to StoreEditedConfig. Replaced snapshots wait
 * in mRetired until no reader is counted.
 */
#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include "jucemeridanelib/Midi/MidiConfigManagerScopes.h"
#include "jucemeridanelib/Midi/MidiLog.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr int kNbSlots = MidiAssignmentConfig::kNbAssignableControllers;
// Just under one step of a 7-bit controller (1/127), so a controller a full step away does not
// catch the parameter by distance alone.
constexpr float kCatchDistance = 1.0f / 128.0f;
constexpr float kMinScaleStep = 1.0f / 64.0f;
constexpr float kScaleDamping = 0.8f;
// A relative controller's "no change" value.
constexpr float kRelativeCentre = 64.0f / 127.0f;
// Snapshots kept for reuse once retired; more are freed.
constexpr std::size_t kMaxSpareSnapshots = 2;

constexpr const char* kSetAssignedFunction =
    "Meridane::JuceMeridaneLib::MidiConfigManager::SetMIDICCAssigned";
constexpr const char* kApplyChangeFunction =
    "Meridane::JuceMeridaneLib::MidiConfigManager::ApplyAssignmentData";

}  // namespace

// What the audio path reads: the slots of the current and of the default configuration as
// they were when the snapshot was published. Immutable once published.
struct MidiConfigManager::Snapshot
{
    MidiAssignment mCurrent[kNbSlots];
    MidiAssignment mDefault[kNbSlots];
};

MidiConfigManager::MidiConfigManager()
{
    for (std::atomic<uint32_t>& epoch : mResetEpochs)
        epoch.store(0, std::memory_order_relaxed);
    Publish();
}

// Defaulted here, after Snapshot is complete, because the unique_ptr members need the full type to
// destroy it.
MidiConfigManager::~MidiConfigManager() = default;

// --- Configuration lists -------------------------------------------------------------------

void MidiConfigManager::DeleteConfig(const std::string& name)
{
    const int index = FindConfigIndex(name, mConfigs);
    if (index < 0)
        return;
    EditScope scope(*this);
    const bool wasCurrent = name == mCurrentConfigName;
    mConfigs.erase(mConfigs.begin() + index);
    if (wasCurrent)
    {
        // The next configuration moves into the place; after the last one there is none, and
        // an empty name keeps later edits visible (they land in the unnamed configuration).
        mCurrentConfigName = static_cast<std::size_t>(index) < mConfigs.size()
                                 ? mConfigs[static_cast<std::size_t>(index)].GetName()
                                 : std::string();
    }
    MarkChanged(true);
}

void MidiConfigManager::StoreConfig(const std::string& name, const MidiAssignmentConfig& config,
                                    ConfigList& list)
{
    EditScope scope(*this);
    // The search uses name, but later searches use the name stored inside config, so the two must
    // agree. An entry that is found is replaced in place and keeps its position.
    const int index = FindConfigIndex(name, list);
    if (index < 0)
        list.push_back(config);
    else
        list[static_cast<std::size_t>(index)] = config;
    MarkChanged(&list == &mConfigs);
}

void MidiConfigManager::StoreConfig(const std::string& name, const MidiAssignmentConfig& config)
{
    StoreConfig(name, config, mConfigs);
}

bool MidiConfigManager::HasConfig(const std::string& name, const ConfigList& list) const
{
    return FindConfigIndex(name, list) != -1;
}

bool MidiConfigManager::HasConfig(const std::string& name) const
{
    return HasConfig(name, mConfigs);
}

const MidiAssignmentConfig& MidiConfigManager::GetConfig(const std::string& name,
                                                         const ConfigList& list) const
{
    // An unknown name yields mEmptyConfig, so the reference is valid either way. A reference into
    // the list lasts only until the list next changes; callers that edit must take a copy.
    const int index = FindConfigIndex(name, list);
    return index < 0 ? mEmptyConfig : list[static_cast<std::size_t>(index)];
}

const MidiAssignmentConfig& MidiConfigManager::GetConfig(const std::string& name) const
{
    return GetConfig(name, mConfigs);
}

std::vector<std::string> MidiConfigManager::GetConfigNames() const
{
    std::vector<std::string> names;
    names.reserve(mConfigs.size());
    for (const MidiAssignmentConfig& config : mConfigs)
        names.push_back(config.GetName());
    return names;
}

std::size_t MidiConfigManager::GetMidiConfigNb() const
{
    return mConfigs.size();
}

const MidiAssignmentConfig& MidiConfigManager::GetCurrentConfig() const
{
    return GetConfig(mCurrentConfigName, mConfigs);
}

const std::string& MidiConfigManager::GetCurrentConfigName() const
{
    return mCurrentConfigName;
}

void MidiConfigManager::SetCurrentConfig(const std::string& name)
{
    EditScope scope(*this);
    // Positions remembered under the old assignments mean nothing for the new ones, so a different
    // name forgets them all. Choosing the same name again keeps them.
    if (name != mCurrentConfigName)
        ResetAllTakeoverStates();
    mCurrentConfigName = HasConfig(name, mConfigs) ? name : std::string();
    MarkChanged(true);
}

bool MidiConfigManager::LoadMIDIConfigsFromFile(const std::string& path)
{
    return LoadMIDIConfigs(path, false, ParamNameResolver());
}

const std::string& MidiConfigManager::GetDefaultConfigName() const
{
    return mDefaultConfigName;
}

void MidiConfigManager::SetDefaultConfig(const std::string& name)
{
    EditScope scope(*this);
    if (name != mDefaultConfigName)
        ResetAllTakeoverStates();
    mDefaultConfigName = HasConfig(name, mDefaultConfigs) ? name : std::string();
    MarkChanged(false);
}

bool MidiConfigManager::LoadDefaultConfigsFromFile(const std::string& path,
                                                   ParamNameResolver resolver)
{
    return LoadMIDIConfigs(path, true, std::move(resolver));
}

const MidiAssignmentConfig& MidiConfigManager::GetDefaultConfig() const
{
    return GetConfig(mDefaultConfigName, mDefaultConfigs);
}

bool MidiConfigManager::HasDefaultConfig(const std::string& name) const
{
    return HasConfig(name, mDefaultConfigs);
}

void MidiConfigManager::SetControllerRelative(bool relative, int cc, int channel)
{
    const int index = MidiAssignmentConfig::GetControllerIndex(cc, channel);
    MidiAssignmentConfig copy = GetCurrentConfig();
    copy.mAssignments[index].mRelative = relative ? 1 : 0;
    StoreEditedConfig(copy);
}

int MidiConfigManager::FindConfigIndex(const std::string& name, const ConfigList& list) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].HasName(name))
            return static_cast<int>(i);
    return -1;
}

// --- Slots ---------------------------------------------------------------------------------

int MidiConfigManager::GetControllerIndex(int cc, int channel)
{
    CLog& log = MidiLog();
    log.Assert(cc < MidiAssignmentConfig::kNbControllersPerChannel,
               "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", __LINE__, __FILE__,
               kLogInternal, "out of range CC");
    log.Assert(channel < MidiAssignmentConfig::kNbChannels,
               "channel < MidiAssignmentConfig::kNbChannels", __LINE__, __FILE__, kLogInternal,
               "out of range channel");
    const int result = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    log.Assert(result >= 0 && result < kNbSlots,
               "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", __LINE__,
               __FILE__, kLogInternal, "out of range controller index");
    return result;
}

void MidiConfigManager::GetControllerAssignment(int cc, int channel, int& paramId, float& min,
                                                float& max, bool& relative, int& takeover,
                                                bool useDefault) const
{
    // The outputs get their unassigned values first, so both early returns below leave a complete
    // answer: no parameter, full range, absolute, no takeover.
    paramId = -1;
    min = 0.0f;
    max = 1.0f;
    relative = false;
    takeover = kTakeoverNone;
    if (!MidiAssignmentConfig::IsValidSlot(cc, channel))
        return;
    const int index = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    MidiAssignment slot;
    bool fromDefault = false;
    {
        ReadScope read(*this);
        slot = read.Get().mCurrent[index];
        // A slot counts as free when its flag is off or its parameter is -1; in both cases the
        // default configuration may answer instead. The slot is copied, so nothing refers to the
        // snapshot once the scope ends.
        if (!(slot.mAssigned && slot.mParamId != -1))
        {
            if (!useDefault)
                return;
            slot = read.Get().mDefault[index];
            fromDefault = true;
        }
    }
    // An unassigned default slot gives -1, yet its stored range, relative flag and takeover mode
    // are still passed on, so callers must look at paramId before using the rest.
    paramId = fromDefault && !slot.mAssigned ? -1 : slot.mParamId;
    min = FromStoredRangeValue(slot.mMin);
    max = FromStoredRangeValue(slot.mMax);
    relative = slot.mRelative == 1;
    takeover = slot.mTakeover;
}

bool MidiConfigManager::ApplyTakeover(int cc, int channel, int mode, float midiValue,
                                      float& paramValue)
{
    if (mode == kTakeoverNone)
        return true;
    if (mode == kTakeoverLegacyRelative)
    {
        // Recovers the 7-bit step: v / 127 * 128 equals v + v / 127, so dropping the fraction
        // gives v, and full scale is held to 127.
        const float scaled = midiValue * 128.0f;
        int v = 0;
        if (scaled >= 127.0f)
            v = 127;
        else if (scaled > 0.0f)
            v = static_cast<int>(scaled);
        // Places the step around the centre 64. Step 1 becomes 65/127 and step 63 becomes 127/127,
        // rising from the centre; step 65 becomes 63/127 and step 127 becomes 1/127, falling from
        // it.
        if (v < 64)
            paramValue = static_cast<float>(v + 64) / 127.0f;
        else if (v == 64)
            paramValue = 64.0f / 127.0f;
        else
            paramValue = static_cast<float>(128 - v) / 127.0f;
        return true;
    }
    if (!MidiAssignmentConfig::IsValidSlot(cc, channel))
        return false;

    const int index = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    TakeoverSlot& state = mTakeoverStates[static_cast<std::size_t>(index)];
    const uint32_t resetAll = mResetAllEpoch.load(std::memory_order_acquire);
    const uint32_t reset =
        mResetEpochs[static_cast<std::size_t>(index)].load(std::memory_order_acquire);
    float lastMidi = state.mLastMidiValue.load(std::memory_order_relaxed);
    float lastParam = state.mLastParamValue.load(std::memory_order_relaxed);
    int32_t caught = state.mCaught.load(std::memory_order_relaxed);
    // A counter that differs from the one last seen means a reset was posted since. Several resets
    // before the next controller value count as one. The clearing is done here rather than by the
    // poster, so a reset cannot land in the middle of a decision.
    if (state.mSeenResetAll.load(std::memory_order_relaxed) != resetAll ||
        state.mSeenReset.load(std::memory_order_relaxed) != reset)
    {
        lastMidi = -1.0f;
        lastParam = -1.0f;
        caught = 0;
        state.mSeenResetAll.store(resetAll, std::memory_order_relaxed);
        state.mSeenReset.store(reset, std::memory_order_relaxed);
    }

    const float m = midiValue;
    const float before = paramValue;
    bool apply = false;
    // The comparison is exact, so even a small rounding of the stored parameter value releases the
    // catch. The distance test below can catch it again in the same call.
    if (caught == 1 && lastParam != before)
        caught = 0;  // the parameter was moved by something else since the controller set it

    if (caught == 1)
    {
        paramValue = m;
        apply = true;
    }
    else if (std::fabs(m - before) <= kCatchDistance)
    {
        caught = 1;
        paramValue = m;
        apply = true;
    }
    else if (m == lastMidi)
    {
        apply = false;  // the controller has not moved
    }
    else if (mode == kTakeoverHook)
    {
        // The sign of the product tells whether the parameter lies between the last and the new
        // controller position. With the parameter at 0.5, a move from 0.4 to 0.55 gives -0.1 *
        // 0.05, which is negative, so the controller has crossed it and catches. The first value
        // after a reset has no predecessor and is only remembered.
        if (lastMidi >= 0.0f && (lastMidi - before) * (m - before) <= 0.0f)
        {
            caught = 1;
            paramValue = m;
            apply = true;
        }
    }
    else if (mode == kTakeoverScale)
    {
        if (lastMidi >= 0.0f)
        {
            const float d = m - lastMidi;
            const float room = d > 0.0f ? 1.0f - before : before;  // left for the parameter
            const float controllerRoom = d > 0.0f ? 1.0f - m : m;  // left for the controller
            float step;
            if (room > controllerRoom)
            {
                // The parameter has further to go than the controller, so it moves faster.
                // Parameter 0.5, controller 0.7 to 0.8: the rooms are 0.5 and 0.2, the step is 0.1
                // * 0.5 / 0.2 = 0.25 and the parameter goes to 0.75. With the controller at its
                // end, controllerRoom is 0, the quotient is infinite and the clamp below puts the
                // parameter at that same end.
                step = std::max(std::fabs(d) * room / controllerRoom, kMinScaleStep);
                if (d < 0.0f)
                    step = -step;
            }
            else
            {
                // The parameter has no more room than the controller and moves more slowly.
                // Parameter 0.5, controller 0.2 to 0.3: 0.5 / 0.7 * 0.1 * 0.8 is about 0.057. For
                // values in 0..1, controllerRoom cannot be 0 here: room would be 0 too, and the
                // distance test would already have caught the parameter.
                step = (room / controllerRoom) * d * kScaleDamping;
            }
            float next = before + step;
            if (next > 1.0f)
                next = 1.0f;
            if (!(next > 0.0f))
                next = 0.0f;
            paramValue = next;
            apply = true;
            // The gap to the controller has closed or changed sign, so the step reached or passed
            // it. Parameter 0.5, controller 0.4 to 0.52: the step of 0.125 gives 0.625, beyond
            // 0.52, so the parameter takes 0.52 and is caught.
            if ((m - next) * (m - before) <= 0.0f)
            {
                caught = 1;
                paramValue = m;
            }
        }
    }

    // Stored even when nothing is applied: the next call needs this position to see a crossing or
    // a direction.
    state.mLastMidiValue.store(m, std::memory_order_relaxed);
    state.mLastParamValue.store(paramValue, std::memory_order_relaxed);
    state.mCaught.store(caught, std::memory_order_relaxed);
    return apply;
}

bool MidiConfigManager::ShapeControllerValue(int cc, int channel, float r, float min, float max,
                                             bool relative, int takeover, float current,
                                             float& value)
{
    value = min + (max - min) * r;
    if (takeover == kTakeoverLegacyRelative)
        ApplyTakeover(cc, channel, kTakeoverLegacyRelative, value, value);
    if (relative)
    {
        // One unit off the centre moves the parameter by 1/127 of the range: r = 65/127 over 0..1
        // takes 0.5 to about 0.508. This branch returns before the hook and scale test, so
        // relative slots leave that memory alone.
        value = current + (r - kRelativeCentre) * (max - min);
        value = std::min(std::max(value, min), max);
        return true;
    }
    if (takeover == kTakeoverHook || takeover == kTakeoverScale)
    {
        // ApplyTakeover reads the parameter's present value from the same variable it writes, so
        // shaped must start as current. On false, value still holds the plain mapped value and
        // must not be applied.
        float shaped = current;
        if (!ApplyTakeover(cc, channel, takeover, value, shaped))
            return false;
        value = shaped;
    }
    return true;
}

bool MidiConfigManager::SetMIDICCAssigned(int paramId, int cc, int channel)
{
    MidiLog().Log(kLogMidi, CLog::kInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", cc, ",Ch",
                  channel, "]");
    // One publication at the end, after the slot's takeover reset has been posted.
    EditScope scope(*this);
    if (cc == -1)
    {
        const MidiAssignmentConfig& current = GetCurrentConfig();
        for (int index = 0; index < kNbSlots; ++index)
        {
            // Only the first match in slot order is released. Clearing the flag is enough, since
            // an unflagged slot is treated as parameter -1 here; its old id and range stay in
            // place.
            const MidiAssignment& slot = current.mAssignments[index];
            if ((slot.mAssigned ? slot.mParamId : -1) != paramId)
                continue;
            MidiAssignmentConfig copy = current;
            copy.mAssignments[index].mAssigned = false;
            StoreEditedConfig(copy);
            const int perChannel = MidiAssignmentConfig::kNbControllersPerChannel;
            ResetTakeoverState(index % perChannel, index / perChannel);
            return true;
        }
        return false;
    }
    // GetControllerIndex tests the lower bound only on the combined index and would take cc -2 on
    // channel 1 as slot 128, so the controller number is tested by itself. A bad channel is left
    // to SetAssignment, which asserts before anything is stored.
    if (cc < 0 || cc >= MidiAssignmentConfig::kNbControllersPerChannel)
    {
        MidiLog().Assert(false, "false", __LINE__, __FILE__, kLogInternal, kSetAssignedFunction,
                         " controller ", cc);
        return false;
    }
    // With no current configuration this copies mEmptyConfig. Storing it under its empty name adds
    // an unnamed configuration, which the empty current name then finds.
    MidiAssignmentConfig copy = GetCurrentConfig();
    copy.SetAssignment(cc, channel, paramId);
    StoreEditedConfig(copy);
    ResetTakeoverState(cc, channel);
    return true;
}

int MidiConfigManager::FindControllerForParam(int paramId, int& cc, int& channel) const
{
    cc = -1;
    channel = -1;
    ReadScope read(*this);
    const MidiAssignment* slots = read.Get().mCurrent;
    for (int index = 0; index < kNbSlots; ++index)
    {
        if ((slots[index].mAssigned ? slots[index].mParamId : -1) == paramId)
        {
            // Reverses cc + channel * 130: slot 137 is controller 7 on channel 1. The lowest slot
            // wins when several drive the parameter.
            cc = index % MidiAssignmentConfig::kNbControllersPerChannel;
            channel = index / MidiAssignmentConfig::kNbControllersPerChannel;
            return paramId;
        }
    }
    return -1;
}

bool MidiConfigManager::IsControllerRelative(int cc, int channel) const
{
    if (!MidiAssignmentConfig::IsValidSlot(cc, channel))
        return false;
    ReadScope read(*this);
    return read.Get()
               .mCurrent[cc + channel * MidiAssignmentConfig::kNbControllersPerChannel]
               .mRelative == 1;
}

void MidiConfigManager::ResetTakeoverState(int cc, int channel)
{
    if (!MidiAssignmentConfig::IsValidSlot(cc, channel))
        return;
    const int index = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    // This only posts the request; ApplyTakeover does the clearing when the slot's next hook or
    // scale value arrives.
    mResetEpochs[static_cast<std::size_t>(index)].fetch_add(1, std::memory_order_release);
}

void MidiConfigManager::ResetAllTakeoverStates()
{
    mResetAllEpoch.fetch_add(1, std::memory_order_release);
}

TakeoverState MidiConfigManager::GetTakeoverState(int cc, int channel) const
{
    TakeoverState result;
    if (!MidiAssignmentConfig::IsValidSlot(cc, channel))
        return result;
    const int index = cc + channel * MidiAssignmentConfig::kNbControllersPerChannel;
    const TakeoverSlot& state = mTakeoverStates[static_cast<std::size_t>(index)];
    // A reset that ApplyTakeover has not yet taken up is reported as already done: the caller gets
    // the cleared default state.
    if (state.mSeenResetAll.load(std::memory_order_relaxed) !=
            mResetAllEpoch.load(std::memory_order_acquire) ||
        state.mSeenReset.load(std::memory_order_relaxed) !=
            mResetEpochs[static_cast<std::size_t>(index)].load(std::memory_order_acquire))
        return result;
    result.mLastMidiValue = state.mLastMidiValue.load(std::memory_order_relaxed);
    result.mLastParamValue = state.mLastParamValue.load(std::memory_order_relaxed);
    result.mCaught = state.mCaught.load(std::memory_order_relaxed);
    return result;
}

// --- Keeping the processor in step --------------------------------------------------------

bool MidiConfigManager::ApplyAssignmentChange(const MidiAssignmentChange& change)
{
    const int cc = change.mController;
    const int channel = change.mChannel;
    if (cc == -1)
    {
        // Without this test SetMIDICCAssigned would match -1 with the first unassigned slot and
        // store a needless copy.
        if (change.mParamId == -1)
            return false;  // the controller's initial record: nothing to do
        return SetMIDICCAssigned(change.mParamId, -1, -1);
    }
    if (!MidiAssignmentConfig::IsValidSlot(cc, channel))
    {
        MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kApplyChangeFunction,
                         "ParamIdMidiAssignmentChanged record out of range: controller ", cc,
                         " channel ", channel, " param ", change.mParamId);
        return false;
    }
    EditScope scope(*this);
    const MidiAssignment& slot =
        GetCurrentConfig().mAssignments[MidiAssignmentConfig::GetControllerIndex(cc, channel)];
    // Worked out before the calls below, which overwrite the configuration that slot refers to.
    const bool alreadyThere = slot.mAssigned && slot.mParamId == change.mParamId;
    // A record for an unassigned slot (-1) or for the slot's own parameter announces a
    // relative flag: assigning again would reset the range the controller's copy keeps.
    if (change.mParamId != -1 && !alreadyThere)
        SetMIDICCAssigned(change.mParamId, cc, channel);
    SetControllerRelative(change.mRelative != 0, cc, channel);
    return true;
}

MidiAssignmentDataResult MidiConfigManager::ApplyAssignmentData(const void* data, std::size_t size)
{
    if (data == nullptr)
        size = 0;
    // The signature first: the reload record of an empty list is as long as a change record
    // (and a change record starting with the signature would be out of range).
    if (size > sizeof(kReloadSignature) &&
        std::equal(kReloadSignature, kReloadSignature + sizeof(kReloadSignature),
                   static_cast<const char*>(data)))
        return ApplyReloadRecord(data, size) ? MidiAssignmentDataResult::kApplied
                                             : MidiAssignmentDataResult::kRefused;
    MidiAssignmentChange change;
    if (MidiAssignmentChange::FromBytes(data, size, change))
    {
        // ApplyAssignmentChange checks the range too, but it answers false both for a bad slot and
        // for a record that changes nothing. Checking here keeps kRefused apart from kIgnored. A
        // release names no slot, so its channel is not checked.
        const bool release = change.mController == -1;
        if (!release && !MidiAssignmentConfig::IsValidSlot(change.mController, change.mChannel))
        {
            MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kApplyChangeFunction,
                             "ParamIdMidiAssignmentChanged record out of range: controller ",
                             change.mController, " channel ", change.mChannel, " param ",
                             change.mParamId);
            return MidiAssignmentDataResult::kRefused;
        }
        try
        {
            return ApplyAssignmentChange(change) ? MidiAssignmentDataResult::kApplied
                                                 : MidiAssignmentDataResult::kIgnored;
        }
        catch (const std::exception& e)
        {
            MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kApplyChangeFunction,
                             "ParamIdMidiAssignmentChanged record failed: ", e.what());
            return MidiAssignmentDataResult::kRefused;
        }
    }
    MIDI_LOG_LOCATED(kLogMidi, CLog::kError, kApplyChangeFunction,
                     "ParamIdMidiAssignmentChanged data value size is wrong: ", size,
                     " bytes, expected ", MidiAssignmentChange::kSize);
    return MidiAssignmentDataResult::kRefused;
}

void MidiConfigManager::CollectRetiredSnapshots()
{
    // A counted reader may hold any of the retired snapshots, so a single one keeps them all until
    // a later call.
    if (mRetired.empty() || mReaders.load(std::memory_order_seq_cst) != 0)
        return;
    for (std::unique_ptr<Snapshot>& retired : mRetired)
        if (mSpare.size() < kMaxSpareSnapshots)
            mSpare.push_back(std::move(retired));
    mRetired.clear();
}

// --- Internals -----------------------------------------------------------------------------

void MidiConfigManager::StoreEditedConfig(const MidiAssignmentConfig& config)
{
    EditScope scope(*this);
    // While this count is above 0, MarkChanged raises no notice. It is taken back on both paths,
    // because a count left raised by an exception would silence later user changes.
    ++mRecordCarried;
    try
    {
        StoreConfig(config.GetName(), config);
    }
    catch (...)
    {
        --mRecordCarried;
        throw;
    }
    --mRecordCarried;
}

void MidiConfigManager::MarkChanged(bool userConfigsChanged)
{
    mPublishPending = true;
    if (userConfigsChanged && mRecordCarried == 0)
        mNoticePending = true;
}

void MidiConfigManager::Publish()
{
    try
    {
        std::unique_ptr<Snapshot> next;
        if (!mSpare.empty())
        {
            next = std::move(mSpare.back());
            mSpare.pop_back();
        }
        else
        {
            next = std::make_unique<Snapshot>();
        }
        const MidiAssignmentConfig& current = GetCurrentConfig();
        const MidiAssignmentConfig& defaults = GetDefaultConfig();
        std::copy(std::begin(current.mAssignments), std::end(current.mAssignments), next->mCurrent);
        std::copy(std::begin(defaults.mAssignments), std::end(defaults.mAssignments),
                  next->mDefault);
        // Room is made before the new pointer goes live, so the push_back below cannot throw. A
        // throw there would free next while mLive already pointed to it.
        mRetired.reserve(mRetired.size() + 1);
        // The pointer changes before CollectRetiredSnapshots reads mReaders, both seq_cst. This
        // needs readers to be counted before they load mLive; a count of zero then means that the
        // old snapshot is no longer in use.
        mLive.store(next.get(), std::memory_order_seq_cst);
        if (mLiveOwner)
            mRetired.push_back(std::move(mLiveOwner));
        mLiveOwner = std::move(next);
        mPublishPending = false;
        CollectRetiredSnapshots();
    }
    catch (const std::exception& e)
    {
        // Out of memory: the readers keep the previous snapshot; the next edit tries again.
        MidiLog().Log(kLogMidi, CLog::kError,
                      "MIDI configuration snapshot not published: ", e.what());
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
