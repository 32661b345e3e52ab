// The playlists panel over a generated library and the real controller: adding after the last
// playlist, the " + " row disabled once idx 127 is used, deletion after the user confirms (from
// the timer), presets dropped after the last filled slot, refused by factory playlists, and
// renaming and reordering user playlists with their row's edit button and a drag.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

class PlaylistPanelTest : public BrowserPanelTest
{
protected:
    Lib::PlaylistComponent& BuildPanel()
    {
        OpenLibrary(30);
        BuildOrFail(BrowserPanelSkin(), BrowserConstants());
        mPanel = Get<Lib::PlaylistComponent>("Playlists Filter");
        return *mPanel;
    }
    std::vector<int> Indices() const
    {
        std::vector<int> indices;
        for (const auto& playlist : mController->GetPlaylists())
            indices.push_back(playlist.idx);
        return indices;
    }
    // The paths in the playlist's slots, "" for an empty one, up to `count` slots.
    std::vector<std::string> Slots(int idx, int count) const
    {
        std::vector<std::string> slots(static_cast<size_t>(count));
        for (const auto& item : mController->GetPlaylistContent(idx))
            if (item.idx < count)
                slots[static_cast<size_t>(item.idx)] = item.path;
        return slots;
    }

    ScriptedMenuRunner mRunner;
    Lib::PlaylistComponent* mPanel = nullptr;
};

TEST_F(PlaylistPanelTest, NewPlaylistsGoAfterTheLastOneUntilIdx127IsUsed)
{
    auto& panel = BuildPanel();
    const int before = static_cast<int>(Indices().size());
    for (const char* name : {"One", "Two", "Three", "Four"})
        panel.AddItem(name);
    const auto indices = Indices();
    ASSERT_EQ(static_cast<size_t>(before + 4), indices.size());
    EXPECT_EQ(before + 3, indices.back());  // idx 3 after 0, 1 and 2
    EXPECT_EQ("4 - Four", Lib::PlaylistComponent::GetRowText(mController->GetPlaylists().back()));
    auto* add = panel.GetItemButton(panel.GetButtonCount() - 1);
    ASSERT_NE(nullptr, add);
    EXPECT_TRUE(add->isEnabled());

    mController->AddPlaylist("Last", 127, false);
    panel.RebuildRows();
    EXPECT_EQ(-1, panel.GetNextPlaylistIdx());
    EXPECT_FALSE(panel.GetItemButton(panel.GetButtonCount() - 1)->isEnabled());
    panel.AddItem("Refused");
    EXPECT_EQ(indices.size() + 1, Indices().size());
}

TEST_F(PlaylistPanelTest, DeletionWaitsForTheUserAndRunsFromTheTimer)
{
    auto& panel = BuildPanel();
    panel.AddItem("Keep");
    panel.AddItem("Drop");
    const int idx = Indices().back();
    panel.SelectPlaylist(idx);

    mRunner.mDialogScript = [](Lib::DeclarativeUI::IModalDialog& dialog) {
        ClickButtonText(dialog.GetDialogComponent(), "Cancel");
    };
    panel.ConfirmDeletePlaylist(idx);
    EXPECT_EQ(-1, panel.GetPendingDelete());

    mRunner.mDialogScript = [](Lib::DeclarativeUI::IModalDialog& dialog) {
        ClickButtonText(dialog.GetDialogComponent(), "Ok");
    };
    panel.ConfirmDeletePlaylist(idx);
    EXPECT_EQ(idx, panel.GetPendingDelete());
    EXPECT_EQ(idx, Indices().back());  // not yet
    panel.Tick();
    EXPECT_EQ(-1, panel.GetPendingDelete());
    EXPECT_NE(idx, Indices().back());
    EXPECT_EQ(-1, panel.GetSelectedPlaylist());
    EXPECT_EQ(2u, mRunner.mDialogs.size());
}

