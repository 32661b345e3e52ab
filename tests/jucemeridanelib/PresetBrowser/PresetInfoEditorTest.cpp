// The information panel's operations over a real library and real preset files, with a fake
// panel: the fields gathered from a selection, who may edit, applying an edit (rename, new pack
// and type typed into the boxes, characteristics), the "Overwriting" refusal, an edit of several
// presets, the preset manager's don't-load flag, and the double-click and edit-button rules.
#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetInfoEditor.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetManager/PresetInfoOwner.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

using namespace Meridane::JuceMeridaneLib;
using namespace TarnixTest;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The tests type into a box by setting mText and clearing mChosen, since the editor asks both what
// the text is and whether it came from the list. Both are public so that a test can put the box in
// any state.
class FakeComboBox : public IPresetInfoComboBox
{
public:
    std::string GetText() const override { return mText; }
    bool IsTextTheChosenItem() const override { return mChosen; }
    // Records the text and counts it as a chosen item from then on, but leaves mText as it was, so
    // a test must look at mReloadedWith to see what the editor selected.
    void ReloadAndSelect(const std::string& text) override
    {
        mReloadedWith.push_back(text);
        mChosen = true;
    }

    std::string mText;
    bool mChosen = true;
    Names mReloadedWith;
};

// The panel: its fields take what the editor shows; the test then changes them as a user would.
class FakeInfoView : public IPresetInfoView
{
public:
    std::string GetName() const override { return mName; }
    std::string GetComment() const override { return mComment; }
    std::string GetSoundDesigner() const override { return mDesigner; }
    bool GetFavorite() const override { return mFavorite; }
    IPresetInfoComboBox& GetPackBox() override { return mPack; }
    IPresetInfoComboBox& GetTypeBox() override { return mType; }
    IPresetFilterList* GetCharacteristicsList() override { return &mCharacteristics; }
    bool ShowsUnsavedMulti() const override { return mUnsavedMulti; }

    // Overwrites every field, so a test must load its selection first and change the fields
    // afterwards. The refusal test relies on the same thing: a name that was typed gives way to
    // the stored one when the selection is shown again.
    void ShowSelection(const PresetSelectionInfo& info) override
    {
        mShown = info;
        mName = info.name;
        mComment = info.comment;
        mDesigner = info.soundDesigner;
        // The favourite arrives as text, and only "1" switches the button on. A selection of one
        // favourite and one other preset arrives as the placeholder and therefore shows as off.
        mFavorite = info.favorite == "1";
        mPack.mText = info.pack;
        mType.mText = info.type;
        // Text shown by the editor counts as chosen, so a pack or type that the test leaves alone
        // is not mistaken for a newly typed one.
        mPack.mChosen = mType.mChosen = true;
    }
    void ShowEditMode(bool editing, std::optional<PresetInfoField> focus) override
    {
        mEditing = editing;
        mFocus = focus;
    }
    void SetEditButtonsEnabled(bool enabled) override { mButtonsEnabled = enabled; }
    void ShowMessage(const std::string& title, const std::string& text) override
    {
        // Title and text are joined with a bar so that one comparison checks both.
        mMessages.push_back(title + "|" + text);
    }
    void SignalNewName(const std::string& name) override { mNewNames.push_back(name); }
    void EmitSaveAs() override { ++mSaveAs; }

    std::string mName, mComment, mDesigner;
    bool mFavorite = false;
    FakeComboBox mPack, mType;
    // The real list model rather than a fake: the editor fills it and the tests read its items and
    // selection back.
    PresetFilterListModel mCharacteristics{{"Characteristics", "", "", "", "", true}};
    bool mUnsavedMulti = false;

    // Keeps what the editor last showed, apart from the fields above, which a test changes as it
    // goes.
    PresetSelectionInfo mShown;
    bool mEditing = false;
    std::optional<PresetInfoField> mFocus;
    bool mButtonsEnabled = false;
    Names mMessages;
    Names mNewNames;
    int mSaveAs = 0;
};

// Listens to itself and counts its list change notices. It leaves the listener list in its own
// destructor, while the listener part of the object still exists.
class CountingManager : public IPresetManager, public IPresetManager::IListener
{
public:
    CountingManager() { AddListener(this); }
    ~CountingManager() override { RemoveListener(this); }
    void OnPresetListChanged() override { ++mListChanges; }
    int mListChanges = 0;
};

