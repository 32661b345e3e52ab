/*
 * Connects a widget to its parameters by turning a list of ids into entries, one controller each,
 * and passing reads and edits on to those controllers. Construction and SetParamIds both build the
 * list through MakeEntries, which returns a complete, non-empty list or throws; code further down
 * relies on that when it takes the front entry without a test. Reads and writes by id are resolved
 * in GetParameterController, while the group operations walk the list and go by the active flags.
 * SelectParamIdx and SetParamActive work on those flags and on the current index, and call
 * UpdateViewFromModel so that the widget redraws.
 */
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "basictools/CException.h"

#include <algorithm>
#include <cstdio>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// The controller of an entry without a parameter (kNoParamId): it reads as an invalid
// continuous parameter at 0 and takes no edit.
class UnboundParameterController : public IParameterController
{
public:
    float GetValue() override { return 0.0f; }
    ParamDataValue GetDataValue() override { return {}; }
    std::string GetDataValueAsString() override { return {}; }
    bool IsValid() override { return false; }
    bool IsDiscrete() override { return false; }
    // Zero items makes CheckParamIsDiscrete throw for an unbound entry, so a widget that insists
    // on an item list still refuses one.
    int GetNbItems() override { return 0; }
    int GetDiscreteIndex() override { return 0; }
    bool IsResetable() override { return false; }
    float GetDefaultValue() override { return 0.0f; }
    std::string GetName() override { return {}; }
    std::string GetDisplayText() override { return {}; }
    std::string GetShortName() override { return {}; }
    std::vector<std::string> GetTextArray() override { return {}; }
    MappingTools::Mapping GetMapping() override { return {}; }
    bool IsDataParam() override { return false; }
    bool BeginEdit() override { return false; }
    bool EndEdit() override { return false; }
    bool SelectForMidiLearn(bool) override { return false; }
    // The value is dropped even with notify set, so an edit of an unbound entry causes no
    // UpdateViewFromModel.
    void SetValue(float, bool) override {}
    void SetDataValue(const ParamDataValue&, bool) override {}
};

}  // namespace

IViewControlled::IViewControlled(IParameterControllerGenerator* generator,
                                 const std::vector<ParamId>& ids, SmartComponent* owner)
    : mGenerator(generator), mOwner(owner)
{
    // Built before anything is registered: when this throws, the owner holds no slot that points
    // to a binding that was never completed.
    mParamControllers = MakeEntries(ids);
    RegisterSignalsAndSlots();
}

// A single kNoParamId still makes a list of one, so it gives an inert entry and not the "no param
// id" error.
IViewControlled::IViewControlled(IParameterControllerGenerator* generator, ParamId id,
                                 SmartComponent* owner)
    : IViewControlled(generator, std::vector<ParamId>{id}, owner)
{
}

// The derived part is already gone here and UpdateViewFromModel is pure again, so a controller
// must not call the binding while it is being destroyed.
IViewControlled::~IViewControlled() = default;

std::string IViewControlled::OwnerName() const
{
    return mOwner != nullptr ? mOwner->GetComponentName() : std::string();
}

std::string IViewControlled::OwnerNameOrNone() const
{
    return mOwner != nullptr ? mOwner->GetComponentName() : std::string("None");
}

IViewControlled::EntryList IViewControlled::MakeEntries(const std::vector<ParamId>& ids)
{
    const std::string name = OwnerName();
    if (mGenerator == nullptr)
        THROW_CEXCEPTION("Init failed, ParameterController Generator is null for component " +
                         name);
    if (ids.empty())
        THROW_CEXCEPTION("Init failed, no param id defined for component" + name);
    // Filled locally and returned whole, so a throw halfway frees the controllers made so far and
    // leaves mParamControllers as it was.
    EntryList entries;
    entries.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        auto entry = std::make_unique<ParamControllerEntry>();
        entry->mActive = i == 0;
        if (ids[i] == kNoParamId)
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kWarning, "component ", name,
                            " names a parameter that does not exist: it binds nothing there");
            entry->mController = std::make_unique<UnboundParameterController>();
        }
        else
        {
            entry->mController.reset(mGenerator->CreateParameterController(ids[i], mOwner, this));
        }
        // Kept in the entry as well as in the controller, because searches compare this copy; an
        // unbound entry can thus be found under kNoParamId.
        entry->mParamId = ids[i];
        entries.push_back(std::move(entry));
    }
    return entries;
}

