// The combo box with a panel of the skin for its pop-up: where the panel opens, the choice
// written from an item button and the close 300 ms later, an item count that outgrows the
// panel, and the description errors.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ComboboxCustom.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Button;
using Meridane::JuceMeridaneLib::ComboboxCustom;
using Meridane::JuceMeridaneLib::ParamId;

constexpr ParamId kWave = 5;
constexpr ParamId kFour = 6;

// A panel P of three items and a close button, hidden, in a 400 x 300 root.
const char* const kPanel = R"(
  <smartcomponent title="P" x="0" y="0" w="100" h="60" visible="0" bg-color="FF101010">
    <button title="P_Item1" x="0" y="0" w="100" h="20" bg-color="FF303030"/>
    <button title="P_Item2" x="0" y="20" w="100" h="20" bg-color="FF303030"/>
    <button title="P_Item3" x="0" y="40" w="80" h="20" bg-color="FF303030"/>
    <button title="P_Close" x="80" y="40" w="20" h="20" bg-color="FF303030"/>
  </smartcomponent>)";

class ComboboxCustomTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.mParams[kWave] = FakeParameter("Wave", 0.0f, 0.0f, {"Sine", "Triangle", "Saw"});
        mModel.mParams[kFour] = FakeParameter("Four", 0.0f, 0.0f, {"a", "b", "c", "d"});
    }

    ComboboxCustom& BuildOne(const std::string& attributes)
    {
        BuildOrFail(std::string(kPanel) +
                    R"(<combobox-custom title="C" param="5" custom-comp="P" x="50" y="200"
                       w="80" h="20" bg-color="FF202020" )" +
                    attributes + "/>");
        auto* combo = Get<ComboboxCustom>("C");
        EXPECT_NE(combo, nullptr) << LogText();
        return *combo;
    }
};

TEST_F(ComboboxCustomTest, ThePanelOpensAboveOrWhereItIsPlaced)
{
    struct Case
    {
        const char* mAttributes;
        juce::Point<int> mAt;
    };
    const Case cases[] = {
        {"", {50, 140}},
        {R"(custom-comp-x="10" custom-comp-y="20")", {10, 20}},
        {R"(custom-comp-x-rel="10" custom-comp-y-rel="20")", {60, 220}},
        // An absolute x wins over a relative one, and the place counts as relative.
        {R"(custom-comp-x="10" custom-comp-x-rel="5" custom-comp-y="0")", {60, 200}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        TearDown();
        SetUp();
        auto& combo = BuildOne(c.mAttributes);
        combo.mouseDown(MouseEventAt(combo, {5.0f, 5.0f}, kLeftButton));
        EXPECT_TRUE(Component("P")->isVisible());
        EXPECT_EQ(Component("P")->getPosition(), c.mAt);
    }
}

TEST_F(ComboboxCustomTest, AnItemWritesTheValueAndClosesThePanelLater)
{
    auto& combo = BuildOne("");
    mModel.TakeLog();
    combo.mouseDown(MouseEventAt(combo, {5.0f, 5.0f}, kLeftButton));
    EXPECT_TRUE(Get<Button>("P_Item1")->GetToggleState());
    Click(*Component("P_Item3"), {5.0f, 5.0f});
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn 5 0", "begin 5", "set 5 1 notify", "end 5"}));
    EXPECT_EQ(combo.GetText(), "Saw");
    // Still open, with the choice lit, until the timer fires.
    EXPECT_TRUE(Component("P")->isVisible());
    ASSERT_TRUE(combo.isTimerRunning());
    combo.timerCallback();
    EXPECT_FALSE(Component("P")->isVisible());
    EXPECT_FALSE(combo.isTimerRunning());

    // The close button closes at once and writes nothing.
    combo.mouseDown(MouseEventAt(combo, {5.0f, 5.0f}, kLeftButton));
    EXPECT_TRUE(Get<Button>("P_Item3")->GetToggleState());
    Click(*Component("P_Close"), {5.0f, 5.0f});
    EXPECT_FALSE(Component("P")->isVisible());
    EXPECT_FALSE(combo.isTimerRunning());
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"learn 5 0"}));
}

TEST_F(ComboboxCustomTest, AnItemCountThePanelCannotShowKeepsTheOldButtons)
{
    auto& combo = BuildOne("");
    ASSERT_EQ(combo.GetItemButtonCount(), 3u);
    // The parameter gains an item that the panel has no button for.
    mModel.mParams[kWave].mItems.push_back("Square");
    EXPECT_NO_THROW(combo.mouseDown(MouseEventAt(combo, {5.0f, 5.0f}, kLeftButton)));
    EXPECT_TRUE(Logged("P_Item4"));
    EXPECT_EQ(combo.GetItemButtonCount(), 3u);
    EXPECT_TRUE(Component("P")->isVisible());
    // The old buttons still work.
    mModel.TakeLog();
    Click(*Component("P_Item2"), {5.0f, 5.0f});
    EXPECT_EQ(combo.GetText(), "Triangle");
    // Back to three items: bound again without complaint.
    mModel.mParams[kWave].mItems.pop_back();
    combo.timerCallback();
    combo.mouseDown(MouseEventAt(combo, {5.0f, 5.0f}, kLeftButton));
    EXPECT_EQ(combo.GetItemButtonCount(), 3u);
}

TEST_F(ComboboxCustomTest, DescriptionErrors)
{
    const std::string combo =
        R"(<combobox-custom title="C" x="50" y="200" w="80" h="20" bg-color="FF202020" )";
    const std::string cases[][2] = {
        {kPanel + combo + R"(param="6" custom-comp="P"/>)",
         "The item has not been defined P_Item4 for component C"},
        {kPanel + combo + R"(param="5"/>)", "Attribute (custom-comp) required not defined"},
        {kPanel + combo + R"(param="5" custom-comp="Q"/>)",
         "The custom component Q has not been found."},
        {kPanel + combo + R"(param="5" custom-comp="P" custom-comp-y-rel="50"/>)",
         "Custom Component too high - y:250.000000 h:60 ph:300 for component C"},
        {kPanel + combo + R"(param="5" custom-comp="P" custom-comp-x="-4" custom-comp-y="0"/>)",
         "Custom Component not well positionned - x:-4.000000"},
        {kPanel + combo + R"(param="5" custom-comp="P" custom-comp-x="350" custom-comp-y="0"/>)",
         "Custom Component too large - x:350.000000 w:100 pw:400 for component C"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[1]);
        TearDown();
        SetUp();
        EXPECT_FALSE(Build(Skin(c[0])));
        EXPECT_NE(BuildError().find(c[1]), std::string::npos) << BuildError();
    }
}

}  // namespace
