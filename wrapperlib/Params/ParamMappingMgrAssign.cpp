// ParamMappingMgr: assignment by the user, the control parameters of the mapping user
// interface and the queries of the selector widgets.
#include "wrapperlib/Params/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamInterface.h"
#include "wrapperlib/Params/ParamSenders.h"

#include <algorithm>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Logger()
{
    return *CSingleton<CLog>::GetInstance();
}

// The id is fixed at compile time, unlike the kKey values below, which have to be turned into an
// id through KnownId.
constexpr ParamID kMidiAssignId = ComposeSlotParamId(0, 1, true);
constexpr ParamID kSelectedForMidiCCAssignmentId = ComposeSlotParamId(0, 2, true);

// These values are keys for KnownId and WriteKnown, not parameter ids. KnownId yields -1 for a key
// that has no parameter, so its result is tested before it is read or written directly.
constexpr int32_t kKeyControllerTabSelect1 = 3;
constexpr int32_t kKeyMapAssignModeOn = 10;
constexpr int32_t kKeyMapControllerTab = 11;
constexpr int32_t kKeyMacroEdited = 13;
constexpr int32_t kKeyMacroAssignIndex = 14;
constexpr int32_t kKeyCurrentMapAssignTargetParamId = 15;
// The slot selects are taken to have consecutive ids that start at the one found for
// kKeyControllerTabSelect1. HandleControlParam relies on this to turn an id into a slot by
// subtraction.
constexpr int32_t kNbSlotSelects = 3;

// "MapControllerTab" holds a slot as a third of the range.
constexpr float kSlotTabStep = 0.33333334f;
// "Macro Edited" is a list of nine items: none, then eight macros.
constexpr float kMacroEditedSteps = 9.0f;
constexpr int32_t kMacroEditedLast = 8;
// One eighth per macro, so that macro 8 lands exactly on 1.0.
constexpr float kMacroEditedStep = 0.125f;

const std::string kMacroEditedName = "Macro Edited";
const std::string kNoTarget = "-";

// The signed form lets -1 stand for "no parameter" in this class. A ParamID made from -1 comes
// back as -1 here.
int32_t AsId(ParamID inId)
{
    return static_cast<int32_t>(inId);
}

}  // namespace

// --- Control parameters ------------------------------------------------------------------------------