void IViewControlled::RegisterSignalsAndSlots()
{
    if (mOwner == nullptr)
        return;
    mOwner->RegisterSignal("ParameterValueChanged", e_void_double, &mParameterValueChanged);
    mOwner->RegisterSignal("ParameterValueChangedWithParamId", e_void_int_float,
                           &mParameterValueChangedWithParamId);
    mOwner->RegisterSlot<void(int)>("SwitchParam", e_void_int,
                                    [this](int index) { SelectParamIdx(index); });
    // One default goes to the whole active group, unlike ResetActiveParams: with defaults 0.5
    // (current) and 0.2, both active, both parameters end at 0.5.
    mOwner->RegisterSlot<void(const std::string&)>("ResetParam", e_void_string,
                                                   [this](const std::string&) {
                                                       SetActiveParamsValue(GetParamDefaultValue(0),
                                                                            true);
                                                   });
    // Changes flags only: the current parameter stays the same and the widget is not refreshed.
    mOwner->RegisterSlot<void()>("Parameter_NotifyAll", e_void_void, [this] {
        for (auto& entry : mParamControllers)
            entry->mActive = true;
    });
    mOwner->RegisterSlot<void()>("Parameter_NotifyFirst", e_void_void, [this] {
        for (auto& entry : mParamControllers)
            entry->mActive = false;
        mParamControllers.front()->mActive = true;
    });
    mOwner->RegisterSlot<void(int, int)>("Parameter_NotifyIdx", e_void_int_int,
                                         [this](int index, int on) { SetParamActive(index, on); });
}

// ---------------------------------------------------------------------------------------------
// Per-id operations

IParameterController* IViewControlled::GetParameterController(ParamId id)
{
    // The current index is turned back into an id and searched again, so among duplicates the
    // first entry answers: with ids 4, 9, 4 and current index 2, the controller of entry 0 is
    // returned.
    if (mCurrentParamIdx != -1)
        id = GetParamIdFromIdx(mCurrentParamIdx);
    const auto found = std::find_if(mParamControllers.begin(), mParamControllers.end(),
                                    [id](const std::unique_ptr<ParamControllerEntry>& e) {
                                        return e->mParamId == id;
                                    });
    const ParamControllerEntry& entry =
        found != mParamControllers.end() ? **found : *mParamControllers.front();
    // Reached when the generator returned null for this id. With a current parameter, the id in
    // the message is the current one, not the caller's.
    if (entry.mController == nullptr)
        THROW_CEXCEPTION("An IViewControlled does not have its IParameterController param_id " +
                         std::to_string(id));
    return entry.mController.get();
}

int IViewControlled::GetParamExtraIndex(ParamId id)
{
    return GetParameterController(id)->GetEngineParamId();
}

std::string IViewControlled::GetParamName(ParamId id)
{
    return GetParameterController(id)->GetName();
}

std::string IViewControlled::GetParamValueText(ParamId id)
{
    return GetParameterController(id)->GetValueText();
}

std::string IViewControlled::GetParamDisplayText(ParamId id)
{
    return GetParameterController(id)->GetDisplayText();
}

std::string IViewControlled::GetParamValue(ParamId id)
{
    // Large enough for any finite float: the longest has a sign, 39 digits, the point and six
    // decimals, 47 characters plus the terminating zero.
    char text[64];
    std::snprintf(text, sizeof text, "%f",
                  static_cast<double>(GetParameterController(id)->GetValue()));
    return text;
}

float IViewControlled::GetParamDefaultValue(ParamId id)
{
    return GetParameterController(id)->GetDefaultValue();
}

int IViewControlled::GetParamKind(ParamId id)
{
    return GetParameterController(id)->IsDiscrete() ? 1 : 0;
}

