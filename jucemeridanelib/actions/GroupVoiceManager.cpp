/*
 * Keeps a list of voices, each a combobox that shows the voice's group and a button that selects
 * that group for editing, together with the index of the group now edited. Create finds the
 * widgets by name and hands them to AddVoice, which listens to both. Clicks, parameter refreshes
 * and the EditGroup1 slot lead to GroupChanged, which updates the buttons and emits the signal.
 * The voices' groups are not stored here: they are read from the comboboxes when needed. The
 * widgets are not owned, and their pointers are cleared when a widget reports its deletion.
 */
#include "jucemeridanelib/actions/GroupVoiceManager.h"

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/ArrayAliases.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "GroupVoiceManager.cpp";

// The component a "children" attribute names, of the class the voice needs.
template <typename Widget>
Widget* FindVoiceWidget(const XmlNode* child, const char* attribute, const char* kind,
                        const DeclarativeUI::StringConstants& constants,
                        DeclarativeUI::SmartComponent* root, const std::string& title)
{
    const std::string name =
        DeclarativeUI::ReplaceStringConstants(RequiredAttribute(child, attribute, kClass),
                                              constants);
    // A missing root component is reported like a missing child, through the same error.
    DeclarativeUI::SmartComponent* found =
        root == nullptr ? nullptr : root->FindChildComponent(name, true, 0);
    if (found == nullptr)
        WIDGET_THROW(kClass,
                     "Child component " + name + " not found for GroupVoiceManager " + title);
    auto* widget = dynamic_cast<Widget*>(found);
    if (widget == nullptr)
        WIDGET_THROW(kClass, "Child component " + name + " should be a " + kind +
                                 " for GroupVoiceManager " + title);
    return widget;
}

}  // namespace

GroupVoiceManager* GroupVoiceManager::Create(XmlNode* node, const std::string& title,
                                             DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const int nbVoices =
        DeclarativeUI::UIBuilderUtils::EvaluateInt(RequiredAttribute(node, "nb-voices", kClass),
                                                   context);
    const ParamId paramId = DeclarativeUI::GetParametersAttributes(node, title, context).mId;
    // Held by a unique_ptr until the end: the lookups and AddVoice can throw, and the destructor
    // then detaches the manager from the widgets added so far.
    auto manager = std::make_unique<GroupVoiceManager>(title, nbVoices, builder.GetPresetManager(),
                                                       context.mParamControllerGenerator, paramId);
    if (const XmlAttribute* prefix = node->first_attribute("group-prefix"))
        manager->SetGroupPrefix(AttributeValue(*prefix));
    // The aliases are applied with a copy of the constants, so that names such as Voice$V_Group
    // resolve to Voice1_Group, Voice2_Group and so on for the successive items.
    DeclarativeUI::StringConstants constants = context.mStringConstants;
    for (const DeclarativeUI::AliasMapEntry& item :
         DeclarativeUI::ReplaceNodeGetListOfAliasMap(node, context))
    {
        DeclarativeUI::UIBuilderUtils::ReplaceConstants(item.mAliases, constants);
        for (XmlNode* child = item.mNode->first_node("children"); child != nullptr;
             child = child->next_sibling("children"))
        {
            Combobox* group =
                FindVoiceWidget<Combobox>(child, "group_component", "combobox", constants,
                                          builder.GetRootComponent(), title);
            Button* edit = FindVoiceWidget<Button>(child, "edit_component", "button", constants,
                                                   builder.GetRootComponent(), title);
            manager->AddVoice(group, edit);
        }
    }
    return manager.release();
}

GroupVoiceManager::GroupVoiceManager(const std::string& title, int nbVoices,
                                     IPresetManager* presetManager,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     ParamId paramId)
    : ISmartComponentListener(title + "_Listener"),
      IViewControlled(generator, paramId, nullptr),
      mPresetManager(presetManager),
      mNbVoices(nbVoices)
{
    using namespace DeclarativeUI;
    RegisterSignal("CurrentEditedGroupChanged", e_void_int, &mCurrentEditedGroupChanged);
    RegisterSlot<void()>("EditGroup1", e_void_void, [this] { InitAfterAllGUILoaded(); });
}

