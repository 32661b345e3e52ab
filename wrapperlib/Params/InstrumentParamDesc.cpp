/*
 * Stores the parameter descriptors of one instrument in two lists, VST and internal, with maps
 * that lead to them by name, engine id or reserved controller. One 32-bit index serves both lists:
 * a plain position means VST, a position with kInternalParamIdFlag set means internal, and the
 * maps hold indexes in that form. Descriptors are added first; SetVstReservedParam and
 * SetDescriptorPlugInsBinding then work on entries that are already there. Binding skips writes
 * that would change nothing, because other instances may be reading the same description.
 */
#include "wrapperlib/Params/InstrumentParamDesc.h"

#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/ParamIds.h"

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

}  // namespace

bool IsMIDICCHelperIndex(uint32_t inFirstHelper, uint32_t inVstPosition)
{
    // The lower bound is tested first so that the unsigned subtraction cannot wrap. With the first
    // helper at 100 and 2080 helpers, positions 100 to 2179 pass and 2180 does not.
    return inVstPosition >= inFirstHelper && inVstPosition - inFirstHelper < kNbMidiCCHelpers;
}

uint32_t MakeVersionNumber(uint32_t inMajor, uint32_t inMinor, uint32_t inPatch)
{
    // Version 1.2.3 gives 0x010203, which is 66051. The masks keep a part above 255 from spilling
    // into its neighbour: 256 counts as 0.
    return ((inMajor & 0xFFu) << 16) | ((inMinor & 0xFFu) << 8) | (inPatch & 0xFFu);
}

InstrumentParamDesc::InstrumentParamDesc() = default;

void InstrumentParamDesc::AddVstDescriptor(const ParameterDescriptor& inDescriptor,
                                           bool inIsMidiCCHelper)
{
    // The size before the append is the new descriptor's position, so it has to be read before
    // push_back.
    const uint32_t position = GetNbVstParams();
    // Only the first helper's position is kept, and the other helpers are found by counting from
    // it. They must therefore be added one directly after another.
    if (inIsMidiCCHelper && mFirstMIDIHelper == kNoMidiCCHelper)
        mFirstMIDIHelper = position;
    // An earlier descriptor of the same name stays in its list, but from here on it can be reached
    // by index only.
    mParamIndexByName[inDescriptor.mName] = position;
    mVstParamDescriptors.push_back(inDescriptor);
}

void InstrumentParamDesc::AddInternalDescriptor(const ParameterDescriptor& inDescriptor)
{
    // The third internal descriptor gets 0x80000002: position 2 with bit 31 set.
    mParamIndexByName[inDescriptor.mName] = GetNbInternalParams() | kInternalParamIdFlag;
    mInternalParamDescriptors.push_back(inDescriptor);
}

void InstrumentParamDesc::ReserveDescriptors(uint32_t inMoreVst, uint32_t inMoreInternal)
{
    // reserve takes a total, not an increment, so the present size is added to the extra count.
    mVstParamDescriptors.reserve(mVstParamDescriptors.size() + inMoreVst);
    mInternalParamDescriptors.reserve(mInternalParamDescriptors.size() + inMoreInternal);
}

void InstrumentParamDesc::SetVstReservedParam(const std::string& inName, int32_t inController)
{
    const auto found = mParamIndexByName.find(inName);
    if (found == mParamIndexByName.end())
        return;
    mVstReservedParams[inController] = found->second;
    // An internal index has bit 31 set and so fails this test, which keeps it from being used as a
    // position in the VST list.
    if (found->second < GetNbVstParams())
    {
        ParameterDescriptor& descriptor = mVstParamDescriptors[found->second];
        // This clears the whole flag word, not just the automation flag.
        descriptor.mVstFlags = Steinberg::Vst::ParameterInfo::kNoFlags;
        descriptor.mMidiAssignable = false;
    }
}

int32_t InstrumentParamDesc::GetVstReservedParam(int32_t inController,
                                                 uint32_t& outVstPosition) const
{
    // When the controller is not mapped, outVstPosition is left as the caller set it.
    const auto found = mVstReservedParams.find(inController);
    if (found == mVstReservedParams.end())
    {
        Log().Log(kLogMidi, CLog::kInfo,
                  "BaseController::getMidiControllerAssignment : VST reserved not defined in "
                  "parameter for steinberg id",
                  inController);
        return 1;
    }
    outVstPosition = found->second;
    return 0;
}

const ParameterDescriptor& InstrumentParamDesc::GetDescriptor(uint32_t inDescriptorIndex) const
{
    if (InternalParamIds::IsInternalParam(inDescriptorIndex))
    {
        const uint32_t param_idx = inDescriptorIndex & ~kInternalParamIdFlag;
        if (param_idx >= mInternalParamDescriptors.size())
        {
            MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "out of range internal param idx ",
                                 MERIDANE_WATCH(param_idx),
                                 MERIDANE_WATCH(mInternalParamDescriptors.size()));
            // The empty descriptor is a member, so the returned reference lives as long as this
            // object, like one to a real entry.
            return mEmptyDescriptor;
        }
        return mInternalParamDescriptors[param_idx];
    }
    const uint32_t inId = inDescriptorIndex;
    if (inId >= mVstParamDescriptors.size())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "out of range vst param id ",
                             MERIDANE_WATCH(inId), MERIDANE_WATCH(mVstParamDescriptors.size()));
        return mEmptyDescriptor;
    }
    return mVstParamDescriptors[inId];
}

