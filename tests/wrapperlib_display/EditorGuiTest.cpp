// The GUI the controller owns besides the view: the main GUI's bounds files (the user's data
// folder before the resources, written only there) and the GUIs of extra slots built from
// their instruments' descriptions into the main GUI.

#include "EditorTestSupport.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "jucemeridanelib/widgets/windows/DebugToolbar.h"
#include "wrapperlib/Presets/PresetManager.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;
using Meridane::JuceMeridaneLib::DeclarativeUI::UIBuilder;
using Meridane::WrapperLib::JucedViewComp;

namespace {

constexpr const char* kSlotInstrument = "Ostral V2";

// A slot GUI: a knob the root's "MouseDown" signal writes its text into, the top and bottom
// toolbar parts, and a message display.
std::string SlotGui(bool withToolbars = true)
{
    const std::string toolbars = R"(
    <label title="toolbarfile" x="0" y="0" w="600" h="40">
      <label title="Toolbar_BG" x="0" y="0" w="600" h="40">
        <label title="Toolbar_Specific" x="20" y="0" w="200" h="40"/>
      </label>
    </label>
    <label title="bottomtoolbarfile" x="0" y="360" w="600" h="40">
      <label title="Toolbar_bottom_BG" x="0" y="0" w="600" h="40">
        <label title="Toolbar_bottom_Specific" x="0" y="0" w="300" h="40"/>
      </label>
    </label>
    <label title="Message Manager" x="300" y="360" w="100" h="40"/>)";
    return R"(<?xml version="1.0"?>
<rootnode>
  <components x="0" y="0" w="600" h="400">
    <label title="SlotKnob" x="10" y="60" w="50" h="50"/>)" +
           (withToolbars ? toolbars : std::string()) + R"(
  </components>
  <actions>
    <connect title="FromRoot" src="View Component" signal="MouseDown" dest="SlotKnob" slot="SetText"/>
  </actions>
</rootnode>
)";
}

class EditorGuiTest : public EditorTest
{
protected:
    // The user's data folder of this test program's product.
    std::string UserFolder() const { return mFolder / "data/Meridane/wrapperlib_display_tests"; }
    static std::size_t Components(const std::string& text)
    {
        return static_cast<std::size_t>(CountOf(text, "<component "));
    }
    // A multi preset whose slot 1 holds the instrument, as the current preset.
    static void PlaceInSlot1(BaseController& ioController, const std::string& inInstrument)
    {
        Meridane::JuceMeridaneLib::PresetData multi;
        multi.slotChildren.resize(1);
        multi.slotChildren[0].instrument = static_cast<int32_t>(
            Meridane::JuceMeridaneLib::GetInstrumentIndexFromFullName(inInstrument));
        ioController.GetStatePresetManager().SetCurrentPreset(multi);
    }
    static SmartComponent* Find(BaseController& ioController, const std::string& inName)
    {
        return ioController.GetRootComponent()->FindChildComponent(inName, true, 1);
    }
};

}  // namespace

