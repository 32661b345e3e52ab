// The voice groups built through the skin builder over fake parameters and a real preset
// manager: the edited group, the "Assign To" menu, "Create New group" copying the edited
// group's settings, and voice widgets destroyed before and after the action.

#include "jucemeridanelib/actions/ActionNodesFixture.h"
#include "jucemeridanelib/actions/GroupVoiceManager.h"

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/PresetManager/IPresetParamWrapper.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/WidgetElements.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;
namespace MJL = Meridane::JuceMeridaneLib;

// The voice-parts instrument: the settings of group g are the parameters named "Voice<g+1>_".
constexpr int kVoicePartsInstrument = 13;
// Group g keeps its setting at id 30 + g, so group 2 uses id 32. The wrapper's names, its single
// ids and the tests' direct reads all depend on the four ids being consecutive.
constexpr ParamId kFirstSetting = 30;
// This is also the item count of the voice and edited-group parameters, so ItemValue must be given
// the same number for an index to land on the right item.
constexpr int kGroups = 4;

// The preset manager's bridge to the fake model: one setting per group, ids 30 to 33.
class ModelWrapper : public MJL::IPresetParamWrapper
{
public:
    ModelWrapper(MJL::IPresetManager& owner, FakeParameterModel& model)
        : IPresetParamWrapper(owner), mModel(model)
    {
    }
    // Values are looked up by parameter name, not by id. A preset without an entry for the name
    // leaves the model's parameter as it was.
    void ApplyParam(const MJL::PresetData& preset, int id) override
    {
        const auto found = preset.values.find(GetParamName(id));
        if (found != preset.values.end())
            mModel.SetFromHost(static_cast<ParamId>(id), found->second);
    }
    void StoreParam(MJL::PresetData& preset, int id) override
    {
        // The lookup throws for an id the model does not hold, so the settings must be added to
        // the model before anything is stored.
        preset.values[GetParamName(id)] = mModel.mParams.at(static_cast<ParamId>(id)).mValue;
    }
    std::string GetParamName(int id) override
    {
        // The name counts groups from 1 while ids count from 0: id 32 gives 32 - 30 + 1 = 3, hence
        // "Voice3_Cutoff". StoreParam and ApplyParam must use the same name for a value to be
        // found again.
        return "Voice" + std::to_string(id - static_cast<int>(kFirstSetting) + 1) + "_Cutoff";
    }
    int GetSingleId(int id) override { return id - static_cast<int>(kFirstSetting); }
    std::vector<int> GetParamIds(int slot) override
    {
        std::vector<int> ids;
        // The slot test sits in the loop condition, so a slot other than 0 yields an empty list
        // and slot 0 yields 30, 31, 32 and 33.
        for (int g = 0; slot == 0 && g < kGroups; ++g)
            ids.push_back(static_cast<int>(kFirstSetting) + g);
        return ids;
    }

private:
    // Not owned: the model has to outlive this wrapper.
    FakeParameterModel& mModel;
};

// A preset manager with a current preset of the voice-parts instrument and the wrapper above in
// place. It also records the loading flags it is given, so a test can check their order.
class VoicePresetManager : public MJL::IPresetManager
{
public:
    explicit VoicePresetManager(FakeParameterModel& model)
    {
        mPresetParamWrapper = std::make_unique<ModelWrapper>(*this, model);
        MJL::PresetDataId id;
        id.instrument = kVoicePartsInstrument;
        SetCurrentPresetId(id);
    }
    // Only the flag is kept; the second argument is ignored.
    void SetPresetLoading(bool loading, int) override { mLoadingLog.push_back(loading); }
    std::vector<bool> mLoadingLog;
};