bool ParamMappingMgr::HandleControlParam(ParamID inId, float inValue)
{
    // True means that the parameter was consumed here, false that it is not a control parameter or
    // that its change is still open to other handling. Map assign, macro assign and MIDI assign
    // exclude one another: switching one on writes 0 to the other two, while switching one off
    // leaves them alone.
    const int32_t id = AsId(inId);
    const int32_t assignMode = KnownId(kKeyMapAssignModeOn);
    const int32_t macroAssign = KnownId(kKeyMacroAssignIndex);
    const int32_t macroEdited = KnownId(kKeyMacroEdited);
    const int32_t tab = KnownId(kKeyMapControllerTab);
    const bool hasMidiAssign = FindParam(AsId(kMidiAssignId)) != nullptr;

    if (id == assignMode)
    {
        if (inValue > 0.0f)
        {
            if (hasMidiAssign)
                WriteFloat(AsId(kMidiAssignId), 0.0f);
            WriteKnown(kKeyMacroAssignIndex, 0.0f);
            WriteKnown(kKeyMacroEdited, 0.0f);
            if (FindParam(AsId(kSelectedForMidiCCAssignmentId)) != nullptr)
                WriteFloat(AsId(kSelectedForMidiCCAssignmentId), -1.0f);
            // Passing -1 drops the selection and shows that no target is chosen, so the new
            // mapping session starts without a leftover control.
            SelectMappable(static_cast<ParamID>(-1), true);
        }
        // The flag mirrors the parameter and is read further down, where it blocks slot changes
        // while a mapping is in progress.
        mAssignMode = inValue > 0.0f;
        return true;
    }
    if (id == macroAssign)
    {
        if (inValue > 0.0f)
        {
            if (hasMidiAssign)
                WriteFloat(AsId(kMidiAssignId), 0.0f);
            WriteKnown(kKeyMapAssignModeOn, 0.0f);
            // If a macro is already shown when macro assignment starts, it becomes the selected
            // mappable at once, without waiting for the next change of the edited macro.
            if (macroEdited != -1 && FloatValue(macroEdited) > 0.0f)
                SelectShownMacro();
        }
        mMacroAssign = inValue > 0.0f;
        return true;
    }
    // There is no return here: the selection follows the newly shown macro, but the change itself
    // is not consumed by this case.
    if (id == macroEdited && macroAssign != -1 && FloatValue(macroAssign) > 0.0f)
        SelectShownMacro();
    // Only switching on is handled. A value of 0 falls through to the later cases.
    if (inId == kMidiAssignId && inValue > 0.0f)
    {
        WriteKnown(kKeyMapAssignModeOn, 0.0f);
        WriteKnown(kKeyMacroAssignIndex, 0.0f);
        return true;
    }
    if (id == tab)
    {
        SelectSlotFromTab(inValue);
        return true;
    }
    const int32_t slotSelect = KnownId(kKeyControllerTabSelect1);
    // The half-open range covers the three slot selects. Both the first select and the tab must be
    // known, as the slot is passed on through the tab parameter.
    if (slotSelect != -1 && tab != -1 && id >= slotSelect && id < slotSelect + kNbSlotSelects)
    {
        // Without a preset manager the preset counts as not single, so slot selection stays
        // possible.
        const bool single =
            mPresetManager != nullptr &&
            mPresetManager->GetCurrentPresetMode() == IControllerPresetManager::kPresetModeSingle;
        if (mAssignMode || mMacroAssign)
        {
            Logger().Log(kLogGui, CLog::kNotice,
                         "Cannot process hw event to select slot : mapping in progress");
        }
        else if (!single && inValue == 1.0f)
        {
            Logger().Log(kLogGui, CLog::kInfo, "Process hw event to select slot");
            // The slot is written as a tab position and not set directly. The second select gives
            // 1 * 0.33333334, which SelectSlotFromTab turns back into slot 1.
            WriteFloat(tab, static_cast<float>(id - slotSelect) * kSlotTabStep);
            return true;
        }
        else if (single)
        {
            Logger().Log(kLogGui, CLog::kNotice,
                         "Cannot process hw event to select slot : preset is a single");
        }
        // Reached whenever the slot was not switched: during a mapping, with a single preset, or
        // for a value other than 1.0. The tab gets its own value written back, and the event still
        // counts as handled.
        WriteFloat(tab, FloatValue(tab));
        return true;
    }
    return false;
}

void ParamMappingMgr::SelectSlotFromTab(float inValue)
{
    // The test against 0 also sends NaN to slot 0, and the cap at 3.0 keeps the conversion to an
    // unsigned integer in range. For example, 0.33333334 gives 1, 0.66666669 gives 2, and 1.0
    // gives 3, which is then limited to the last slot.
    const float scaled = inValue > 0.0f ? inValue * 3.0f : 0.0f;
    const uint32_t slot =
        std::min<uint32_t>(static_cast<uint32_t>(std::min(scaled, 3.0f)), kNbSlots - 1);
    const uint32_t previous = mCurrentSlot;
    // Must be set before LoadCurrentSlot, which gets no slot as an argument. The load also runs
    // when the slot is unchanged; only the resets below depend on a real change.
    mCurrentSlot = slot;
    LoadCurrentSlot();
    if (slot == previous)
        return;
    WriteKnown(kKeyMacroAssignIndex, 0.0f);
    const int32_t edited = KnownId(kKeyMacroEdited);
    // Moving to slot 0 keeps the edited macro, while moving to another slot sets it back to none.
    if (edited != -1 && mCurrentSlot != 0)
        WriteFloat(edited, 0.0f);
}

