// ParamMappingMgr: target values from the macros, base values, names, titles and selectors.
#include "wrapperlib/Params/ParamMappingMgr.h"

#include "basictools/log/CLog.h"
#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamInterface.h"
#include "wrapperlib/Params/ParamSenders.h"

#include <algorithm>
#include <cstring>

namespace Meridane {
namespace WrapperLib {

namespace {

// A direct control moved to follow its target (the first listener token, which the
// controller's registry treats like any listener's change).
constexpr int32_t kSenderDirectControl = kSenderFirstListenerToken;

// NaN comes out as 0, because the comparison in std::max fails and the first argument is kept.
float Clamp01(float inValue)
{
    return std::min(1.0f, std::max(0.0f, inValue));
}

// Counts the depth of a mappable chain for the time of one call.
class ChainStep
{
public:
    // The count goes up before TooDeep is asked, so exactly kMaxChainDepth nested levels may run;
    // the destructor takes the step back on early returns too.
    explicit ChainStep(int& ioDepth) : mDepth(ioDepth) { ++mDepth; }
    ~ChainStep() { --mDepth; }
    ChainStep(const ChainStep&) = delete;
    ChainStep& operator=(const ChainStep&) = delete;
    bool TooDeep() const { return mDepth > ParamMappingMgr::kMaxChainDepth; }

private:
    int& mDepth;
};

}  // namespace

// --- Values ------------------------------------------------------------------------------------------

std::vector<ParamMappingMgr::MappableAndAmount> ParamMappingMgr::GetAllMappablesAndAmountsForMapped(
    int32_t inTarget)
{
    std::vector<MappableAndAmount> pairs;
    for (SlotState& state : mSlots)
        for (const auto& [name, mapping] : state.mMappings)
        {
            const MappingFamily* family = FindFamily(name);
            if (family == nullptr)
            {
                MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError, "Can't find mapping family ",
                                     name);
                continue;
            }
            // The same stored mapping value can name different parameters depending on the slot it
            // is decoded against: the slot holding the mapping, or the family's fixed destination
            // slot.
            const int32_t lookup = family->mDestSlot == MappingFamily::kDestCurrentSlot
                                       ? static_cast<int32_t>(state.mSlot)
                                       : family->mDestSlot;
            for (std::size_t j = 0; j < mapping.mMappingParams.size(); ++j)
            {
                if (DecodeMappingParam(mapping.mMappingParams[j], lookup) != inTarget)
                    continue;
                // Per-slot pages count only while their owner's slot is the current one. An owner
                // with a negative mMappedSlot belongs to the slot where the mapping is stored; an
                // owner that is not found is given kNbSlots.
                if (family->mPageKind == MappingFamily::kPerSlot)
                {
                    const MappableInfo* owner = FindMappable(mapping.mOwners[j]);
                    const uint32_t ownerSlot = owner == nullptr ? kNbSlots
                                               : owner->mMappedSlot < 0
                                                   ? state.mSlot
                                                   : static_cast<uint32_t>(owner->mMappedSlot);
                    if (ownerSlot != mCurrentSlot)
                        continue;
                }
                pairs.emplace_back(mapping.mOwners[j], mapping.mAmountParams[j]);
            }
        }
    return pairs;
}

// The amount is bipolar around 0.5. With the mappable at 0.8, an amount of 0.75 gives (0.75 - 0.5)
// * 2 * 0.8 = 0.4, 0.25 gives -0.4 and 0.5 gives nothing. Direct controls (amount -1) add 0 here.
float ParamMappingMgr::Contribution(int32_t inMappable, int32_t inAmount)
{
    if (inMappable == -1 || inAmount == -1)
        return 0.0f;
    return (FloatValue(inAmount) - 0.5f) * 2.0f * FloatValue(inMappable);
}

// The sum is left unclamped so that opposite shares can cancel: 0.8 and -0.6 must give 0.2 before
// the caller limits the result. An inLeftOut of -1 keeps all pairs.
float ParamMappingMgr::SumOfContributions(const std::vector<MappableAndAmount>& inPairs,
                                          int32_t inLeftOut)
{
    float sum = 0.0f;
    for (const auto& [mappable, amount] : inPairs)
        if (inLeftOut == -1 || mappable != inLeftOut)
            sum += Contribution(mappable, amount);
    return sum;
}

void ParamMappingMgr::OnMappableChanged(ParamID inId, const ParamValue& inValue, int32_t inSender)
{
    if (inValue.IsFloat())
        ApplyMappable(static_cast<int32_t>(inId), inValue.GetFloat(), inSender);
}

void ParamMappingMgr::ApplyMappable(int32_t inMappable, float inValue, int32_t inOrigin)
{
    // These are echoes of writes made below, or a takeover position that is not yet a value.
    // ApplyToMapped already carries a target's change down the chain, so reacting to its echo
    // would do the work twice.
    if (inOrigin == kSenderMidiTakeover || inOrigin == kSenderMacroTargets ||
        inOrigin == kSenderDirectControl)
        return;
    const MappableInfo* info = FindMappable(inMappable);
    if (info == nullptr)
        return;
    // mChainDepth is a member, so it counts through the recursion ApplyMappable, ApplyToMapped,
    // ApplyMappable. A loop such as A driving B and B driving A ends here instead of exhausting
    // the stack.
    ChainStep step(mChainDepth);
    if (step.TooDeep())
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                             "mappable chain deeper than the limit, stopped at ", inMappable);
        return;
    }
    // A preset or a saved state holds its targets' values with every macro's share already in
    // them: a mappable it loads rebases its targets instead of moving them a second time (and
    // every base is computed again once the whole state is in place, OnPresetLoaded).
    const bool loaded = inOrigin == kSenderSavedState || inOrigin == kSenderPresetLoading;
    const int32_t nbMapping = info->mNbMapping;
    for (int32_t n = 0; n < nbMapping; ++n)
    {
        const int32_t target = GetTarget(inMappable, n);
        if (target == -1)
            continue;
        if (loaded)
            UpdateBaseValue(target, FloatValue(target));
        else
            ApplyToMapped(inMappable, inValue, target, inOrigin, false);
    }
}