class PresetInfoEditorTest : public PresetLibraryFixture
{
protected:
    // The controller is opened without an update, so the library holds just the presets a test
    // saves. The browser is registered to make the controller's requeries countable.
    void SetUp() override
    {
        mController = OpenQuiet();
        mController->RegisterBrowser(&mBrowser);
        mEditor = std::make_unique<PresetInfoEditor>(*mController, mView, &mOwner);
    }
    // Writes the file first and then adds its row, returning the row's key. The path is remembered
    // by name alone, so of two presets called "Taken" in different packs mPaths holds the one
    // saved last.
    std::int64_t Save(const PresetDataId& id)
    {
        const std::string path = WritePreset(mRoot, id);
        mPaths[id.name] = path;
        return mController->AddPresetFromId(id, path, 0, true);
    }
    // The column is pasted into the statement because SQL cannot bind a column name; the key is
    // bound as a parameter.
    std::string Row(std::int64_t key, const std::string& column)
    {
        return Value(*mController, "SELECT " + column + " FROM Preset_Id WHERE key_id = ?", {key});
    }
    // Preset_Id holds keys into the lookup tables, so this follows one to its name: with "Types"
    // and "type" it gives the name of the preset's type.
    std::string Joined(std::int64_t key, const std::string& table, const std::string& column)
    {
        return Value(*mController,
                     "SELECT x.name FROM Preset_Id pi JOIN " + table + " x ON x.key_id = pi." +
                         column + " WHERE pi.key_id = ?",
                     {key});
    }

    // Members are destroyed in reverse order, so the editor goes first, then the controller, and
    // only then the owner, manager, view and browser that those two were given.
    FakeBrowserView mBrowser;
    FakeInfoView mView;
    CountingManager mManager;
    PresetInfoOwner mOwner{mManager};
    std::unique_ptr<PresetBrowserController> mController;
    std::unique_ptr<PresetInfoEditor> mEditor;
    std::map<std::string, std::string> mPaths;
};

TEST_F(PresetInfoEditorTest, TheSelectionsFieldsAreItsCommonValuesAndFactoryPresetsAreOnlyCopied)
{
    PresetDataId one = MakeId("One", "Pack", false, "Bass", "Ada", {"Dark"});
    one.comment = "warm";
    one.favorite = true;
    PresetDataId two = MakeId("Two", "Pack", false, "Bass", "Bo", {"Soft"});
    const std::int64_t first = Save(one);
    const std::int64_t second = Save(two);
    const std::int64_t factory = Save(MakeId("Three", "Rom", true, "Bass", "Ada"));

    mEditor->LoadSelectionInfo({first, second});
    const PresetSelectionInfo& info = mView.mShown;
    EXPECT_EQ(info.name, kMultipleSelection);
    EXPECT_EQ(info.pack, "Pack");
    EXPECT_EQ(info.type, "Bass");
    EXPECT_EQ(info.soundDesigner, kMultipleSelection);
    EXPECT_EQ(info.comment, "warm") << "an empty comment changes nothing";
    // An unset favourite is a value of its own, unlike an empty comment: "on" and "off" differ, so
    // the placeholder is shown.
    EXPECT_EQ(info.favorite, kMultipleSelection);
    EXPECT_FALSE(info.holdsFactory);
    EXPECT_TRUE(mView.mButtonsEnabled);
    // The list is the union of both presets' characteristics, with all of it selected, although
    // neither preset has both.
    EXPECT_EQ(mView.mCharacteristics.GetItems(), (Names{"Dark", "Soft"}));
    EXPECT_TRUE(mView.mCharacteristics.IsMultiple());
    EXPECT_EQ(mView.mCharacteristics.GetSelectedNames(), (Names{"Dark", "Soft"}));

    // A factory preset may not be edited outside sound-design mode: a double click asks for a
    // copy instead.
    mEditor->LoadSelectionInfo({factory});
    EXPECT_TRUE(mView.mShown.holdsFactory);
    EXPECT_FALSE(mView.mButtonsEnabled);
    mEditor->OnFieldDoubleClicked(PresetInfoField::kName);
    EXPECT_FALSE(mEditor->IsEditMode());
    EXPECT_EQ(mView.mSaveAs, 1);
    mController->SetSoundDesignMode(true);
    // The selection is loaded again after the mode switch, so the button state checked next comes
    // from a load made in sound-design mode.
    mEditor->LoadSelectionInfo({factory});
    EXPECT_TRUE(mView.mButtonsEnabled);
    mEditor->OnFieldDoubleClicked(PresetInfoField::kComment);
    EXPECT_TRUE(mEditor->IsEditMode());
    EXPECT_EQ(mView.mFocus, PresetInfoField::kComment);
    // Still the one request from before: this double click started editing and asked for no second
    // copy.
    EXPECT_EQ(mView.mSaveAs, 1);
}

