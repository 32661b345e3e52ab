#pragma once
// JucedGuiParamController: the plug-in's IParameterController, one per bound parameter of a
// widget, made by JucedUIBuilder::CreateParameterController and owned by the widget's binding.
//
// - Reads answer from the parameter's descriptor and its current value in the parameter manager.
// - Edits go through SetParamFromX with this controller's sender token, bracketed by the host's
//   begin and end of an edit: the host sees beginEdit, performEdit, endEdit; every other party
//   bound to the parameter is told, this controller is not (the echo of its own change is
//   ignored); with notify the binding is refreshed directly and the editor view's change hook
//   runs.
// - Changes of the parameter by anyone else refresh the binding (UpdateViewFromModel); a value
//   only shown (a hardware controller's position before takeover) reaches OnParamAttached.
// - MIDI learn and macro assignment: it follows "MIDI Assign", the parameter selected for MIDI
//   learn and the assignment changes (learnable parameters), and the mapping-assignment
//   parameters "MapAssignModeOn", "MacroAssignIndex", "CurrentMapAssignTargetParamId"
//   (mappable or automatable ones), and keeps the binding's MidiAssignable of its parameter up
//   to date.
// - A binding's macro controller (its "macro-param-id") copies the MIDI controller changes of
//   the macro to every active parameter of the binding.
//
// The constructor calls nothing on the binding; the destructor removes every registration.
// Editor's thread only (the widget's): changes reach it there through the manager's hand-off,
// value reads take a copy that any thread may take (ParamInterface::CopyValue), and edits are
// handed to the message thread (IParamManager::ChangeParam).

#include "jucemeridanelib/declarativeui/params/IParameterController.h"
#include "wrapperlib/Editor/GuiParamController.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class IViewControlled;
}
}  // namespace JuceMeridaneLib

namespace WrapperLib {

class ParamInterface;
class ParamMappingMgr;

class JucedGuiParamController : public GuiParamController,
                                public JuceMeridaneLib::IParameterController
{
public:
    // Component, view and mapping manager may be null; the descriptor (the empty one for an id
    // without parameter) outlives the controller. Throws std::out_of_range when a parameter of
    // MIDI learn the descriptor needs is missing (nothing stays registered then).
    JucedGuiParamController(IParamManager* inManager, ParamID inId,
                            JuceMeridaneLib::SmartComponent* inComponent,
                            JuceMeridaneLib::DeclarativeUI::IViewControlled* inView,
                            const ParameterDescriptor* inDescriptor, ParamMappingMgr* inMappingMgr);
    ~JucedGuiParamController() override;

    // --- IParameterController ---------------------------------------------------------------
    // The value reads throw the manager's std::out_of_range for an id without parameter. A data
    // parameter (a name, a block) has no float: its value reads 0.
    float GetValue() override;
    JuceMeridaneLib::ParamDataValue GetDataValue() override;
    std::string GetDataValueAsString() override;
    bool IsValid() override { return !mDescriptor->mName.empty(); }
    bool IsDiscrete() override { return mDescriptor->mIsDiscrete; }
    int GetNbItems() override { return static_cast<int>(mDescriptor->mDiscreteItems.size()); }
    // min(trunc(n x value), n - 1), never below 0; 0 without items.
    int GetDiscreteIndex() override;
    bool IsResetable() override { return mDescriptor->mResetable; }
    float GetDefaultValue() override { return mDescriptor->mResetValue; }
    int GetEngineParamId() override { return mDescriptor->mEngineParamId; }
    std::string GetName() override { return mDescriptor->mName; }
    // A mappable parameter's name as its mapping gives it; else the display name.
    std::string GetValueText() override;
    // A data parameter's text up to its first zero byte; the item text of a discrete parameter;
    // the text a host is shown for a host parameter (IParamManager::GetHostValueText: the
    // engine's, with its unit); else the view's value text (GetParamValue) with the unit:
    // "1.500 s" / "250 ms" for seconds, "3.5 dB" for the others. Without a view, or when a
    // seconds text is no number, the view's text (or nothing).
    std::string GetDisplayText() override;
    std::string GetShortName() override { return mDescriptor->mUnitText; }
    std::vector<std::string> GetTextArray() override { return mDescriptor->mDiscreteItems; }
    MappingTools::Mapping GetMapping() override { return mDescriptor->mMapping; }
    bool IsMidiAssignable() override { return mDescriptor->mMidiAssignable; }
    bool IsMappable() override { return mDescriptor->mMappable; }
    bool IsAutomatable() override;
    bool IsDataParam() override { return !mDescriptor->mData.IsFloat(); }
    bool BeginEdit() override;
    bool EndEdit() override;
    // Selects the parameter (the binding's macro parameter when it has one) for MIDI learn, or
    // forgets its assignment; true while MIDI learn or a mapping assignment is on.
    bool SelectForMidiLearn(bool inUnassign) override;
    void SetValue(float inValue, bool inNotify) override;
    void SetDataValue(const JuceMeridaneLib::ParamDataValue& inValue, bool inNotify) override;

    // --- GuiParamController -------------------------------------------------------------------
    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override;
    void OnParamValueChanged(const ParamValue* inValue) override;
    void OnParamValueNotified(const ParamValue* inValue) override;

private:
    // The id of a well-known internal parameter of slot 0; kNoParamId when absent.
    ParamID KnownId(int32_t inKey) const;
    bool IsKnownAbove(int32_t inKey, float inThreshold) const;
    // Adds this listener to the parameter and remembers it.
    void Listen(ParamInterface* inParam);
    void StopListening();
    // Steps of OnParamChanged.
    void FollowLearnState(ParamID inId, const ParamValue* inValue, bool inDriven,
                          ParamID inDrivenId);
    void FollowAssignmentChange(const ParamValue* inValue, bool inDriven, ParamID inDrivenId);
    void CopyMacroChange(ParamID inId, const ParamValue* inValue);
    void Commit(const ParamValue& inValue, bool inNotify);

    JuceMeridaneLib::DeclarativeUI::IViewControlled* mView;
    const ParameterDescriptor* mDescriptor;
    ParamMappingMgr* mMappingMgr;
    // The internal parameters listened to, in registration order.
    std::vector<ParamInterface*> mListened;
    // The last data value read (GetDataValue's bytes stay valid until the next read).
    ParamValue mDataRead;
};

}  // namespace WrapperLib
}  // namespace Meridane
