// The preset popup menu over a real preset library (a temporary database holding a factory
// pack and a user pack) and the preset loaders: the menus as they read, the cache behind their
// ids, stepping, a scripted choice in a loader, and the multi-loader's groups, "Assign To" and
// saving through a stand-in save popup.

#include "jucemeridanelib/PresetBrowser/PresetLibraryTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/PresetWidgets/PresetLoaders.h"
#include "jucemeridanelib/PresetWidgets/PresetPopupMenu.h"

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetManager/IPresetParamWrapper.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Button;
using Meridane::JuceMeridaneLib::IPresetManager;
using Meridane::JuceMeridaneLib::IPresetParamWrapper;
using Meridane::JuceMeridaneLib::IPresetSavePopup;
using Meridane::JuceMeridaneLib::PresetLoaderComponent;
using Meridane::JuceMeridaneLib::PresetMultiLoaderComponent;
using Meridane::JuceMeridaneLib::PresetPopupMenu;
using Meridane::JuceMeridaneLib::SavePopupListener;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuDescription;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

// A wrapper that applies nothing: the menus and panels need none of its work.
class QuietWrapper : public IPresetParamWrapper
{
public:
    using IPresetParamWrapper::IPresetParamWrapper;
    // The bodies stay empty because these tests watch preset ids, menus and panel rows, never a
    // parameter value.
    void FilterPresetParams() override {}
    void FilterPresetParamsForState() override {}
    void ResetFilter() override {}
    void ApplyParam(const PresetData&, int) override {}
    void StoreParam(PresetData&, int) override {}
    std::string GetParamName(int) override { return {}; }
    int GetSingleId(int) override { return 0; }
    // No slot reports a parameter, so any walk over a slot's ids ends at once with this wrapper.
    std::vector<int> GetParamIds(int) override { return {}; }
};

// A manager that notes each request to store a preset in a slot and then lets the real code do it.
// Tests can therefore check both which parts were asked for and what became of the edited slot
// children.
class TestManager : public IPresetManager
{
public:
    // The wrapper needs a reference to its manager, so it is made in the body, once the base class
    // is built. Loading a preset without a wrapper throws, so even a manager that applies nothing
    // has to have one.
    TestManager() { mPresetParamWrapper = std::make_unique<QuietWrapper>(*this); }
    bool StoreSlotPreset(const PresetDataId& id, int part) override
    {
        // Noted before the base class runs, so a request counts whatever it returns. Storing
        // "Glass" in part 2 is noted as "Glass@2".
        mStored.push_back(id.name + "@" + std::to_string(part));
        return IPresetManager::StoreSlotPreset(id, part);
    }
    // Requests in call order. Nothing clears the list, but each test has its own fixture and so
    // starts with an empty one.
    std::vector<std::string> mStored;
};

// "title" for items (with "+" when ticked), "[title]" for sub-menus, "-" for separators.
std::vector<std::string> Titles(const std::vector<MenuEntry>& entries)
{
    std::vector<std::string> out;
    for (const MenuEntry& entry : entries)
    {
        // The tick comes after the closing bracket of a sub-menu, so a ticked pack reads "[Factory
        // A]+" and a ticked preset "Deep+".
        const std::string tick = entry.mTicked ? "+" : "";
        if (entry.mKind == MenuEntry::Kind::kSeparator)
            out.push_back("-");
        else if (entry.mKind == MenuEntry::Kind::kSubMenu)
            out.push_back("[" + entry.mText + "]" + tick);
        else
            out.push_back(entry.mText + tick);
    }
    return out;
}

// Looks only at the given level, so deeper menus take nested calls. The result refers into the
// caller's entries and is valid only as long as they are. A missing title throws, which fails the
// test with the title in the message.
const MenuEntry& Sub(const std::vector<MenuEntry>& entries, const std::string& title)
{
    for (const MenuEntry& entry : entries)
        if (entry.mKind == MenuEntry::Kind::kSubMenu && entry.mText == title)
            return entry;
    throw std::runtime_error("no sub-menu " + title);
}

