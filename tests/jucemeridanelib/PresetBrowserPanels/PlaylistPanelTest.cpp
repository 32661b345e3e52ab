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

}  // namespace
