// ParamMappingMgr: life cycle, slots and the mapping parameters.
#include "wrapperlib/Params/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamInterface.h"
#include "wrapperlib/Params/ParamSenders.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The fixed ids every description holds.
constexpr ParamID kMidiAssignId = ComposeSlotParamId(0, 1, true);

// The well-known internal parameters of the mapping user interface (kKnownInternalParamNames).
constexpr int32_t kKeyControllerTabSelect1 = 3;
// These numbers are keys for KnownId, not parameter ids.
constexpr int32_t kKeyMapAssignModeOn = 10;
constexpr int32_t kKeyMapControllerTab = 11;
constexpr int32_t kKeyMacroEdited = 13;
constexpr int32_t kKeyMacroAssignIndex = 14;
// Initialize takes the slot selects as consecutive ids, starting at the id found for
// kKeyControllerTabSelect1.
constexpr int32_t kNbSlotSelects = 3;

}  // namespace

// Keeps references to both arguments, so they must outlive this object. Nothing is registered
// until Initialize.
ParamMappingMgr::ParamMappingMgr(IParamManager& ioParamManager,
                                 InstrumentParamDescProxy& ioDescProxy)
    : mParamManager(ioParamManager), mDescProxy(ioDescProxy)
{
    // ClearSlot walks the states without an index and reads from mSlot which slot holds a mapping
    // parameter.
    for (uint32_t slot = 0; slot < kNbSlots; ++slot)
        mSlots[slot].mSlot = slot;
}

// Terminate has removed every registration; the parameters and the preset manager may already
// be gone, so nothing here touches them.
ParamMappingMgr::~ParamMappingMgr() = default;

// --- Parameter access ------------------------------------------------------------------------------

ParamInterface* ParamMappingMgr::FindParam(int32_t inId)
{
    // Ids are signed here, and an internal id has bit 31 set, so it is negative: 0x80000001
    // becomes -2147483647. Only -1 means no parameter; a test for values below zero would reject
    // every internal parameter.
    if (inId == -1 || Descriptor(inId).mName.empty())
        return nullptr;
    // Having a descriptor does not prove that the manager holds the parameter object. Its
    // out_of_range becomes null, so callers have one failure to test.
    try
    {
        return mParamManager.GetParam(static_cast<ParamID>(inId));
    }
    catch (const std::out_of_range&)
    {
        return nullptr;
    }
}

// A missing parameter and a data block both read as 0, so a caller cannot tell them from a real 0.
float ParamMappingMgr::FloatValue(int32_t inId)
{
    ParamInterface* param = FindParam(inId);
    const ParamValue* value = param != nullptr ? param->GetValue() : nullptr;
    return value != nullptr && value->IsFloat() ? value->GetFloat() : 0.0f;
}

const ParameterDescriptor& ParamMappingMgr::Descriptor(int32_t inId) const
{
    return mDescProxy.GetParameterDescriptor(static_cast<uint32_t>(inId));
}

// Goes through the manager under the controller's sender id instead of writing into the parameter
// object.
void ParamMappingMgr::WriteFloat(int32_t inId, float inValue)
{
    ParamValue value;
    value.SetFloat(inValue);
    mParamManager.ChangeParam(kSenderController, static_cast<ParamID>(inId), value);
}

// The key selects a well-known internal parameter; -1 when the manager has none for it, which the
// callers take as a feature that is absent.
int32_t ParamMappingMgr::KnownId(int32_t inKey)
{
    ParamInterface* param = mParamManager.GetInternalParam(inKey);
    return param != nullptr ? static_cast<int32_t>(param->GetId()) : -1;
}

void ParamMappingMgr::WriteKnown(int32_t inKey, float inValue)
{
    const int32_t id = KnownId(inKey);
    if (id != -1)
        WriteFloat(id, inValue);
}

// Cuts the range 0 to 1 into inCount equal parts: with 4 entries, 0.25 gives 1 and 0.9 gives 3
// (3.6 truncated). Zero, negative values and NaN give 0, since NaN fails the comparison too. An
// empty list also gives 0, which is no valid position there, so the caller must check for it.
std::size_t ParamMappingMgr::ListIndex(float inValue, std::size_t inCount)
{
    if (inCount == 0 || !(inValue > 0.0f))
        return 0;
    // A value from outside (a host, a state) may be anything: the product is only converted
    // once it is known to fit.
    if (inValue >= 1.0f)
        return inCount - 1;
    const auto index = static_cast<std::size_t>(static_cast<float>(inCount) * inValue);
    // For a value just below 1 the float product can round up to inCount itself; the minimum keeps
    // it on the last entry.
    return std::min(index, inCount - 1);
}