// Derives the bases from the values the targets hold now, without moving those targets. A target
// shared by several mappables is simply computed again for each of them.
void ParamMappingMgr::RebaseAllTargets()
{
    for (const auto& [mappable, info] : mMappables)
        for (int32_t n = 0; n < info.mNbMapping; ++n)
        {
            const int32_t target = GetTarget(mappable, n);
            if (target != -1)
                UpdateBaseValue(target, FloatValue(target));
        }
}

// Recomputes the target from its base instead of adding a difference, so repeated calls do not
// accumulate. inValue is used just for a direct control; shares are read through FloatValue, so
// the mappable must already hold its new value. inLeaveOut computes the target without this
// mappable's share.
void ParamMappingMgr::ApplyToMapped(int32_t inMappable, float inValue, int32_t inTarget,
                                    int32_t inOrigin, bool inLeaveOut)
{
    const std::vector<MappableAndAmount> pairs = GetAllMappablesAndAmountsForMapped(inTarget);
    const auto own = std::find_if(pairs.begin(), pairs.end(), [&](const MappableAndAmount& pair) {
        return pair.first == inMappable;
    });
    float base = 0.0f;
    const auto key = static_cast<ParamID>(inTarget);
    // A direct control replaces the base, and the shares of the other mappables are then added on
    // top of it.
    if (own != pairs.end() && own->second == -1)
    {
        base = Clamp01(inValue);
        mBaseValues[key] = base;
    }
    else
    {
        // With no base stored yet, the target's present value becomes the base and is remembered,
        // so later macro moves start from the same point.
        const auto stored = mBaseValues.find(key);
        base = stored != mBaseValues.end() ? stored->second
                                           : (mBaseValues[key] = Clamp01(FloatValue(inTarget)));
    }
    // Only the result is limited, never the stored base: base 0.7 with a share of 0.4 gives 1.0,
    // and when the share returns to 0 the target comes back to 0.7.
    const float value = Clamp01(base + SumOfContributions(pairs, inLeaveOut ? inMappable : -1));
    WriteTargetValue(inTarget, value);
    UpdateDirectControls(inTarget, pairs, base);
    // A target may itself be a mappable. It has been written first, so the next level reads its
    // new value, and the original sender is passed on.
    if (Descriptor(inTarget).mMappable)
        ApplyMappable(inTarget, value, inOrigin);
}