// Outside edit mode the characteristics list holds the shown preset's own characteristics
// only; edit mode offers every characteristic of the library and " + ", the preset's own
// selected; leaving it shows the preset's own again.
TEST_F(PresetInfoEditorTest, TheCharacteristicsListShowsThePresetsOwnUntilEditModeOffersAll)
{
    const std::int64_t one = Save(MakeId("One", "Pack", false, "Bass", "Ada", {"Dark", "Soft"}));
    // Brings characteristics the first preset lacks, which is what tells the library's list from
    // the preset's own.
    Save(MakeId("Two", "Pack", false, "Bass", "Bo", {"Hard", "Acid"}));
    // A reference to the view's model, so each check reads the list as the editor last left it.
    const auto& list = mView.mCharacteristics;

    mEditor->LoadSelectionInfo({one});
    EXPECT_EQ(list.GetItems(), (Names{"Dark", "Soft"}));
    EXPECT_EQ(list.GetSelectedNames(), (Names{"Dark", "Soft"}));
    mEditor->OnEditButton();
    ASSERT_TRUE(mEditor->IsEditMode());
    const Names all = list.GetItems();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), kAddEntryLabel);
    for (const char* other : {"Acid", "Hard", "Dark", "Soft"})
        EXPECT_NE(std::find(all.begin(), all.end(), other), all.end()) << other;
    EXPECT_EQ(list.GetSelectedNames(), (Names{"Dark", "Soft"}));
    // The second press applies the fields, here unchanged, and ends edit mode.
    mEditor->OnEditButton();
    ASSERT_FALSE(mEditor->IsEditMode());
    EXPECT_EQ(list.GetItems(), (Names{"Dark", "Soft"}));
}

TEST_F(PresetInfoEditorTest, AppliedEditsRenameMoveAndRetagOnePresetWithItsCharacteristics)
{
    const std::int64_t key = Save(MakeId("Old", "Pack", false, "Bass", "Ada", {"Dark"}));
    mEditor->LoadSelectionInfo({key});
    mEditor->OnEditButton();
    ASSERT_TRUE(mEditor->IsEditMode());
    mView.mName = "New";
    mView.mPack.mText = "Fresh Pack";
    // Marks the text as typed. With true it would pass for an existing item and no pack row would
    // be added.
    mView.mPack.mChosen = false;
    mView.mType.mText = "Drone";
    mView.mType.mChosen = false;
    mView.mComment = "edited";
    // The add entry is selected along with real names to show that it is never stored as a
    // characteristic: the file and the rows must end up with "Dark" and "Glassy" alone.
    mView.mCharacteristics.SetSelection({"Dark", "Glassy", kAddEntryLabel});
    // Earlier steps may have caused requeries already, so only a rise from here counts.
    const int requeries = mBrowser.mRequeries;

    mEditor->OnEditButton();
    EXPECT_FALSE(mEditor->IsEditMode());
    // Both the folder and the file name change: the new pack gives the folder, the new name the
    // file.
    const std::string target = mRoot + "/Tarnix V3/User/Fresh Pack/New";
    EXPECT_FALSE(fs::exists(mPaths["Old"]));
    const PresetData written = ReadPresetFile(target);
    EXPECT_EQ(written.id.name, "New");
    EXPECT_EQ(written.id.type, "Drone");
    EXPECT_EQ(written.id.comment, "edited");
    EXPECT_EQ(written.id.characteristics, (Names{"Dark", "Glassy"}));
    // Rows hold normalized paths, with links resolved, so the plain target could differ from the
    // stored text.
    EXPECT_EQ(Row(key, "file_path"), NormalizePresetPath(target));
    EXPECT_EQ(Joined(key, "Types", "type"), "Drone");
    EXPECT_EQ(Value(*mController, "SELECT factory FROM Packs WHERE name = 'Fresh Pack'"), "0");
    // The key from before the edit still finds the preset: its row is changed in place, not
    // replaced by a new one.
    EXPECT_EQ(mController->GetRows().GetCharacteristicsOfKey(key), (Names{"Dark", "Glassy"}));
    EXPECT_EQ(mView.mPack.mReloadedWith, Names{"Fresh Pack"});
    EXPECT_EQ(mView.mType.mReloadedWith, Names{"Drone"});
    EXPECT_GT(mBrowser.mRequeries, requeries) << "the browser shows the new name";
    EXPECT_EQ(mView.mShown.name, "New") << "the panel shows what is stored now";
}

