#pragma once
// JucedUIBuilder: the edit controller's UI builder, one per editor and per slot interface. It
// binds the UI description to the parameters of one slot:
// - parameter names resolve among the slot's parameters (host-visible and internal alike, with
//   the slot's offset); with the strict-names option (the main editor's) a name the slot lacks
//   fails the build with ("Vst" or "Internal") + " Parameter (name:" + name + ",idx:" + id +
//   ") not defined for component " + title; without it the name is read as a number;
// - every bound parameter of a widget gets a JucedGuiParamController over the parameter manager;
// - the standard widgets' elements (knobs, faders, buttons, combo boxes, text boxes, tabbed
//   groups: AddStandardWidgetElements) and the preset loaders ("presetloader",
//   "presetmultiloader": AddPresetWidgetElements) are in its element table, and the UI action
//   nodes (dispatchers, converter, copier: AddActionNodeElements) in its action table, and the
//   modulation matrix's "multimodulations" and "modulations-dest-panel" (AddModulationElements);
// - the element "param-selector" is a ParamSelector over the macro mapping manager;
// - DumpParameterInfo writes the slot's parameters to "param.txt" on the desktop.
//
//   JucedUIBuilder builder(&controller, &controller, presetManager, mappingMgr, root,
//                          &controller.GetParamDescProxy(), 0);
//   builder.SetOptions(UIBuilder::kOptionStrictParamNames);
//   builder.BuildUI(guiPath, "", true);
//
// The builder owns nothing of the controller's; every pointer given must outlive it (the
// preset manager and the mapping manager may be null). Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "wrapperlib/Params/ParamIds.h"

#include <string>

namespace Meridane {
namespace WrapperLib {

class IParamManager;
class InstrumentParamDescProxy;
class ParamMappingMgr;

class JucedUIBuilder : public JuceMeridaneLib::DeclarativeUI::UIBuilder
{
public:
    // The name of the parameter dump on the desktop.
    static constexpr const char* kParameterDumpName = "param.txt";
    // Host-visible parameters with this in their name are left out of the dump unless asked.
    static constexpr const char* kMidiCcHelperName = "MIDI CC helper ";

    JucedUIBuilder(IParamManager* inParamManager,
                   JuceMeridaneLib::IMidiAssignmentManager* inMidiAssignmentManager,
                   JuceMeridaneLib::IPresetManager* inPresetManager, ParamMappingMgr* inMappingMgr,
                   JuceMeridaneLib::DeclarativeUI::SmartComponent* inParent,
                   InstrumentParamDescProxy* inDescProxy, int inSlot);

    JuceMeridaneLib::IParameterController* CreateParameterController(
        unsigned int inParamId, JuceMeridaneLib::DeclarativeUI::SmartComponent* inComponent,
        JuceMeridaneLib::DeclarativeUI::IViewControlled* inView) override;
    // Writes the slot's parameters (slot-qualified ids, current values, item texts) to the
    // desktop's "param.txt"; a file that cannot be written is logged and skipped.
    void DumpParameterInfo(bool inIncludeMidiCcHelpers) override;
    JuceMeridaneLib::DeclarativeUI::SmartComponent* CreateCustomComponent(
        XmlNode* inNode, const std::string& inTitle) override;
    JuceMeridaneLib::ParamId GetParamIdFromName(const std::string& inComponentTitle,
                                                const std::string& inParamName,
                                                bool& ioInternal) override;

    int GetSlot() const { return mSlot; }

private:
    // One dump line: the parameter's name, id, value and item texts.
    std::string DumpLine(ParamID inId);

    IParamManager* mParamManager;
    InstrumentParamDescProxy* mDescProxy;
    ParamMappingMgr* mMappingMgr;
    int mSlot;
};

}  // namespace WrapperLib
}  // namespace Meridane