// Makes the macro shown by the "Macro Edited" list the selected mappable. Entry 0 means none, so
// entry n stands for mMacros[n - 1]; entry 0 or an entry past the known macros leaves the
// selection as it was.
void ParamMappingMgr::SelectShownMacro()
{
    const int32_t edited = KnownId(kKeyMacroEdited);
    if (edited == -1)
        return;
    const std::size_t count = ItemCount(edited);
    // Signed arithmetic, so an empty list gives -1 and not a huge number. A mismatch with mMacros
    // is only logged; the range test below is what protects the access.
    const auto last = static_cast<int64_t>(count) - 1;
    if (last != static_cast<int64_t>(mMacros.size()))
        Logger().Log(kLogParameters, CLog::kError, "The parameter ", kMacroEditedName, " has ",
                     last, " macros, but there are actually ", mMacros.size(),
                     " macro parameters defined in the XML.\n[LOG] ## (A macro is a param with "
                     "mappable=\"1\" and nb_mapping=\"X\", X > 1)");
    const std::size_t macro = ListIndex(FloatValue(edited), count);
    if (macro >= 1 && macro <= mMacros.size())
        SelectMappable(static_cast<ParamID>(mMacros[macro - 1]), true);
}

// --- Selection and assignment ------------------------------------------------------------------------

int32_t ParamMappingMgr::SelectMappable(ParamID inId, bool inNotify)
{
    int32_t candidate = AsId(inId);
    // The depth limit ends the walk even if direct controls point at one another in a circle.
    for (int depth = 0;; ++depth)
    {
        const MappableInfo* info = FindMappable(candidate);
        if (info == nullptr || !Descriptor(candidate).mMappable)
        {
            mSelectedMappable = -1;
            break;
        }
        if (Descriptor(candidate).mMapAssignable)
        {
            mSelectedMappable = candidate;
            break;
        }
        // A control with several mappings has no single target to pass the selection to, so
        // nothing is selected.
        if (info->mNbMapping != 1)
        {
            mSelectedMappable = -1;
            break;
        }
        // A direct control that cannot be assigned passes the selection to its target.
        const int32_t target = GetTarget(candidate, 0);
        // With no further target, or at the depth limit, the walk stops without writing
        // mSelectedMappable, so the previous selection stays.
        if (target == -1 || depth >= kMaxChainDepth)
            break;
        candidate = target;
    }
    if (!inNotify)
        return mSelectedMappable;

    const int32_t shown = KnownId(kKeyCurrentMapAssignTargetParamId);
    if (shown == -1)
        return mSelectedMappable;
    int32_t target = -1;
    if (const MappableInfo* info = FindMappable(mSelectedMappable))
    {
        int32_t position = 0;
        // A macro needs a position, which comes from the macro assign list. Entry 0 there means
        // that no position is being assigned, so the macro is deselected; entry 3 stands for
        // position 2.
        if (info->mNbMapping >= 2)
        {
            const int32_t macroAssign = KnownId(kKeyMacroAssignIndex);
            if (macroAssign == -1 || FloatValue(macroAssign) == 0.0f)
                mSelectedMappable = -1;
            else
                position = static_cast<int32_t>(
                               ListIndex(FloatValue(macroAssign), ItemCount(macroAssign))) -
                           1;
        }
        if (mSelectedMappable != -1)
            target = GetTarget(mSelectedMappable, position);
    }
    // The target id travels as the parameter's plain value, with -1 for none.
    WriteFloat(shown, static_cast<float>(target));
    return mSelectedMappable;
}