std::size_t ParamMappingMgr::ItemCount(int32_t inId) const
{
    return Descriptor(inId).mDiscreteItems.size();
}

// --- Slots and ids ---------------------------------------------------------------------------------

const ParamMappingMgr::MappableInfo* ParamMappingMgr::FindMappable(int32_t inId) const
{
    const auto found = mMappables.find(inId);
    return found != mMappables.end() ? &found->second : nullptr;
}

// The result points into mFamilies and is good only while that vector is unchanged. Null when no
// family has the name.
const MappingFamily* ParamMappingMgr::FindFamily(const std::string& inName) const
{
    for (const MappingFamily& family : mFamilies)
        if (family.mName == inName)
            return &family;
    return nullptr;
}

// A negative mapped slot means that the mappable follows the current slot, so the answer changes
// with mCurrentSlot.
uint32_t ParamMappingMgr::MappableSlot(const MappableInfo& inInfo) const
{
    return inInfo.mMappedSlot < 0 ? mCurrentSlot : static_cast<uint32_t>(inInfo.mMappedSlot);
}

// Gives the slot in which a target is looked up. The result may also be kDestAnySlot, which is no
// slot number; DecodeMappingParam and WriteMappingParam accept it as it is.
int32_t ParamMappingMgr::LookupSlot(const MappableInfo& inInfo) const
{
    const int32_t destSlot = mFamilies[inInfo.mFamily].mDestSlot;
    return destSlot == MappingFamily::kDestCurrentSlot ? static_cast<int32_t>(MappableSlot(inInfo))
                                                       : destSlot;
}

// For -1 the output is left untouched, so it may be read only after a true result.
bool ParamMappingMgr::SlotOf(int32_t inId, uint32_t& outSlot) const
{
    return inId != -1 && mDescProxy.GetSlotIdFromParamId(static_cast<uint32_t>(inId), outSlot);
}

// Only host parameters can be targets: a name that resolves to an internal parameter counts as not
// found. A negative slot, including kDestAnySlot, gives -1 as well.
int32_t ParamMappingMgr::HostParamByName(int32_t inSlot, const std::string& inName) const
{
    if (inSlot < 0 || !mDescProxy.IsSlotUsed(static_cast<uint32_t>(inSlot)))
        return -1;
    uint32_t id = 0;
    if (!mDescProxy.GetParamIdByName(static_cast<uint32_t>(inSlot), inName, id) ||
        InternalParamIds::IsInternalParam(id))
        return -1;
    return static_cast<int32_t>(id);
}

// Slot 1 and index 12 give 60012. The count must be tested before composing, because too large an
// index would run into the next slot's ids: index 60000 of slot 0 is the id of slot 1, position 0.
int32_t ParamMappingMgr::HostParamAt(int32_t inSlot, int32_t inIndex) const
{
    if (inSlot < 0 || inIndex < 0 || static_cast<uint32_t>(inSlot) >= kNbSlots ||
        static_cast<uint32_t>(inIndex) >= mDescProxy.GetNbVstParams(static_cast<uint32_t>(inSlot)))
        return -1;
    return static_cast<int32_t>(
        ComposeSlotParamId(static_cast<uint32_t>(inSlot), static_cast<uint32_t>(inIndex), false));
}

// A mapping parameter holds its target as a 32-bit integer in a data block. A missing parameter or
// a block under four bytes reads as -1, the same as a stored -1, so callers see all of these as no
// target.
int32_t ParamMappingMgr::ReadMappingValue(int32_t inMappingParam)
{
    ParamInterface* param = FindParam(inMappingParam);
    const ParamValue* value = param != nullptr ? param->GetValue() : nullptr;
    if (value == nullptr)
        return -1;
    const void* data = nullptr;
    int32_t size = 0;
    value->GetData(data, size);
    if (data == nullptr || size < static_cast<int32_t>(sizeof(int32_t)))
        return -1;
    int32_t stored = -1;
    // Copied bytewise because the block is untyped and need not be aligned for an int32_t.
    std::memcpy(&stored, data, sizeof(stored));
    return stored;
}