void ParamMappingMgr::WriteTargetValue(int32_t inTarget, float inValue)
{
    // A target already at its value is not written: nothing changed, so the host hears of no
    // edit (a host marks its project modified on every edit, and a state it restores, or a
    // refresh of every listener, recomputes the targets it already holds).
    if (FindParam(inTarget) != nullptr && FloatValue(inTarget) == inValue)
        return;
    ParamValue value;
    value.SetFloat(inValue);
    // The sender code keeps OnParamChanged from taking this computed value, which includes the
    // shares, for a new base.
    mParamManager.ChangeParam(kSenderMacroTargets, static_cast<ParamID>(inTarget), value);
}

// Makes direct controls show the base, not the target's final value: with base 0.5 and a macro
// share of 0.4 the target is at 0.9 while its control stays at 0.5.
void ParamMappingMgr::UpdateDirectControls(int32_t inTarget,
                                           const std::vector<MappableAndAmount>& inPairs,
                                           float inBase)
{
    for (const auto& [control, amount] : inPairs)
    {
        if (control == -1 || amount != -1)
            continue;
        if (FloatValue(control) != inBase)
        {
            ParamValue value;
            value.SetFloat(inBase);
            mParamManager.ChangeParam(kSenderDirectControl, static_cast<ParamID>(control), value);
        }
        // The selector is refreshed even when the value was already right, since the control may
        // have been pointed at another target.
        RefreshSelectors(control, inTarget, 0);
    }
}

// The inverse of ApplyToMapped: the target's value is given and the base is what remains without
// the shares. A target set to 0.9 with shares of 0.4 gets base 0.5, so the next macro move
// continues from where the target was put.
void ParamMappingMgr::UpdateBaseValue(int32_t inTarget, float inValue)
{
    const std::vector<MappableAndAmount> pairs = GetAllMappablesAndAmountsForMapped(inTarget);
    const float base = Clamp01(inValue - SumOfContributions(pairs, -1));
    mBaseValues[static_cast<ParamID>(inTarget)] = base;
    UpdateDirectControls(inTarget, pairs, base);
}

// Returns false and leaves outValue untouched when no base has been stored for the target.
bool ParamMappingMgr::GetBaseValue(int32_t inTarget, float& outValue) const
{
    const auto found = mBaseValues.find(static_cast<ParamID>(inTarget));
    if (found == mBaseValues.end())
        return false;
    outValue = found->second;
    return true;
}

// Sorts a change by the role of its parameter, and the first role that matches ends the handling.
// What falls through is treated as a possible target whose base must follow.
void ParamMappingMgr::OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender)
{
    if (inSender == kSenderMidiTakeover || inValue == nullptr)
        return;
    const auto id = static_cast<int32_t>(inId);
    if (inValue->IsFloat() && HandleControlParam(inId, inValue->GetFloat()))
        return;
    if (std::find(mControlListened.begin(), mControlListened.end(), inId) != mControlListened.end())
        return;

    const ParameterDescriptor& descriptor = Descriptor(id);
    // A new amount changes the share of its owner, so the owner is applied again with its
    // unchanged value. Passing inSender on lets an amount loaded from a preset or state rebase the
    // targets instead of moving them.
    if (descriptor.mIsMappingAmountParam)
    {
        uint32_t slot = 0;
        if (!SlotOf(id, slot))
            return;
        const int32_t owner = FindOwner(slot, descriptor.mName, true);
        if (owner != -1)
            ApplyMappable(owner, FloatValue(owner), inSender);
        return;
    }
    const auto name = std::find(mMacroNameParams.begin(), mMacroNameParams.end(), id);
    if (name != mMacroNameParams.end())
    {
        OnMacroNameChanged(static_cast<std::size_t>(name - mMacroNameParams.begin()), inValue);
        return;
    }
    // Values written by the mapping itself are already base plus shares; storing one as a base
    // would count the shares twice at the next move.
    if (inSender != kSenderMacroTargets && inValue->IsFloat())
        UpdateBaseValue(id, inValue->GetFloat());
}