// Maps the selected control to the parameter the user picked. Nothing happens without a selection;
// otherwise the target must lie in a slot that the control's family permits.
void ParamMappingMgr::AssignTo(ParamID inTarget)
{
    const int32_t target = AsId(inTarget);
    const int32_t selected = mSelectedMappable;
    const MappableInfo* info = FindMappable(selected);
    if (selected == -1 || info == nullptr)
        return;
    // A family can name one fixed slot, the slot of the mappable itself, or any slot. The second
    // case is resolved to a number here, while "any" stays a marker for the test below.
    int32_t allowed = mFamilies[info->mFamily].mDestSlot;
    if (allowed == MappingFamily::kDestCurrentSlot)
        allowed = static_cast<int32_t>(MappableSlot(*info));
    uint32_t slot = 0;
    const bool known = SlotOf(target, slot);
    // A target whose slot cannot be determined is refused even by a family that accepts any slot.
    if (!known || (allowed != MappingFamily::kDestAnySlot && allowed != static_cast<int32_t>(slot)))
    {
        // For the message only: the slot that was required or, if any slot would do, the target's
        // own slot, or -1 if that is unknown.
        const int32_t shownSlot = allowed == MappingFamily::kDestAnySlot
                                      ? (known ? static_cast<int32_t>(slot) : -1)
                                      : allowed;
        Logger().Log(kLogGui, CLog::kWarning, "Cannot assign parameter ", selected,
                     " to parameter ", target, " on slot ", shownSlot);
    }
    else
    {
        int32_t position = 0;
        if (info->mNbMapping >= 2)
        {
            const int32_t macroAssign = KnownId(kKeyMacroAssignIndex);
            // A macro can be assigned only while a macro position is chosen. This return also
            // skips the update of the shown target below.
            if (macroAssign == -1 || FloatValue(macroAssign) == 0.0f)
                return;
            position =
                static_cast<int32_t>(ListIndex(FloatValue(macroAssign), ItemCount(macroAssign))) -
                1;
        }
        SetMapping(selected, target, position);
    }
    const int32_t shown = KnownId(kKeyCurrentMapAssignTargetParamId);
    if (shown != -1)
        WriteFloat(shown, target == -1 ? -1.0f : static_cast<float>(target));
}

// Replaces one mapping of a control in the current slot; a target of -1 clears it. The order
// matters for macros: the old target is handled while the mapping parameter still holds it, then
// the parameter is written, and only then does the new target receive the macro's value.
void ParamMappingMgr::SetMapping(int32_t inMappable, int32_t inTarget, int32_t inPosition)
{
    const MappableInfo* info = FindMappable(inMappable);
    if (info == nullptr || inPosition >= info->mNbMapping)
        return;
    const bool macro = info->mNbMapping >= 2;
    // A negative position means "not given". A direct control has just one position and uses 0,
    // whereas a macro cannot tell which one is meant and is left unchanged.
    if (inPosition < 0)
    {
        if (macro)
            return;
        inPosition = 0;
    }
    int32_t mappingParam = -1;
    int32_t amountParam = -1;
    if (!GetMappingParams(inMappable, inPosition, mappingParam, amountParam))
        return;
    const int32_t lookup = LookupSlot(*info);
    if (macro)
    {
        // The old target has to be decoded before WriteMappingParam overwrites it. The final
        // argument is true for the target being left and false for the one being joined.
        const int32_t previous = DecodeMappingParam(mappingParam, lookup);
        if (previous != -1)
            ApplyToMapped(inMappable, FloatValue(inMappable), previous, kSenderController, true);
    }
    // If the write fails, the new target is neither listened to nor changed.
    if (!WriteMappingParam(mappingParam, lookup, inTarget))
        return;
    if (inTarget != -1)
    {
        ListenTo(inTarget);
        if (!macro)
        {
            // A direct mapping starts from the target's stored base value or, if there is none,
            // from its present value, so both sides begin in agreement.
            float base = 0.0f;
            if (!GetBaseValue(inTarget, base))
                base = FloatValue(inTarget);
            UpdateBaseValue(inTarget, base);
        }
        else
        {
            ApplyToMapped(inMappable, FloatValue(inMappable), inTarget, kSenderController, false);
        }
    }
    // Also runs after a mapping was cleared, so the selectors and the title drop the old target.
    RefreshSelectors(inMappable, inTarget, inPosition);
    UpdateParamTitle(inMappable);
}

