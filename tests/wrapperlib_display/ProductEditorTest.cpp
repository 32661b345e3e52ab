// The product's bundle, Tarnix3.vst3, with its editor open in the headless host's window, as a
// user meets it: the product skin on screen, the host's automation moving a knob, and a mouse
// drag on that knob (xdotool) reaching the processor through the host. Every test starts from
// an empty user data folder.
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

TEST_F(ProductEditorTest, TheHostsAutomationMovesTheCutoffKnobAndADragOnItReachesTheProcessor)
{
    const int xErrors = EditorWindow::GetXErrorCount();
    ParamID cutoff = 0;
    ASSERT_TRUE(FindParameter("CutOff", cutoff));
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-opened.png")));

    // The product skin, not the overlay of a GUI that did not build.
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(1280, width);
    EXPECT_EQ(936, height);
    std::uint32_t middle = 0;
    ASSERT_TRUE(window.GetPixel(width / 2, height / 2, middle));
    ASSERT_FALSE(IsFailedOverlay(middle)) << "the product skin did not build";

    // The host automates the cutoff: the knob turns, and nothing else on screen changes.
    Automate(cutoff, 0.5);
    const juce::Image before = SettleAndCapture(window);
    Automate(cutoff, 0.2);
    const juce::Rectangle<int> knob = Changed(before, SettleAndCapture(window));
    ASSERT_FALSE(knob.isEmpty());
    // The large knob of the filter section, about 48 pixels at 1x.
    EXPECT_LE(knob.getWidth(), 64) << knob.toString();
    EXPECT_LE(knob.getHeight(), 64) << knob.toString();
    EXPECT_NEAR(0.2, StateValues().at("CUT_OFF"), 1e-6);

    // The user drags the knob upwards: the host hears a gesture, and the processor follows.
    const std::size_t editsBefore = mPlugin.GetComponentHandler().Edits().size();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(knob.getCentreX(), knob.getCentreY(), x, y));
    std::ostringstream drag;
    drag << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 mousedown 1";
    for (int step = 1; step <= 6; ++step)
        drag << " sleep 0.05 mousemove " << x << ' ' << y - 10 * step;
    drag << " sleep 0.1 mouseup 1";
    ASSERT_TRUE(window.RunTool(drag.str()));
    EXPECT_TRUE(WaitForGestureEnd(window, editsBefore, cutoff)) << "the drag did not end";
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-cutoff-dragged.png")));

    const std::vector<RecordingComponentHandler::Edit> edits =
        mPlugin.GetComponentHandler().Edits();
    std::vector<char> kinds;
    ParamValue last = -1.0;
    for (std::size_t i = editsBefore; i < edits.size(); ++i)
    {
        if (edits[i].mId != cutoff)
            continue;
        if (kinds.empty() || kinds.back() != edits[i].mKind)
            kinds.push_back(edits[i].mKind);
        if (edits[i].mKind == 'p')
            last = edits[i].mValue;
    }
    EXPECT_EQ((std::vector<char>{'b', 'p', 'e'}), kinds);
    EXPECT_GT(last, 0.25);
    ForwardEdits(editsBefore);
    EXPECT_NEAR(last, StateValues().at("CUT_OFF"), 1e-6);
    EXPECT_NEAR(last, mPlugin.GetController()->getParamNormalized(cutoff), 1e-6);

    CloseEditor(window, view);
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());
}

