// The information panel over the browser panel and the real controller: a multiple selection,
// deleting after the question (refused for factory presets outside sound-design mode), and the
// favourite mark.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ("Are you sure you want to delete 1 preset ?", mInfo->DeletePresets(1));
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