class GroupVoiceManagerTest : public ActionNodesTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the builder it leaves is replaced next, using its
        // root and model.
        ActionNodesTest::SetUp();
        // The builder again, with the preset manager.
        mBuilder = std::make_unique<TestUIBuilder>(mRoot.get(), mModel, nullptr, 0, &mPresets);
        // The elements are registered again because the builder has just been replaced.
        MJL::AddStandardWidgetElements(*mBuilder);
        AddElements();
        for (ParamId v = 0; v < 4; ++v)
            mModel.AddDiscrete(10 + v, "VoiceGroup", kGroups);
        mModel.AddDiscrete(20, "EditedGroup", kGroups);
        // Each group starts with a different value (0.1, 0.2, 0.3, 0.4), so a copy from one group
        // to another shows up in the checks.
        for (ParamId g = 0; g < kGroups; ++g)
            mModel.AddContinuous(kFirstSetting + g, "Cutoff", 0.1f * static_cast<float>(g + 1));
    }

    // `voices` voices, widgets "Group<v>" (bound to 10 + v - 1) and "Edit<v>", v from 1.
    bool BuildGroups(int voices, const std::string& attributes = R"(nb-voices="4")")
    {
        // This text closes the element, so attributes such as param have to be written before it.
        const std::string box = R"( x="0" y="0" w="10" h="10"/>)";
        std::string body = "<probe title=\"A\"" + box;
        for (int v = 1; v <= voices; ++v)
        {
            const std::string n = std::to_string(v);
            // Widgets count from 1 and parameters from 10: "Group1" is bound to 9 + 1 = 10,
            // "Group3" to 12.
            body += R"(<combobox title="Group)" + n + R"(" param=")" + std::to_string(9 + v) +
                    "\"" + box + R"(<button title="Edit)" + n + "\"" + box;
        }
        // The replace node repeats the children node with $V from 1 to `voices`, pairing "Group1"
        // with "Edit1" and so on. The connection makes the probe "A" journal the edited group as
        // "A:int <group>".
        return Build(Skin(body, R"(<constants><string name="$V" value="0"/></constants>)",
                          R"(<groupvoicemanager title="Groups" param="20" )" + attributes + R"(>
                 <replace src="$V" from="1" to=")" +
                              std::to_string(voices) + R"("/>
                 <children group_component="Group$V" edit_component="Edit$V"/>
               </groupvoicemanager>
               <connect title="g" src="Groups" signal="CurrentEditedGroupChanged" dest="A"
                        slot="Int"/>)"));
    }

    MJL::GroupVoiceManager& Manager()
    {
        // Call this only after a successful build, since the cast result is dereferenced directly.
        return *dynamic_cast<MJL::GroupVoiceManager*>(mBuilder->GetComponentListener("Groups"));
    }
    // Entry v sets parameter 10 + v, so {2, 0, 2} puts the first and third voices in group 2 and
    // the second in group 0. A shorter list leaves the remaining voices where they were.
    void SetVoiceGroups(const std::vector<int>& groups)
    {
        for (size_t v = 0; v < groups.size(); ++v)
            mModel.SetFromHost(10 + static_cast<ParamId>(v), mModel.ItemValue(groups[v], kGroups));
    }
    void Click(const std::string& name)
    {
        SmartComponent& component = *Component(name);
        // The manager's handler is called directly, bypassing the widget's own mouse handling, so
        // a button lit afterwards was lit by the manager.
        Manager().onSmartComponentClicked(&component, MouseAt(component, 1, 1));
    }
    bool Lit(const std::string& name)
    {
        // Valid only for the "Edit" widgets, which are buttons.
        return dynamic_cast<MJL::Button*>(Component(name))->GetToggleState();
    }
    // Flattens one shown menu to "id text" lines, with "-" for a separator. The index counts the
    // menus shown so far, and one that was never shown throws.
    std::vector<std::string> MenuTexts(size_t index = 0)
    {
        std::vector<std::string> texts;
        for (const auto& entry : mMenus.mShown.at(index).mEntries)
            texts.push_back(entry.mKind == ScriptedMenuRunner::MenuEntry::Kind::kSeparator
                                ? "-"
                                : std::to_string(entry.mId) + " " + entry.mText);
        return texts;
    }

    // Holds a reference to the base fixture's model, which is constructed before it and destroyed
    // after it.
    VoicePresetManager mPresets{mModel};
    ScriptedMenuRunner mMenus;
};