// A person double-clicks the cutoff knob (xdotool): the host hears a gesture that brings back the
// start-up sound's cutoff, and the processor follows; with Ctrl held the double click only
// drops the hundredths a fine turn left, to the nearest tenth of a hertz, and a second one changes
// nothing more. The mouse wheel over the knob changes nothing.
TEST_F(ProductEditorTest, ADoubleClickResetsTheCutoffKnobAndCtrlDropsItsFineRemainder)
{
    ParamID cutoff = 0;
    ASSERT_TRUE(FindParameter("CutOff", cutoff));
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    ParameterInfo info{};
    for (int32 i = 0; i < mPlugin.GetController()->getParameterCount(); ++i)
        if (mPlugin.GetController()->getParameterInfo(i, info) == kResultOk && info.id == cutoff)
            break;
    const ParamValue startUp = info.defaultNormalizedValue;

    // The knob: where the picture changes when the host moves the cutoff.
    Automate(cutoff, 0.5);
    const juce::Image before = SettleAndCapture(window);
    Automate(cutoff, 0.3);
    const juce::Rectangle<int> knob = Changed(before, SettleAndCapture(window));
    ASSERT_FALSE(knob.isEmpty());
    ASSERT_NE(0.3, startUp);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(knob.getCentreX(), knob.getCentreY(), x, y));

    // The cutoff's edits since `from`, as the kinds in a row and the last value.
    const auto editsOf = [&](std::size_t from, ParamValue& last) {
        std::vector<char> kinds;
        const std::vector<RecordingComponentHandler::Edit> edits =
            mPlugin.GetComponentHandler().Edits();
        for (std::size_t i = from; i < edits.size(); ++i)
        {
            if (edits[i].mId != cutoff)
                continue;
            kinds.push_back(edits[i].mKind);
            if (edits[i].mKind == 'p')
                last = edits[i].mValue;
        }
        return kinds;
    };
    const auto doubleClick = [&](bool ctrl) {
        std::ostringstream command;
        command << "xdotool mousemove " << x << ' ' << y << " sleep 0.1";
        if (ctrl)
            command << " keydown ctrl";
        command << " click --repeat 2 --delay 80 1";
        if (ctrl)
            command << " keyup ctrl";
        return window.RunTool(command.str());
    };

    // Ctrl and a double click: the tenth of a hertz nearest to 0.3's, in a gesture.
    std::size_t from = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(doubleClick(true));
    ASSERT_TRUE(WaitForEdit(window, from, [&](const RecordingComponentHandler::Edit& edit) {
        return edit.mId == cutoff && edit.mKind == 'p';
    }));
    EXPECT_TRUE(WaitForGestureEnd(window, from, cutoff));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ParamValue snapped = -1.0;
    std::vector<char> kinds = editsOf(from, snapped);
    EXPECT_EQ('b', kinds.front());
    EXPECT_EQ('e', kinds.back());
    EXPECT_NE(0.3, snapped);
    EXPECT_NEAR(0.3, snapped, 0.002);
    // Once snapped, a second Ctrl double click writes the same value.
    from = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(doubleClick(true));
    EXPECT_TRUE(WaitForEdit(window, from, [&](const RecordingComponentHandler::Edit& edit) {
        return edit.mId == cutoff && edit.mKind == 'p';
    }));
    ParamValue again = -1.0;
    editsOf(from, again);
    EXPECT_NEAR(snapped, again, 1e-6);

    // The wheel, then a plain double click: the only value the host hears is the start-up
    // sound's, in a gesture of its own after the press's.
    from = mPlugin.GetComponentHandler().Edits().size();
    std::ostringstream wheel;
    wheel << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 click --repeat 3 4 click 5";
    ASSERT_TRUE(window.RunTool(wheel.str()));
    ASSERT_TRUE(doubleClick(false));
    EXPECT_TRUE(WaitForEdit(window, from, [&](const RecordingComponentHandler::Edit& edit) {
        return edit.mId == cutoff && edit.mKind == 'p';
    })) << "a double click did not reset the cutoff";
    EXPECT_TRUE(WaitForGestureEnd(window, from, cutoff));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ParamValue reset = -1.0;
    kinds = editsOf(from, reset);
    EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), 'p'));
    EXPECT_NEAR(startUp, reset, 1e-6);
    ForwardEdits(from);
    EXPECT_NEAR(startUp, StateValues().at("CUT_OFF"), 1e-6);
    EXPECT_NEAR(startUp, mPlugin.GetController()->getParamNormalized(cutoff), 1e-6);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-cutoff-reset.png")));

    CloseEditor(window, view);
}

// The corner handle scales the editor: a drag outwards grows the host's window in proportion
// and the skin drawn in it by the same factor; a drag far inwards stops at half the size.
TEST_F(ProductEditorTest, DraggingTheCornerHandleScalesTheWindowAndTheSkin)
{
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    ASSERT_EQ(1280, width);
    ASSERT_EQ(936, height);
    const juce::Image before = window.Capture();

    ASSERT_TRUE(DragCorner(window, 320, 234));
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(1600, width);
    EXPECT_NEAR(1170, height, 1);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-corner-dragged.png")));
    // What was drawn at a point is now drawn 1.25 times as far from the top-left corner: most
    // points of a grid over the editor (those away from edges) keep their colour.
    const juce::Image after = window.Capture();
    ASSERT_EQ(width, after.getWidth());
    int same = 0;
    int total = 0;
    for (int y = 11; y < 930; y += 23)
        for (int x = 13; x < 1270; x += 29)
        {
            const juce::Colour a = before.getPixelAt(x, y);
            const juce::Colour b = after.getPixelAt((x * 5 + 2) / 4, (y * 5 + 2) / 4);
            const int difference =
                std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                          std::abs(a.getBlue() - b.getBlue())});
            same += difference <= 24 ? 1 : 0;
            ++total;
        }
    EXPECT_GT(same, total * 85 / 100) << same << " of " << total;

    // One drag shrinks the editor to half the size it had at the press, no further.
    ASSERT_TRUE(DragCorner(window, -1400, -1400));
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(800, width);
    EXPECT_NEAR(585, height, 1);

    CloseEditor(window, view);
}