TEST_F(PresetInfoEditorTest, AnEditThatWouldTakeAnotherPresetsPlaceIsRefusedOthersAreNot)
{
    const std::int64_t mover = Save(MakeId("Mover", "Pack", false));
    Save(MakeId("Taken", "Pack", false));
    const std::int64_t elsewhere = Save(MakeId("Taken", "Other", false));
    const std::string before = ReadFile(mPaths["Mover"]);

    mEditor->LoadSelectionInfo({mover});
    // Only the name changes, so the edit aims at "Taken" in "Pack", which the second preset holds.
    mView.mName = "Taken";
    EXPECT_FALSE(mEditor->Apply());
    ASSERT_EQ(mView.mMessages.size(), 1u);
    EXPECT_EQ(mView.mMessages[0], std::string(PresetInfoEditor::kOverwritingTitle) + "|" +
                                      PresetInfoEditor::kOverwritingText);
    // A refusal must come before anything is written: file and row are both as they were.
    EXPECT_EQ(ReadFile(mPaths["Mover"]), before);
    EXPECT_EQ(Row(mover, "name"), "Mover");
    EXPECT_EQ(mView.mName, "Mover") << "the selection is shown again";

    // Its own place is no other preset's: a comment is edited although this preset is not the
    // current one; and a name that is taken in another pack only is free here.
    mView.mComment = "kept in place";
    EXPECT_TRUE(mEditor->Apply());
    EXPECT_EQ(Row(mover, "comment"), "kept in place");
    mEditor->LoadSelectionInfo({elsewhere});
    mView.mName = "Mover";
    EXPECT_TRUE(mEditor->Apply()) << "Mover lives in Pack, not in Other";
    EXPECT_EQ(Row(elsewhere, "name"), "Mover");
    // Still the one message from the refusal; neither accepted edit added another.
    EXPECT_EQ(mView.mMessages.size(), 1u);
}

TEST_F(PresetInfoEditorTest, AnEditOfSeveralPresetsKeepsTheirOwnValuesAndCharacteristics)
{
    PresetDataId one = MakeId("One", "Pack", false, "Bass", "Ada", {"Dark"});
    one.comment = "first";
    PresetDataId two = MakeId("Two", "Pack", false, "Lead", "Bo", {"Soft"});
    two.comment = "second";
    two.favorite = true;
    const std::int64_t first = Save(one);
    const std::int64_t second = Save(two);

    mEditor->LoadSelectionInfo({first, second});
    // The mixed selection was shown as off, so this is a change, and it must reach the first
    // preset, which was no favourite.
    mView.mFavorite = true;
    mView.mType.mText = "Pad";
    mView.mType.mChosen = false;
    // A selection in the list is not applied to several presets at once; both keep their own
    // characteristics below, and "Hard" reaches neither.
    mView.mCharacteristics.SetSelection({"Hard"});
    ASSERT_TRUE(mEditor->Apply());
    for (const std::int64_t key : {first, second})
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(Row(key, "favorite"), "1");
        EXPECT_EQ(Joined(key, "Types", "type"), "Pad");
    }
    // Comment, name and designer were not touched after loading, so each preset keeps its own
    // instead of taking one common text.
    EXPECT_EQ(Row(first, "comment"), "first");
    EXPECT_EQ(Row(second, "comment"), "second");
    EXPECT_EQ(Row(first, "name"), "One");
    EXPECT_EQ(Joined(second, "Sound_Designers", "sound_designer"), "Bo");
    EXPECT_EQ(mController->GetRows().GetCharacteristicsOfKey(first), Names{"Dark"});
    EXPECT_EQ(mController->GetRows().GetCharacteristicsOfKey(second), Names{"Soft"});
}

