// The information panel over the browser panel and the real controller: a multiple selection,
// deleting after the question (refused for factory presets outside sound-design mode), and the
// favourite mark.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/dialogs/MeridaneDialog.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

const char* const kInfoSkin = R"(
    <preset-viewer title="Info" x="0" y="0" w="200" h="260">
      <smartfilledcomponent title="preset_viewer_characteristics" item-h="16" x="0" y="0" w="200" h="40"/>
      <textbox title="Preset Comments Editor" x="0" y="40" w="200" h="20"/>
      <textbox title="Preset Name Editor" x="0" y="60" w="200" h="20"/>
      <textbox title="Preset Sound Designer Editor" x="0" y="80" w="200" h="20"/>
      <textbox title="Preset Instrument Editor" x="0" y="100" w="200" h="20"/>
      <browsercombobox title="Preset Type Selector" item-type="Types" x="0" y="120" w="200" h="20">
        <textbox title="type text" x="0" y="0" w="180" h="20"/>
        <button title="type button" x="180" y="0" w="20" h="20"/>
      </browsercombobox>
      <browsercombobox title="Preset Pack Selector" item-type="Packs" x="0" y="140" w="200" h="20">
        <textbox title="pack text" x="0" y="0" w="180" h="20"/>
        <button title="pack button" x="180" y="0" w="20" h="20"/>
      </browsercombobox>
      <button title="Preset Favorite Selector" toggle="1" x="0" y="160" w="20" h="20"/>
      <button title="edit save preset view button" x="0" y="180" w="60" h="20"/>
      <button title="delete cancel preset button" x="100" y="180" w="60" h="20"/>
    </preset-viewer>
    <okcanceldialog title="confirm delete preset dialog" window-title="Delete" x="0" y="0" w="300" h="100"/>)";

class InfoPanelTest : public BrowserPanelTest
{
protected:
    void SetUp() override
    {
        BrowserPanelTest::SetUp();
        OpenLibrary(30);
        BuildOrFail(BrowserPanelSkin() + kInfoSkin, BrowserConstants());
        mBrowser = Get<Lib::PresetBrowser>("Smart_preset_browser");
        mList = Get<Lib::PresetBrowserResultList>("PRL Body");
        mInfo = Get<Lib::PresetInfoViewer>("Info");
    }
    // Selects the rows as the user would and shows them in the panel.
    void Select(const std::vector<int>& rows)
    {
        mList->SetSelection(rows, false);
        mList->NotifySelectionChanged();
        mInfo->CallSlot<void()>("UpdatePresetInfo");
    }
    int RowWhere(bool factory) const
    {
        const auto& results = mController->GetResults();
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i].id.factory == factory)
                return static_cast<int>(i);
        return -1;
    }
    std::string Text(const char* name) const { return Get<Lib::TextBox>(name)->GetText(); }

    ScriptedMenuRunner mRunner;
    Lib::PresetBrowser* mBrowser = nullptr;
    Lib::PresetBrowserResultList* mList = nullptr;
    Lib::PresetInfoViewer* mInfo = nullptr;
};

TEST_F(InfoPanelTest, TwoPresetsShowMultipleSelectionWhereTheyDiffer)
{
    Select({0});
    EXPECT_EQ(mController->GetResults()[0].id.name, Text("Preset Name Editor"));
    Select({0, 1});
    EXPECT_EQ(Lib::kMultipleSelection, Text("Preset Name Editor"));
    EXPECT_EQ(2u, mInfo->GetEditor().GetSelection().keys.size());
}