TEST_F(EditorGuiTest, BoundsFilesAreReadFromTheUserFirstAndWrittenOnlyThere)
{
    WriteResource(std::string(kProduct) + "_gui.xml",
                  EditorGui(R"(<label title="Knob" x="100" y="100" w="50" h="50"/>)"));
    WriteResource(std::string(kProduct) + "_2x_bounds.xml",
                  R"(<rootnode><component title="JUCED_VIEW_COMP">
                       <component title="Knob" x="200" y="300"/></component></rootnode>)");
    auto controller = MakeEditorController();
    ASSERT_TRUE(controller->BuildMainGui());
    UIBuilder* builder = controller->GetGuiBuilder(0);
    SmartComponent* knob = builder->GetComponent("Knob");
    const std::string userFile = UserFolder() + "/Editor_1x_bounds.xml";

    // A resolution without a bounds file: nothing moves, and the user's folder gets a file
    // holding only the root's entry; the resources stay as they are.
    builder->SetResolution("1x");
    EXPECT_EQ("1x", controller->GetRootComponent()->GetResolutionName());
    EXPECT_EQ(juce::Point<int>(100, 100), knob->getPosition());
    ASSERT_TRUE(std::filesystem::exists(userFile));
    EXPECT_EQ(1u, Components(ReadFile(userFile)));
    EXPECT_FALSE(std::filesystem::exists(mResources + "/Editor_1x_bounds.xml"));

    // The first save of a resolution writes every position.
    knob->setTopLeftPosition(300, 200);
    EXPECT_TRUE(controller->SaveBounds("1x"));
    EXPECT_NE(std::string::npos, ReadFile(userFile).find("title=\"Knob\" x=\"300.000000\""));
    knob->setTopLeftPosition(5, 5);
    EXPECT_TRUE(controller->LoadBounds("1x"));
    EXPECT_EQ(juce::Point<int>(300, 200), knob->getPosition());

    // Reset: only the root's entry again; what is on screen stays.
    EXPECT_TRUE(controller->ResetBounds("1x"));
    EXPECT_EQ(1u, Components(ReadFile(userFile)));
    knob->setTopLeftPosition(7, 7);
    EXPECT_TRUE(controller->LoadBounds("1x"));
    EXPECT_EQ(juce::Point<int>(7, 7), knob->getPosition());

    // The shipped file of a resolution is read until the user saves one, which then wins.
    builder->SetResolution("2x");
    EXPECT_EQ(juce::Point<int>(200, 300), knob->getPosition());
    knob->setTopLeftPosition(400, 500);
    EXPECT_TRUE(controller->SaveBounds("2x"));
    knob->setTopLeftPosition(1, 1);
    EXPECT_TRUE(controller->LoadBounds("2x"));
    EXPECT_EQ(juce::Point<int>(400, 500), knob->getPosition());
    EXPECT_NE(std::string::npos,
              ReadFile(mResources + "/Editor_2x_bounds.xml").find("x=\"200\" y=\"300\""));

    // An unreadable position is skipped without taking the editor down.
    WriteFile(userFile, R"(<rootnode><component title="JUCED_VIEW_COMP">
                             <component title="Knob" x="12,5" y="oops"/></component></rootnode>)");
    EXPECT_TRUE(controller->LoadBounds("1x"));
    EXPECT_EQ(juce::Point<int>(400, 500), knob->getPosition());

    // A user folder that cannot be written: the save says so.
    std::filesystem::remove_all(UserFolder());
    WriteFile(UserFolder(), "a file where the folder should be");
    EXPECT_FALSE(controller->SaveBounds("1x"));
    std::filesystem::remove(UserFolder());
    Terminate(controller);
}

TEST_F(EditorGuiTest, AMultiPresetBuildsTheSlotsGuiIntoTheMainGui)
{
    WriteResource(std::string(kSlotInstrument) + "_gui.xml", SlotGui());
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    PlaceInSlot1(*controller, kSlotInstrument);
    controller->RebuildSlotGui(1);
    EXPECT_EQ(kSlotInstrument, controller->GetSlotGuiName(1));

    SmartComponent* slotRoot = Find(*controller, "Slot 1 View Comp");
    ASSERT_NE(nullptr, slotRoot);
    EXPECT_EQ(Find(*controller, "Slot 1 View"), slotRoot->getParentComponent());
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 600, 400), slotRoot->getBounds());

    // The toolbar parts now sit in the main GUI's hosts: the top one as wide as its part, the
    // bottom one a pixel narrower; the slot's message display joins the main toolbar.
    UIBuilder* main = controller->GetGuiBuilder(0);
    UIBuilder* slot = controller->GetGuiBuilder(1);
    ASSERT_NE(nullptr, slot);
    SmartComponent* topHost = main->GetComponent("Slot 1 Toolbar_Specific");
    SmartComponent* bottomHost = main->GetComponent("Slot 1 Toolbar_bottom_Specific");
    ASSERT_NE(nullptr, topHost->FindChildComponent("Toolbar_Specific", false, 1));
    EXPECT_EQ(200, topHost->getWidth());
    EXPECT_EQ(0, topHost->FindChildComponent("Toolbar_Specific", false, 1)->getX());
    ASSERT_NE(nullptr, bottomHost->FindChildComponent("Toolbar_bottom_Specific", false, 1));
    EXPECT_EQ(299, bottomHost->getWidth());
    EXPECT_FALSE(slot->GetComponent("toolbarfile")->isVisible());
    EXPECT_EQ(main->GetComponent("Toolbar_bottom_Instruments_1"),
              slot->GetComponent("Message Manager")->getParentComponent());

    // The slot's description reaches the root's signals.
    JucedViewComp* root = controller->GetRootComponent();
    EXPECT_EQ(1u, root->GetConnections().size());
    root->CallSlot<void()>("SimulateMouseDown");
    EXPECT_EQ("JUCED_VIEW_COMP", slot->GetComponent("SlotKnob")->GetText());

    // The same instrument again: nothing is rebuilt.
    controller->RebuildSlotGui(1);
    EXPECT_EQ(slotRoot, Find(*controller, "Slot 1 View Comp"));

    // Unloaded: the root's signals reach none of its widgets, the hosts hold no part.
    controller->UnloadSlotGui(1);
    EXPECT_EQ("", controller->GetSlotGuiName(1));
    EXPECT_EQ(nullptr, controller->GetGuiBuilder(1));
    EXPECT_TRUE(root->GetConnections().empty());
    EXPECT_EQ(0, Find(*controller, "Slot 1 View")->GetNbChildren());
    EXPECT_EQ(nullptr, topHost->FindChildComponent("Toolbar_Specific", false, 1));
    EXPECT_EQ(nullptr, bottomHost->FindChildComponent("Toolbar_bottom_Specific", false, 1));
    root->CallSlot<void()>("SimulateMouseDown");

    view = nullptr;
    Terminate(controller);
}

