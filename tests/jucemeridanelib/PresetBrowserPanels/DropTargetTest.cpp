// The preset drop zones over the browser panel: one dragged row is announced with its file and
// the zone's slot, several are refused, and the zone's flash fades in ten steps, then leaves
// the zone at rest.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Panels/DropPresetComponent.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

TEST_F(BrowserPanelTest, ADropZoneAnnouncesOneDraggedPresetWithItsSlot)
{
    OpenLibrary(20);
    BuildOrFail(BrowserPanelSkin(), BrowserConstants());
    auto& list = *Get<Lib::PresetBrowserResultList>("PRL Body");
    ASSERT_GE(list.GetRowCount(), 3);
    std::vector<std::pair<std::string, int>> announced;
    Lib::DropPresetComponent main("Main Drop", *mController, 0);
    Lib::DropPresetComponent slot2("Slot 2 Drop", *mController, 2);
    for (Lib::DropPresetComponent* zone : {&main, &slot2})
    {
        Lib::DeclarativeUI::SignalSlotInfo info;
        ASSERT_TRUE(zone->GetSignal("SlotToLoad", info));
        boost::any_cast<Lib::DeclarativeUI::SignalVoidStringInt*>(info.mHolder)
            ->connect(
                [&](const std::string& path, int slot) { announced.emplace_back(path, slot); });
    }

    list.SetSelection({2}, false);
    EXPECT_EQ(2, main.AcceptedRow(list));
    EXPECT_EQ(2, slot2.AcceptedRow(list));
    EXPECT_TRUE(slot2.DropRow(slot2.AcceptedRow(list)));
    const std::string path = mController->GetPresetFilePath(mController->GetResults()[2].id);
    ASSERT_EQ(1u, announced.size());
    EXPECT_EQ(std::make_pair(path, 2), announced.front());
    EXPECT_FALSE(path.empty());

    list.SetSelection({0, 1}, false);
    EXPECT_EQ(-1, main.AcceptedRow(list));
    EXPECT_FALSE(main.DropRow(-1));
    EXPECT_EQ(1u, announced.size());

    // The flash: ten fading steps on the main zone; a slot zone ignores value 1.
    main.SetDragColour(juce::Colour(0xFF40A0E0u));
    main.StartDraggingPreset(1);
    std::vector<float> alphas;
    for (int tick = 0; tick < 12; ++tick)
    {
        main.Tick();
        alphas.push_back(main.GetOverlay().getFloatAlpha());
    }
    EXPECT_NEAR(1.0f, alphas.front(), 0.01f);
    EXPECT_NEAR(0.1f, alphas[9], 0.01f);
    // A drag that never reached the zone (no enter, exit or drop) leaves no tint behind once
    // the flash is over.
    EXPECT_TRUE(main.GetOverlay().isTransparent()) << main.GetOverlay().toString();
    EXPECT_EQ(0.0f, alphas[10]);
    slot2.SetDragColour(juce::Colour(0xFF40A0E0u));
    slot2.StartDraggingPreset(1);
    slot2.Tick();
    EXPECT_TRUE(slot2.GetOverlay().isTransparent());
}

TEST_F(BrowserPanelTest, ADropZoneTakesItsDragColourFromItsNodeOrItsPredefinedStyle)
{
    OpenLibrary(2);
    // The zones of the skin get the colour its element reads.
    std::map<std::string, juce::Colour> colours;
    mBuilder->AddComponentElement(
        Lib::DropPresetComponent::kElement,
        {[&](Meridane::XmlNode* node, const std::string& title,
             Lib::DeclarativeUI::UIBuilder& builder) -> Lib::DeclarativeUI::SmartComponent* {
             colours[title] = Lib::DropPresetComponent::ReadDragColour(node, builder.GetContext());
             return new Lib::DropPresetComponent(title, *mController, 0);
         },
         false});
    BuildOrFail(R"(
        <droppresetcomponent title="Styled" predefined-style="drop" x="0" y="0" w="50" h="20"/>
        <droppresetcomponent title="Own" predefined-style="drop" fg_drag_color="BROWSER_GLOB_COLOR_1"
                             x="0" y="20" w="50" h="20"/>
        <droppresetcomponent title="Plain" x="0" y="40" w="50" h="20"/>)",
                BrowserConstants() + R"(<predefined-styles>
                    <predefined-style title="drop" fg_drag_color="BROWSER_GLOB_COLOR_6"/>
                  </predefined-styles>)");
    EXPECT_EQ(juce::Colour(kSelectedText), colours["Styled"]);
    EXPECT_EQ(juce::Colour(kText), colours["Own"]);
    EXPECT_EQ(juce::Colour(Lib::DropPresetComponent::kNoDragColour), colours["Plain"]);
}

}  // namespace