// Turns the stored number into a full parameter id. With a fixed slot the block holds only a
// position, so 5 stored for slot 2 gives 120005; with kDestAnySlot it already holds the id. A
// position beyond the slot's host list decodes to -1, just as if nothing were stored.
int32_t ParamMappingMgr::DecodeMappingParam(int32_t inMappingParam, int32_t inSlot)
{
    const int32_t stored = ReadMappingValue(inMappingParam);
    if (stored == -1)
        return -1;
    if (inSlot == MappingFamily::kDestAnySlot)
        return stored;
    return HostParamAt(inSlot, stored);
}

// The inverse of DecodeMappingParam: target 60012 for slot 1 is stored as 12, while kDestAnySlot
// stores the id whole. A target of -1 skips the checks and clears the mapping. False means that
// nothing was written.
bool ParamMappingMgr::WriteMappingParam(int32_t inMappingParam, int32_t inSlot, int32_t inTarget)
{
    int32_t stored = inTarget;
    if (inTarget != -1 && inSlot != MappingFamily::kDestAnySlot)
    {
        const SlotParamId parts = SplitSlotParamId(static_cast<uint32_t>(inTarget));
        // Storing the position drops the slot, so a target from another slot would later decode to
        // a different parameter. Internal ids and positions beyond the host list are refused for
        // the same reason.
        if (parts.isInternal || static_cast<int32_t>(parts.slot) != inSlot ||
            HostParamAt(inSlot, static_cast<int32_t>(parts.position)) == -1)
        {
            Logger().Log(kLogParameters, CLog::kError, "Can't set mapping: paramid ", inTarget,
                         " doesn't belong to slot ", inSlot);
            return false;
        }
        stored = static_cast<int32_t>(parts.position);
    }
    ParamValue value;
    value.SetData(&stored, sizeof(stored));
    mParamManager.ChangeParam(kSenderController, static_cast<ParamID>(inMappingParam), value);
    return true;
}

// Needs no slot, since -1 means no target both for stored positions and for stored ids.
void ParamMappingMgr::WriteNoMapping(int32_t inMappingParam)
{
    const int32_t none = -1;
    ParamValue value;
    value.SetData(&none, sizeof(none));
    mParamManager.ChangeParam(kSenderController, static_cast<ParamID>(inMappingParam), value);
}

// Finds the mapping parameter that is number inPosition among those of one mappable. With owners
// 10, 10, 12, position 1 of mappable 10 is index 1 and position 0 of mappable 12 is index 2. The
// outputs are written only on success, and outMapping points into the slot's table, so it must not
// be kept across a reload.
bool ParamMappingMgr::FindPosition(int32_t inMappable, int32_t inPosition, SlotMapping*& outMapping,
                                   std::size_t& outIndex, uint32_t inSlot)
{
    const MappableInfo* info = FindMappable(inMappable);
    if (info == nullptr || inSlot >= kNbSlots || inPosition < 0)
        return false;
    auto found = mSlots[inSlot].mMappings.find(mFamilies[info->mFamily].mName);
    if (found == mSlots[inSlot].mMappings.end())
        return false;
    int32_t seen = 0;
    const std::vector<int32_t>& owners = found->second.mOwners;
    // seen advances only on entries of this mappable, because the owner is compared first.
    for (std::size_t j = 0; j < owners.size(); ++j)
        if (owners[j] == inMappable && seen++ == inPosition)
        {
            outMapping = &found->second;
            outIndex = j;
            return true;
        }
    return false;
}

// FindPosition searches the slot that holds the mapping parameter, while decoding uses the slot
// its target lives in; the two can differ when the family names a fixed slot.
int32_t ParamMappingMgr::GetTarget(int32_t inMappable, int32_t inPosition)
{
    const MappableInfo* info = FindMappable(inMappable);
    SlotMapping* mapping = nullptr;
    std::size_t j = 0;
    if (info == nullptr || !FindPosition(inMappable, inPosition, mapping, j, MappableSlot(*info)))
        return -1;
    return DecodeMappingParam(mapping->mMappingParams[j], LookupSlot(*info));
}

