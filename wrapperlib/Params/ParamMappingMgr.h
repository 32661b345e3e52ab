#pragma once
// ParamMappingMgr: the macro mapping manager of the edit controller.
//
// Some host parameters of slot 0 are "mappable" (descriptor attribute `mappable`): a macro
// (`nb_mapping` above 1) drives up to nb_mapping targets, each with its own depth; a direct
// control (`nb_mapping` 1) mirrors one target. Which parameter a mappable drives at each
// position is held by an internal 4-byte "mapping parameter" (the target's index in the slot
// where its family looks targets up, or its whole id for a family of any slot; -1 for none),
// the depth by an internal "amount parameter" read as bipolar (0.5: no effect). Both travel
// with presets and states like any parameter. The names a family of mapping parameters may
// target come from the mapping description "mapping.pref.xml" in the resources folder
// (MappingFamily.h), read once by Initialize.
//
// Values:
// - a target's value is its base value plus, for every (macro, amount) pair that drives it,
//   (amount - 0.5) * 2 * macro, clamped to 0..1; it is written with sender 7;
// - a target moved by anything else (the user, the host, a preset) keeps its new value and
//   gets a new base value so that the macros keep their effect;
// - a saved state (sender 1) brings macros and targets as they were saved: its macro values
//   move no target, and the bases follow once the state is in place (OnPresetLoaded);
// - a direct control and its target move together (the control is written with sender 8).
// Chains (a target that is itself mappable) propagate, at most kMaxChainDepth deep.
//
// Assignment (the mapping user interface): "MapAssignModeOn" turns assign mode on, in which
// touching a mappable selects it and touching another automatable parameter makes it the
// selected mappable's target; "MacroAssignIndex" k (k >= 1) assigns target position k - 1 of
// the macro shown by "Macro Edited"; "MapControllerTab" picks the slot whose mappings are
// active; "CurrentMapAssignTargetParamId" shows the current target. The selector widgets that
// show targets register with RegisterSelector and leave with UnregisterSelector.
//
// Slots: the mappings of the current slot ("MapControllerTab") are active. A single preset
// makes slot 1 current where slot 1 holds an instrument (a preset player's single sound); a
// product without extra slots stays in slot 0. ClearSlot forgets a slot's own mappings (their
// parameters keep their values for the next load) and resets the other slots' mapping
// parameters that point into it.
//
// Owned by the controller, which calls Initialize after creating its preset manager, LoadSlot
// and ClearSlot around the (re)creation of a slot's parameters, SetParamFromX's change of a
// mappable through OnMappableChanged, and Terminate. The preset manager calls OnPresetLoaded
// after it applied a preset or a state. The manager listens to the parameters it
// needs (targets, amounts, macro names, the control parameters) and to the preset manager, and
// removes every registration in Terminate.
//
// Message thread only (Post and the selectors' registration excepted); no lock but the
// selector list's. The values it writes go through IParamManager::ChangeParam,
// the message thread's queue: on the message thread they run at once (SetParamFromX) and
// notify their listeners (this manager included) synchronously, senders 6 to 8 ending the
// recursion; from any other thread they are handed over, so the model keeps one writer. Nothing here throws into the controller: a bad description file is logged and the
// manager runs without the families it could not read.

#include "basictools/xml/XmlTools.h"
#include "wrapperlib/Controller/ControllerServices.h"
#include "wrapperlib/Params/IMappingSelector.h"
#include "wrapperlib/Params/IParamListener.h"
#include "wrapperlib/Params/MappingFamily.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class IParamManager;
class InstrumentParamDescProxy;
class ParamInterface;
struct ParameterDescriptor;