TEST_F(InfoPanelTest, DeletingAsksFirstAndRefusesFactoryPresetsOutsideSoundDesign)
{
    const size_t before = mController->GetResults().size();
    const int user = RowWhere(false);
    ASSERT_GE(user, 0);
    const std::string name = mController->GetResults()[static_cast<size_t>(user)].id.name;

    mRunner.mDialogScript = [](Lib::DeclarativeUI::IModalDialog& dialog) {
        ClickButtonText(dialog.GetDialogComponent(), "Cancel");
    };
    Select({user});
    EXPECT_EQ("Are you sure you want to delete 1 preset \"" + name + "\" ?",
              mInfo->DeletePresets(1));
    EXPECT_EQ(before, mController->GetResults().size());

    mRunner.mDialogScript = [](Lib::DeclarativeUI::IModalDialog& dialog) {
        ClickButtonText(dialog.GetDialogComponent(), "Ok");
    };
    mInfo->DeletePresets(1);
    EXPECT_EQ(before - 1, mController->GetResults().size());
    for (const auto& result : mController->GetResults())
        EXPECT_NE(name, result.id.name);

    const int factory = RowWhere(true);
    ASSERT_GE(factory, 0);
    Select({factory});
    EXPECT_EQ(Lib::PresetInfoViewer::kNotAllowed, mInfo->DeletePresets(1));
    EXPECT_EQ(before - 1, mController->GetResults().size());
}

// With no preset selected (the selection emptied, as a drag onto a playlist or a delete leaves
// it) the panel offers neither Edit nor Delete, which would have nothing to work on; a selected
// preset brings them back.
TEST_F(InfoPanelTest, EditAndDeleteAreOfferedOnlyWithAPresetSelected)
{
    const auto* edit = Get<Lib::Button>("edit save preset view button");
    const auto* remove = Get<Lib::Button>("delete cancel preset button");
    const auto offered = [](const Lib::Button* button) {
        return button->isVisible() && button->isEnabled();
    };
    const int user = RowWhere(false);
    ASSERT_GE(user, 0);
    Select({user});
    EXPECT_TRUE(offered(edit));
    EXPECT_TRUE(offered(remove));
    Select({});
    EXPECT_FALSE(offered(edit));
    EXPECT_FALSE(offered(remove));

    Select({user});
    EXPECT_TRUE(offered(edit));
    EXPECT_TRUE(offered(remove));
}

TEST_F(InfoPanelTest, TheFavouriteButtonMarksTheShownPresets)
{
    const int row = RowWhere(false);
    Select({row});
    const auto key = mController->GetResults()[static_cast<size_t>(row)].presetKey;
    const bool was = mController->GetResults()[static_cast<size_t>(row)].id.favorite;
    auto* favorite = Get<Lib::Button>("Preset Favorite Selector");
    favorite->SetToggleState(!was);
    mInfo->ToggleFavorite();
    for (const auto& result : mController->GetResults())
    {
        if (result.presetKey == key)
        {
            EXPECT_EQ(!was, result.id.favorite);
        }
    }
}

}  // namespace

namespace {

// The panel over a preset manager's controller: the don't-load path of an edit.
class InfoPanelEditTest : public BrowserPanelTest
{
protected:
    void SetUp() override
    {
        BrowserPanelTest::SetUp();
        GenerateLibrary(mLibraryRoot, 30);
        mPresets.SetPresetFolder(mLibraryRoot);
        mPresets.CreatePresetBrowserController(mLibraryRoot + "/db.db3", {"Tarnix"}, "Tarnix",
                                               ControllerOptions(&mNow, true, false));
        mManager = &mPresets;
        std::string info = kInfoSkin;
        const std::string end = "</preset-viewer>";
        info.insert(info.find(end),
                    R"(<smartfilledcomponent title="Playlists Viewer" item-h="16" elem-by-row="1"
                           x="0" y="200" w="200" h="40"/>)");
        BuildOrFail(BrowserPanelSkin() + info, BrowserConstants());
        mList = Get<Lib::PresetBrowserResultList>("PRL Body");
        mInfo = Get<Lib::PresetInfoViewer>("Info");
        mName = Get<Lib::TextBox>("Preset Name Editor");
        Listen<Lib::DeclarativeUI::e_void_string>(*mInfo, "PresetNameChanged",
                                                  [this](const std::string& name) {
                                                      mNames.push_back(name);
                                                  });
        Listen<Lib::DeclarativeUI::e_void_void>(*mInfo, "SaveAs", [this] { ++mSaveAs; });
    }
    void Select(int row)
    {
        mList->SetSelection({row}, false);
        mList->NotifySelectionChanged();
        mInfo->CallSlot<void()>("UpdatePresetInfo");
    }
    int RowWhere(bool factory)
    {
        const auto& results = Controller().GetResults();
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i].id.factory == factory)
                return static_cast<int>(i);
        return -1;
    }
    void DoubleClick(Lib::DeclarativeUI::SmartComponent* field)
    {
        mInfo->onSmartComponentDoubleClicked(
            field, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, field, field, juce::Time(), {},
                                    juce::Time(), 2, false));
    }

    Lib::IPresetManager mPresets;
    Lib::PresetBrowserResultList* mList = nullptr;
    Lib::PresetInfoViewer* mInfo = nullptr;
    Lib::TextBox* mName = nullptr;
    std::vector<std::string> mNames;
    int mSaveAs = 0;
};