void ParamMappingMgr::OnMacroNameChanged(std::size_t inPosition, const ParamValue* inValue)
{
    const void* data = nullptr;
    int32_t size = 0;
    inValue->GetData(data, size);
    std::string text;
    if (data != nullptr && size > 0)
    {
        const auto* bytes = static_cast<const char*>(data);
        // The text ends at the first zero byte or at the end of the block, so a block without a
        // terminator is not read past its size. An empty block clears the name.
        text.assign(bytes, strnlen(bytes, static_cast<std::size_t>(size)));
    }
    // Stored before the refreshes, because MacroText and GetParamName read the name from
    // mMacroNames.
    mMacroNames[inPosition] = text;
    const int32_t macro = mMacros[inPosition];
    RefreshSelectors(macro, -1, -1);
    UpdateParamTitle(macro);
    // A single-target control pointed at this macro shows the macro's name in its selector without
    // a position, so that text has to follow too.
    for (const auto& [mappable, amount] : GetAllMappablesAndAmountsForMapped(macro))
        RefreshSelectors(mappable, macro, -1);
}

// --- Names, titles and selectors --------------------------------------------------------------------

void ParamMappingMgr::GetParamName(int32_t inId, std::string& ioName, std::string& ioPrefix,
                                   int inDepth)
{
    ioName = Descriptor(inId).mDisplayName;
    const MappableInfo* info = FindMappable(inId);
    if (info == nullptr)
        return;
    if (info->mNbMapping > 1)
    {
        const auto macro = std::find(mMacros.begin(), mMacros.end(), inId);
        if (macro != mMacros.end())
        {
            const std::string& name =
                mMacroNames[static_cast<std::size_t>(macro - mMacros.begin())];
            if (!name.empty())
                ioName = name;
        }
        return;
    }
    int32_t target = -1;
    if (inDepth >= kMaxChainDepth || !GetMappedAt(inId, target, 0))
        return;
    uint32_t slot = 0;
    // Each level of the chain overwrites the prefix, so the deepest target that has a slot decides
    // it. A target without a slot keeps the prefix found before.
    if (SlotOf(target, slot))
        ioPrefix = slot < MappingFamily::kNbPrefixSlots
                       ? mFamilies[info->mFamily].mSlotPrefixes[slot]
                       : std::string();
    GetParamName(target, ioName, ioPrefix, inDepth + 1);
}

std::string ParamMappingMgr::GetParamDisplayName(int32_t inId, bool inWithPrefix)
{
    std::string name;
    std::string prefix;
    GetParamName(inId, name, prefix, 0);
    if (!inWithPrefix)
        return name;
    // A prefix is never shown alone: an empty name gives an empty text.
    return name.empty() ? std::string() : prefix + name;
}

void ParamMappingMgr::UpdateParamTitle(int32_t inMappable)
{
    // The negative id is tested first so that no descriptor is looked up for it; parameters the
    // host cannot automate keep their title.
    if (inMappable < 0 ||
        (Descriptor(inMappable).mVstFlags & Steinberg::Vst::ParameterInfo::kCanAutomate) == 0)
        return;
    mParamManager.SetParamTitle(static_cast<ParamID>(inMappable),
                                GetParamDisplayName(inMappable, true));
}

void ParamMappingMgr::Post(std::function<void()> inCall)
{
    mParamManager.PostToMessageThread(std::move(inCall));
}

// Adds to an existing list only: a name without an entry in mSelectors, or a null selector, is
// ignored. The raw pointer stays listed until UnregisterSelector or ClearSelectors, so the
// selector must be removed before it is destroyed.
void ParamMappingMgr::RegisterSelector(const std::string& inMappable, IMappingSelector* inSelector)
{
    const int32_t id = HostParamByName(0, inMappable);
    std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
    const auto found = mSelectors.find(id);
    if (inSelector != nullptr && found != mSelectors.end())
        found->second.push_back(inSelector);
}