// Tells whether a name belongs to the numbered run that starts at inFirst. With first name Dest3
// and 4 mappings, Dest3 to Dest6 match and Dest7 does not. With fewer than 2 mappings only the
// exact name matches, and a name without a number can match only exactly.
bool ParamMappingMgr::MatchesNumbered(const std::string& inName, const std::string& inFirst,
                                      int32_t inNbMapping)
{
    if (inName == inFirst)
        return true;
    if (inNbMapping < 2)
        return false;
    const std::string stem = StripTrailingDigits(inName);
    if (stem != StripTrailingDigits(inFirst) || stem.size() == inName.size() ||
        stem.size() == inFirst.size())
        return false;
    // Numbers beyond 9 digits cannot be in range of any sensible block; they do not match.
    auto number = [&](const std::string& inText, uint64_t& outValue) {
        // Both names are known to have digits after the stem, so stoull never gets an empty text,
        // and nine digits cannot overflow it.
        const std::string digits = inText.substr(stem.size());
        if (digits.size() > 9)
            return false;
        outValue = std::stoull(digits);
        return true;
    };
    uint64_t first = 0;
    uint64_t index = 0;
    if (!number(inFirst, first) || !number(inName, index))
        return false;
    return index >= first && index < first + static_cast<uint64_t>(inNbMapping);
}

// Finds the mappable whose numbered run of mapping names, or of amount names, contains inName.
// Mappables that follow the current slot are matched against mCurrentSlot, so that must already be
// the slot being loaded. The first match wins; -1 when there is none.
int32_t ParamMappingMgr::FindOwner(uint32_t inSlot, const std::string& inName, bool inAmount) const
{
    for (const auto& [id, info] : mMappables)
    {
        if (MappableSlot(info) != inSlot)
            continue;
        const std::string& first = inAmount ? info.mAmountParamName : info.mMappingParamName;
        if (!first.empty() && MatchesNumbered(inName, first, info.mNbMapping))
            return id;
    }
    return -1;
}

// A single preset goes to slot 1 only where slot 1 holds an instrument (the preset player's
// case); a product without extra slots keeps its mappings in slot 0.
bool ParamMappingMgr::IsSingleOnSlotOne()
{
    return mPresetManager != nullptr &&
           mPresetManager->GetCurrentPresetMode() == IControllerPresetManager::kPresetModeSingle &&
           mDescProxy.IsSlotUsed(1);
}

// --- Listening ---------------------------------------------------------------------------------------

void ParamMappingMgr::ListenTo(int32_t inId)
{
    if (inId == -1)
        return;
    // The set belongs to the current slot, not to the slot of the id, so a target in another slot
    // is still released with the slot that maps to it. Registering only on a first insertion keeps
    // one registration per set entry, however many mappings share the target.
    if (mSlots[mCurrentSlot].mListened.insert(static_cast<ParamID>(inId)).second)
        mParamManager.AddParamListener(static_cast<ParamID>(inId), this);
}

void ParamMappingMgr::StopListening(ParamID inId)
{
    // The parameter may have gone with its instrument; FindParam then gives null and there is
    // nothing to unregister from.
    if (FindParam(static_cast<int32_t>(inId)) != nullptr)
        mParamManager.RemoveParamListener(inId, this);
}

void ParamMappingMgr::ListenToControl(int32_t inId)
{
    if (inId == -1)
        return;
    // Unlike ListenTo there is no test for duplicates: each call adds one registration and one
    // list entry, which Terminate undoes one for one.
    mParamManager.AddParamListener(static_cast<ParamID>(inId), this);
    mControlListened.push_back(static_cast<ParamID>(inId));
}

// --- Life cycle --------------------------------------------------------------------------------------