TEST_F(GroupVoiceManagerTest, EditButtonsFollowTheEditedGroup)
{
    ASSERT_TRUE(BuildGroups(3)) << LogText();
    // Built with every voice in group 0: voice 0's group is edited, every button lit.
    EXPECT_EQ((Journal{"A:int 0"}), TakeJournal());
    SetVoiceGroups({2, 0, 2});
    Click("Edit1");
    // Voices 1 and 3 share group 2, so clicking one button lights both.
    EXPECT_EQ(2, Manager().GetCurrentEditedGroup());
    EXPECT_EQ((std::vector<bool>{true, false, true}),
              (std::vector<bool>{Lit("Edit1"), Lit("Edit2"), Lit("Edit3")}));
    // The parameter moves the edited group; the same index again emits nothing, a click does.
    TakeJournal();
    mModel.SetFromHost(20, mModel.ItemValue(0, kGroups));
    mModel.SetFromHost(20, mModel.ItemValue(0, kGroups));
    EXPECT_EQ((Journal{"A:int 0"}), TakeJournal());
    EXPECT_TRUE(Lit("Edit2"));
    Click("Edit2");
    EXPECT_EQ((Journal{"A:int 0"}), TakeJournal());
    // The slot's number counts voices from 1: the first voice is in group 2, which is what gets
    // emitted.
    ActionSlots("Groups").CallSlot<void()>("EditGroup1");
    EXPECT_EQ((Journal{"A:int 2"}), TakeJournal());
    // The action never writes the edited-group parameter.
    for (const std::string& line : mModel.mLog)
        EXPECT_EQ(std::string::npos, line.find(" 20 ")) << line;
}

TEST_F(GroupVoiceManagerTest, AssignToMovesAVoiceOrCreatesAGroupFromTheEditedOne)
{
    ASSERT_TRUE(BuildGroups(3, R"(nb-voices="4.9" group-prefix="Layer ")")) << LogText();
    SetVoiceGroups({2, 0, 2});
    Click("Edit1");  // group 2 edited

    // The groups in use once each, then the new group.
    mMenus.ChooseId(1);
    Click("Group3");
    // Menu ids are the group index plus one: groups 0 and 2 give 1 and 3. The new-group entry
    // follows the four possible groups, hence 5. Choosing 1 moves the third voice to group 0,
    // which also becomes the edited group.
    EXPECT_EQ((std::vector<std::string>{"0 Assign To", "1 Layer 1", "3 Layer 3", "-",
                                        "5 Create New group"}),
              MenuTexts());
    EXPECT_EQ(0, mModel.ItemIndex(12));
    EXPECT_EQ(0, Manager().GetCurrentEditedGroup());

    // "Create New group": the lowest free group (1) gets the edited group's (0) settings.
    mModel.mParams.at(kFirstSetting).mValue = 0.77f;
    mMenus.ChooseId(5);
    Click("Group1");
    EXPECT_EQ(1, mModel.ItemIndex(10));
    EXPECT_EQ(1, Manager().GetCurrentEditedGroup());
    EXPECT_FLOAT_EQ(0.77f, mModel.mParams.at(kFirstSetting + 1).mValue);
    // Group 2, which the voice has just left, keeps its 0.3: only the new group is written.
    EXPECT_FLOAT_EQ(0.3f, mModel.mParams.at(kFirstSetting + 2).mValue);
    // Creating the group raises the loading flag once and lowers it again; the earlier plain
    // assignment added nothing to this log.
    EXPECT_EQ((std::vector<bool>{true, false}), mPresets.mLoadingLog);

    // A dismissed menu changes nothing.
    mMenus.ChooseId(0);
    Click("Group2");
    // A dismissed menu returns id 0, which becomes group 0 - 1 = -1. The voice is logged from 0,
    // so "Group2" is voice 1.
    EXPECT_TRUE(Logged("Assign Voice 1 to group -1"));
    EXPECT_EQ(0, mModel.ItemIndex(11));
}