// Fills the library with six presets of the tested instrument and one of another, and makes the
// factory "Deep" the current preset. Menus fill their cache when they are built, so a test calls
// ShowPopupMenu before it looks a preset up with Find.
class PresetWidgetsTest : public PresetLibraryFixture
{
protected:
    // The library's identity of a preset, from the menu's last build.
    static PresetDataId Find(const PresetPopupMenu& menu, const std::string& name, bool factory)
    {
        // Name and factory flag are compared together because "Deep" exists both in a factory pack
        // and in the user pack. A preset can be cached once for each sub-menu that offers it; the
        // first match will do.
        for (const PresetDataId& id : menu.GetCache())
            if (id.name == name && id.factory == factory)
                return id;
        throw std::runtime_error("no preset " + name);
    }

    void SetUp() override
    {
        PresetLibraryFixture::SetUp();
        mManager.SetPresetFolder(mRoot);
        mManager.CreatePresetBrowserController(mDatabasePath, {"Tarnix"}, "Tarnix",
                                               ControllerOptions(&mNow, false));
        // This getter throws while the manager has no controller, so the creation above has to
        // come first.
        auto& controller = mManager.GetPresetBrowserController();
        // The set covers the cases the menus tell apart: two presets of one type in one pack, one
        // name in a factory and a user pack, a type found in several packs, and, last, a preset of
        // another instrument that must not be offered.
        const PresetDataId presets[] = {
            MakeId("Deep", "Factory A", true, "Bass"),
            MakeId("Round", "Factory A", true, "Bass"),
            MakeId("Glass", "Factory A", true, "Pad"),
            MakeId("Acid", "Factory B", true, "Lead"),
            MakeId("Mine", "Mine", false, "Pad"),
            MakeId("Deep", "Mine", false, "Bass"),
            MakeId("Other", "Factory A", true, "Bass", "Ada", {}, kOstralRow),
        };
        // The pack is part of the path because the name alone is not unique: the two "Deep"
        // presets get "/x/Factory ADeep" and "/x/MineDeep".
        for (const PresetDataId& id : presets)
            controller.AddPresetFromId(id, mRoot + "/x/" + id.pack + id.name, mNow, true);
        controller.InitResults();
        PresetData current;
        current.id = MakeId("Deep", "Factory A", true, "Bass");
        mManager.SetCurrentPreset(current);
    }

    // Members are built in the order they are declared and destroyed in reverse, so the log
    // settings and the capture are in place before the manager exists and outlast it.
    ScopedLogConfig mLogConfig{"gui debug\n"};
    LogCapture mLog;
    TestManager mManager;
};

TEST_F(PresetWidgetsTest, ThePacksMenuReadsPacksTypesAndPresets)
{
    PresetPopupMenu menu(&mManager, 2);
    menu.SetFilterSection(false);
    // With false the menu is built and its cache filled, but nothing is shown and the result is
    // -1. This first build is what gives Find something to search.
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false), -1);
    // The ticks are worked out during a build, so the menu is built again after the current preset
    // is set.
    menu.SetCurrentPresetId(Find(menu, "Deep", true));
    menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
    const auto& packs = menu.GetMenu().mEntries;
    // The user pack of the same name as a factory pack would not be ticked.
    EXPECT_EQ(Titles(packs), (std::vector<std::string>{"[ALL PACKS]", "-", "[Factory A]+",
                                                       "[Factory B]", "-", "[Mine]"}));
    // The tick follows the whole path to the current preset: Factory A, then Bass, then Deep. The
    // user pack also holds a "Deep" but stays without a tick, since the pack and the factory flag
    // differ.
    EXPECT_EQ(Titles(Sub(packs, "Factory A").mEntries),
              (std::vector<std::string>{"[ALL TYPES]", "-", "[Bass]+", "[Pad]"}));
    EXPECT_EQ(Titles(Sub(Sub(packs, "Factory A").mEntries, "Bass").mEntries),
              (std::vector<std::string>{"Deep+", "Round"}));
    // The other instrument's preset is not offered.
    EXPECT_EQ(Titles(Sub(Sub(packs, "ALL PACKS").mEntries, "ALL TYPES").mEntries).size(), 6u);

    // Every id names its cache entry; a choice makes it current.
    ScriptedMenuRunner runner;
    // The same preset can be offered under several sub-menus, so the test does not expect a fixed
    // id; it takes the id returned and looks it up in the cache.
    runner.ChooseText("Acid");
    const int chosen = menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, true);
    ASSERT_GT(chosen, 0);
    // Menu ids count from 1 and cache places from 0, so id 1 is cache entry 0. That leaves 0 free
    // to mean that nothing was chosen.
    EXPECT_EQ(menu.GetCache()[static_cast<std::size_t>(chosen - 1)].name, "Acid");
    EXPECT_EQ(menu.GetCurrentPresetId().name, "Acid");
    // An id far past the end of the cache must be turned into 0 and leave the current preset as it
    // was, not be used as an index.
    runner.ChooseId(100000);
    EXPECT_EQ(menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, true), 0);
    EXPECT_EQ(menu.GetCurrentPresetId().name, "Acid");
}

