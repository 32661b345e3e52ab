// The preset bar of the product's skin, built by the controller's UI builder over the real edit
// controller and a small preset library: its type, results and settings menus as the skin sizes
// them ("popup-item-height" on the bar, the buttons' widths) and the settings button on while
// its menu is open. Every other menu of the editor (the combo boxes, the macros' targets, the
// results' column menu, the information panel's combo boxes) takes the skin's item height and
// face, the modulation lists offer "None" first, and the information panel's combo boxes drop
// down as wide as the box, in one column of items as tall as it.

#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"
#include "jucemeridanelib/PresetBrowser/Panels/BrowserToolbarPreset.h"
#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultListHeader.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"
#include "wrapperlib/Editor/ParamSelector.h"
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

    // A left click's event on a component.
    static juce::MouseEvent ClickOn(juce::Component& component)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {},
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f,
                                0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time(), {},
                                juce::Time(), 1, false);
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

// Every menu of the editor as a person meets it: its items one row of the skin high (the height
// the menu asks for, else the look and feel's for every menu), their text in the skin's face at
// half that height; the modulation sources and destinations offer "None" first; the
// information panel's type box drops down under itself, as wide as the box, in one column of
// items as tall as the box.
TEST_F(ProductBrowserMenusTest, EveryMenuOfTheEditorTakesTheSkinsItemHeightAndFace)
{
    ASSERT_TRUE(
        mBuilder->BuildUI(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3_gui.xml", "", true))
        << mLog.Text();
    constexpr int kItemHeight = 24;
    Lib::ALookAndFeel& lookAndFeel = *Meridane::CSingleton<Lib::ALookAndFeel>::GetInstance();
    // The skin's face: that of its labels.
    EXPECT_EQ(Get<Lib::DeclarativeUI::SmartComponent>("ProductKind").GetFont().getTypefaceName(),
              lookAndFeel.getPopupMenuFont().getTypefaceName());
    ASSERT_FALSE(HasFailure());

    ScriptedMenuRunner menus;
    const auto shown = [&](const std::string& name, const std::function<void()>& open) {
        const std::size_t before = menus.mShown.size();
        open();
        EXPECT_EQ(before + 1, menus.mShown.size()) << name << " showed no menu";
        return menus.mShown.size() > before ? menus.mShown.back()
                                            : ScriptedMenuRunner::MenuDescription();
    };
    const auto itemHeight = [&](const ScriptedMenuRunner::MenuDescription& menu) {
        return menu.mStandardItemHeight > 0 ? menu.mStandardItemHeight
                                            : lookAndFeel.GetPopupItemHeight();
    };
    const auto firstItem = [](const ScriptedMenuRunner::MenuDescription& menu) {
        for (const auto& entry : menu.mEntries)
            if (entry.mKind == ScriptedMenuRunner::MenuEntry::Kind::kItem)
                return entry.mText;
        return std::string();
    };

    // The combo boxes of the panel and the pages, and what each lists first.
    struct Combo
    {
        const char* mName;
        const char* mFirst;  // null: not checked
    };
    for (const Combo& combo :
         {Combo{"Osc1Wave", nullptr}, Combo{"MidiChannel", nullptr}, Combo{"Route1Source", "None"},
          Combo{"Route8Source", "None"}, Combo{"Route1Destination", "None"},
          Combo{"Curve1Destination", "None"}})
    {
        auto& box = Get<Lib::Combobox>(combo.mName);
        if (HasFailure())
            return;
        const auto menu = shown(combo.mName, [&] { box.mouseDown(ClickOn(box)); });
        EXPECT_EQ(kItemHeight, itemHeight(menu)) << combo.mName;
        if (combo.mFirst != nullptr)
        {
            EXPECT_EQ(combo.mFirst, firstItem(menu)) << combo.mName;
        }
    }
    // A "None" chosen first in the list is the parameter's "None".
    auto& source = Get<Lib::Combobox>("Route1Source");
    menus.ChooseText("None");
    source.mouseDown(ClickOn(source));
    EXPECT_EQ("None", source.GetParameterController(0)->GetDisplayText());
    menus.mChoose = nullptr;

    // A macro's target row.
    auto& target = Get<Meridane::WrapperLib::ParamSelector>("Macro1Target2");
    const auto targets = shown("Macro1Target2", [&] { target.mouseDown(ClickOn(target)); });
    EXPECT_EQ(kItemHeight, itemHeight(targets));
    EXPECT_FALSE(targets.mEntries.empty());

    // The results' column menu (Type, Sound Designer, Favorite, Bank).
    auto& header = Get<Lib::PresetBrowserResultListHeader>("PRL Header");
    auto& columns = Get<Lib::DeclarativeUI::SmartComponent>("PRL Header Sel Button");
    const auto columnMenu =
        shown("PRL Header", [&] { header.onSmartComponentClicked(&columns, ClickOn(columns)); });
    EXPECT_EQ(kItemHeight, itemHeight(columnMenu));
    EXPECT_EQ("Type", firstItem(columnMenu));

    // The information panel's type box.
    auto& typeBox = Get<Lib::BrowserCombobox>("Preset Type Selector");
    auto& dropButton = Get<Lib::DeclarativeUI::SmartComponent>("info type button");
    const auto types = shown("Preset Type Selector", [&] {
        typeBox.onSmartComponentClicked(&dropButton, ClickOn(dropButton));
    });
    EXPECT_EQ(&typeBox, menus.mTargets.back());
    EXPECT_EQ(typeBox.getHeight(), types.mStandardItemHeight);
    EXPECT_EQ(kItemHeight, types.mStandardItemHeight);
    EXPECT_EQ(typeBox.getWidth(), types.mMinimumWidth);
    EXPECT_EQ(1, types.mMaximumColumns);
}

}  // namespace
