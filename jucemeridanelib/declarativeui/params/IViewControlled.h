#pragma once
// IViewControlled: how a component or an action of the UI description is bound to one or more
// plug-in parameters. A widget derives from it besides SmartComponent:
//
//   class Knob : public SmartComponent, public IViewControlled {
//   public:
//       Knob(const std::string& name, IParameterControllerGenerator* generator,
//            const std::vector<ParamId>& ids)
//           : SmartComponent(name), IViewControlled(generator, ids, this) {}
//       ~Knob() override { DisconnectIncomingConnections(); }   // the binding's slots go first
//       void UpdateViewFromModel(ParamId) override { repaint(); }
//       void mouseDrag(const juce::MouseEvent& e) override {
//           SetActiveParamsValue(ValueAt(e), false);   // between BeginEdit and EndEdit
//       }
//   };
//
// It keeps the ordered list of bound parameters (one entry per id, duplicates kept, never empty
// after a successful construction or rebinding), each with its own IParameterController (made
// by the generator, owned here) and its MidiAssignable. Entries are "active" or not: the
// "active" operations (GetActiveParam..., SetActiveParams..., ResetActiveParams) reach only the
// active ones; after construction only the first is. One entry may be "current": until the
// first SelectParamIdx there is none; from then on every per-id operation answers for the
// current parameter, whatever id it is given (GetParameterController). Without a current
// parameter an id that no entry has answers for the first entry, silently.
//
// The parameter side calls UpdateViewFromModel(id) whenever a bound parameter changes (not for
// a widget's own SetValue without notify) and OnParamAttached(id, value) with values that are
// only to be shown (-1 after a MIDI assignment change).
//
// With an owner, the construction registers on it the signals "ParameterValueChanged"
// (e_void_double) and "ParameterValueChangedWithParamId" (e_void_int_float), which the widget
// emits itself, and the slots "SwitchParam" (int: SelectParamIdx), "ResetParam" (text ignored:
// every active parameter takes the default of the parameter GetParameterController(0) finds),
// "Parameter_NotifyAll" (every entry active), "Parameter_NotifyFirst" (only the first active)
// and "Parameter_NotifyIdx" (int index, int on: SetParamActive). The slots call into this
// binding: an owner whose binding goes before its Slots part calls
// DisconnectIncomingConnections first in its destructor.
//
// A binding may also follow a further parameter, its macro ("macro-param-id",
// BindParameterController): the parameter side copies that parameter's MIDI-controller changes
// to the active parameters, and MIDI learn selects it instead.
//
// An id of kNoParamId (a name that no parameter has, read leniently) binds nothing: its entry
// gets an inert controller (an invalid continuous parameter at 0 that takes no edit) instead of
// the generator's, with a warning, so one unknown name does not refuse a whole description.
//
// Errors are CExceptions (construction and rebinding without generator or ids, a missing
// controller, the discrete checks). Message thread only; nothing is locked.

#include "jucemeridanelib/declarativeui/params/IParameterControllerGenerator.h"
#include "jucemeridanelib/declarativeui/params/MidiAssignable.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IMidiAssignmentManager;

namespace DeclarativeUI {

class SmartComponent;

class IViewControlled
{
public:
    // One bound parameter. The MidiAssignable goes before the controller.
    struct ParamControllerEntry
    {
        bool mActive = false;
        std::unique_ptr<IParameterController> mController;
        MidiAssignable mMidiAssignable;
        ParamId mParamId = kNoParamId;
    };

    // Binds the ids (the one-id form: a list of one) and, with an owner, registers the signals
    // and slots on it. The generator is asked for one controller per id while the derived
    // object is not yet constructed. Throws "Init failed, ParameterController Generator is null
    // for component " + owner name, or "Init failed, no param id defined for component" + owner
    // name.
    IViewControlled(IParameterControllerGenerator* generator, const std::vector<ParamId>& ids,
                    SmartComponent* owner);
    IViewControlled(IParameterControllerGenerator* generator, ParamId id, SmartComponent* owner);
    virtual ~IViewControlled();
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    // ---- Virtual operations ---------------------------------------------------------------------
    // A bound parameter changed: the widget refreshes itself.
    virtual void UpdateViewFromModel(ParamId id) = 0;
    // A value of a bound parameter that is only to be shown (a hardware controller's position);
    // -1 after the parameter's MIDI assignment changed. Nothing by default.
    virtual void OnParamAttached(ParamId /*id*/, float /*value*/) {}
    // The controller's engine parameter id, -1 when none.
    virtual int GetParamExtraIndex(ParamId id);
    virtual std::string GetParamName(ParamId id);
    // The parameter's display name.
    virtual std::string GetParamValueText(ParamId id);
    // The value as shown to the user.
    virtual std::string GetParamDisplayText(ParamId id);
    // The value as text: the normalised value with six decimals ("0.250000"); sliders give their
    // own value text. Continuous parameters build their display text from it.
    virtual std::string GetParamValue(ParamId id);
    virtual float GetParamDefaultValue(ParamId id);
    // 1 for a parameter with an item list, else 0.
    virtual int GetParamKind(ParamId id);
    virtual std::vector<std::string> GetActiveParamNames();
    virtual std::vector<std::string> GetActiveParamValueTexts();
    virtual std::vector<float> GetActiveParamValues();
    // The tooltip name when set, else the display name.
    virtual std::string GetParamTooltip(ParamId id);
    // The parameter whose value the parameter tooltip shows; 0 (the current or first one).
    virtual ParamId OnParamIdxChanged() { return 0; }
    // The current parameter's controller once there is one; else that of the first entry with
    // the id, or of the first entry. Throws "An IViewControlled does not have its
    // IParameterController param_id " + id when that controller is null.
    virtual IParameterController* GetParameterController(ParamId id);
    virtual void SetActiveParamsDataValue(const ParamDataValue& value, bool notify);
    virtual void SetActiveParamsValue(float value, bool notify);
    virtual void SetParamValue(ParamId id, float value, bool notify);
    // Every active parameter takes its own default.
    virtual void ResetActiveParams(bool notify);

