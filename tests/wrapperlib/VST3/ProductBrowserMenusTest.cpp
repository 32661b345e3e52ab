// The preset bar of the product's skin, built by the controller's UI builder over the real edit
// controller and a small preset library: its type, results and settings menus as the skin sizes
// them ("popup-item-height" on the bar, the buttons' widths) and the settings button on while
// its menu is open.

#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"
#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

namespace {

class ProductBrowserMenusTest : public EditorBindingTest
{
protected:
    ProductBrowserMenusTest()
    {
        auto& resources = *Meridane::CSingleton<Meridane::Resources>::GetInstance();
        resources.AddNewResourcesPath(std::string(TARNIX_BINARY_DIR) + "/resources/");
        Meridane::CSingleton<Lib::MeridaneImageManager>::GetInstance()->SetImageSizeName("1x");
        const std::string root = mFolder / "Presets";
        GenerateLibrary(root, 12);
        Lib::IPresetManager& presets = mController->GetStatePresetManager();
        presets.SetPresetFolder(root);
        presets.CreatePresetBrowserController(root + "/db.db3", {"Tarnix"}, "Tarnix",
                                              ControllerOptions(nullptr, true, false));
    }

    template <typename Widget>
    Widget& Get(const std::string& name)
    {
        auto* widget = dynamic_cast<Widget*>(mBuilder->GetComponent(name));
        EXPECT_NE(nullptr, widget) << name;
        return *widget;
    }

    LogCapture mLog;
};

// The skin's bar is 24 pixels high with "popup-item-height" 24: every menu's items are 24 high.
// The type menu is attached to the type button and as wide as it; the results menu at least as
// wide as the preset button, the settings menu as the settings button, which is on while its
// menu is open.
TEST_F(ProductBrowserMenusTest, TheBarsMenusTakeTheSkinsItemHeightAndTheirButtonsWidths)
{
    ASSERT_TRUE(
        mBuilder->BuildUI(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3_gui.xml", "", true))
        << mLog.Text();
    auto& bar = Get<Lib::BrowserToolbarPreset>("BrowserToolbar");
    auto& type = Get<Lib::Button>("Toolbar_Preset_Type");
    auto& preset = Get<Lib::Button>("Toolbar_Preset_Preset");
    auto& settings = Get<Lib::Button>("Toolbar_Settings_Button");
    ASSERT_FALSE(HasFailure());
    constexpr int kItemHeight = 24;
    ASSERT_EQ(kItemHeight, bar.getHeight());

    ScriptedMenuRunner menus;
    std::vector<bool> settingsOn;
    menus.mChoose = [&](const ScriptedMenuRunner::MenuDescription&) {
        settingsOn.push_back(settings.GetToggleState());
        return 0;
    };
    bar.ShowTypeMenu();
    bar.ShowResultsMenu();
    bar.onSmartComponentClicked(&settings,
                                juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                                 {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &settings,
                                                 &settings, juce::Time(), {}, juce::Time(), 1,
                                                 false));
    ASSERT_EQ(3u, menus.mShown.size());
    const auto& typeMenu = menus.mShown[0];
    EXPECT_EQ(&type, menus.mTargets[0]);
    EXPECT_EQ(type.getWidth(), typeMenu.mMinimumWidth);
    EXPECT_EQ(kItemHeight, typeMenu.mStandardItemHeight);
    EXPECT_FALSE(typeMenu.mEntries.empty());
    EXPECT_EQ(&preset, menus.mTargets[1]);
    EXPECT_GE(menus.mShown[1].mMinimumWidth, preset.getWidth());
    EXPECT_EQ(kItemHeight, menus.mShown[1].mStandardItemHeight);
    EXPECT_EQ(&settings, menus.mTargets[2]);
    EXPECT_GE(menus.mShown[2].mMinimumWidth, settings.getWidth());
    EXPECT_EQ(kItemHeight, menus.mShown[2].mStandardItemHeight);
    EXPECT_EQ((std::vector<bool>{false, false, true}), settingsOn);
    EXPECT_FALSE(settings.GetToggleState());
}

}  // namespace