void ParamMappingMgr::Initialize(IControllerPresetManager* inPresets)
{
    mPresetManager = inPresets;
    if (mPresetManager != nullptr)
        mPresetManager->AddPresetListener(this);
    for (uint32_t slot = 0; slot < kNbSlots; ++slot)
        mSlots[slot].mSlot = slot;

    // The families must be complete before the mappables are gathered, because each mappable keeps
    // an index into this vector. Changing mFamilies later would make those indexes point at other
    // families.
    mFamilies.clear();
    LoadConfig();

    mMappables.clear();
    {
        std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
        mSelectors.clear();
    }
    mMacros.clear();
    const uint32_t nbVst = mDescProxy.GetNbVstParams(0);
    for (uint32_t i = 0; i < nbVst; ++i)
    {
        const auto id = static_cast<int32_t>(ComposeSlotParamId(0, i, false));
        const ParameterDescriptor& descriptor = Descriptor(id);
        if (!descriptor.mMappable)
            continue;
        // The family is named like the first mapping parameter without its number, so Cutoffs1
        // belongs to the family Cutoffs.
        const std::string familyName = StripTrailingDigits(descriptor.mMappingParam);
        const MappingFamily* family = FindFamily(familyName);
        if (family == nullptr)
        {
            Logger().Log(kLogParameters, CLog::kError, "Couldn't find parameter ", familyName,
                         " in the list of mapped parameters.");
        }
        else
        {
            MappableInfo info;
            info.mFamily = static_cast<std::size_t>(family - mFamilies.data());
            info.mMappingParamName = descriptor.mMappingParam;
            info.mAmountParamName = descriptor.mAmountParam;
            info.mNbMapping = descriptor.mNbMapping;
            info.mMappedSlot = descriptor.mMappedSlot;
            mMappables[id] = info;
            std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
            // Creates the empty selector list of this mappable.
            mSelectors[id];
        }
        // A parameter with several mappings is a macro even when its family was not found above.
        if (descriptor.mNbMapping > 1)
            mMacros.push_back(id);
    }

    mMacroNameParams.clear();
    const uint32_t nbInternal = mDescProxy.GetNbInternalParams(0);
    for (uint32_t i = 0; i < nbInternal; ++i)
    {
        const auto id = static_cast<int32_t>(ComposeSlotParamId(0, i, true));
        if (Descriptor(id).mIsMacroNameParam)
        {
            mMacroNameParams.push_back(id);
            ListenTo(id);
        }
    }
    // From here on mMacroNameParams runs parallel to mMacros, with -1 for a macro that has no name
    // parameter.
    if (mMacroNameParams.empty())
    {
        mMacroNameParams.assign(mMacros.size(), -1);
    }
    else if (mMacroNameParams.size() != mMacros.size())
    {
        Logger().Log(
            kLogParameters, CLog::kError, "There is ", mMacros.size(),
            " macro parameters, but there is ", mMacroNameParams.size(),
            " parameters to give the name of these macros. These numbers should be equal.");
        // Surplus name parameters are dropped and missing ones become -1, so an index into mMacros
        // stays valid in this list.
        mMacroNameParams.resize(mMacros.size(), -1);
    }
    mMacroNames.assign(mMacros.size(), std::string());

    mControlListened.clear();
    // Without mappables no control is listened to, and LoadSlot returns at once for the same
    // reason.
    if (mMappables.empty())
        return;
    // ListenToControl ignores -1, so an absent parameter is skipped without a branch of its own.
    ListenToControl(FindParam(static_cast<int32_t>(kMidiAssignId)) != nullptr
                        ? static_cast<int32_t>(kMidiAssignId)
                        : -1);
    const int32_t assignMode = KnownId(kKeyMapAssignModeOn);
    const int32_t controllerTab = KnownId(kKeyMapControllerTab);
    if (assignMode == -1 || controllerTab == -1)
        Logger().Log(kLogParameters, CLog::kError,
                     "The macro mapping needs the internal parameters MapAssignModeOn and "
                     "MapControllerTab: assignment and slot selection are off");
    ListenToControl(assignMode);
    ListenToControl(controllerTab);
    ListenToControl(KnownId(kKeyMacroEdited));
    ListenToControl(KnownId(kKeyMacroAssignIndex));
    const int32_t slotSelect = KnownId(kKeyControllerTabSelect1);
    // Only the first select has been looked up; the others are tested one by one, as the ids after
    // it need not exist.
    if (slotSelect != -1)
        for (int32_t d = 0; d < kNbSlotSelects; ++d)
            ListenToControl(FindParam(slotSelect + d) != nullptr ? slotSelect + d : -1);
}

// Must run while the parameter manager and the preset manager still exist, since it unregisters
// from both; the destructor does not.
void ParamMappingMgr::Terminate()
{
    for (uint32_t slot = 0; slot < kNbSlots; ++slot)
        ClearSlot(slot);
    for (ParamID id : mControlListened)
        StopListening(id);
    mControlListened.clear();
    // The macro-name parameters were listened to on behalf of slot 0, which ClearSlot forgot.
    if (mPresetManager != nullptr)
        mPresetManager->RemovePresetListener(this);
    mPresetManager = nullptr;
}