    // ---- Binding ---------------------------------------------------------------------------------
    // Rebinds to a new list and keeps showing the parameter that was first before when the list
    // holds it, else the new first one (SelectParamIdx). The new list is built first: when that
    // throws (the constructor's errors), the binding keeps its old list.
    void SetParamIds(const std::vector<ParamId>& ids);
    // The index-th entry becomes active (on > 0) or inactive; an index outside the list changes
    // no flag. With a current parameter, the first active entry (if any) becomes current and is
    // refreshed.
    void SetParamActive(int index, int on);
    // Every entry inactive, then the index-th active; the index, held to the list, becomes
    // current and is refreshed.
    void SelectParamIdx(int index);
    // False outside the list.
    bool IsParamActive(int index) const;
    // kNoParamId, with an error log, outside the list.
    ParamId GetParamIdFromIdx(int index) const;
    // The first entry with the id; -1, with an error log, when none.
    int GetParamIdxFromId(ParamId id) const;
    // The macro controller's parameter; kNoParamId without one.
    ParamId GetBoundParamId() const;
    float GetParamNormalizedValue(ParamId id);
    // Asks the generator for a controller of the macro parameter (replacing any earlier one).
    void BindParameterController(ParamId id);
    // The MidiAssignable of the first entry with the id, else of the first entry.
    MidiAssignable* FindMidiAssignable(ParamId id);
    MidiAssignable* GetMidiAssignableSlot(ParamId id) { return FindMidiAssignable(id); }
    // MidiAssignable::Init of every entry, in list order.
    void InitMidiAssignables(IMidiAssignmentManager* manager, SmartComponent* component);
    // The item count; throws the "should be discrete" text for a parameter without items.
    int CheckParamIsDiscrete(ParamId id);
    // The item count when it is `expected`; throws the "discrete values" text otherwise.
    int CheckParamNbDiscreteValues(ParamId id, int expected);

    int GetNbParams() const { return static_cast<int>(mParamControllers.size()); }
    // The controller of the index-th entry of the list, without a search; null outside it.
    IParameterController* GetParameterControllerAt(int index) const
    {
        return index >= 0 && index < GetNbParams()
                   ? mParamControllers[static_cast<std::size_t>(index)]->mController.get()
                   : nullptr;
    }
    // -1 until a parameter has been selected.
    int GetCurrentParamIdx() const { return mCurrentParamIdx; }
    SmartComponent* GetOwner() const { return mOwner; }
    IParameterControllerGenerator* GetGenerator() const { return mGenerator; }
    const std::string& GetTooltipName() const { return mTooltipName; }
    void SetTooltipName(const std::string& name) { mTooltipName = name; }
    // One line saying what the control does, shown after its name and value in the help line
    // (the builder sets it from the skin's help texts; empty when the skin has none).
    const std::string& GetHelpText() const { return mHelpText; }
    void SetHelpText(const std::string& text) { mHelpText = text; }
    bool GetShowParamTooltip() const { return mShowParamTooltip; }
    void SetShowParamTooltip(bool show) { mShowParamTooltip = show; }

    // Emitted by the widget (never by the binding itself).
    SignalVoidDouble mParameterValueChanged;
    SignalVoidIntFloat mParameterValueChangedWithParamId;

private:
    using EntryList = std::vector<std::unique_ptr<ParamControllerEntry>>;

    // The entries of a list: the first active, one controller each. Throws the Init errors.
    EntryList MakeEntries(const std::vector<ParamId>& ids);
    void RegisterSignalsAndSlots();
    // The owner's name: empty without owner, or "None" for the discrete checks' messages.
    std::string OwnerName() const;
    std::string OwnerNameOrNone() const;

    int mCurrentParamIdx = -1;
    EntryList mParamControllers;
    std::unique_ptr<IParameterController> mOwnParamController;
    std::string mTooltipName;
    std::string mHelpText;
    bool mShowParamTooltip = true;
    IParameterControllerGenerator* mGenerator;
    SmartComponent* mOwner;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