std::string IViewControlled::GetParamTooltip(ParamId id)
{
    return mTooltipName.empty() ? GetParamValueText(id) : mTooltipName;
}

float IViewControlled::GetParamNormalizedValue(ParamId id)
{
    return GetParameterController(id)->GetValue();
}

// Ignores the active flags: the write reaches the parameter that GetParameterController finds,
// even when its entry is inactive.
void IViewControlled::SetParamValue(ParamId id, float value, bool notify)
{
    GetParameterController(id)->SetValue(value, notify);
}

// ---------------------------------------------------------------------------------------------
// Active parameters

std::vector<std::string> IViewControlled::GetActiveParamNames()
{
    std::vector<std::string> names;
    for (auto& entry : mParamControllers)
        if (entry->mActive)
            names.push_back(entry->mController->GetName());
    return names;
}

// These are the shown values (GetDisplayText), whereas GetParamValueText for a single id gives the
// parameter's name.
std::vector<std::string> IViewControlled::GetActiveParamValueTexts()
{
    std::vector<std::string> texts;
    for (auto& entry : mParamControllers)
        if (entry->mActive)
            texts.push_back(entry->mController->GetDisplayText());
    return texts;
}

std::vector<float> IViewControlled::GetActiveParamValues()
{
    std::vector<float> values;
    for (auto& entry : mParamControllers)
        if (entry->mActive)
            values.push_back(entry->mController->GetValue());
    return values;
}

void IViewControlled::SetActiveParamsDataValue(const ParamDataValue& value, bool notify)
{
    for (auto& entry : mParamControllers)
        if (entry->mActive)
            entry->mController->SetDataValue(value, notify);
}

void IViewControlled::SetActiveParamsValue(float value, bool notify)
{
    for (auto& entry : mParamControllers)
        if (entry->mActive)
            entry->mController->SetValue(value, notify);
}

void IViewControlled::ResetActiveParams(bool notify)
{
    for (auto& entry : mParamControllers)
        if (entry->mActive)
            entry->mController->SetValue(entry->mController->GetDefaultValue(), notify);
}

// ---------------------------------------------------------------------------------------------
// Binding

void IViewControlled::SetParamIds(const std::vector<ParamId>& ids)
{
    const bool hadEntries = !mParamControllers.empty();
    // Must be read before the swap, since the old entries are destroyed before the search in the
    // new list.
    const ParamId previousFirst = hadEntries ? mParamControllers.front()->mParamId : kNoParamId;
    EntryList entries = MakeEntries(ids);
    mParamControllers.swap(entries);
    // Destroys the old controllers now, so that they are detached before SelectParamIdx refreshes
    // the widget from the new ones.
    entries.clear();
    int index = 0;
    // Old list 3, 5 and new list 8, 3 give index 1; with new list 8, 9 the search answers -1 and
    // max turns it into 0.
    if (hadEntries)
        index = std::max(GetParamIdxFromId(previousFirst), 0);
    // Leaves a current parameter set even if there was none before, so from here on reads by id
    // answer for it.
    SelectParamIdx(index);
}

void IViewControlled::SetParamActive(int index, int on)
{
    if (index >= 0 && index < GetNbParams())
        mParamControllers[static_cast<std::size_t>(index)]->mActive = on > 0;
    // Before the first selection only the flag changes, with no refresh.
    if (mCurrentParamIdx == -1)
        return;
    const auto firstActive =
        std::find_if(mParamControllers.begin(), mParamControllers.end(),
                     [](const std::unique_ptr<ParamControllerEntry>& e) { return e->mActive; });
    // With no active entry left, the current parameter stays and nothing is refreshed.
    if (firstActive == mParamControllers.end())
        return;
    // Example with ids 3, 5, 8, where entry 0 is active and current: activating entry 2 keeps 0
    // current, as it is still the first active one; deactivating entry 0 then makes 2 current.
    mCurrentParamIdx = GetParamIdxFromId((*firstActive)->mParamId);
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentParamIdx));
}