TEST_F(PresetWidgetsTest, AtATargetTheMenuTakesItsWidthColumnsAndItemHeight)
{
    PresetPopupMenu menu(&mManager, 2);
    // Both sizes are set before either menu is shown, so the first one proves that they are left
    // out as long as there is no target.
    menu.SetMenuWidth(240);
    menu.SetMenuItemHeight(18);
    ScriptedMenuRunner runner;
    // At the mouse: the runner's defaults.
    menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, true);
    // At a target: attached to it with the menu's sizes.
    SmartComponent target("Target");
    menu.SetTargetComponent(&target);
    menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, true);
    // The runner keeps one entry per shown menu in both lists, so the same index gives a menu and
    // the component it was attached to.
    ASSERT_EQ(runner.mShown.size(), 2u);
    EXPECT_EQ(runner.mTargets[0], nullptr);
    EXPECT_EQ(runner.mShown[0].mMinimumWidth, 0);
    EXPECT_EQ(runner.mShown[0].mMaximumColumns, 0);
    EXPECT_EQ(runner.mShown[0].mStandardItemHeight, 0);
    EXPECT_EQ(runner.mTargets[1], &target);
    EXPECT_EQ(runner.mShown[1].mMinimumWidth, 240);
    // The test never sets a column count: the five columns come from the menu itself once it has a
    // target.
    EXPECT_EQ(runner.mShown[1].mMaximumColumns, 5);
    EXPECT_EQ(runner.mShown[1].mStandardItemHeight, 18);
}

TEST_F(PresetWidgetsTest, TheTypesMenuCountsItsSectionsAndSkipsNamelessPresets)
{
    auto& controller = mManager.GetPresetBrowserController();
    // An empty name with an otherwise ordinary pack and type. Such a preset still comes back from
    // the queries, which is what shifts the ids checked below.
    controller.AddPresetFromId(MakeId("", "Factory B", true, "Lead"), mRoot + "/x/nameless", mNow,
                               true);
    controller.InitResults();
    PresetPopupMenu menu(&mManager, 2);
    menu.ShowPopupMenu(PresetPopupMenu::kTypesMenu, false);
    const auto& types = menu.GetMenu().mEntries;
    EXPECT_EQ(Titles(types), (std::vector<std::string>{"[FILTER]", "[ALL TYPES]", "-", "[Bass]",
                                                       "[Lead]", "[Pad]"}));
    const std::size_t filtered = Sub(types, "FILTER").mEntries.size();
    // The start is a cache place counted from 0, equal to the number of entries FILTER has taken.
    // FILTER also caches the nameless preset without showing it, hence one more than its visible
    // items: with 6 items shown, ALL TYPES starts at 7.
    EXPECT_EQ(menu.GetAllTypesStart(), static_cast<int>(filtered) + 1);
    // Six named presets and the nameless one: the count is of cache entries, not of visible items.
    EXPECT_EQ(menu.GetAllTypesCount(), 7);
    // The nameless preset takes an id but no item: the ids of ALL TYPES skip one.
    const auto& all = Sub(types, "ALL TYPES").mEntries;
    ASSERT_EQ(all.size(), 6u);
    // The first id of the section is the start plus 1, and the nameless preset, sorted first,
    // takes it. With a start of 7 the section owns ids 8 to 14 and its visible items run from 9 to
    // 14.
    EXPECT_EQ(all.front().mId, menu.GetAllTypesStart() + 2);
    EXPECT_EQ(all.back().mId, menu.GetAllTypesStart() + 7);
}