TEST_F(EditorGuiTest, ASlotWithoutToolbarsKeepsTheMainGuisHostsAsTheyAre)
{
    WriteResource(std::string(kSlotInstrument) + "_gui.xml", SlotGui(false));
    auto controller = MakeEditorController();
    ASSERT_TRUE(controller->BuildMainGui());
    PlaceInSlot1(*controller, kSlotInstrument);
    controller->RebuildSlotGui(1);
    EXPECT_EQ(kSlotInstrument, controller->GetSlotGuiName(1));
    SmartComponent* topHost = controller->GetGuiBuilder(0)->GetComponent("Slot 1 Toolbar_Specific");
    EXPECT_EQ(10, topHost->getWidth());
    EXPECT_EQ(0, topHost->GetNbChildren());
    Terminate(controller);
}

TEST_F(EditorGuiTest, AnotherInstrumentLoadedOnASlotTakesThePreviousOnesGuiAway)
{
    WriteResource(std::string(kSlotInstrument) + "_gui.xml", SlotGui());
    auto controller = MakeEditorController();
    ASSERT_TRUE(controller->BuildMainGui());
    const auto row = static_cast<int32_t>(
        Meridane::JuceMeridaneLib::GetInstrumentIndexFromFullName(kSlotInstrument));
    controller->LoadSlotInstrument(1, row);
    PlaceInSlot1(*controller, kSlotInstrument);
    controller->RebuildSlotGui(1);
    ASSERT_EQ(kSlotInstrument, controller->GetSlotGuiName(1));
    SmartComponent* topHost = controller->GetGuiBuilder(0)->GetComponent("Slot 1 Toolbar_Specific");
    ASSERT_NE(nullptr, topHost->FindChildComponent("Toolbar_Specific", false, 1));

    // The same instrument again keeps it; another one unloads it before its own is built.
    controller->LoadSlotInstrument(1, row);
    EXPECT_EQ(kSlotInstrument, controller->GetSlotGuiName(1));
    controller->LoadSlotInstrument(1, row + 1);
    EXPECT_EQ("", controller->GetSlotGuiName(1));
    EXPECT_EQ(nullptr, controller->GetGuiBuilder(1));
    EXPECT_EQ(nullptr, topHost->FindChildComponent("Toolbar_Specific", false, 1));
    Terminate(controller);
}