// Maps by name and returns whether the target name was found. An unknown name gives target -1,
// which still reaches SetMapping and clears the position. The mappable itself is looked up in slot
// 0; if it is missing, nothing is changed.
bool ParamMappingMgr::SetMappingByName(const std::string& inMappable, const std::string& inTarget,
                                       int32_t inPosition, int32_t inDepth)
{
    const int32_t mappable = HostParamByName(0, inMappable);
    const MappableInfo* info = FindMappable(mappable);
    if (info == nullptr)
        return false;
    int32_t slot = mFamilies[info->mFamily].mDestSlot;
    // A name needs one definite slot for its lookup, so "any" falls back to the mappable's slot
    // here, unlike in AssignTo.
    if (slot == MappingFamily::kDestCurrentSlot || slot == MappingFamily::kDestAnySlot)
        slot = static_cast<int32_t>(MappableSlot(*info));
    int32_t target = HostParamByName(slot, inTarget);
    const bool found = target != -1;

    // If the target is itself a direct control, the mapping can go to what that control drives. A
    // depth of 3 follows at most two links and a depth of 1 follows none. A depth of 0 skips the
    // inspection entirely.
    if (inDepth > 0)
    {
        while (target != -1 && Descriptor(target).mMappable)
        {
            // A macro, or a direct control without a target, leads nowhere, so the mapping is
            // cleared. The result still reports whether the name was found.
            const int32_t next = Descriptor(target).mNbMapping <= 1 ? GetTarget(target, 0) : -1;
            if (next == -1)
            {
                SetMapping(mappable, -1, inPosition);
                return found;
            }
            if (inDepth < 2)
                break;
            --inDepth;
            target = next;
        }
    }
    SetMapping(mappable, target, inPosition);
    return found;
}

// --- Queries -------------------------------------------------------------------------------------------

bool ParamMappingMgr::GetMappingParams(int32_t inMappable, int32_t inPosition,
                                       int32_t& outMappingParam, int32_t& outAmountParam)
{
    const MappableInfo* info = FindMappable(inMappable);
    SlotMapping* mapping = nullptr;
    std::size_t j = 0;
    // FindPosition fills mapping and j, so it is evaluated last, after the checks on slot and
    // position. On false the outputs keep their old values.
    if (mCurrentSlot >= kNbSlots || info == nullptr || inPosition >= info->mNbMapping ||
        !FindPosition(inMappable, inPosition, mapping, j, mCurrentSlot))
        return false;
    // The mapping and amount lists run in parallel: the same index j gives both parameters of one
    // position.
    outMappingParam = mapping->mMappingParams[j];
    outAmountParam = mapping->mAmountParams[j];
    return true;
}

// Controls with two or more mappings are refused, as they have no single target. outTarget is
// written only on success.
bool ParamMappingMgr::GetDirectMapped(ParamID inId, ParamID& outTarget)
{
    const MappableInfo* info = FindMappable(AsId(inId));
    if (info == nullptr || info->mNbMapping >= 2)
        return false;
    int32_t target = -1;
    if (!GetMappedAt(AsId(inId), target, 0))
        return false;
    outTarget = static_cast<ParamID>(target);
    return true;
}

// Turns the -1 of GetTarget into a false result, so callers never receive -1 as a target.
bool ParamMappingMgr::GetMappedAt(int32_t inId, int32_t& outTarget, int32_t inPosition)
{
    if (mMappables.empty() || mCurrentSlot >= kNbSlots || FindMappable(inId) == nullptr)
        return false;
    const int32_t target = GetTarget(inId, inPosition);
    if (target == -1)
        return false;
    outTarget = target;
    return true;
}

std::vector<ParamMappingMgr::SelectableParam> ParamMappingMgr::GetSelectableParams(
    const std::string& inMappable, bool inWithPrefix)
{
    const int32_t id = HostParamByName(0, inMappable);
    if (id == -1)
        return {};
    return GetSelectableParams(id, inWithPrefix);
}