TEST_F(GroupVoiceManagerTest, EveryGroupInUseOffersNoNewGroup)
{
    ASSERT_TRUE(BuildGroups(4)) << LogText();
    SetVoiceGroups({3, 2, 1, 0});
    Click("Group1");
    // The entries come in group order although the voices hold the groups in reverse, and without
    // a new-group entry the separator goes too. "G" is the prefix when none is given.
    EXPECT_EQ((std::vector<std::string>{"0 Assign To", "1 G1", "2 G2", "3 G3", "4 G4"}),
              MenuTexts());
}

TEST_F(GroupVoiceManagerTest, ADestroyedVoiceWidgetTakesOnlyItsVoiceOut)
{
    ASSERT_TRUE(BuildGroups(3)) << LogText();
    SetVoiceGroups({1, 1, 2});
    // Resetting the returned entry destroys the button while the manager is still alive.
    mRoot->RemoveChildEntry("Edit2").reset();
    // The other voices still work: voice 3's button edits group 2, voice 1's menu lists both.
    Click("Edit3");
    EXPECT_EQ(2, Manager().GetCurrentEditedGroup());
    EXPECT_TRUE(Lit("Edit3"));
    EXPECT_FALSE(Lit("Edit1"));
    mMenus.ChooseId(0);
    Click("Group1");
    EXPECT_EQ((std::vector<std::string>{"0 Assign To", "2 G2", "3 G3", "-", "5 Create New group"}),
              MenuTexts());
    // Voice 2's remaining combobox is no longer a voice.
    Click("Group2");
    // Still the one menu opened through "Group1": this click showed none.
    EXPECT_EQ(1u, mMenus.mShown.size());
    // Widgets destroyed after the action: the builder goes first, then the root.
    mBuilder.reset();
}

TEST_F(GroupVoiceManagerTest, BadDescriptionsFailTheBuildWithTheirText)
{
    const struct
    {
        const char* attributes;
        std::string children;
        const char* text;
    } cases[] = {
        {R"(param="20")", "", "Attribute (nb-voices) required not defined"},
        {R"(nb-voices="4")", "", "No parameter passed to component: Groups"},
        {R"(param="20" nb-voices="4")", R"(<children edit_component="Edit1"/>)",
         "Attribute (group_component) required not defined"},
        {R"(param="20" nb-voices="4")", R"(<children group_component="Group1"/>)",
         "Attribute (edit_component) required not defined"},
        {R"(param="20" nb-voices="4")",
         R"(<children group_component="Nope" edit_component="Edit1"/>)",
         "Child component Nope not found for GroupVoiceManager Groups"},
        {R"(param="20" nb-voices="4")",
         R"(<children group_component="Edit1" edit_component="Edit1"/>)",
         "Child component Edit1 should be a combobox for GroupVoiceManager Groups"},
        {R"(param="20" nb-voices="4")",
         R"(<children group_component="Group1" edit_component="Group1"/>)",
         "Child component Group1 should be a button for GroupVoiceManager Groups"},
        {R"(param="20" nb-voices="1")",
         R"(<children group_component="Group1" edit_component="Edit1"/>
            <children group_component="Group1" edit_component="Edit1"/>)",
         "Too many children [2] for component Groups_Listener[Max=1]"},
    };
    // The skin holds one combobox, "Group1", and one button, "Edit1". The wrong-type cases name
    // one of them in the other's role, and the last case gives two children where nb-voices allows
    // one.
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        const std::string box = R"( x="0" y="0" w="10" h="10"/>)";
        EXPECT_FALSE(Build(
            Skin(R"(<combobox title="Group1" param="10")" + box + R"(<button title="Edit1")" + box,
                 "",
                 std::string("<groupvoicemanager title=\"Groups\" ") + c.attributes + ">" +
                     c.children + "</groupvoicemanager>")))
            << c.text;
        // Checking the text ties the failed build to the intended cause, as a failure alone could
        // come from something else in the skin.
        EXPECT_TRUE(Logged(c.text)) << c.text;
    }
}

}  // namespace