TEST_F(PlaylistPanelTest, DroppedPresetsFillTheSlotsAfterTheLastFilledOne)
{
    auto& panel = BuildPanel();
    panel.AddItem("Live");
    const int idx = Indices().back();
    const auto& results = mController->GetResults();
    ASSERT_GE(results.size(), 10u);
    for (int slot = 0; slot <= 5; ++slot)
        mController->AddPresetToPlaylist(results[static_cast<size_t>(slot)].filePath, idx, slot);
    panel.RebuildRows();
    const int row = static_cast<int>(Indices().size()) - 1;
    EXPECT_EQ(6, panel.GetNextFreeSlot(idx));

    panel.StartDraggingPresets(3);
    ASSERT_EQ(static_cast<size_t>(row + 1), panel.GetDropAccepted().size());
    EXPECT_TRUE(panel.GetDropAccepted()[static_cast<size_t>(row)]);
    EXPECT_EQ(3, panel.DropPresets(row, {7, 8, 9}));
    const auto slots = Slots(idx, 10);
    for (int slot = 6; slot <= 8; ++slot)
        EXPECT_EQ(mController->GetPresetFilePath(results[static_cast<size_t>(slot + 1)].id),
                  slots[static_cast<size_t>(slot)])
            << slot;
    EXPECT_EQ("", slots[9]);

    // A factory playlist takes nothing, whatever the drag.
    mController->AddPlaylist("Factory Set", idx + 1, true);
    panel.RebuildRows();
    panel.StartDraggingPresets(1);
    EXPECT_FALSE(panel.GetDropAccepted().back());
    EXPECT_EQ(0, panel.DropPresets(row + 1, {1}));
    EXPECT_EQ(-1, panel.GetNextFreeSlot(idx + 5));
}

TEST_F(PlaylistPanelTest, TheEditButtonRenamesAUserPlaylistAndADragMovesOneIntoAGap)
{
    auto& panel = BuildPanel();
    ASSERT_TRUE(Indices().empty());
    for (const char* name : {"Zero", "One", "Two"})
        panel.AddItem(name);
    const auto name = [&](int idx) {
        for (const auto& playlist : mController->GetPlaylists())
            if (playlist.idx == idx)
                return playlist.name;
        return std::string("(none)");
    };
    // Renaming: the edit button puts the name in the row's editor; Return takes the typed
    // name, a name the preset files refuse or Escape change nothing.
    const auto rename = [&](int row, const std::string& typed, bool escape) {
        Lib::EditableButton* button = panel.GetItemButton(row);
        ASSERT_NE(nullptr, button->GetEditButton());
        Click(*button->GetEditButton(), {2.0f, 2.0f});
        ASSERT_TRUE(button->IsEditing());
        EXPECT_EQ(name(row), button->GetTextEditor().GetText());
        button->GetTextEditor().GetEditor().setText(typed);
        if (escape)
            button->textEditorEscapeKeyPressed(button->GetTextEditor().GetEditor());
        else
            button->textEditorReturnKeyPressed(button->GetTextEditor().GetEditor());
    };
    rename(1, "Encore", false);
    EXPECT_EQ("Encore", name(1));
    EXPECT_EQ("2 - Encore", panel.GetItemButton(1)->GetText());
    rename(1, "a/b", false);
    rename(1, "Lost", true);
    EXPECT_EQ("Encore", name(1));
    EXPECT_EQ("2 - Encore", panel.GetItemButton(1)->GetText());
    EXPECT_EQ(-1, panel.GetRenamingRow());
    mController->AddPlaylist("Factory Set", 3, true);
    panel.RebuildRows();
    EXPECT_EQ(nullptr, panel.GetItemButton(3)->GetEditButton());
    EXPECT_NE(nullptr, panel.GetItemButton(2)->GetDeleteButton());

    // Reordering: after idx 1 is gone, "Two" (idx 2, row 1) dragged into the upper third of its
    // own row moves to idx 1 and stays selected; nothing moves onto the first row or without
    // a gap.
    mController->DeletePlaylist(1);
    panel.RebuildRows();
    panel.SelectPlaylist(2);
    const Lib::EditableButton& row1 = *panel.GetItemButton(1);
    const int upper = row1.getY() + 1;
    const int lower = row1.getBottom() - 1;
    EXPECT_EQ(-1, panel.GetInsertIdxAt(lower));
    EXPECT_EQ(-1, panel.GetInsertIdxAt(panel.GetItemButton(0)->getY() + 1));
    EXPECT_FALSE(panel.DropPlaylist(1, panel.GetItemButton(0)->getY() + 1));
    EXPECT_EQ(1, panel.GetInsertIdxAt(upper));
    ASSERT_TRUE(panel.DropPlaylist(1, upper));
    EXPECT_EQ((std::vector<int>{0, 1, 3}), Indices());
    EXPECT_EQ("Two", name(1));
    EXPECT_EQ(1, panel.GetSelectedPlaylist());
    EXPECT_FALSE(panel.GetDraggingLine().isVisible());
    EXPECT_EQ(-1, panel.GetInsertIdxAt(panel.GetItemButton(1)->getY() + 1));
}