// A double click on the name starts the edit and holds loads back; Return applies it: the
// file and the row take the name, announced without a load, and loads are allowed again. The
// panel lists the playlists that hold the preset. A factory preset asks for "SaveAs" instead.
TEST_F(InfoPanelEditTest, ADoubleClickEditsTheNameAndReturnAppliesItWithoutALoad)
{
    auto& controller = Controller();
    const int user = RowWhere(false);
    ASSERT_GE(user, 0);
    const Lib::PresetResultEntry entry = controller.GetResults()[static_cast<size_t>(user)];
    controller.AddPlaylist("Live", 4, false);
    const std::string path = controller.GetPresetFilePath(entry.id);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    controller.AddPresetToPlaylist(path, 4, 0);
    Select(user);
    EXPECT_EQ(std::vector<std::string>{"5 - Live"},
              Get<Lib::SmartFilledComponent>("Playlists Viewer")->GetItems());
    EXPECT_FALSE(mPresets.IsInfoEdit());

    DoubleClick(mName);
    EXPECT_TRUE(mInfo->GetEditor().IsEditMode());
    EXPECT_TRUE(mPresets.IsInfoEdit());
    EXPECT_TRUE(mName->IsEditable());
    mName->ApplyText("Renamed One");
    mInfo->onSmartComponentTextValidated(mName);
    EXPECT_FALSE(mInfo->GetEditor().IsEditMode());
    EXPECT_FALSE(mPresets.IsInfoEdit());
    EXPECT_EQ(std::vector<std::string>{"Renamed One"}, mNames);
    const auto& results = controller.GetResults();
    EXPECT_NE(results.end(),
              std::find_if(results.begin(), results.end(), [&](const Lib::PresetResultEntry& r) {
                  return r.presetKey == entry.presetKey && r.id.name == "Renamed One";
              }));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(path).parent_path() / "Renamed One"));

    const int factory = RowWhere(true);
    ASSERT_GE(factory, 0);
    Select(factory);
    DoubleClick(mName);
    EXPECT_FALSE(mInfo->GetEditor().IsEditMode());
    EXPECT_FALSE(mPresets.IsInfoEdit());
    EXPECT_EQ(1, mSaveAs);
}