// A null pointer marks a widget that is already gone; the others would keep a pointer to a
// destroyed listener if they were not detached here.
GroupVoiceManager::~GroupVoiceManager()
{
    for (const VoiceEntry& voice : mVoices)
    {
        if (voice.mEditButton != nullptr)
            voice.mEditButton->RemoveListener(this);
        if (voice.mGroupCombobox != nullptr)
            voice.mGroupCombobox->RemoveListener(this);
    }
    mVoices.clear();
}

void GroupVoiceManager::AddVoice(Combobox* groupCombobox, Button* editButton)
{
    if (editButton != nullptr)
        editButton->AddListener(this);
    if (groupCombobox != nullptr)
        groupCombobox->AddListener(this);
    // The index is the position in mVoices and does not change afterwards. The entry is stored
    // before the limit is checked, so that when this throws the destructor still finds both
    // widgets and removes the listeners.
    mVoices.push_back({static_cast<int>(mVoices.size()), editButton, groupCombobox});
    if (static_cast<int>(mVoices.size()) > mNbVoices)
        WIDGET_THROW(kClass, "Too many children [" + std::to_string(mVoices.size()) +
                                 "] for component " + GetListenerName() +
                                 "[Max=" + std::to_string(mNbVoices) + "]");
}

// Returns the group the voice's combobox shows, as a 0-based index below mNbVoices, since there
// can be at most as many groups as voices. An unknown voice, a voice without its combobox or an
// index out of range is logged and counts as group 0.
int GroupVoiceManager::GetVoiceGroupIdx(int voice)
{
    if (voice < 0 || voice >= mNbVoices || voice >= static_cast<int>(mVoices.size()) ||
        mVoices[static_cast<size_t>(voice)].mGroupCombobox == nullptr)
    {
        DUI_LOG_LOCATED(kLogParameters, CLog::kError,
                        "GroupVoiceManager : Invalid Voice Idx : " + std::to_string(voice));
        return 0;
    }
    Combobox& combobox = *mVoices[static_cast<size_t>(voice)].mGroupCombobox;
    const int group = combobox.GetParamIdxDisplayed();
    if (group >= 0 && group < mNbVoices)
        return group;
    DUI_LOG_LOCATED(kLogParameters, CLog::kError,
                    "GroupVoiceManager : Invalid Value for GroupID recorded for combobox " +
                        combobox.GetComponentName() + " : " + std::to_string(group));
    return 0;
}

// Voices whose combobox is gone are skipped; asking for them would log an error and add group 0.
std::set<int> GroupVoiceManager::GetUsedGroups()
{
    std::set<int> groups;
    for (const VoiceEntry& voice : mVoices)
        if (voice.mGroupCombobox != nullptr)
            groups.insert(GetVoiceGroupIdx(voice.mIndex));
    return groups;
}

// With 4 voices, groups 0, 1 and 3 in use give 2; with all four in use the result is -1.
int GroupVoiceManager::GetFirstFreeGroup(const std::set<int>& groups) const
{
    for (int group = 0; group < mNbVoices; ++group)
        if (groups.count(group) == 0)
            return group;
    return -1;
}

// Compares with the raw displayed index and not with GetVoiceGroupIdx, so a combobox showing an
// invalid index does not light its button as if it were in group 0. The signal goes out on every
// call, even when the group is the same; UpdateViewFromModel therefore tests for a change first.
void GroupVoiceManager::GroupChanged()
{
    DUI_LOG_LOCATED(kLogGui, CLog::kNotice, "GroupVoiceManager : GroupChanged ");
    for (const VoiceEntry& voice : mVoices)
        if (voice.mEditButton != nullptr && voice.mGroupCombobox != nullptr)
            voice.mEditButton->SetToggleState(voice.mGroupCombobox->GetParamIdxDisplayed() ==
                                              mCurrentEditedGroup);
    mCurrentEditedGroupChanged(mCurrentEditedGroup);
}

void GroupVoiceManager::UpdateViewFromModel(ParamId)
{
    IParameterController* controller = GetParameterController(GetParamIdFromIdx(0));
    if (controller == nullptr)
        return;
    const int group = controller->GetDiscreteIndex();
    if (group == mCurrentEditedGroup)
        return;
    mCurrentEditedGroup = group;
    GroupChanged();
}