// Names typed into the " + " row and into a rename's editor keep to at most 21 characters of
// letters, digits and "._- (){}[]&'": the others never reach the editor, and a name outside them
// given to the panel otherwise is refused. A longer name stored before (a playlist file's) is
// shown whole and stays as it is when its rename changes nothing.
TEST_F(PlaylistPanelTest, TypedNamesTakeAtMost21AllowedCharactersAndStoredNamesStay)
{
    auto& panel = BuildPanel();
    ASSERT_TRUE(Indices().empty());
    const auto type = [](Lib::EditableButton& button, const std::string& text) {
        button.SetToggleState(true);
        button.StartEditing();
        juce::TextEditor& editor = button.GetTextEditor().GetEditor();
        editor.selectAll();
        editor.insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
        button.textEditorReturnKeyPressed(editor);
    };
    type(*panel.GetItemButton(panel.GetButtonCount() - 1), "Live/Set+Mix=Ballads & (Encores) 2026");
    ASSERT_EQ(1u, mController->GetPlaylists().size());
    EXPECT_EQ("LiveSetMixBallads & (", mController->GetPlaylists()[0].name);

    panel.StartRename(0);
    ASSERT_EQ(0, panel.GetRenamingRow());
    type(*panel.GetItemButton(0), "Encore/Two+Three=Four and more");
    EXPECT_EQ("EncoreTwoThreeFour an", mController->GetPlaylists()[0].name);

    for (const std::string& refused :
         {std::string("a/b"), std::string("x=y"), std::string(22, 'x')})
        panel.AddItem(refused);
    EXPECT_EQ(1u, mController->GetPlaylists().size());
    EXPECT_EQ(" + ", panel.GetItemButton(panel.GetButtonCount() - 1)->GetText());

    const std::string stored = "A stored name/of forty-one+chars = long";
    mController->AddPlaylist(stored, 1, false);
    panel.RebuildRows();
    EXPECT_EQ("2 - " + stored, panel.GetItemButton(1)->GetText());
    panel.StartRename(1);
    Lib::EditableButton& row = *panel.GetItemButton(1);
    EXPECT_EQ(stored, row.GetTextEditor().GetText());
    row.textEditorReturnKeyPressed(row.GetTextEditor().GetEditor());
    EXPECT_EQ(stored, mController->GetPlaylists()[1].name);
    EXPECT_EQ("2 - " + stored, panel.GetItemButton(1)->GetText());
}

}  // namespace