TEST_F(PresetWidgetsTest, SteppingFollowsTheMenuOrder)
{
    PresetPopupMenu menu(&mManager, 2);
    menu.SetFilterSection(false);
    menu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, false);
    // "Acid" is first by name, so the three steps forward below stay inside the list and no
    // wrap-around comes into play.
    menu.SetCurrentPresetId(Find(menu, "Acid", true));
    // The menu is told that its list changed and is not shown again, so stepping has to find its
    // place without help from a new ShowPopupMenu call.
    menu.OnPresetListChanged();
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
    {
        // Stepping returns the cache place of the new preset. The size of the cache, one past the
        // last place, means that no step was made.
        const std::size_t at = menu.SelectNextPreset();
        ASSERT_LT(at, menu.GetCache().size());
        names.push_back(menu.GetCurrentPresetId().name);
    }
    // By name the order is Acid, Deep, Deep, Glass, Mine, Round. Three steps from Acid give Deep,
    // Deep and Glass, and one step back from Glass gives the second Deep again.
    const std::size_t back = menu.SelectPreviousPreset();
    ASSERT_LT(back, menu.GetCache().size());
    names.push_back(menu.GetCurrentPresetId().name);
    // "ALL PACKS" > "ALL TYPES" comes first: every preset by name.
    EXPECT_EQ(names, (std::vector<std::string>{"Deep", "Deep", "Glass", "Deep"}));
    // The current preset as its file describes it (tags, save time, comment, version: fields the
    // menus' queries leave empty) still steps from its place.
    PresetDataId fromFile = Find(menu, "Acid", true);
    // If these fields took part in the comparison, the preset would match no cache entry and the
    // step below would return the cache size instead of moving on to "Deep".
    fromFile.characteristics = {"Bright"};
    fromFile.saveTime = 1735689600;
    fromFile.comment = "A squelchy line";
    fromFile.instrumentVersion = "3.0.0";
    menu.SetCurrentPresetId(fromFile);
    ASSERT_LT(menu.SelectNextPreset(), menu.GetCache().size());
    EXPECT_EQ(menu.GetCurrentPresetId().name, "Deep");
    // A preset that no query returns does not move.
    menu.SetCurrentPresetId(MakeId("Gone", "Nowhere", true));
    // The current preset is kept as well: a failed step does not fall back to the first entry.
    EXPECT_EQ(menu.SelectNextPreset(), menu.GetCache().size());
    EXPECT_EQ(menu.GetCurrentPresetId().name, "Gone");
}