void IViewControlled::SelectParamIdx(int index)
{
    // Cleared first, because SetParamActive picks the first active entry and would otherwise
    // settle on an earlier one.
    for (auto& entry : mParamControllers)
        entry->mActive = false;
    SetParamActive(index, 1);
    // Held to the list so the lookup below finds an entry: with three entries, 7 becomes 2 and -1
    // becomes 0. The clamp needs at least one entry, as its upper bound would otherwise be below
    // 0.
    mCurrentParamIdx = std::clamp(index, 0, GetNbParams() - 1);
    // When a parameter was already current, SetParamActive has refreshed the widget too, so
    // UpdateViewFromModel can run twice for one selection.
    UpdateViewFromModel(GetParamIdFromIdx(mCurrentParamIdx));
}

bool IViewControlled::IsParamActive(int index) const
{
    return index >= 0 && index < GetNbParams() &&
           mParamControllers[static_cast<std::size_t>(index)]->mActive;
}

ParamId IViewControlled::GetParamIdFromIdx(int index) const
{
    if (index < 0 || index >= GetNbParams())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "Cannot find index ", index,
                        " on the parameter controller list (size:", mParamControllers.size(), ")");
        // An unbound entry inside the list gives the same answer, so the value alone does not tell
        // a bad index; only the bad index is logged.
        return kNoParamId;
    }
    return mParamControllers[static_cast<std::size_t>(index)]->mParamId;
}

int IViewControlled::GetParamIdxFromId(ParamId id) const
{
    for (std::size_t i = 0; i < mParamControllers.size(); ++i)
        if (mParamControllers[i]->mParamId == id)
            return static_cast<int>(i);
    DUI_LOG_LOCATED(kLogGui, CLog::kError, "Cannot find param id ", id,
                    " on the parameter controller list (size:", mParamControllers.size(), ")");
    return -1;
}

ParamId IViewControlled::GetBoundParamId() const
{
    return mOwnParamController != nullptr ? mOwnParamController->mParamId : kNoParamId;
}

void IViewControlled::BindParameterController(ParamId id)
{
    // The new controller is created before the old one is destroyed, so both exist for a moment.
    // It stays outside mParamControllers, where the active and by-id operations do not reach it.
    mOwnParamController.reset(mGenerator->CreateParameterController(id, mOwner, this));
}

// Goes by the given id even when another parameter is current. The pointer leads into an entry, so
// it is valid only until SetParamIds replaces the list.
MidiAssignable* IViewControlled::FindMidiAssignable(ParamId id)
{
    for (auto& entry : mParamControllers)
        if (entry->mParamId == id)
            return &entry->mMidiAssignable;
    return &mParamControllers.front()->mMidiAssignable;
}

void IViewControlled::InitMidiAssignables(IMidiAssignmentManager* manager,
                                          SmartComponent* component)
{
    // Covers the entries present now; those made by a later SetParamIds start with a fresh
    // MidiAssignable that this call has not initialised.
    for (auto& entry : mParamControllers)
        entry->mMidiAssignable.Init(manager, component, entry->mController.get());
}

int IViewControlled::CheckParamIsDiscrete(ParamId id)
{
    IParameterController* controller = GetParameterController(id);
    // The item count decides, not IsDiscrete, so the callers get a usable number of items or an
    // exception.
    const int items = controller->GetNbItems();
    if (items != 0)
        return items;
    THROW_CEXCEPTION("IViewControlled - The parameter " + controller->GetName() + "(attached to " +
                     OwnerNameOrNone() +
                     ") should be discrete but isn't, maybe you forgot to assign an item list for "
                     "this parameter.");
}

int IViewControlled::CheckParamNbDiscreteValues(ParamId id, int expected)
{
    // A parameter without items throws here with its own message, so the text below reports only a
    // wrong count, such as 4 items for a component with 3 values.
    const int items = CheckParamIsDiscrete(id);
    if (items == expected)
        return items;
    THROW_CEXCEPTION("IViewControlled - The parameter " + GetParameterController(id)->GetName() +
                     "(attached to " + OwnerNameOrNone() + ") have " + std::to_string(items) +
                     " discrete values but this not match to the component nb values (" +
                     std::to_string(expected) + ")");
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