bool InstrumentParamDesc::GetParamIndexByName(const std::string& inName,
                                              uint32_t& outDescriptorIndex) const
{
    const auto found = mParamIndexByName.find(inName);
    if (found == mParamIndexByName.end())
        return false;
    outDescriptorIndex = found->second;
    return true;
}

bool InstrumentParamDesc::SetDescriptorPlugInsBinding(uint32_t inDescriptorIndex,
                                                      int32_t inEngineParamId)
{
    // Points into one of the two lists once the index has passed its range check, so the binding
    // below is written once for both kinds.
    ParameterDescriptor* descriptor = nullptr;
    if (InternalParamIds::IsInternalParam(inDescriptorIndex))
    {
        const uint32_t param_index = inDescriptorIndex & ~kInternalParamIdFlag;
        if (param_index >= mInternalParamDescriptors.size())
        {
            MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "out of range internal param index ",
                                 MERIDANE_WATCH(param_index));
            return false;
        }
        descriptor = &mInternalParamDescriptors[param_index];
    }
    else
    {
        const uint32_t inParamId = inDescriptorIndex;
        if (inParamId >= mVstParamDescriptors.size())
        {
            MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "out of range vst param index ",
                                 MERIDANE_WATCH(inParamId));
            return false;
        }
        descriptor = &mVstParamDescriptors[inParamId];
    }
    // Every instance of the plug-in binds the same descriptions (they are shared by the
    // process) while other instances read them on their audio and message threads: a binding
    // that is already in place is not written again.
    if (descriptor->mEngineParamId != inEngineParamId)
        descriptor->mEngineParamId = inEngineParamId;
    // Engine ids are signed in the descriptor but unsigned as keys; -1 is stored under 0xFFFFFFFF,
    // and GetParamIdFromEngineId must be asked with that same value.
    const auto key = static_cast<uint32_t>(inEngineParamId);
    const auto bound = mParamIndexByEngineId.find(key);
    // Inserting changes the map's structure and assigning changes a value others may read, so an
    // identical entry takes neither branch.
    if (bound == mParamIndexByEngineId.end())
        mParamIndexByEngineId.emplace(key, inDescriptorIndex);
    else if (bound->second != inDescriptorIndex)
        bound->second = inDescriptorIndex;
    return true;
}

bool InstrumentParamDesc::GetParamIdFromEngineId(uint32_t inEngineParamId,
                                                 uint32_t& outDescriptorIndex) const
{
    const auto found = mParamIndexByEngineId.find(inEngineParamId);
    if (found == mParamIndexByEngineId.end())
        return false;
    outDescriptorIndex = found->second;
    return true;
}

void InstrumentParamDesc::AddEngineListener(uint32_t inDescriptorIndex)
{
    // Read by other instances' timers while this one binds: only a new entry writes.
    const auto index = static_cast<int32_t>(inDescriptorIndex);
    if (mEngineListenerParams.count(index) == 0)
        mEngineListenerParams.insert(index);
}

uint32_t InstrumentParamDesc::GetFirstMIDICCHelperVstIndex() const
{
    Log().Assert(mFirstMIDIHelper != static_cast<uint32_t>(~0),
                 "mFirstMIDIHelper != static_cast<uint32_t>(~0)", __LINE__, __FILE__, kLogInternal,
                 MERIDANE_LOG_LOCATION, "First midi helper index is not initialized ");
    return mFirstMIDIHelper;
}

int32_t InstrumentParamDesc::GetMIDICCHelperVstIndex(uint32_t inN) const
{
    if (mFirstMIDIHelper == kNoMidiCCHelper)
        return -1;
    // Counting starts at 1. With the first helper at 100, n = 1 gives 100, n = 131 gives 230
    // (controller 0 of the second channel) and n = 0 gives 99.
    return static_cast<int32_t>(mFirstMIDIHelper + inN - 1);
}

void InstrumentParamDesc::SetVersion(uint8_t inMajor, uint8_t inMinor, uint8_t inPatch)
{
    mVersion[0] = inMajor;
    mVersion[1] = inMinor;
    mVersion[2] = inPatch;
}

uint32_t InstrumentParamDesc::GetVersion() const
{
    return MakeVersionNumber(mVersion[0], mVersion[1], mVersion[2]);
}

void InstrumentParamDesc::GetVersion(uint8_t& outMajor, uint8_t& outMinor, uint8_t& outPatch) const
{
    outMajor = mVersion[0];
    outMinor = mVersion[1];
    outPatch = mVersion[2];
}

void InstrumentParamDesc::SetInstrumentVersionGenerated(const std::string& inText)
{
    mInstrumentVersionGenerated = inText;
}

// Only the MIDI flag of the VST descriptors is reset; mVstFlags and the internal descriptors stay
// as they are.
void InstrumentParamDesc::ClearDescriptorFlags()
{
    for (ParameterDescriptor& descriptor : mVstParamDescriptors)
        descriptor.mMidiAssignable = false;
}

}  // namespace WrapperLib
}  // namespace Meridane