// Rebuilds the slot's table of mapping parameters from its internal parameters, then resolves
// their targets through LoadCurrentSlot. inPage is the instrument row that selects a page in
// per-instrument families. Page 0 leaves the table empty, except in slot 0, where it stands for
// the preset player's row. The slot's instrument must already be set in the proxy, as the
// descriptors are read from there.
bool ParamMappingMgr::LoadSlot(uint32_t inSlot, uint32_t inPage)
{
    if (mMappables.empty())
        return true;
    if (inSlot >= kNbSlots)
        return false;
    if (inSlot == 0 && inPage == 0)
        inPage = JuceMeridaneLib::kPresetPlayerInstrument;

    const uint32_t previous = mCurrentSlot;
    // Set before the loop because FindOwner and ListenTo both depend on the current slot.
    mCurrentSlot = inSlot;
    SlotState& state = mSlots[inSlot];
    state.mMappings.clear();
    if (inPage != 0)
    {
        const uint32_t nbInternal = mDescProxy.GetNbInternalParams(inSlot);
        for (uint32_t i = 0; i < nbInternal; ++i)
        {
            const auto id = static_cast<int32_t>(ComposeSlotParamId(inSlot, i, true));
            const ParameterDescriptor& descriptor = Descriptor(id);
            if (descriptor.mIsMappingParam)
            {
                // Parameters that differ only in their trailing number share one entry.
                // mMappingParams and mOwners grow together, so one index serves both; the owner
                // may be -1.
                SlotMapping& mapping = state.mMappings[StripTrailingDigits(descriptor.mName)];
                mapping.mMappingParams.push_back(id);
                mapping.mOwners.push_back(FindOwner(inSlot, descriptor.mName, false));
            }
            else if (descriptor.mIsMappingAmountParam)
            {
                const int32_t owner = FindOwner(inSlot, descriptor.mName, true);
                if (owner == -1)
                    continue;
                // Amount parameters have names of their own, so the entry is found through the
                // owner's family, which puts them beside the mapping parameters they scale.
                state.mMappings[mFamilies[mMappables[owner].mFamily].mName].mAmountParams.push_back(
                    id);
                ListenTo(id);
            }
        }
        // Makes the amounts as long as the mapping parameters, with -1 where there is no amount,
        // so that one index can serve both lists.
        for (auto& [name, mapping] : state.mMappings)
            mapping.mAmountParams.resize(mapping.mMappingParams.size(), -1);
    }
    // Stored before LoadCurrentSlot, which picks the page of per-instrument families from it.
    state.mPage = inPage;
    LoadCurrentSlot();

    const int32_t tab = KnownId(kKeyMapControllerTab);
    if (tab != -1)
        WriteFloat(tab, static_cast<float>(previous) * 0.5f);
    return true;
}

// Empties a slot in three steps: it drops the slot's own listeners and mappings, writes no target
// into the mapping parameters of other slots that point here, and stops those slots listening to
// parameters of this one. Because the slot's own table is emptied first, its own mapping
// parameters are not rewritten.
bool ParamMappingMgr::ClearSlot(uint32_t inSlot)
{
    if (inSlot >= kNbSlots)
        return false;
    ShowOnAllSelectors(std::string());

    SlotState& cleared = mSlots[inSlot];
    // These ids may belong to other slots: the set holds what this slot's mappings listen to,
    // wherever it lives.
    for (ParamID id : cleared.mListened)
    {
        StopListening(id);
        mBaseValues.erase(id);
    }
    cleared.mListened.clear();
    cleared.mMappings.clear();

    // The mapping parameters of the other slots that look their targets up in this one. A
    // family of the current slot whose owner follows the current slot looks up in the slot
    // that holds the mapping parameter, so other slots' own mappings stay.
    for (SlotState& state : mSlots)
        for (auto& [name, mapping] : state.mMappings)
        {
            const MappingFamily* family = FindFamily(name);
            for (std::size_t j = 0; j < mapping.mMappingParams.size(); ++j)
            {
                const MappableInfo* owner = FindMappable(mapping.mOwners[j]);
                if (owner == nullptr || family == nullptr)
                    continue;
                int32_t lookup = family->mDestSlot;
                if (lookup == MappingFamily::kDestCurrentSlot)
                    lookup = owner->mMappedSlot < 0 ? static_cast<int32_t>(state.mSlot)
                                                    : owner->mMappedSlot;
                uint32_t targetSlot = 0;
                // A family with a fixed lookup slot is decided by that slot alone. For
                // kDestAnySlot the stored id decides: when slot 1 is cleared, a stored 60012 is
                // reset and a stored 12 is kept.
                const bool clears =
                    lookup == static_cast<int32_t>(inSlot) ||
                    (lookup == MappingFamily::kDestAnySlot &&
                     SlotOf(ReadMappingValue(mapping.mMappingParams[j]), targetSlot) &&
                     targetSlot == inSlot);
                if (clears)
                    WriteNoMapping(mapping.mMappingParams[j]);
            }
        }

    for (SlotState& state : mSlots)
        for (auto it = state.mListened.begin(); it != state.mListened.end();)
        {
            // The id itself tells the slot it lives in. Erasing returns the next iterator, so the
            // loop must not advance again after an erase.
            if (SplitSlotParamId(*it).slot != inSlot)
            {
                ++it;
                continue;
            }
            StopListening(*it);
            mBaseValues.erase(*it);
            it = state.mListened.erase(it);
        }
    return true;
}

