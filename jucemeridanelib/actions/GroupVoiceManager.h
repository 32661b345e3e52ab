#pragma once
// The "groupvoicemanager" action: sorts a fixed set of voices into groups and picks the group
// the interface edits. Each voice is a group combobox (bound to the voice's discrete group
// parameter) and an edit button; the action is bound to the edited-group parameter.
//
//   <groupvoicemanager title="Groups" nb-voices="4" param="EDITED_GROUP" group-prefix="G">
//     <replace src="$V" from="1" to="4"/>
//     <children group_component="Voice$V_Group" edit_component="Voice$V_Edit"/>
//   </groupvoicemanager>
//
// The edit buttons of the voices in the edited group are lit. A click on an edit button makes
// its voice's group the edited one; a click on a group combobox opens "Assign To": the groups in
// use ("G1"...) and, while a group is free, "Create New group", which copies the edited group's
// child part into the lowest free group (IPresetManager::CopyChildXToChildY) and moves the voice
// there. Every change is published on "CurrentEditedGroupChanged"(group); the slot "EditGroup1"
// edits voice 0's group. The action never writes the edited-group parameter.
//
// A voice widget destroyed before the action takes only its voice out (the others keep their
// indexes); the destructor detaches from the widgets still alive.
//
// Message thread only (the menu runs modally there).

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class Button;
class Combobox;
class IPresetManager;

namespace DeclarativeUI {
class UIBuilder;
}

struct VoiceEntry
{
    int mIndex = 0;
    Button* mEditButton = nullptr;
    Combobox* mGroupCombobox = nullptr;
};

class GroupVoiceManager : public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public DeclarativeUI::IViewControlled
{
public:
    static GroupVoiceManager* Create(XmlNode* node, const std::string& title,
                                     DeclarativeUI::UIBuilder& builder);

    GroupVoiceManager(const std::string& title, int nbVoices, IPresetManager* presetManager,
                      DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);
    ~GroupVoiceManager() override;

    void AddVoice(Combobox* groupCombobox, Button* editButton);
    int GetVoiceGroupIdx(int voice);
    std::set<int> GetUsedGroups();
    int GetFirstFreeGroup(const std::set<int>& groups) const;
    void GroupChanged();

    void UpdateViewFromModel(ParamId id) override;
    void InitAfterAllGUILoaded() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    int GetCurrentEditedGroup() const { return mCurrentEditedGroup; }
    size_t GetNbVoiceEntries() const { return mVoices.size(); }
    void SetGroupPrefix(const std::string& prefix) { mGroupPrefix = prefix; }

private:
    void AssignVoice(const VoiceEntry& voice);

    IPresetManager* mPresetManager;
    int mNbVoices;
    std::vector<VoiceEntry> mVoices;
    int mCurrentEditedGroup = -1;
    std::string mGroupPrefix = "G";
    DeclarativeUI::SignalVoidInt mCurrentEditedGroupChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