TEST_F(PresetWidgetsTest, ALoaderShowsTheChoiceAndAnnouncesIt)
{
    PresetLoaderComponent loader("Loader", &mManager, 0);
    loader.setBounds(0, 0, 100, 20);
    std::vector<std::string> changed;
    std::vector<std::string> opened;
    // Both events carry the loader's own name, so one handler can serve several loaders. One tells
    // that the menu is about to be used, the other that the preset changed.
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(
        loader, "ComponentChanged", [&changed](const std::string& n) { changed.push_back(n); });
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(
        loader, "PresetLoader_OpenPopup", [&opened](const std::string& n) { opened.push_back(n); });
    ScriptedMenuRunner runner;
    runner.ChooseText("Glass");
    // The scripted runner answers during the call, so the choice has been made and announced by
    // the time mouseDown returns.
    loader.mouseDown(MouseEventAt(loader, {5.0f, 5.0f}, kLeftButton));
    EXPECT_EQ(loader.GetText(), "Glass");
    EXPECT_EQ(loader.GetPresetId().pack, "Factory A");
    EXPECT_EQ(changed, (std::vector<std::string>{"Loader"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"Loader"}));
    // Dismissed: nothing changes. Disabled: no menu.
    runner.ChooseId(0);
    loader.mouseDown(MouseEventAt(loader, {5.0f, 5.0f}, kLeftButton));
    loader.setEnabled(false);
    loader.mouseDown(MouseEventAt(loader, {5.0f, 5.0f}, kLeftButton));
    // Two menus for three clicks: the choice and the dismissal each showed one, the click on the
    // disabled loader none.
    EXPECT_EQ(runner.mShown.size(), 2u);
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(PresetWidgetsTest, WithoutAPresetLibraryALoaderLogsAndShowsNoMenu)
{
    // A second manager is needed because the fixture's already has a browser controller. Asking
    // this one for its controller throws, and the loader has to turn that into a log line, both on
    // a click and when stepping.
    TestManager bare;
    PresetLoaderComponent loader("Loader", &bare, 2);
    ScriptedMenuRunner runner;
    loader.mouseDown(MouseEventAt(loader, {1.0f, 1.0f}, kLeftButton));
    EXPECT_TRUE(runner.mShown.empty());
    EXPECT_FALSE(loader.SelectNext());
    EXPECT_NE(mLog.Text().find("The preset Browser Controller hasn't been created yet"),
              std::string::npos);
}

// A panel of four rows with their buttons and labels, and a stand-in save popup.
TEST_F(PresetWidgetsTest, AFailedMultiLoaderBuildLeavesNoHalfBuiltListener)
{
    // Row 2 has its buttons but no loader: the build fails there.
    SmartComponent tree("Root");
    // The panel expects two rows. It looks for their parts by numbered names, so the children must
    // be in place before UpdateAfterChildrenLoading.
    auto* panel = new PresetMultiLoaderComponent("Multi", &mManager, 2, 0);
    tree.addAndMakeVisible(panel);
    tree.AddChildComponentEntry(panel);
    auto add = [panel](SmartComponent* child) {
        panel->addAndMakeVisible(child);
        panel->AddChildComponentEntry(child);
    };
    // Row 1 is complete enough to be built, so the failure at row 2 comes when there is already
    // something to undo.
    add(new PresetLoaderComponent("PresetMultiLoader_Preset_Single1", &mManager, 0));
    auto* save2 = new Button("PresetMultiLoader_Button_save2", false);
    add(save2);
    add(new SmartComponent("PresetMultiLoader_SC_Group2"));
    EXPECT_THROW(panel->UpdateAfterChildrenLoading(), Meridane::CException);
    // Row 1 is dropped along with row 2: a build either gives all the rows or none.
    EXPECT_TRUE(panel->GetRows().empty());
    // Asking for a row that does not exist gives an empty id instead of throwing.
    EXPECT_EQ(panel->GetRowPresetId(1).name, "");
    // The manager's notifications no longer reach it, and its components no longer report to
    // it.
    std::vector<std::string> states;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int_int>(
        *panel, "Children_State_Changed", [&states](int voice, int state) {
            states.push_back(std::to_string(voice) + "," + std::to_string(state));
        });
    mManager.NotifyPresetLoaded();
    panel->OnLoaderPresetChanged("PresetMultiLoader_Preset_Single1");
    EXPECT_TRUE(states.empty());
    // The alpha test is turned off so that the click lands on the button whatever it draws.
    save2->mAlphaHitTestOff = true;
    // No expectation follows: the check is that the click returns normally although the row it
    // would have reported to was given up.
    Click(*save2, {1.0f, 1.0f});
}

// Stands in for the save dialog. It keeps the preset it was opened for and the listener, and the
// test then plays the user by calling PopupSaveOk on that listener with the id of its choice.
class FakeSavePopup : public SmartComponent, public IPresetSavePopup
{
public:
    FakeSavePopup() : SmartComponent("PresetSavePopup") {}
    void OpenFor(const PresetDataId& id, SavePopupListener* listener) override
    {
        mFor = id;
        mListener = listener;
    }
    PresetDataId mFor;
    SavePopupListener* mListener = nullptr;
};

// Builds a panel of four complete rows over a multi preset whose children are A, B, A and C. Names
// of components count rows from 1, while voices, groups and stored parts count from 0, so
// "Single3" is voice 2.
class MultiLoaderTest : public PresetWidgetsTest
{
protected:
    void SetUp() override
    {
        PresetWidgetsTest::SetUp();
        mTree = std::make_unique<SmartComponent>("Root");
        mPanel = new PresetMultiLoaderComponent("Multi", &mManager, 4, 0);
        mTree->addAndMakeVisible(mPanel);
        mTree->AddChildComponentEntry(mPanel);
        for (int n = 1; n <= 4; ++n)
        {
            const std::string s = std::to_string(n);
            Add(new PresetLoaderComponent("PresetMultiLoader_Preset_Single" + s, &mManager, 0));
            for (const char* button : {"next", "previous", "save", "Single"})
            {
                auto* b = new Button(std::string("PresetMultiLoader_Button_") + button + s, true);
                Add(b);
                // Every button starts switched on. For the "Single" ones this matters: stepping
                // through the groups passes over a group whose first row has its button off.
                b->SetToggleState(true);
                b->mAlphaHitTestOff = true;
            }
            Add(new SmartComponent("PresetMultiLoader_SC_Group" + s));
        }
        mPopup = new FakeSavePopup();
        // Added without being made visible, so a test can tell that saving is what shows it.
        mTree->addChildComponent(mPopup);
        mTree->AddChildComponentEntry(mPopup);
        // Ties the children added above to their rows, so it has to follow the loop; a row without
        // its loader would make it throw.
        mPanel->UpdateAfterChildrenLoading();
        PresetData multi;
        multi.id = MakeId("Stack", "Factory A", true, "Pad");
        multi.id.mode = 1;
        for (const char* name : {"A", "B", "A", "C"})
            multi.slotChildren.push_back(MakeId(name, "Factory A", true));
        mManager.SetCurrentPreset(multi);
        // Both listeners are connected before InitAfterAllGUILoaded, since that call does the
        // first refresh and its events are part of what the tests check.
        Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int_int>(
            *mPanel, "Children_State_Changed", [this](int voice, int state) {
                mStates.push_back(std::to_string(voice) + "," + std::to_string(state));
            });
        Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(
            *mPanel, "CurrentGroupChanged_Id",
            [this](const std::string& id) { mGroupIds.push_back(id); });
        mPanel->InitAfterAllGUILoaded(mTree.get());
    }
    void TearDown() override
    {
        // The components go before the base class tears down, because the panel and its loaders
        // still use the manager and the library behind it.
        mTree.reset();
        PresetWidgetsTest::TearDown();
    }
    // A child is added twice: to JUCE, which draws it and gives it the mouse, and to the
    // SmartComponent's own entries.
    void Add(SmartComponent* child)
    {
        mPanel->addAndMakeVisible(child);
        mPanel->AddChildComponentEntry(child);
    }
    SmartComponent& Child(const std::string& name)
    {
        return *mPanel->FindChildComponent(name, true, 0);
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (int n = 1; n <= 4; ++n)
            labels.push_back(Child("PresetMultiLoader_SC_Group" + std::to_string(n)).GetText());
        return labels;
    }

    std::unique_ptr<SmartComponent> mTree;
    PresetMultiLoaderComponent* mPanel = nullptr;
    FakeSavePopup* mPopup = nullptr;
    // "Children_State_Changed" as "voice,state".
    std::vector<std::string> mStates;
    std::vector<std::string> mGroupIds;
};

TEST_F(MultiLoaderTest, RowsOfTheSameNameShareAGroup)
{
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1", "2", "1", "3"}));
    // The group number counts from 0, while the label and the announced id are one higher: group 0
    // is shown and announced as "1".
    EXPECT_EQ(mPanel->GetCurrentGroup(), 0);
    EXPECT_EQ(mGroupIds, (std::vector<std::string>{"1"}));
    // One event per voice, with state 1 for the voices of the current group. Group 0 holds voices
    // 0 and 2, so those two get 1.
    EXPECT_EQ(mStates, (std::vector<std::string>{"0,1", "1,0", "2,1", "3,0"}));
    const auto groups = mPanel->GetGroups();
    // The index is the first row of the group: A starts at row 0, B at row 1 and C at row 3. Three
    // groups leave the fourth entry of the table unused, with group -1.
    EXPECT_EQ(groups[0].mIndex, 0);
    EXPECT_EQ(groups[1].mIndex, 1);
    EXPECT_EQ(groups[2].mIndex, 3);
    EXPECT_EQ(groups[3].mGroup, -1);

    // Next group, with every single button on: group 1; with row 1's off: group 2.
    mPanel->CallSlot<void(const std::string&)>("EditNextGroup", std::string());
    EXPECT_EQ(mPanel->GetCurrentGroup(), 1);
    mPanel->CallSlot<void(const std::string&)>("EditPreviousGroup", std::string());
    EXPECT_EQ(mPanel->GetCurrentGroup(), 0);
    // This is the button of voice 1, the only member of group 1. Stepping forward from group 0
    // therefore passes group 1 and stops at group 2.
    dynamic_cast<Button&>(Child("PresetMultiLoader_Button_Single2")).SetToggleState(false);
    mPanel->EditGroup(1);
    EXPECT_EQ(mPanel->GetCurrentGroup(), 2);
    dynamic_cast<Button&>(Child("PresetMultiLoader_Button_Single1")).SetToggleState(false);
    dynamic_cast<Button&>(Child("PresetMultiLoader_Button_Single4")).SetToggleState(true);
    dynamic_cast<Button&>(Child("PresetMultiLoader_Button_Single1")).SetToggleState(false);
    // The earlier steps announced their groups too; clearing leaves only what the next step sends.
    mGroupIds.clear();
    mPanel->EditGroup(1);
    // Going on from group 2, group 0 is passed over because its first row is off, although its
    // other voice, row 2, is still on. Group 1 is off as well, so the search comes round to group
    // 2, which is announced again.
    EXPECT_EQ(mPanel->GetCurrentGroup(), 2);
    EXPECT_EQ(mGroupIds, (std::vector<std::string>{"3"}));
}

TEST_F(MultiLoaderTest, APresetPickedInARowGoesToItsWholeGroup)
{
    ScriptedMenuRunner runner;
    runner.ChooseText("Glass");
    auto& loader = Child("PresetMultiLoader_Preset_Single3");
    loader.mouseDown(MouseEventAt(loader, {1.0f, 1.0f}, kLeftButton));
    // The choice was made in the row of voice 2, yet voice 0 is stored too, since both belong to
    // group 0. The group is gone through in voice order, each voice being stored once.
    EXPECT_EQ(mManager.mStored, (std::vector<std::string>{"Glass@0", "Glass@2"}));
    EXPECT_EQ(Child("PresetMultiLoader_Preset_Single1").GetText(), "Glass");
    EXPECT_EQ(mManager.GetEditedSlotChildren()[2].name, "Glass");
    EXPECT_EQ(mManager.GetEditedSlotChildren()[1].name, "B");
    // A row loader's menu has no FILTER section.
    EXPECT_EQ(runner.mShown[0].mEntries[0].mText, "ALL PACKS");
}

TEST_F(MultiLoaderTest, AssignToMovesAVoiceToAGroup)
{
    const MenuDescription menu = mPanel->BuildAssignMenu();
    // The title comes first, then an entry for each of the three groups, and the new group is
    // last. Groups take the ids from 1, so three groups put "Create New group" at id 4.
    ASSERT_EQ(menu.mEntries.size(), 6u);
    EXPECT_EQ(menu.mEntries[0].mText, "Assign To");
    EXPECT_EQ(menu.mEntries[1].mText, "G1: A");
    EXPECT_EQ(menu.mEntries[3].mText, "G3: C");
    EXPECT_EQ(menu.mEntries[5].mText, "Create New group");
    EXPECT_EQ(menu.mEntries[5].mId, 4);

    // Row 3 ("C") into group 0: it takes voice 0's preset.
    ScriptedMenuRunner runner;
    runner.ChooseText("G1: A");
    // The group label is what opens the menu; label 4 belongs to voice 3.
    Click(Child("PresetMultiLoader_SC_Group4"), {1.0f, 1.0f});
    EXPECT_EQ(Child("PresetMultiLoader_SC_Group4").GetText(), "1");
    EXPECT_EQ(mManager.GetEditedSlotChildren()[3].name, "A");
    // A new group changes only the number.
    runner.ChooseText("Create New group");
    Click(Child("PresetMultiLoader_SC_Group2"), {1.0f, 1.0f});
    // After the first move the groups in use are shown as 1 and 2, so the new one becomes 3. Voice
    // 1 was alone in group 2, but the number it leaves is not given out again here.
    EXPECT_EQ(Child("PresetMultiLoader_SC_Group2").GetText(), "3");
    EXPECT_EQ(mManager.GetEditedSlotChildren()[1].name, "B");
}

TEST_F(MultiLoaderTest, SavingAVoiceGoesThroughTheSavePopup)
{
    auto& save = Child("PresetMultiLoader_Button_save2");
    // The panel's click handler is called directly; it tells from the button's name that this is
    // the save of row 2, hence voice 1 with preset "B".
    mPanel->onSmartComponentClicked(&save, MouseEventAt(save, {1.0f, 1.0f}, kLeftButton));
    ASSERT_EQ(mPopup->mListener, mPanel);
    EXPECT_EQ(mPopup->mFor.name, "B");
    EXPECT_TRUE(mPopup->isVisible());
    // An empty pack saves nothing.
    PresetDataId id = MakeId("Saved B", "", false);
    // The refusal comes before anything is stored and before the row's text is touched.
    mPopup->mListener->PopupSaveOk(id);
    EXPECT_TRUE(mManager.mStored.empty());
    EXPECT_EQ(Child("PresetMultiLoader_Preset_Single2").GetText(), "B");
    // A confirmed save names the voice's preset anew for every voice of its group.
    mPopup->mListener->PopupSaveOk(MakeId("Saved B", "Mine", false));
    // Voice 1 is alone in its group, so the group-wide save makes a single request, for part 1.
    EXPECT_EQ(mManager.mStored, (std::vector<std::string>{"Saved B@1"}));
}

TEST_F(MultiLoaderTest, ARowWithoutAGroupHasNoGroupEntry)
{
    // Before any refresh every row's group is -1: the table holds no entry, and stepping
    // through groups finds none.
    auto fresh = std::make_unique<PresetMultiLoaderComponent>("Fresh", &mManager, 2, 0);
    for (int n = 1; n <= 2; ++n)
    {
        auto* loader =
            new PresetLoaderComponent("PresetMultiLoader_Preset_Single" + std::to_string(n),
                                      &mManager, 0);
        fresh->addAndMakeVisible(loader);
        fresh->AddChildComponentEntry(loader);
    }
    // Loaders alone are enough for the build to succeed: a row can do without its buttons and its
    // label. InitAfterAllGUILoaded is left out on purpose, as it would do the first refresh and
    // give the rows their groups.
    fresh->UpdateAfterChildrenLoading();
    for (const auto& entry : fresh->GetGroups())
        EXPECT_EQ(entry.mGroup, -1);
    // With no group to find, the search has to end by itself and leave the current group at -1.
    fresh->EditGroup(1);
    EXPECT_EQ(fresh->GetCurrentGroup(), -1);
}

}  // namespace