// Starts from the group of voice 0, replacing what a parameter refresh may have set before.
// Without voices the group stays as it is, but the signal is still emitted.
void GroupVoiceManager::InitAfterAllGUILoaded()
{
    if (!mVoices.empty())
        mCurrentEditedGroup = GetVoiceGroupIdx(0);
    GroupChanged();
}

// Item ids are the group index plus 1, and the id after the last possible group stands for a new
// one. With 4 voices and groups 0 and 2 in use, the menu offers id 1 (G1), id 3 (G3) and id 5; id
// 5 leads to group 1, the lowest free one. A result of 0 becomes group -1 and changes nothing.
void GroupVoiceManager::AssignVoice(const VoiceEntry& voice)
{
    const std::set<int> used = GetUsedGroups();
    DeclarativeUI::MenuDescription menu;
    menu.mEntries.push_back(DeclarativeUI::MenuEntry::Header("Assign To"));
    for (const int group : used)
        menu.mEntries.push_back(
            DeclarativeUI::MenuEntry::Item(group + 1, mGroupPrefix + std::to_string(group + 1)));
    // Used groups lie below mNbVoices, so equal counts mean that no group is free.
    if (static_cast<int>(used.size()) != mNbVoices)
    {
        menu.mEntries.push_back(DeclarativeUI::MenuEntry::Separator());
        menu.mEntries.push_back(DeclarativeUI::MenuEntry::Item(mNbVoices + 1, "Create New group"));
    }
    // The menu runs a modal loop: the voice's widgets may go meanwhile.
    const juce::Component::SafePointer<Combobox> combobox(voice.mGroupCombobox);
    const int voiceIndex = voice.mIndex;
    const int chosen = DeclarativeUI::RunMenu(menu, combobox.getComponent());
    int group = chosen - 1;
    if (chosen == mNbVoices + 1)
    {
        group = GetFirstFreeGroup(used);
        DUI_LOG_LOCATED(kLogGui, CLog::kNotice,
                        "Assign Voice " + std::to_string(voiceIndex) + " to NEW group " +
                            std::to_string(group));
        if (mPresetManager == nullptr || group < 0)
            return;
        // The copy comes first, while mCurrentEditedGroup still names the source; it is
        // overwritten below.
        mPresetManager->CopyChildXToChildY(mCurrentEditedGroup, group);
    }
    else
        DUI_LOG_LOCATED(kLogGui, CLog::kNotice,
                        "Assign Voice " + std::to_string(voiceIndex) + " to group " +
                            std::to_string(group));
    if (group < 0 || combobox == nullptr)
        return;
    // The combobox is set before GroupChanged, which reads the comboboxes to decide which buttons
    // to light.
    combobox->SetValueFromIndex(group);
    mCurrentEditedGroup = group;
    GroupChanged();
}

void GroupVoiceManager::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent&)
{
    for (size_t i = 0; i < mVoices.size(); ++i)
    {
        // A copy, because AssignVoice holds a reference to it while the menu is open, and
        // onSmartComponentDeleted may clear the stored entry in that time.
        const VoiceEntry voice = mVoices[i];
        if (component == voice.mEditButton)
        {
            mCurrentEditedGroup = GetVoiceGroupIdx(voice.mIndex);
            GroupChanged();
        }
        else if (component == voice.mGroupCombobox)
        {
            AssignVoice(voice);
            return;
        }
    }
}

void GroupVoiceManager::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // Only the voice that loses a widget goes (its entry stays, empty, so the other voices keep
    // their indexes); its other widget is no longer listened to.
    for (VoiceEntry& voice : mVoices)
    {
        if (voice.mEditButton != component && voice.mGroupCombobox != component)
            continue;
        if (voice.mEditButton != nullptr && voice.mEditButton != component)
            voice.mEditButton->RemoveListener(this);
        if (voice.mGroupCombobox != nullptr && voice.mGroupCombobox != component)
            voice.mGroupCombobox->RemoveListener(this);
        // Null pointers make the other loops and the destructor pass over this entry. The search
        // goes on after a match, so a widget shared by several voices is cleared from each of
        // them.
        voice.mEditButton = nullptr;
        voice.mGroupCombobox = nullptr;
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
