/*
 * Checks how a selector of twelve partials shows its state and writes it back to the model.
 * Parameter 400 holds the current partial plus one, with 0 for none, and the flag groups decide
 * between the looks. The fixture assembles the markup from parts, so a test can leave items or
 * parameters out, and connects the selector's own signal to its own slot. Look codes read 0 for
 * default and disabled, 1 for selected, 2 for hover and 3 for active. Hover depends on where the
 * pointer is, so the tests script the mouse.
 */
#include "jucemeridanelib/widgets/straven/PartialSelector.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMouse.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::PartialSelector;

// Current partial 400 (13 items), selected flags 401 ... 412, second flags 413 ... 424, third
// flags 425 ... 436; twelve items 30 x 20 in a row.
class PartialSelectorTest : public WidgetBuilderTest
{
protected:
    // The hover look follows the pointer: keep it away from the items, whatever position an
    // earlier test left in JUCE's own mouse source.
    PartialSelectorTest() { mPointer.MoveAway(); }
    ScriptedMouse mPointer;

    // The argument is an item index, not a partial: 3 makes partial 2 current.
    void AddParameters(int current = 0)
    {
        mModel.AddDiscrete(400, "Partial", 13, current);
        for (ParamId id = 401; id <= 436; ++id)
            mModel.AddContinuous(id, "Flag");
    }
    // Item titles count from 1, while the selector's calls count from 0. The parameter count
    // starts at id 400, so 13 covers the current partial and the selected flags alone.
    static std::string Element(const std::string& attributes, int items = 12, int params = 37)
    {
        std::string text =
            R"(<partialselector title="Parts" x="0" y="0" w="360" h="20" )" + attributes + ">";
        for (int n = 1; n <= items; ++n)
            text += R"(<smartcomponent title="Parts_Item_)" + std::to_string(n) + R"(" x=")" +
                    std::to_string(30 * (n - 1)) + R"(" y="0" w="30" h="20"/>)";
        for (int k = 0; k < params; ++k)
            text += R"(<multiple_params param=")" + std::to_string(400 + k) + R"("/>)";
        return text + "</partialselector>";
    }
    PartialSelector& BuildSelector(const std::string& attributes, const std::string& sections = "")
    {
        EXPECT_TRUE(Build(Skin(Element(attributes), sections,
                               R"(<connect title="c" src="Parts" signal="SCList_LastActive"
                                           dest="Parts" slot="PartialSelect_LastActive"/>)")))
            << LogText();
        auto* selector = Get<PartialSelector>("Parts");
        EXPECT_NE(selector, nullptr);
        return *selector;
    }
    juce::Colour ItemColour(PartialSelector& selector, int item)
    {
        return selector.GetComponentAt(item)->GetBackgroundColour();
    }
    // No disabled colour is given, so a disabled partial is painted in the default colour.
    static constexpr const char* kColours =
        R"(partial-default-color="FF202020" partial-hover-color="FF606060"
           partial-selected-color="FF2080FF" partial-active-color="FFFF8020")";
};

TEST_F(PartialSelectorTest, RefusesTooFewItemsAndBadDescriptions)
{
    // The model holds the full set of 37 parameters, so a case fails for its description and not
    // for an unknown id.
    AddParameters();
    const std::string fewItems = Element(kColours, 11);
    const std::string fewParams = Element(kColours, 12, 20);
    // Names a picture folder but no partial-default-img, the suffix that completes the picture
    // names.
    const std::string noSuffix = Element(R"(partial-img-path="parts")");
    const ErrorCase cases[] = {
        {fewItems.c_str(), "Partial selector needs 12 items, not 11"},
        {fewParams.c_str(), "Partial selector needs 13 or 37 parameters, not 20"},
        {noSuffix.c_str(), "Partial Editor - Missing default image suffix"},
    };
    ExpectBuildErrors(cases);
}