// The lock is recursive, so a selector may call back into code that takes it on the same thread.
void ParamMappingMgr::ShowOnAllSelectors(const std::string& inText)
{
    std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
    // Each list is copied before its loop, so a selector added or removed during SetText does not
    // disturb the iteration.
    for (auto& [id, selectors] : mSelectors)
        for (IMappingSelector* selector : std::vector<IMappingSelector*>(selectors))
            selector->SetText(inText);
}

// Chooses the page of a family from its kind. The result is not checked against the number of
// pages; LoadCurrentSlot does that.
uint32_t ParamMappingMgr::GetCurrentMappingPage(int32_t inPageKind)
{
    switch (inPageKind)
    {
    case MappingFamily::kSinglePage:
        return 0;
    case MappingFamily::kPerInstrument:
        return mSlots[mCurrentSlot].mPage;
    case MappingFamily::kPerSlot:
        return mCurrentSlot;
    default:
        break;
    }
    MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "unknown param mapping type", inPageKind);
    // LoadCurrentSlot does not catch this, so an unknown kind ends the whole load.
    throw std::out_of_range("unknown param mapping type" + std::to_string(inPageKind));
}

// Resolves each mapping parameter of the current slot to a target, filling in defaults where none
// is stored, and then brings listeners, base values and selectors up to date. It can run again
// without LoadSlot, since it only reads the parameter lists that LoadSlot built.
void ParamMappingMgr::LoadCurrentSlot()
{
    ShowOnAllSelectors(std::string());
    // This moves the current slot, so callers cannot assume that mCurrentSlot is unchanged
    // afterwards.
    if (IsSingleOnSlotOne())
        mCurrentSlot = 1;

    std::vector<TargetRecord> records;
    std::set<int32_t> targets;
    SlotState& state = mSlots[mCurrentSlot];
    for (auto& [name, mapping] : state.mMappings)
    {
        const MappingFamily* family = FindFamily(name);
        if (family == nullptr)
        {
            MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "Can't find mapping family ", name);
            continue;
        }
        const int32_t lookup = family->mDestSlot == MappingFamily::kDestCurrentSlot
                                   ? static_cast<int32_t>(mCurrentSlot)
                                   : family->mDestSlot;
        const uint32_t pageIndex = GetCurrentMappingPage(family->mPageKind);
        // A family may have no page for this instrument or slot; its mappings are then skipped and
        // the other families still load.
        if (pageIndex >= family->mPages.size())
        {
            std::string where;
            if (family->mPageKind == MappingFamily::kPerInstrument)
                where = " in instrument " + JuceMeridaneLib::GetInstrumentName(pageIndex);
            else if (family->mPageKind == MappingFamily::kPerSlot)
                where = " in slot " + std::to_string(pageIndex);
            MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "No mapping for param ", name,
                                 where);
            continue;
        }
        const std::vector<MappingDest>& page = family->mPages[pageIndex];

        int32_t rank = 0;
        for (std::size_t j = 0; j < mapping.mMappingParams.size(); ++j)
        {
            const int32_t owner = mapping.mOwners[j];
            // The rank is the position among neighbouring parameters of the same owner: owners 10,
            // 10, 12 give ranks 0, 1, 0. A parameter without owner has rank 0.
            rank = owner != -1 && j > 0 && mapping.mOwners[j - 1] == owner ? rank + 1 : 0;
            const int32_t param = mapping.mMappingParams[j];
            int32_t target = DecodeMappingParam(param, lookup);
            if (target == -1)
            {
                // Defaults go by position in the family, not by rank: the third mapping parameter
                // takes the third name of the page. A stored position that no longer exists in the
                // slot also arrives here as -1 and is replaced by the default.
                if (!family->mDefaultMapping || j >= page.size())
                {
                    std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
                    if (owner != -1)
                        for (IMappingSelector* selector :
                             std::vector<IMappingSelector*>(mSelectors[owner]))
                            selector->SetText("-");
                    continue;
                }
                // kDestAnySlot is no slot to search for a name, so the default is sought in the
                // owner's fixed slot or else in the current one.
                int32_t slot = lookup;
                if (lookup == MappingFamily::kDestAnySlot)
                {
                    const MappableInfo* info = FindMappable(owner);
                    slot = info != nullptr && info->mMappedSlot >= 0
                               ? info->mMappedSlot
                               : static_cast<int32_t>(mCurrentSlot);
                }
                const int32_t found = HostParamByName(slot, page[j].mName);
                if (found == -1)
                    Logger().Log(kLogParameters, CLog::kError,
                                 "ParamMappingMgr: Can't find parameter '", page[j].mName,
                                 "' in slot ", mCurrentSlot);
                else if (WriteMappingParam(param, lookup, found))
                    target = found;
            }
            else
            {
                const std::string targetName = Descriptor(target).mName;
                const bool listed =
                    std::any_of(page.begin(), page.end(),
                                [&](const MappingDest& dest) { return dest.mName == targetName; });
                // A stored target is kept even when the page does not list it; its name is
                // remembered beside the page.
                if (!listed)
                    mapping.mExtraNames.insert(targetName);
            }
            ListenTo(target);
            // Recorded even when the default was not found and the target is -1, so that its
            // selectors are refreshed too.
            records.push_back({rank, target, owner});
            if (target != -1)
                targets.insert(target);
        }
    }

    // Done after the loop, when all mappings of the slot have their targets. The set makes a
    // target shared by several mappings count once.
    for (int32_t target : targets)
        UpdateBaseValue(target, FloatValue(target));
    for (const TargetRecord& record : records)
    {
        RefreshSelectors(record.mOwner, record.mTarget, record.mRank);
        UpdateParamTitle(record.mOwner);
    }
}