TEST_F(EditorGuiTest, ASlotDescriptionThatDoesNotBuildIsReported)
{
    WriteResource(std::string(kSlotInstrument) + "_gui.xml",
                  "<rootnode><components x='0' y='0' w='10' h='10'><unknown-widget title='W' "
                  "x='0' y='0' w='1' h='1'/></components></rootnode>");
    ScopedLogConfig config("gui debug\n");
    LogCapture log;
    auto controller = MakeEditorController();
    ASSERT_TRUE(controller->BuildMainGui());
    IntRecorder failures;
    ASSERT_TRUE(
        Meridane::JuceMeridaneLib::DeclarativeUI::SignalConnector(controller->GetRootComponent(),
                                                                  &failures)
            .Connect("SlotBuildGuiFailed", "Record"));
    PlaceInSlot1(*controller, kSlotInstrument);
    controller->RebuildSlotGui(1);
    EXPECT_EQ(std::vector<int>{0}, failures.mValues);
    EXPECT_EQ("", controller->GetSlotGuiName(1));
    EXPECT_EQ(nullptr, controller->GetGuiBuilder(1));
    EXPECT_TRUE(log.Contains("Building gui failed for Ostral V2"));
    EXPECT_TRUE(log.Contains("Building gui failed : send signal"));
    Terminate(controller);
}

TEST_F(EditorGuiTest, TheDebugToolbarSitsAboveTheEditorAndWorksItsBoundsFiles)
{
    WriteResource(std::string(kProduct) + "_gui.xml",
                  EditorGui(R"(<label title="Knob" x="100" y="100" w="50" h="50"/>)",
                            "<sharedcomponents><debugtoolbar/></sharedcomponents>"));
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    ASSERT_EQ(Meridane::JuceMeridaneLib::DebugToolbar::kHeight, view->GetToolbarHeight());

    // The editor's size counts the toolbar.
    Steinberg::ViewRect size;
    ASSERT_EQ(Steinberg::kResultOk, view->getSize(&size));
    EXPECT_EQ(1280, size.getWidth());
    EXPECT_EQ(836, size.getHeight());
    Steinberg::ViewRect constraint(0, 0, 10, 10);
    ASSERT_EQ(Steinberg::kResultOk, view->checkSizeConstraint(&constraint));
    EXPECT_EQ(836, constraint.getHeight());

    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    // Buttons of the toolbar's blue at 0, 100, 200, 300 (90 wide) on its grey; the editor below.
    for (const int left : {0, 100, 200, 300})
    {
        EXPECT_TRUE(WaitForPixel(window, left + 3, 18, 0x00008Bu)) << left;
        EXPECT_TRUE(WaitForPixel(window, left + 95, 18, 0x555555u)) << left;
    }
    EXPECT_TRUE(WaitForPixel(window, 10, 36 + 10, kHeader));
    EXPECT_TRUE(WaitForPixel(window, 640, 36 + 400, kPicture1x));
    window.Screenshot(ScreenshotPath("editor-fixture-toolbar.png"));

    // The user clicks Save, then Reset: the user's bounds file follows.
    SmartComponent* knob = controller->GetGuiBuilder(0)->GetComponent("Knob");
    knob->setTopLeftPosition(300, 200);
    const std::string userFile = UserFolder() + "/Editor_1x_bounds.xml";
    const auto click = [&](int x) {
        return window.RunTool("xdotool mousemove " + std::to_string(x) + " 18 click 1");
    };
    ASSERT_TRUE(click(145));
    EXPECT_TRUE(window.RunLoop().RunUntil(
        [&] {
            return ReadFile(userFile).find("title=\"Knob\" x=\"300.000000\"") != std::string::npos;
        },
        std::chrono::milliseconds(2000)));
    ASSERT_TRUE(click(345));
    EXPECT_TRUE(window.RunLoop().RunUntil([&] { return Components(ReadFile(userFile)) == 1u; },
                                          std::chrono::milliseconds(2000)));

    // Rebuild: a new GUI 100 ms after the click, shown in the same view; the browser forgot
    // the widgets of the old one first.
    ViewComp* before = controller->GetRootComponent();
    EXPECT_TRUE(mPresets->mEditorClosed.empty());
    ASSERT_TRUE(click(45));
    EXPECT_TRUE(window.RunLoop().RunUntil([&] { return controller->GetRootComponent() != before; },
                                          std::chrono::milliseconds(2000)));
    EXPECT_EQ(std::vector<int>{0}, mPresets->mEditorClosed);
    EXPECT_EQ(view.get(), controller->GetRootComponent()->GetBaseView());
    EXPECT_TRUE(WaitForPixel(window, 640, 36 + 400, kPicture1x));

    window.Close();
    view = nullptr;
    Terminate(controller);
}