namespace {

// Studio view: on, the first playlist with no slot chosen and the first instrument; off, no
// playlist; switching the instrument turns it on and announces it; the next instrument skips
// the rows that are no standard instrument; a slot chosen again announces nothing.
TEST_F(PlaylistPanelTest, StudioViewChoosesThePlaylistAndStepsThroughStandardInstruments)
{
    auto& panel = BuildPanel();
    panel.AddItem("First");
    panel.AddItem("Second");
    int announced = 0;
    int switched = 0;
    std::vector<int> instruments;
    Lib::DeclarativeUI::SignalSlotInfo info;
    ASSERT_TRUE(panel.GetSignal("MouseDownVoid", info));
    boost::any_cast<Lib::DeclarativeUI::SignalVoidVoid*>(info.mHolder)->connect([&] {
        ++announced;
    });
    ASSERT_TRUE(panel.GetSignal("StudioViewSwitchInstrument", info));
    boost::any_cast<Lib::DeclarativeUI::SignalVoidVoid*>(info.mHolder)->connect([&] {
        ++switched;
    });
    ASSERT_TRUE(panel.GetSignal("StudioViewSwitchInstrument_Id", info));
    boost::any_cast<Lib::DeclarativeUI::SignalVoidInt*>(info.mHolder)->connect([&](int row) {
        instruments.push_back(row);
    });
    panel.SelectPlaylist(1);
    panel.SetSelectedEntry(4);
    ASSERT_EQ(1, announced);
    panel.SetSelectedEntry(4);
    EXPECT_EQ(1, announced);

    panel.CallSlot<void(int)>("SetStudioView", 1);
    EXPECT_TRUE(panel.IsStudioView());
    EXPECT_EQ(0, panel.GetSelectedPlaylist());
    EXPECT_EQ(-1, panel.GetSelectedEntry());
    EXPECT_EQ(0, panel.GetStudioInstrument());
    EXPECT_EQ(2, announced);
    panel.CallSlot<void(int)>("SetStudioView", 0);
    EXPECT_FALSE(panel.IsStudioView());
    EXPECT_EQ(-1, panel.GetSelectedPlaylist());
    EXPECT_EQ(3, announced);

    panel.CallSlot<void(int)>("StudioViewSwitchInstrument", 0);
    EXPECT_FALSE(panel.IsStudioView());
    EXPECT_EQ(0, switched);
    panel.CallSlot<void(int)>("StudioViewSwitchInstrument", 18);
    EXPECT_TRUE(panel.IsStudioView());
    EXPECT_EQ(18, panel.GetStudioInstrument());
    EXPECT_EQ(0, panel.GetSelectedEntry());
    EXPECT_EQ(1, switched);
    EXPECT_EQ(4, announced);
    panel.NextStudioInstrument();
    EXPECT_EQ(2, panel.GetStudioInstrument());  // 19, 0 and 1 are no standard instrument
    EXPECT_EQ(std::vector<int>{2}, instruments);
}

// A drag of presets: the rows that can take them flash in the active colour, fading in ten
// steps, then show their own colour; the accepting row under the pointer takes the hover
// colour, the others their own.
TEST_F(PlaylistPanelTest, ADragFlashesTheRowsThatTakeThePresetsAndTheHoveredOneHovers)
{
    OpenLibrary(30);
    std::string skin = BrowserPanelSkin();
    const std::string list = R"(<playlistcomponent title="Playlists Filter")";
    skin.replace(skin.find(list), list.size(),
                 list + R"( item-active-color="FF2080C0" item-hover-color="FFC08020")"
                        R"( item-bg-color="FF101010")");
    BuildOrFail(skin, BrowserConstants());
    auto& panel = *Get<Lib::PlaylistComponent>("Playlists Filter");
    panel.AddItem("Open");
    mController->AddPlaylist("Factory Set", Indices().back() + 1, true);
    panel.RebuildRows();
    const juce::Colour active(0xFF2080C0u);
    const juce::Colour background(0xFF101010u);
    auto* open = panel.GetItemButton(0);
    auto* factory = panel.GetItemButton(1);

    panel.StartDraggingPresets(2);
    std::vector<float> alphas;
    for (int tick = 0; tick < 11; ++tick)
    {
        panel.Tick();
        alphas.push_back(open->GetBackgroundColour().getFloatAlpha());
        EXPECT_EQ(background, factory->GetBackgroundColour()) << tick;
    }
    EXPECT_NEAR(1.0f, alphas[0], 0.01f);
    EXPECT_NEAR(0.5f, alphas[5], 0.01f);
    EXPECT_NEAR(0.1f, alphas[9], 0.01f);
    EXPECT_EQ(background, open->GetBackgroundColour());

    panel.HighlightDropTargets(open->getY() + 2, 2);
    EXPECT_EQ(juce::Colour(0xFFC08020u), open->GetBackgroundColour());
    panel.HighlightDropTargets(factory->getY() + 2, 2);
    EXPECT_EQ(background, open->GetBackgroundColour());
    EXPECT_EQ(background, factory->GetBackgroundColour());
    panel.SelectPlaylist(Indices().front());
    panel.RestoreRowColours();
    EXPECT_EQ(active, open->GetBackgroundColour());
}

// The deletion's question is the skin's dialog: a browser without it stops the build.
TEST_F(PlaylistPanelTest, ABrowserWithoutTheDeleteDialogStopsTheBuild)
{
    OpenLibrary(10);
    EXPECT_FALSE(
        Build(Skin(BrowserPanelSkin("missing playlist delete dialog"), BrowserConstants())));
    EXPECT_NE(std::string::npos,
              BuildError().find("Missing mandatory delete dialog in PresetBrowser"))
        << BuildError();
}

}  // namespace