void ParamMappingMgr::UnregisterSelector(IMappingSelector* inSelector)
{
    std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
    // The caller gives no mappable, so all lists are searched, and duplicates of the selector go
    // as well.
    for (auto& [id, selectors] : mSelectors)
        selectors.erase(std::remove(selectors.begin(), selectors.end(), inSelector),
                        selectors.end());
}

void ParamMappingMgr::ClearSelectors()
{
    std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
    // The lists are emptied but their keys stay, because RegisterSelector accepts only ids that
    // already have an entry.
    for (auto& [id, selectors] : mSelectors)
        selectors.clear();
}

// Gives an empty text and leaves outPrefix alone when there is no target or it has no slot.
// GetParamName may replace the prefix set here if the target itself leads further.
std::string ParamMappingMgr::TargetText(const MappableInfo& inInfo, int32_t inTarget,
                                        std::string& outPrefix)
{
    std::string text;
    uint32_t slot = 0;
    if (inTarget != -1 && SlotOf(inTarget, slot))
    {
        outPrefix = slot < MappingFamily::kNbPrefixSlots
                        ? mFamilies[inInfo.mFamily].mSlotPrefixes[slot]
                        : std::string();
        GetParamName(inTarget, text, outPrefix, 0);
    }
    return text;
}

std::string ParamMappingMgr::MacroText(const MappableInfo& inInfo, int32_t inMappable)
{
    if (inInfo.mNbMapping <= 1)
        return std::string();
    std::string text;
    const auto macro = std::find(mMacros.begin(), mMacros.end(), inMappable);
    if (macro != mMacros.end())
        text = mMacroNames[static_cast<std::size_t>(macro - mMacros.begin())];
    // An unnamed macro falls back to its display name, so its selector is not left blank.
    return text.empty() ? Descriptor(inMappable).mDisplayName : text;
}

// Pushes texts to the selectors of one mappable. inPosition picks which target's selector is
// redrawn: for a macro, position 2 updates the selector with index 2, while one with index -1 gets
// the macro's own name.
void ParamMappingMgr::RefreshSelectors(int32_t inMappable, int32_t inTarget, int32_t inPosition)
{
    const MappableInfo* info = FindMappable(inMappable);
    if (info == nullptr)
        return;
    std::string prefix;
    const std::string text = TargetText(*info, inTarget, prefix);
    const std::string macroText = MacroText(*info, inMappable);
    // A selector may leave the list while it redraws; the copy keeps the walk valid.
    std::lock_guard<std::recursive_mutex> selectorsLock(mSelectorsMutex);
    for (IMappingSelector* selector : std::vector<IMappingSelector*>(mSelectors[inMappable]))
    {
        if (info->mNbMapping > 1)
            selector->SetMacroName(macroText);
        // A macro's selector without a position shows the macro itself, also when the
        // refresh names no position (-1).
        const int index = selector->GetMappingIndex();
        if (index == -1 && info->mNbMapping > 1)
            selector->SetText(macroText);
        else if (index == inPosition || (index == -1 && info->mNbMapping == 1))
            selector->SetText(selector->GetShowPrefix() && !text.empty() ? prefix + text : text);
    }
}

// Lets a caller fetch the texts that RefreshSelectors would push. It returns false, with both
// outputs unchanged, when the name is not that of a mappable.
bool ParamMappingMgr::GetSelectorTexts(const std::string& inMappable, int32_t inPosition,
                                       bool inWithPrefix, std::string& outText,
                                       std::string& outMacroName)
{
    const int32_t mappable = HostParamByName(0, inMappable);
    const MappableInfo* info = FindMappable(mappable);
    if (info == nullptr)
        return false;
    outMacroName = MacroText(*info, mappable);
    if (inPosition == -1 && info->mNbMapping > 1)
    {
        outText = outMacroName;
        return true;
    }
    int32_t target = -1;
    std::string prefix;
    // For a single-target control, position -1 means its only target, at position 0. An unmapped
    // position gives an empty text, which then gets no prefix.
    outText = GetMappedAt(mappable, target, std::max(inPosition, 0))
                  ? TargetText(*info, target, prefix)
                  : std::string();
    if (inWithPrefix && !outText.empty())
        outText = prefix + outText;
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