TEST_F(PresetInfoEditorTest, WithTheDontLoadFlagTheNewNameIsSignalledAndTheRowsFollowIt)
{
    const std::int64_t key = Save(MakeId("Before", "Pack", false));
    mEditor->LoadSelectionInfo({key});
    // The flag has to be set before Apply, which uses it up: it is off again afterwards, so it
    // covers a single edit.
    mManager.SetInfoEdit(true);
    const int requeries = mBrowser.mRequeries;
    mView.mName = "After";
    ASSERT_TRUE(mEditor->Apply());
    EXPECT_EQ(mView.mNewNames, Names{"After"});
    // Counted since the manager was built, so saving and loading the preset sent no notice and the
    // edit sent exactly one.
    EXPECT_EQ(mManager.mListChanges, 1);
    EXPECT_FALSE(mManager.IsInfoEdit());
    // The rows follow the new name (and file) too: a row left with the old ones would load a
    // file that is gone. The query keeps the selection and loads nothing.
    EXPECT_GT(mBrowser.mRequeries, requeries);
}

TEST_F(PresetInfoEditorTest, PacksAndTypesAreAddedFromTheBoxesOnlyWhenTyped)
{
    // Each case feeds the same text to both boxes. The last member is also the expected query
    // result, because a query without a row gives an empty string.
    struct Case
    {
        const char* label;
        std::string text;
        bool chosen;
        bool soundDesign;
        std::string factoryOfNewPack;  // "" when no pack is added
    };
    const Case cases[] = {
        {"an existing item", "Chosen", true, false, ""},
        {"an empty text", "", false, false, ""},
        {"the placeholder", kMultipleSelection, false, false, ""},
        {"a user pack", "Typed", false, false, "0"},
        {"a factory pack in sound-design mode", "Typed Rom", false, true, "1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        // The controller is shared by all cases, so the mode is set each time and not left over
        // from the case before.
        mController->SetSoundDesignMode(test.soundDesign);
        // A new box drops the reloads recorded by the previous case.
        mView.mPack = FakeComboBox();
        mView.mPack.mText = test.text;
        mView.mPack.mChosen = test.chosen;
        mView.mType = FakeComboBox();
        mView.mType.mText = test.text;
        mView.mType.mChosen = test.chosen;
        mEditor->AddPackFromComboBox();
        mEditor->AddTypeFromComboBox();
        EXPECT_EQ(Value(*mController, "SELECT factory FROM Packs WHERE name = ?", {test.text}),
                  test.factoryOfNewPack);
        const bool added = !test.factoryOfNewPack.empty();
        EXPECT_EQ(Value(*mController, "SELECT COUNT(*) FROM Types WHERE name = ?", {test.text}),
                  added ? "1" : "0");
        // The box is reloaded only when a pack was added; otherwise its list has not changed.
        EXPECT_EQ(mView.mPack.mReloadedWith, added ? Names{test.text} : Names{});
    }
}

TEST_F(PresetInfoEditorTest, TheEditButtonAndDoubleClicksFollowTheEditModeRules)
{
    const std::int64_t key = Save(MakeId("User", "Pack", false));
    mEditor->LoadSelectionInfo({key});

    // The favourite button is no field to edit.
    mEditor->OnFieldDoubleClicked(PresetInfoField::kFavorite);
    EXPECT_FALSE(mEditor->IsEditMode());
    mEditor->OnFieldDoubleClicked(PresetInfoField::kCharacteristics);
    EXPECT_TRUE(mEditor->IsEditMode());
    EXPECT_EQ(mView.mFocus, std::nullopt) << "only text fields take the focus";
    // On its own this would put the focus on the name, so a focus that stays empty shows the click
    // was ignored.
    mEditor->OnFieldDoubleClicked(PresetInfoField::kName);
    EXPECT_EQ(mView.mFocus, std::nullopt) << "already editing: nothing";

    // A new multi preset that was never saved can only be saved.
    mEditor->LoadSelectionInfo({key});
    mView.mUnsavedMulti = true;
    mEditor->OnEditButton();
    mEditor->OnFieldDoubleClicked(PresetInfoField::kName);
    EXPECT_FALSE(mEditor->IsEditMode());
    // One request from the button and one from the double click; nothing earlier in this test
    // asked for a copy.
    EXPECT_EQ(mView.mSaveAs, 2);
    EXPECT_EQ(mView.mShown.name, "User");
}

}  // namespace