// Notes played through the processor light their keys in the keyboard strip, and only them; a
// click on a key plays its note through the processor, and its key lights while it is held.
TEST_F(ProductEditorTest, PlayedNotesLightTheirKeysAndAClickedKeyPlaysThroughTheProcessor)
{
    const int xErrors = EditorWindow::GetXErrorCount();
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    // The keyboard strip at 1x: from y 840, the keys from x 144.
    const juce::Rectangle<int> keyboard(144, 840, 1280 - 152, 88);
    const juce::Image idle = SettleAndCapture(window);

    // Middle C played over MIDI: its white key lights, nothing else on screen changes.
    Block({HostedPlugin::NoteOn(0, 60, 0.8f)});
    EXPECT_GT(Blocks(8), 1e-3f);
    const juce::Image lit = SettleAndCapture(window);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-key-played.png")));
    const juce::Rectangle<int> key = Changed(idle, lit);
    ASSERT_FALSE(key.isEmpty()) << "the played note's key did not light";
    EXPECT_TRUE(keyboard.contains(key)) << key.toString();
    EXPECT_LE(key.getWidth(), 40) << key.toString();
    EXPECT_GE(key.getHeight(), 40) << key.toString();
    // C is the 15th white key from C1, so it sits in the left half of the keys.
    EXPECT_LT(key.getX(), keyboard.getCentreX());

    // Released: the key is dark again.
    Block({HostedPlugin::NoteOff(0, 60)});
    Blocks(4);
    EXPECT_LE(Lingering(idle, SettleAndCapture(window), key.expanded(2)), kKeyEdgePixels);

    // Silence, then the user holds the key down low on the keyboard (a loud note) and the
    // processor plays it; the key lights while it is held and goes dark when let go (the help
    // line now names the hovered keyboard).
    Blocks(200);
    ASSERT_LT(Blocks(4), 1e-4f) << "the played note did not end";
    const std::size_t editsBefore = mPlugin.GetComponentHandler().Edits().size();
    const juce::Point<int> press(key.getCentreX(), key.getBottom() - 8);
    ASSERT_TRUE(Gesture(window, {press}, false));
    // The press reaches the editor a moment after the tool has ended, later on a loaded machine:
    // the host goes on until the note sounds, or ends.
    EXPECT_TRUE(ServeUntil(window, editsBefore, [&] { return Blocks(8) > 1e-3f; }))
        << "the clicked key was not heard";
    EXPECT_FALSE(Changed(idle, SettleAndCapture(window)).isEmpty());
    const std::size_t editsHeld = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(window.RunTool("xdotool mouseup 1"));
    EXPECT_TRUE(ServeUntil(window, editsHeld, [&] { return Blocks(8) < 1e-4f; }))
        << "the released key's note did not end";
    EXPECT_LE(Lingering(idle, SettleAndCapture(window), key.expanded(2)), kKeyEdgePixels);

    CloseEditor(window, view);
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());
}

// The pitch ribbon bends while it is slid and returns to the centre when let go, in the host's
// parameter and in the processor.
TEST_F(ProductEditorTest, ThePitchRibbonReturnsToTheCentreWhenReleased)
{
    ParamID bend = 0;
    ASSERT_TRUE(FindParameter("Pitch Bend Wheel", bend));
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));

    // The ribbon at 1x: x 16 to 112, y 872 to 896. Touched left of its middle, slid right.
    const std::size_t editsBefore = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(Gesture(window, {{40, 884}, {60, 884}, {80, 884}, {100, 884}}));
    EXPECT_TRUE(WaitForGestureEnd(window, editsBefore, bend)) << "the slide did not end";
    const std::vector<RecordingComponentHandler::Edit> edits =
        mPlugin.GetComponentHandler().Edits();
    ParamValue highest = 0.0;
    ParamValue last = -1.0;
    std::vector<char> kinds;
    for (std::size_t i = editsBefore; i < edits.size(); ++i)
    {
        if (edits[i].mId != bend)
            continue;
        if (kinds.empty() || kinds.back() != edits[i].mKind)
            kinds.push_back(edits[i].mKind);
        if (edits[i].mKind == 'p')
        {
            highest = std::max(highest, edits[i].mValue);
            last = edits[i].mValue;
        }
    }
    EXPECT_EQ((std::vector<char>{'b', 'p', 'e'}), kinds);
    EXPECT_GT(highest, 0.7);
    EXPECT_DOUBLE_EQ(0.5, last);
    EXPECT_NEAR(0.5, mPlugin.GetController()->getParamNormalized(bend), 1e-6);
    ForwardEdits(editsBefore);
    EXPECT_NEAR(0.5, mPlugin.GetController()->getParamNormalized(bend), 1e-6);

    CloseEditor(window, view);
}