// Resolves every slot again after a preset change. The slot to be shown comes last, because each
// LoadCurrentSlot blanks the selectors before it fills them.
void ParamMappingMgr::OnPresetLoaded()
{
    const bool multi = mPresetManager != nullptr && mPresetManager->GetCurrentPresetMode() ==
                                                        IControllerPresetManager::kPresetModeMulti;
    // Slot 1 is shown only for a single preset with an instrument there; in all other cases slot 0
    // is.
    const uint32_t last = multi || !IsSingleOnSlotOne() ? 0 : 1;
    for (uint32_t slot = 0; slot < kNbSlots; ++slot)
    {
        if (slot == last)
            continue;
        // Assigned on each pass, as LoadCurrentSlot works on mCurrentSlot and may move it.
        mCurrentSlot = slot;
        LoadCurrentSlot();
    }
    mCurrentSlot = last;
    LoadCurrentSlot();
    RebaseAllTargets();

    const int32_t tab = KnownId(kKeyMapControllerTab);
    if (tab != -1)
        WriteFloat(tab, static_cast<float>(mCurrentSlot) * 0.33333334f);
    // Macros are gathered from slot 0 only, so macro editing is switched off when another slot is
    // shown. The value is tested first to avoid a needless change message.
    const int32_t edited = KnownId(kKeyMacroEdited);
    if (edited != -1 && FloatValue(edited) > 0.0f && mCurrentSlot != 0)
        WriteFloat(edited, 0.0f);
}

}  // namespace WrapperLib
}  // namespace Meridane
