#pragma once
// MeridaneToolbarMidiConfig: the toolbar element "toolbar_midiconfig", through which the user
// manages the MIDI-learn configurations. Its children come from the skin: the assign button
// "Toolbar_MidiConfig_AssignOn" (a ButtonControlled bound by the skin, usually to the MIDI learn
// switch) and the menu button "Toolbar_MidiConfig_MidiMenu", which opens the menu:
//
//   MIDI Controller Configs            (header)
//   Save Current Config...             1: a name, then store a copy of the current one under it
//   Delete Current Config              2: enabled with at least one configuration
//   ---
//   Import Config                      3: a file chooser, then the manager's checked load
//   Export Current Config              4: enabled with at least one configuration
//   ---
//   <one item per configuration>       5 + index, ticked for the current one: choose it
//
// The menu's items are half as high as the element unless its `item-height` attribute (an
// expression of the skin's constants, at the skin's first size) says otherwise; that height
// follows the element's size when the editor is scaled.
//
// The element's `extension` attribute gives the choosers' pattern ("*." + extension; "*" when
// empty). Export writes through the manager's safe export (a temporary file renamed over the
// chosen one), so a failed write keeps the file that was there; nothing is deleted first.
// A refused import is told in a message box and changes nothing that the file did not read.
//
// Every change made here reaches the processor through the edit controller's reload record
// (the manager's OnConfigurationsChanged); the element then publishes the change record
// {-1, -1, -1, 0} on "ParamIdMidiAssignmentChanged", which every widget showing an assignment
// takes as "refresh" and the processor ignores.
//
// Menus, choosers and dialogs go through the UI's menu runner (MenuRunner.h). The choosers run
// no loop of their own: the import or export is done when the user answers, and a chooser still
// open when the element goes (the editor closes) goes with it, unanswered. Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class Button;
class ButtonControlled;
class IMidiAssignmentManager;
class MeridaneDialog;

namespace DeclarativeUI {
class UIBuilder;
}

class MeridaneToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                  public DeclarativeUI::IViewControlled,
                                  public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr const char* kAssignOnName = "Toolbar_MidiConfig_AssignOn";
    static constexpr const char* kMidiMenuName = "Toolbar_MidiConfig_MidiMenu";
    static constexpr const char* kEntryName = "midiconfig";
    // Menu ids; configuration i has kFirstConfigId + i.
    enum MenuId
    {
        kSaveId = 1,
        kDeleteId = 2,
        kImportId = 3,
        kExportId = 4,
        kFirstConfigId = 5,
    };

    MeridaneToolbarMidiConfig(const std::string& name, IMidiAssignmentManager& manager,
                              const std::string& extension,
                              DeclarativeUI::IParameterControllerGenerator* generator,
                              ParamId changedParamId);
    ~MeridaneToolbarMidiConfig() override;

    // The factory of "toolbar_midiconfig". Throws CException without an assignment manager.
    static MeridaneToolbarMidiConfig* Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::UIBuilder& builder);

    // The menu as it is shown now.
    DeclarativeUI::MenuDescription BuildMenu() const;
    // The height of the menu's items at the element's present size.
    int ItemHeight() const;
    // Shows the menu and carries out the choice.
    void ShowConfigMenu();
    const std::string& GetExtension() const { return mExtension; }
    // The choosers' pattern.
    std::string FilePattern() const;
    ButtonControlled* GetAssignOnButton() const { return mAssignOnButton; }
    Button* GetMidiMenuButton() const { return mMidiMenuButton; }

    // ---- SmartComponent / IViewControlled / ISmartComponentListener ---------------------------
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(ParamId) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

private:
    void SaveFlow();
    void DeleteFlow();
    void ImportFlow();
    void ExportFlow();
    // The import of the file chosen.
    void Import(const std::string& path);
    bool OnSaveConfirmed(MeridaneDialog& dialog);
    bool SaveCurrentConfigAs(MeridaneDialog& dialog);
    bool OnDeleteConfirmed();
    // Tells the widgets showing assignments to refresh.
    void PublishChange();

    IMidiAssignmentManager& mMidiAssignMgr;
    std::string mExtension;
    ButtonControlled* mAssignOnButton = nullptr;
    Button* mMidiMenuButton = nullptr;
    // The skin's item height (0: none) and its share of the element's height once loaded.
    int mItemHeight = 0;
    float mItemHeightRatio = 0.0f;
    // The import's or export's chooser while it shows.
    DeclarativeUI::FileChooserHolder mChooser{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