// The top bar's preset loader: its next and previous buttons, and a pick in its menu, load the
// preset into the processor.
TEST_F(ProductEditorTest, TheTopBarsPresetLoaderLoadsItsPicksIntoTheProcessor)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    // The factory pack's 57 presets are in the library.
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
    ASSERT_EQ("Init", FactoryPresetInProcessor());
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-preset-loader.png")));

    // "PresetNext" (95, 1.5 grid units of 8 pixels, 3 wide) loads the next preset: its name
    // shows in the loader's box.
    const juce::Rectangle<int> presetName(55 * 8, 14, 38 * 8, 20);
    std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    EXPECT_TRUE(ClickUntilChanged(window, 95 * 8 + 12, 12 + 12, presetName));
    std::string next;
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        next = FactoryPresetInProcessor();
        return !next.empty() && next != "Init";
    })) << "the next preset did not reach the processor";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-preset-next.png")));

    // "PresetPrevious" (50 grid units) steps back to Init.
    edits = mPlugin.GetComponentHandler().Edits().size();
    EXPECT_TRUE(ClickUntilChanged(window, 50 * 8 + 12, 12 + 12, presetName));
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return FactoryPresetInProcessor() == "Init"; }));

    // A pick in the loader's menu: "ALL PACKS", its last type, that type's last preset. The
    // menus are the windows that show after the click, each sub-menu right of its parent.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(74 * 8, 12 + 12, x, y));
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "set -- $(menus | head -1); for try in 1 2 3; do xdotool mousemove "
            "$(($1 + $3 / 2 + try)) $(($2 + 14)); waitmenus 2 && break; done; waitmenus 2; "
            "clicklast $(menus | tail -1); waitmenus 3; clicklast $(menus | tail -1)";
    edits = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(60000)));
    std::string picked;
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        picked = FactoryPresetInProcessor();
        return !picked.empty() && picked != "Init";
    })) << "the picked preset did not reach the processor";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-preset-picked.png")));

    CloseEditor(window, view);
}

// The preset browser: "Browse" in the top bar shows it over the sections; a clicked result
// plays, the bar's Next plays the next result, a search narrows the results, and a pick in the
// bar's results menu plays. Browser coordinates: the overlay's corner (8, 56), the results'
// column 33 grid units right, the bar one unit down.
TEST_F(ProductEditorTest, TheBrowserShowsFromTheTopBarAndItsResultsAndBarLoadPresets)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
    ASSERT_EQ("Init", FactoryPresetInProcessor());
    const juce::Image closed = SettleAndCapture(window);
    const juce::Rectangle<int> overlay(8, 56, 1264, 736);

    Click(window, 40 * 8 + 36, 12 + 12);  // "Browse"
    const juce::Image opened = SettleAndCapture(window);
    const juce::Rectangle<int> covered =
        Changed(closed.getClippedImage(overlay), opened.getClippedImage(overlay));
    EXPECT_GT(covered.getWidth(), 1000) << covered.toString();
    EXPECT_GT(covered.getHeight(), 600) << covered.toString();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser.png")));

    // The fourth result (rows 20 pixels high from y 168) plays.
    const int resultsX = 8 + 33 * 8;
    std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, resultsX + 120, 168 + 3 * 20 + 10);
    std::string clicked;
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        clicked = FactoryPresetInProcessor();
        return !clicked.empty() && clicked != "Init";
    })) << "the clicked result did not reach the processor";

    // The bar's Next (72 grid units into the bar) plays the result after it.
    edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, resultsX + 72 * 8 + 12, 56 + 8 + 12);
    std::string next;
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        next = FactoryPresetInProcessor();
        return !next.empty() && next != clicked;
    })) << "Next did not reach the processor";

    // A search typed into the search bar narrows the results once the typing pauses.
    const juce::Rectangle<int> results(resultsX, 168, 704, 560);
    const juce::Image before = SettleAndCapture(window);
    Click(window, resultsX + 100, 56 + 5 * 8 + 12);
    ASSERT_TRUE(window.RunTool("xdotool type --delay 60 Bass"));
    window.RunLoop().RunFor(std::chrono::milliseconds(600));
    const juce::Image searched = SettleAndCapture(window);
    EXPECT_FALSE(
        Changed(before.getClippedImage(results), searched.getClippedImage(results)).isEmpty());
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-search.png")));

    // The results menu under the preset's name (21 grid units into the bar): its last item.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(resultsX + 21 * 8 + 200, 56 + 8 + 12, x, y));
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "clicklast $(menus | tail -1)";
    edits = mPlugin.GetComponentHandler().Edits().size();
    const std::string shown = FactoryPresetInProcessor();
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(30000)));
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        const std::string picked = FactoryPresetInProcessor();
        return !picked.empty() && picked != shown;
    })) << "the results menu's pick did not reach the processor";

    CloseEditor(window, view);
}