TEST_F(PartialSelectorTest, LooksFollowTheFlagsAndThePointer)
{
    AddParameters(3);  // partial 2 current
    PartialSelector& selector = BuildSelector(kColours);
    ScriptedMouse mouse;
    mouse.MoveAway();
    // A flag's id is the first id of its group plus the partial: 403 is partial 2, 405 is partial
    // 4, and 419 is the second flag of partial 6.
    mModel.SetFromHost(401 + 2, 1.0f);  // current and selected: active
    mModel.SetFromHost(401 + 4, 1.0f);
    mModel.SetFromHost(413 + 6, 1.0f);  // a second flag alone: disabled
    struct Case
    {
        int mItem;
        int mCode;
        juce::uint32 mColour;
    };
    const Case plain[] = {{2, 3, 0xFFFF8020u},
                          {4, 1, 0xFF2080FFu},
                          {5, 0, 0xFF202020u},
                          {6, 0, 0xFF202020u}};
    for (const Case& c : plain)
    {
        EXPECT_EQ(selector.GetLookCode(c.mItem), c.mCode) << c.mItem;
        EXPECT_EQ(ItemColour(selector, c.mItem), juce::Colour(c.mColour)) << c.mItem;
    }
    // Hover shows only on a partial that is neither current, selected nor disabled.
    for (int item : {5, 6, 2})
    {
        auto* component = selector.GetComponentAt(item);
        // The pointer is moved before the event is sent, because the look depends on where the
        // pointer is and not on the event alone.
        mouse.MoveOver(*component, 5.0f, 5.0f);
        component->mouseEnter(MouseEventAt(*component, {5.0f, 5.0f}));
        const int expected = item == 5 ? 2 : (item == 2 ? 3 : 0);
        EXPECT_EQ(selector.GetLookCode(item), expected) << item;
        mouse.MoveAway();
        component->mouseExit(MouseEventAt(*component, {40.0f, 5.0f}));
        EXPECT_NE(selector.GetLookCode(item), 2) << item;
    }
    // Another current partial from the host: the old one loses the active look.
    mModel.SetFromHost(400, 8.0f / 12.0f);
    EXPECT_EQ(selector.GetLookCode(7), 3);
    EXPECT_EQ(selector.GetLookCode(2), 1);
    // A third flag exactly 1 anywhere: partials without their own third flag are disabled.
    mModel.SetFromHost(425 + 9, 1.0f);
    auto* five = selector.GetComponentAt(5);
    mouse.MoveOver(*five, 5.0f, 5.0f);
    // No mouse event is sent here, so the look has to be recomputed by an explicit call.
    selector.UpdateItem(5);
    EXPECT_EQ(selector.GetLookCode(5), 0);
    selector.UpdateItem(9);
    EXPECT_EQ(selector.GetLookCode(9), 0);
    auto* nine = selector.GetComponentAt(9);
    mouse.MoveOver(*nine, 5.0f, 5.0f);
    selector.UpdateItem(9);
    EXPECT_EQ(selector.GetLookCode(9), 2);
}

TEST_F(PartialSelectorTest, AClickWritesTheCurrentAndSelectionParameters)
{
    AddParameters(0);
    PartialSelector& selector = BuildSelector(kColours);
    // No current partial at load: parameter 0 is written 0.
    EXPECT_EQ(mModel.ItemIndex(400), 0);
    // Partial 7 is item 8 of parameter 400. The click also sets that partial's selected flag and
    // leaves the other eleven at 0.
    Click(*selector.GetComponentAt(7), {5.0f, 5.0f});
    EXPECT_EQ(mModel.ItemIndex(400), 8);
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(mModel.mParams[static_cast<ParamId>(401 + i)].mValue, i == 7 ? 1.0f : 0.0f)
            << i;
    EXPECT_EQ(selector.GetLookCode(7), 3);
    // Thirteen parameters: the missing groups read as 0.
    TearDown();
    SetUp();
    AddParameters(2);
    // Ids 400 to 412 are bound and no others, so no second or third flag can disable a partial:
    // partial 1 is active and partial 0 plain.
    ASSERT_TRUE(Build(Skin(Element(kColours, 12, 13)))) << LogText();
    auto* short13 = Get<PartialSelector>("Parts");
    ASSERT_NE(short13, nullptr);
    EXPECT_EQ(short13->GetLookCode(1), 3);
    EXPECT_EQ(short13->GetLookCode(0), 0);
}