class ParamMappingMgr : public IParamListener,
                        public IControllerPresetListener,
                        public IControllerMacroMapping
{
public:
    static constexpr uint32_t kNbSlots = 3;
    // A chain of mappables driving mappables is followed this deep; a longer one (or a loop,
    // such as two macros driving each other) stops there with an error log.
    static constexpr int kMaxChainDepth = 8;
    // Bounds of the description file: repetitions of one block, slot ids, and families.
    static constexpr uint32_t kMaxBlockRepeats = 1024;
    static constexpr uint32_t kMaxSlotPages = 64;
    static constexpr std::size_t kMaxFamilies = 65536;

    // (mappable id, amount id), -1 where there is none.
    using MappableAndAmount = std::pair<int32_t, int32_t>;
    // (target name, text shown in the selector's list).
    using SelectableParam = std::pair<std::string, std::string>;

    // No I/O; both references must outlive the manager.
    ParamMappingMgr(IParamManager& ioParamManager, InstrumentParamDescProxy& ioDescProxy);
    ~ParamMappingMgr() override;
    ParamMappingMgr(const ParamMappingMgr&) = delete;
    ParamMappingMgr& operator=(const ParamMappingMgr&) = delete;

    // --- Life cycle (IControllerMacroMapping) ---------------------------------------------------
    // Follows the preset manager (may be null), reads the mapping description, finds the
    // mappables and macros of slot 0 and listens to the control parameters. The controller
    // then calls LoadSlot (0, row).
    void Initialize(IControllerPresetManager* inPresets) override;
    // Stops every listening: ClearSlot for each slot, the control parameters, the presets.
    void Terminate() override;
    // Reads slot inSlot's mapping and amount parameters (page: the slot's instrument row; 0 for
    // an extra slot without instrument) and makes it the current slot. False above slot 2.
    bool LoadSlot(uint32_t inSlot, uint32_t inPage) override;
    // Forgets slot inSlot (listening, base values, mappings) and resets to -1 every mapping
    // parameter that looks its target up there. False above slot 2.
    bool ClearSlot(uint32_t inSlot) override;

    // --- Values -------------------------------------------------------------------------------
    // A mappable changed (SetParamFromX, after storing it): its targets follow, except when a
    // preset or saved state loads it (senders 1 and 4): its targets keep their loaded values and
    // their bases are recomputed.
    void OnMappableChanged(ParamID inId, const ParamValue& inValue, int32_t inSender) override;
    void ApplyMappable(int32_t inMappable, float inValue, int32_t inOrigin);
    // The parameters the manager listens to: control parameters, amounts, macro names, targets.
    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override;
    // Every (mappable, amount) pair that drives inTarget in the slots' current mappings.
    std::vector<MappableAndAmount> GetAllMappablesAndAmountsForMapped(int32_t inTarget);

    // --- Preset manager (IControllerPresetListener) ---------------------------------------------
    void OnPresetListChanged() override {}
    // Reloads every slot's mappings and base values, ending on the slot the preset uses.
    void OnPresetLoaded() override;

    // --- Assignment -------------------------------------------------------------------------------
    bool IsAssignMode() override { return mAssignMode; }
    bool IsMacroAssign() override { return mMacroAssign; }
    // Selects the mappable for assignment (a non-assignable direct control passes the selection
    // to its target); with inNotify, "CurrentMapAssignTargetParamId" shows its current target.
    // The new selection, -1 for none.
    int32_t SelectMappable(ParamID inId, bool inNotify) override;
    // Makes inTarget the selected mappable's target (at "MacroAssignIndex" for a macro).
    void AssignTo(ParamID inTarget) override;
    // Writes the mapping of mappable inMappable at position inPosition (-1: position 0 of a
    // direct control) to inTarget (-1: none).
    void SetMapping(int32_t inMappable, int32_t inTarget, int32_t inPosition);
    // By names (the selector's choice; "-" clears); inDepth > 0 follows direct controls that
    // far. True when the target name was found.
    bool SetMappingByName(const std::string& inMappable, const std::string& inTarget,
                          int32_t inPosition, int32_t inDepth);
    // The mapping and amount parameters of a mappable's position in the current slot.
    bool GetMappingParams(int32_t inMappable, int32_t inPosition, int32_t& outMappingParam,
                          int32_t& outAmountParam);
    bool GetDirectMapped(ParamID inId, ParamID& outTarget) override;
    bool GetMappedAt(int32_t inId, int32_t& outTarget, int32_t inPosition);
    // The targets offered for a mappable in the current slot.
    std::vector<SelectableParam> GetSelectableParams(const std::string& inMappable,
                                                     bool inWithPrefix);
    std::vector<SelectableParam> GetSelectableParams(int32_t inMappable, bool inWithPrefix);
    // A macro's number (1 for the first macro); a direct control answers for its target.
    bool GetMacroNumber(const std::string& inName, int32_t& outNumber);
    bool GetMacroNumber(int32_t inId, int32_t& outNumber);
    // The macro shown by "Macro Edited" (0 none, 1..8); -1 without the parameter.
    int32_t GetMacroEditedIndex();
    void SetMacroEdited(int32_t inMacro);

    // --- Selectors and texts ----------------------------------------------------------------------
    // Runs inCall on the manager's thread, the message thread (IParamManager::
    // PostToMessageThread): the selectors hand their reads and writes of mappings over this
    // way from the editor's thread. Any thread.
    void Post(std::function<void()> inCall);
    // Registers a selector for the mappable of that name (a host parameter of slot 0); nothing
    // for a name that is no mappable.
    void RegisterSelector(const std::string& inMappable, IMappingSelector* inSelector);
    // Forgets the selector wherever it is registered (its destructor calls this).
    void UnregisterSelector(IMappingSelector* inSelector);
    // Forgets every selector (the user interface is being rebuilt).
    void ClearSelectors();
    // Shows, on the mappable's selectors, its target inTarget at position inPosition; a macro's
    // selectors hear its name as well.
    void RefreshSelectors(int32_t inMappable, int32_t inTarget, int32_t inPosition);
    // What a selector of the mappable of that name shows at mapping position inPosition, as a
    // refresh would show it, for a selector just made: outText the target's name (empty
    // without a target), or a macro's name for a macro's selector without position (-1);
    // outMacroName the macro's name (empty for a direct control). False for a name that is no
    // mappable.
    bool GetSelectorTexts(const std::string& inMappable, int32_t inPosition, bool inWithPrefix,
                          std::string& outText, std::string& outMacroName);
    // The name shown for a parameter: a macro's own name, the target of a direct control.
    std::string GetParamDisplayName(int32_t inId, bool inWithPrefix);
    // The host title of a mappable follows its shown name.
    void UpdateParamTitle(int32_t inMappable);

    // --- Mapping description ----------------------------------------------------------------------
    // Reads the resources folder's "mapping.pref.xml" into the families; false when it is
    // missing or not wholly accepted (the families read so far stay).
    bool LoadConfig();
    bool LoadConfig(const std::string& inPath);
    // Reads the children of the root or of a block (recursive).
    bool LoadMappedParams(const XmlNode& inElement, const std::string& inPrefix);
    static bool ReadDestList(const XmlNode& inElement, MappingFamily& ioFamily, std::size_t inPage);
    static bool ReadInstrumentPages(const XmlNode& inElement, MappingFamily& ioFamily);
    static bool ReadSlotPages(const XmlNode& inElement, MappingFamily& ioFamily);
    // "Cutoff12" -> "Cutoff"; a text of digits only stays as it is.
    static std::string StripTrailingDigits(const std::string& inName);

    // --- State, for the user interface and tests ---------------------------------------------------
    const std::vector<MappingFamily>& GetFamilies() const { return mFamilies; }
    const std::vector<int32_t>& GetMacros() const { return mMacros; }
    const std::vector<int32_t>& GetMacroNameParams() const { return mMacroNameParams; }
    const std::vector<std::string>& GetMacroNames() const { return mMacroNames; }
    bool IsMappable(int32_t inId) const { return mMappables.count(inId) != 0; }
    uint32_t GetCurrentSlot() const { return mCurrentSlot; }
    int32_t GetSelectedMappable() const { return mSelectedMappable; }
    // The base value of a target (its value without the macros); false when it has none.
    bool GetBaseValue(int32_t inTarget, float& outValue) const;

private:
    struct MappableInfo
    {
        std::size_t mFamily = 0;  // index in mFamilies
        std::string mMappingParamName;
        std::string mAmountParamName;
        int32_t mNbMapping = 1;
        int32_t mMappedSlot = -1;  // negative: the current slot
    };
    // One family's mapping parameters in one slot, by position.
    struct SlotMapping
    {
        std::vector<int32_t> mMappingParams;
        std::vector<int32_t> mOwners;
        std::vector<int32_t> mAmountParams;
        // Assigned target names missing from the family's page, offered too.
        std::set<std::string> mExtraNames;
    };
    struct SlotState
    {
        uint32_t mSlot = 0;
        uint32_t mPage = 0;
        std::map<std::string, SlotMapping> mMappings;
        std::set<ParamID> mListened;
    };
    // A target found at one position of the current slot, in LoadCurrentSlot.
    struct TargetRecord
    {
        int32_t mRank = 0;
        int32_t mTarget = -1;
        int32_t mOwner = -1;
    };

    // Parameter access: null / 0 / the empty descriptor when the id names nothing.
    ParamInterface* FindParam(int32_t inId);
    float FloatValue(int32_t inId);
    const ParameterDescriptor& Descriptor(int32_t inId) const;
    void WriteFloat(int32_t inId, float inValue);
    int32_t KnownId(int32_t inKey);
    void WriteKnown(int32_t inKey, float inValue);
    static std::size_t ListIndex(float inValue, std::size_t inCount);
    std::size_t ItemCount(int32_t inId) const;

    // Slots, ids and the mapping parameters.
    const MappableInfo* FindMappable(int32_t inId) const;
    const MappingFamily* FindFamily(const std::string& inName) const;
    uint32_t MappableSlot(const MappableInfo& inInfo) const;
    int32_t LookupSlot(const MappableInfo& inInfo) const;
    bool SlotOf(int32_t inId, uint32_t& outSlot) const;
    int32_t HostParamByName(int32_t inSlot, const std::string& inName) const;
    int32_t HostParamAt(int32_t inSlot, int32_t inIndex) const;
    int32_t ReadMappingValue(int32_t inMappingParam);
    int32_t DecodeMappingParam(int32_t inMappingParam, int32_t inSlot);
    bool WriteMappingParam(int32_t inMappingParam, int32_t inSlot, int32_t inTarget);
    void WriteNoMapping(int32_t inMappingParam);
    // The mapping of a mappable's n-th position; false when it has none.
    bool FindPosition(int32_t inMappable, int32_t inPosition, SlotMapping*& outMapping,
                      std::size_t& outIndex, uint32_t inSlot);
    int32_t GetTarget(int32_t inMappable, int32_t inPosition);
    // The mappable owning a numbered mapping (or amount) parameter name in a slot; -1 if none.
    int32_t FindOwner(uint32_t inSlot, const std::string& inName, bool inAmount) const;
    static bool MatchesNumbered(const std::string& inName, const std::string& inFirst,
                                int32_t inNbMapping);
    bool IsSingleOnSlotOne();

    // Listening.
    void ListenTo(int32_t inId);
    void StopListening(ParamID inId);
    void ListenToControl(int32_t inId);

    // Values.
    float Contribution(int32_t inMappable, int32_t inAmount);
    float SumOfContributions(const std::vector<MappableAndAmount>& inPairs, int32_t inLeftOut);
    void ApplyToMapped(int32_t inMappable, float inValue, int32_t inTarget, int32_t inOrigin,
                       bool inLeaveOut);
    void WriteTargetValue(int32_t inTarget, float inValue);
    void UpdateBaseValue(int32_t inTarget, float inValue);
    // Every target of every mappable takes its base from its current value and the macros'
    // current shares (after a preset load, whatever order its values came in).
    void RebaseAllTargets();
    void UpdateDirectControls(int32_t inTarget, const std::vector<MappableAndAmount>& inPairs,
                              float inBase);
    void OnMacroNameChanged(std::size_t inPosition, const ParamValue* inValue);

    // Slots.
    void LoadCurrentSlot();
    uint32_t GetCurrentMappingPage(int32_t inPageKind);
    void ShowOnAllSelectors(const std::string& inText);

    // Assignment control parameters; true when the change was handled whole.
    bool HandleControlParam(ParamID inId, float inValue);
    void SelectShownMacro();
    void SelectSlotFromTab(float inValue);

    void GetParamName(int32_t inId, std::string& ioName, std::string& ioPrefix, int inDepth);
    // A target's name as a selector shows it, outPrefix its slot's prefix; empty for -1.
    std::string TargetText(const MappableInfo& inInfo, int32_t inTarget, std::string& outPrefix);
    // A macro's name: the user's, else its description's; empty for a direct control.
    std::string MacroText(const MappableInfo& inInfo, int32_t inMappable);

    IParamManager& mParamManager;
    IControllerPresetManager* mPresetManager = nullptr;
    InstrumentParamDescProxy& mDescProxy;
    std::vector<MappingFamily> mFamilies;
    bool mAssignMode = false;
    bool mMacroAssign = false;
    int32_t mSelectedMappable = -1;
    std::vector<int32_t> mMacros;
    std::vector<int32_t> mMacroNameParams;
    std::vector<std::string> mMacroNames;
    uint32_t mCurrentSlot = 0;
    std::map<int32_t, MappableInfo> mMappables;
    std::map<int32_t, std::vector<IMappingSelector*>> mSelectors;
    // Selectors register and leave on the editor's thread while the message thread shows texts
    // on them: the list is walked and changed under this lock, which no walk holds while it
    // waits for anything (a selector off its thread only posts its text).
    std::recursive_mutex mSelectorsMutex;
    std::map<ParamID, float> mBaseValues;
    std::array<SlotState, kNbSlots> mSlots;
    // The control parameters Initialize listens to, removed by Terminate.
    std::vector<ParamID> mControlListened;
    // Depth of the mappable chain being applied (see kMaxChainDepth).
    int mChainDepth = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