// The Osc 1 wave is a combo box: a person opens its menu and picks the last wave, and the
// processor plays it.
TEST_F(ProductEditorTest, AWavePickedInTheOsc1ComboReachesTheProcessor)
{
    ParamID wave = 0;
    ASSERT_TRUE(FindParameter("Wave Osc1", wave));
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    ASSERT_LT(StateValues().at("WAVE_OSC1"), 1.0f);

    // The combo: 19 grid units into the oscillators section (at 8, 56), 9 down, 72 x 18.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(8 + 19 * 8 + 36, 56 + 9 * 8 + 9, x, y));
    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    // The menu is the window that shows after the click; the last wave lies along its bottom.
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "clicklast $(menus | tail -1)";
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(60000)));
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return StateValues().at("WAVE_OSC1") == 1.0f; }))
        << StateValues().at("WAVE_OSC1");
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-osc1-wave-picked.png")));
    EXPECT_NEAR(1.0, mPlugin.GetController()->getParamNormalized(wave), 1e-6);

    CloseEditor(window, view);
}

// The macros' target rows: a click on Brightness's second row lists the targets the macro may
// drive; the one picked (Level Noise, last but the empty choice "-") replaces the filter
// envelope's amount there, and turning Brightness then moves the new target in the processor,
// not the old one.
TEST_F(ProductEditorTest, ATargetPickedForBrightnessMovesInTheProcessorWhenBrightnessTurns)
{
    ParamID brightness = 0;
    ASSERT_TRUE(FindParameter("Brightness", brightness));
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    // The macros' section at (744, 400): Brightness's knob 2 grid units in and 4 down (48
    // pixels), its name box 86 pixels down (14 high), its target rows under it, 62 x 20 every 22
    // pixels.
    const juce::Point<int> knob(744 + 16 + 24, 400 + 32 + 24);
    const juce::Rectangle<int> secondRow(744 + 9, 400 + 100 + 22, 62, 20);
    const juce::Image before = SettleAndCapture(window);
    const std::map<std::string, float> start = StateValues();

    // The menu: the macro's eight targets and "-"; the last but one is picked.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(secondRow.getCentreX(), secondRow.getCentreY(), x, y));
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "set -- $(menus | tail -1); n=$(menus | wc -l); px=$(($1 + $3 / 2)); "
            "py=$(($2 + $4 * 15 / 18)); for try in 1 2 3 4; do xdotool mousemove $px $py "
            "sleep 0.2 mousemove $((px + 1)) $py click 1; for i in $(seq 30); do "
            "test $(menus | wc -l) -ne $n && exit 0; sleep 0.1; done; done; exit 1";
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(30000)));
    const juce::Image picked = SettleAndCapture(window);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-macro-target-picked.png")));
    EXPECT_FALSE(
        Changed(before.getClippedImage(secondRow), picked.getClippedImage(secondRow)).isEmpty())
        << "the row shows its new target";
    // The click left the keyboard where it was: the macro's name box above shows its name.
    const juce::Rectangle<int> name(744 + 8, 400 + 86, 64, 14);
    EXPECT_TRUE(Changed(before.getClippedImage(name), picked.getClippedImage(name), 8).isEmpty())
        << "the macro's name box changed";

    // Brightness turned up by a drag on its knob: Level Noise follows in the processor, the
    // filter envelope's amount keeps its value.
    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    std::vector<juce::Point<int>> drag;
    for (int step = 0; step <= 6; ++step)
        drag.push_back(knob - juce::Point<int>(0, 10 * step));
    ASSERT_TRUE(Gesture(window, drag));
    EXPECT_TRUE(ServeUntil(window, edits,
                           [&] {
                               return StateValues().at("LEVEL_NOISE") >
                                      start.at("LEVEL_NOISE") + 0.05f;
                           }))
        << "Level Noise stays at " << StateValues().at("LEVEL_NOISE");
    const std::map<std::string, float> turned = StateValues();
    EXPECT_FLOAT_EQ(start.at("AMOUNT"), turned.at("AMOUNT"));
    EXPECT_GT(mPlugin.GetController()->getParamNormalized(brightness), 0.2);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-macro-target-turned.png")));

    CloseEditor(window, view);
}