// The loaded preset renamed in the panel so that the search no longer finds it: the browser
// selects no row (not whichever preset took its row), and the panel then shows nothing and offers
// neither Edit nor Delete; a Delete that reaches it anyway deletes nothing.
TEST_F(InfoPanelEditTest, APresetRenamedOutOfTheSearchIsNoLongerOfferedToEditOrDelete)
{
    auto& controller = Controller();
    auto* browser = Get<Lib::PresetBrowser>("Smart_preset_browser");
    // The product skin's wiring: the panel follows the browser's selection.
    Listen<Lib::DeclarativeUI::e_void_string_int>(
        *browser, "NewPresetToDisplay", [this](const std::string& path, int slot) {
            mInfo->CallSlot<void(const std::string&, int)>("component-event", path, slot);
        });
    const auto* edit = Get<Lib::Button>("edit save preset view button");
    const auto* remove = Get<Lib::Button>("delete cancel preset button");
    const auto offered = [](const Lib::Button* button) {
        return button->isVisible() && button->isEnabled();
    };
    // "Preset 1" finds "Preset 1" and "Preset 10" to "Preset 19"; "Preset 12" is a user preset.
    Get<Lib::SmartSearchBar>("searchbar")->ApplyText("Preset 1");
    browser->CallSlot<void()>("UpdateResult");
    int row = -1;
    for (size_t i = 0; i < controller.GetResults().size(); ++i)
        if (controller.GetResults()[i].id.name == "Preset 12")
            row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    ASSERT_GT(controller.GetResults().size(), static_cast<size_t>(row) + 1);
    const Lib::PresetResultEntry entry = controller.GetResults()[static_cast<size_t>(row)];
    ASSERT_FALSE(entry.id.factory);
    Select(row);
    ASSERT_TRUE(offered(remove));

    mInfo->SwitchEditMode(1);
    ASSERT_TRUE(mInfo->GetEditor().IsEditMode());
    mName->ApplyText("Elsewhere");
    mInfo->SwitchEditMode(1);
    EXPECT_FALSE(mInfo->GetEditor().IsEditMode());
    EXPECT_TRUE(mList->GetSelection().empty());
    EXPECT_TRUE(mInfo->GetEditor().GetSelection().keys.empty());
    EXPECT_EQ("", mName->GetText());
    EXPECT_FALSE(offered(edit));
    EXPECT_FALSE(offered(remove));

    ScriptedMenuRunner runner;
    runner.mDialogScript = [](Lib::DeclarativeUI::IModalDialog& dialog) {
        ClickButtonText(dialog.GetDialogComponent(), "Ok");
    };
    EXPECT_EQ("", mInfo->DeletePresets(1));
    EXPECT_TRUE(runner.mDialogs.empty()) << "the delete was asked";
    const std::optional<Lib::PresetDataId> renamed = controller.GetPresetRow(entry.presetKey);
    ASSERT_TRUE(renamed.has_value()) << "the renamed preset was deleted";
    EXPECT_EQ("Elsewhere", renamed->name);
}