TEST_F(PartialSelectorTest, InALearnStateClicksAndKeysLeaveTheParameters)
{
    AddParameters(3);
    // Set before the build, so the capability is already there when the widget is bound and no
    // second binding is needed.
    for (ParamId id = 400; id <= 436; ++id)
        mModel.mParams[id].mMidiAssignable = true;
    PartialSelector& selector = BuildSelector(kColours);
    for (int i = 0; i < selector.GetNbParams(); ++i)
        selector.FindMidiAssignable(selector.GetParamIdFromIdx(i))->SetLearning(true);
    mModel.TakeLog();
    Click(*selector.GetComponentAt(7), {5.0f, 5.0f});
    selector.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(mModel.ItemIndex(400), 3);
    // The test never sets partial 2's flag; building with item 3 current did so before the log was
    // emptied. A click that got through would have moved the 1 to partial 7.
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(mModel.mParams[static_cast<ParamId>(401 + i)].mValue, i == 2 ? 1.0f : 0.0f)
            << i;
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 400 0"}));
}

// The pictures' folder may name the description's string constants.
TEST_F(PartialSelectorTest, ThePictureFolderTakesTheConstants)
{
    AddParameters(1);
    const juce::Colour shade(0xFF3060A0u);
    for (int n = 1; n <= 12; ++n)
    {
        // A picture name is the item number from 1, the suffix and .png, so item 3 loads
        // skin/parts/4def.png once $SKIN is replaced. The twelve share one shade, so finding it
        // proves the folder and not which number was picked.
        juce::Image image = Canvas(30, 20);
        image.clear(image.getBounds(), shade);
        ASSERT_TRUE(WritePng(mFolder / ("skin/parts/" + std::to_string(n) + "def.png"), image));
    }
    PartialSelector& selector =
        BuildSelector(R"(partial-img-path="$SKIN/parts" partial-default-img="def")",
                      R"(<constants><string name="$SKIN" value="skin"/></constants>)");
    EXPECT_EQ(PaintComponent(*selector.GetComponentAt(3)).getPixelAt(15, 10), shade);
}

TEST_F(PartialSelectorTest, BlinksByTimerTicksBetweenTheDisabledAndActivePictures)
{
    AddParameters(1);
    // Same order as the suffixes below, with a distinct colour for each, so a pixel tells which
    // picture is painted.
    const juce::Colour shades[] = {juce::Colour(0xFF101010u), juce::Colour(0xFF00FF00u),
                                   juce::Colour(0xFFFF0000u), juce::Colour(0xFF0000FFu)};
    const char* suffixes[] = {"def", "act", "dis", "sel"};
    for (int n = 1; n <= 12; ++n)
        for (int k = 0; k < 4; ++k)
        {
            juce::Image image = Canvas(30, 20);
            image.clear(image.getBounds(), shades[k]);
            ASSERT_TRUE(
                WritePng(mFolder / ("parts/" + std::to_string(n) + suffixes[k] + ".png"), image));
        }
    PartialSelector& selector = BuildSelector(
        R"(partial-img-path="parts" partial-default-img="def" partial-active-img="act"
           partial-disabled-img="dis" partial-selected-img="sel")");
    auto shown = [&](int item) {
        const juce::Image image = PaintComponent(*selector.GetComponentAt(item));
        return image.getPixelAt(15, 10);
    };
    // Item 1 makes partial 0 current, so it shows the active picture at rest, and partial 3 the
    // default one.
    EXPECT_EQ(shown(0), shades[1]);
    EXPECT_EQ(shown(3), shades[0]);
    selector.CallSlot<void(int)>("PartialSelect_Blink", 3);
    selector.CallSlot<void(int)>("PartialSelect_Blink", 12);  // ignored
    EXPECT_TRUE(selector.isTimerRunning());
    // Four ticks alternate disabled and active; the fifth brings the default picture back and
    // stops the timer.
    const juce::Colour expected[] = {shades[2], shades[1], shades[2], shades[1], shades[0]};
    for (const juce::Colour& colour : expected)
    {
        // Called directly, so the test does not wait for real time.
        selector.timerCallback();
        EXPECT_EQ(shown(3), colour);
    }
    EXPECT_FALSE(selector.isTimerRunning());
    // A new request restarts the 800 ms.
    selector.CallSlot<void(int)>("PartialSelect_Blink", 3);
    selector.timerCallback();
    selector.CallSlot<void(int)>("PartialSelect_Blink", 3);
    EXPECT_EQ(selector.GetBlinkCountdown(3), 800);
    // The restarted blink has its whole time left, so the timer is stopped before the widget goes
    // away.
    selector.stopTimer();
}

}  // namespace
}  // namespace TarnixTest