TEST_F(ProductEditorTest, MidiLearnThroughTheEditorLearnsAControllerAndTheSetupDialogReleasesIt)
{
    ParamID cutoff = 0;
    ASSERT_TRUE(FindParameter("CutOff", cutoff));
    ParamID cc74 = 0;
    FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
    ASSERT_TRUE(mapping);
    ASSERT_EQ(kResultOk, mapping->getMidiControllerAssignment(0, 0, 74, cc74));
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    // Where the cutoff knob is: what the host's automation changes.
    Automate(cutoff, 0.5);
    const juce::Image before = SettleAndCapture(window);
    Automate(cutoff, 0.2);
    const juce::Rectangle<int> knob = Changed(before, SettleAndCapture(window));
    ASSERT_FALSE(knob.isEmpty());
    auto click = [&window](int inX, int inY) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window.WindowToScreen(inX, inY, x, y));
        ASSERT_TRUE(window.RunTool("xdotool mousemove " + std::to_string(x) + " " +
                                   std::to_string(y) + " sleep 0.1 click 1"));
        window.RunLoop().RunFor(std::chrono::milliseconds(300));
    };

    // The top bar's MIDI learn switch, then the knob: the setup dialog opens beside it.
    const juce::Image plain = window.Capture();
    click(1280 - 34 * 8 + 48, 8 + 4 + 12);
    const juce::Image learnOn = window.Capture();
    click(knob.getCentreX(), knob.getCentreY());
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-midi-learn.png")));
    const juce::Image learning = window.Capture();
    EXPECT_NE(plain.getPixelAt(knob.getCentreX(), knob.getCentreY()),
              learning.getPixelAt(knob.getCentreX(), knob.getCentreY()));

    // CC 74 on MIDI channel 1 from the host: learnt by controller and processor alike.
    Automate(cc74, 0.75);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-midi-learnt.png")));
    EXPECT_NEAR(0.75, StateValues().at("CUT_OFF"), 1e-6);

    // UNASSIGN in the dialog, which appeared beside the knob (the far corner of what the click
    // on the knob changed): the controller no longer moves the cutoff.
    // Under the top bar (its CPU meter moves) and above the help line, which shows the hovered
    // knob; rows where no more than a line of pixels changed (a neighbour's edge repainted) are
    // no part of it.
    juce::Rectangle<int> shown;
    for (int row = 48; row < 780; row += 8)
    {
        const juce::Rectangle<int> band(0, row, 1280, 8);
        const juce::Rectangle<int> changed =
            Changed(learnOn.getClippedImage(band), learning.getClippedImage(band));
        if (changed.getWidth() > 4)
            shown = shown.getUnion(changed.translated(0, row));
    }
    ASSERT_GE(shown.getWidth(), 310) << shown.toString();
    // The bubble's body keeps a 10-pixel margin inside the dialog's 310 x 120.
    const int dialogX =
        knob.getCentreX() > shown.getCentreX() ? shown.getX() - 10 : shown.getRight() - 300;
    const int dialogY =
        knob.getCentreY() < shown.getCentreY() ? shown.getBottom() - 110 : shown.getY() - 10;
    click(dialogX + 150, dialogY + 85);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-midi-unassigned.png")));
    // Learn off (while on, the next controller moved would be learnt again).
    click(1280 - 34 * 8 + 48, 8 + 4 + 12);
    Automate(cc74, 0.1);
    EXPECT_NEAR(0.75, StateValues().at("CUT_OFF"), 1e-6)
        << "changed " << shown.toString() << ", knob " << knob.toString();

    CloseEditor(window, view);
}

}  // namespace