// Deleting asks with the presets' names. The loaded preset deleted, the browser's first preset
// is selected and announced for loading, so that no row, bar or list shows the deleted one: its
// user pack, left empty, leaves the packs list. Presets deleted beside the loaded one leave it
// loaded and selected.
TEST_F(InfoPanelEditTest, DeletingNamesThePresetsAndTheLoadedOneGivesWayToTheFirstPreset)
{
    auto& controller = Controller();
    auto* browser = Get<Lib::PresetBrowser>("Smart_preset_browser");
    std::vector<std::string> toLoad;
    Listen<Lib::DeclarativeUI::e_void_string_int>(*browser, "NewPresetSelected",
                                                  [&toLoad](const std::string& path, int) {
                                                      toLoad.push_back(path);
                                                  });
    const auto rowOf = [&](const std::string& name) {
        const auto& results = controller.GetResults();
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i].id.name == name)
                return static_cast<int>(i);
        return -1;
    };
    const auto load = [&](const std::string& name) {
        Lib::PresetData preset;
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name;
        ASSERT_TRUE(Lib::PresetData::ReadPresetFile(
            controller.GetResults()[static_cast<size_t>(row)].filePath, preset, true));
        mPresets.SetCurrentPreset(preset);
        Select(row);
    };
    ScriptedMenuRunner runner;
    std::vector<std::string> asked;
    runner.mDialogScript = [&asked](Lib::DeclarativeUI::IModalDialog& dialog) {
        asked.push_back(static_cast<Lib::MeridaneDialog&>(dialog.GetDialogComponent())
                            .GetDescriptionLabel()
                            .getText()
                            .toStdString());
        ClickButtonText(dialog.GetDialogComponent(), "Ok");
    };

    // Two user presets beside the loaded one: both named, the loaded one selected again.
    load("Preset 3");
    mList->SetSelection({rowOf("Preset 0"), rowOf("Preset 12")}, false);
    mList->NotifySelectionChanged();
    mInfo->CallSlot<void()>("UpdatePresetInfo");
    toLoad.clear();
    const std::string two =
        "Are you sure you want to delete 2 presets \"Preset 0\" and \"Preset 12\" ?";
    EXPECT_EQ(two, mInfo->DeletePresets(1));
    EXPECT_EQ(std::vector<std::string>{two}, asked);
    EXPECT_EQ(-1, rowOf("Preset 0"));
    EXPECT_EQ(-1, rowOf("Preset 12"));
    EXPECT_EQ(std::vector<int>{rowOf("Preset 3")}, mList->GetSelection());
    EXPECT_TRUE(toLoad.empty()) << toLoad.front();

    // The loaded "Preset 6", alone in the user's "Pack 6".
    auto* userPacks = Get<Lib::SmartFilledComponent>("User Packs Filter");
    const auto listsPack6 = [&] {
        const auto items = userPacks->GetItems();
        return std::find(items.begin(), items.end(), "Pack 6") != items.end();
    };
    ASSERT_TRUE(listsPack6());
    load("Preset 6");
    const std::string path =
        controller.GetResults()[static_cast<size_t>(rowOf("Preset 6"))].filePath;
    toLoad.clear();
    EXPECT_EQ("Are you sure you want to delete 1 preset \"Preset 6\" ?", mInfo->DeletePresets(1));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(-1, rowOf("Preset 6"));
    EXPECT_FALSE(listsPack6()) << "the emptied user pack is still listed";
    EXPECT_EQ(std::vector<int>{0}, mList->GetSelection());
    EXPECT_EQ(std::vector<std::string>{controller.GetResults()[0].filePath}, toLoad);
    EXPECT_EQ(controller.GetResults()[0].id.name, mName->GetText());
}

// A playlist dragged into a gap of the numbering: "In playlists" in the information panel shows
// its new number at once, as the skin connects the panel's "UpdatePresetInfo" to it.
TEST_F(InfoPanelEditTest, APlaylistReorderShowsItsNewNumberInTheInformationPanel)
{
    auto& controller = Controller();
    auto& playlists = *Get<Lib::PlaylistComponent>("Playlists Filter");
    Listen<Lib::DeclarativeUI::e_void_void>(playlists, "UpdatePresetInfo", [this] {
        mInfo->CallSlot<void()>("UpdatePresetInfo");
    });
    const int user = RowWhere(false);
    ASSERT_GE(user, 0);
    const Lib::PresetResultEntry entry = controller.GetResults()[static_cast<size_t>(user)];
    controller.AddPlaylist("First", 0, false);
    controller.AddPlaylist("Live", 2, false);
    controller.AddPresetToPlaylist(controller.GetPresetFilePath(entry.id), 2, 0);
    playlists.RebuildRows();
    Select(user);
    auto* viewer = Get<Lib::SmartFilledComponent>("Playlists Viewer");
    EXPECT_EQ(std::vector<std::string>{"3 - Live"}, viewer->GetItems());

    // "Live" (row 1, idx 2) dropped in the upper third of its own row moves to idx 1.
    Lib::EditableButton& row = *playlists.GetItemButton(1);
    playlists.itemDropped(juce::DragAndDropTarget::SourceDetails(
        juce::var(Lib::PlaylistComponent::kPlaylistDragDescription), &row, {2, row.getY() + 1}));
    ASSERT_EQ(1, controller.GetPlaylists()[1].idx);
    EXPECT_EQ(std::vector<std::string>{"2 - Live"}, viewer->GetItems());
}

}  // namespace
