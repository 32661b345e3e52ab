// The playlists panel over a generated library and the real controller: adding after the last
// playlist, the " + " row disabled once idx 127 is used, deletion after the user confirms (from
// the timer), and presets dropped after the last filled slot, refused by factory playlists.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"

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

}  // namespace