// Builds the list for a selector as pairs of parameter name and display text. It takes the
// family's page for the current state, adds the slot's extra names, and leaves out entries that
// are not selectable or have no parameter.
std::vector<ParamMappingMgr::SelectableParam> ParamMappingMgr::GetSelectableParams(
    int32_t inMappable, bool inWithPrefix)
{
    std::vector<SelectableParam> list;
    const MappableInfo* info = FindMappable(inMappable);
    if (mCurrentSlot >= kNbSlots || info == nullptr)
        return list;
    const MappingFamily& family = mFamilies[info->mFamily];
    const uint32_t pageIndex = GetCurrentMappingPage(family.mPageKind);
    if (pageIndex >= family.mPages.size())
        return list;

    // A copy, because the extra names belong to the current slot and must not end up in the
    // family's own page.
    std::vector<MappingDest> candidates = family.mPages[pageIndex];
    const auto mapping = mSlots[mCurrentSlot].mMappings.find(family.mName);
    if (mapping != mSlots[mCurrentSlot].mMappings.end())
        for (const std::string& extra : mapping->second.mExtraNames)
            candidates.push_back({extra, true});
    // The description may already list "-" itself, even as not selectable; a second one is then
    // not added.
    const bool hasDash =
        std::any_of(candidates.begin(), candidates.end(),
                    [](const MappingDest& inDest) { return inDest.mName == kNoTarget; });
    if (family.mAllowEmpty && !hasDash)
        candidates.push_back({kNoTarget, true});

    int32_t slot = family.mDestSlot;
    if (slot == MappingFamily::kDestCurrentSlot || slot == MappingFamily::kDestAnySlot)
        slot = static_cast<int32_t>(MappableSlot(*info));
    for (const MappingDest& candidate : candidates)
    {
        if (!candidate.mSelectable)
            continue;
        // The dash is no parameter name and would be lost in the lookup below, so it goes into the
        // list directly.
        if (candidate.mName == kNoTarget)
        {
            list.emplace_back(kNoTarget, kNoTarget);
            continue;
        }
        const int32_t found = HostParamByName(slot, candidate.mName);
        if (found == -1)
            continue;
        std::string shown;
        // The cast to unsigned makes a negative slot fail this range test as well.
        if (inWithPrefix && static_cast<uint32_t>(slot) < MappingFamily::kNbPrefixSlots)
            shown = family.mSlotPrefixes[static_cast<std::size_t>(slot)];
        list.emplace_back(candidate.mName, shown + GetParamDisplayName(found, inWithPrefix));
    }
    return list;
}

bool ParamMappingMgr::GetMacroNumber(const std::string& inName, int32_t& outNumber)
{
    const int32_t id = HostParamByName(0, inName);
    return id != -1 && GetMacroNumber(id, outNumber);
}

// Finds the macro that a control is or leads to, following direct mappings for at most
// kMaxChainDepth links. Numbers start at 1, so a match at mMacros[2] gives 3. outNumber is
// untouched when the result is false.
bool ParamMappingMgr::GetMacroNumber(int32_t inId, int32_t& outNumber)
{
    int32_t id = inId;
    for (int depth = 0; depth <= kMaxChainDepth; ++depth)
    {
        const auto macro = std::find(mMacros.begin(), mMacros.end(), id);
        if (macro != mMacros.end())
        {
            outNumber = static_cast<int32_t>(macro - mMacros.begin()) + 1;
            return true;
        }
        const MappableInfo* info = FindMappable(id);
        // A control with several mappings that is not in mMacros ends the search, since there is
        // no single link to follow.
        if (mCurrentSlot > 2 || info == nullptr || info->mNbMapping > 1)
            return false;
        const int32_t target = GetTarget(id, 0);
        if (target == -1)
            return false;
        id = target;
    }
    return false;
}

// Returns -1 if the parameter does not exist, 0 for none, and otherwise the macro number.
int32_t ParamMappingMgr::GetMacroEditedIndex()
{
    const int32_t edited = KnownId(kKeyMacroEdited);
    if (edited == -1)
        return -1;
    const float value = FloatValue(edited);
    // Written as a negated comparison so that NaN is also treated as none.
    if (!(value > 0.0f))
        return 0;
    // Multiplying by nine undoes the steps of one eighth: macro 3 is stored as 0.375, and 0.375 *
    // 9 = 3.375 gives 3. Macro 8 is stored as 1.0 and would give 9, hence the limit.
    return std::min(static_cast<int32_t>(std::min(value, 1.0f) * kMacroEditedSteps),
                    kMacroEditedLast);
}

// Counterpart of GetMacroEditedIndex. inMacro is expected to be 0 for none or 1 to 8, as it is not
// limited here.
void ParamMappingMgr::SetMacroEdited(int32_t inMacro)
{
    WriteKnown(kKeyMacroEdited, static_cast<float>(inMacro) * kMacroEditedStep);
}

}  // namespace WrapperLib
}  // namespace Meridane
