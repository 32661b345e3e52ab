// The combo box over the fake model: the menu it would show (display order, ticks, disabled
// entries, header), a scripted choice written inside one gesture, the text rules and the
// description errors.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::Combobox;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuDescription;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;

constexpr ParamId kWave = 5;
constexpr ParamId kFour = 6;
constexpr ParamId kLevel = 7;

// "id:text" for items ("+" ticked, "-" disabled), "#text" for a header.
std::vector<std::string> Describe(const MenuDescription& menu)
{
    std::vector<std::string> out;
    for (const MenuEntry& entry : menu.mEntries)
    {
        if (entry.mKind == MenuEntry::Kind::kHeader)
            out.push_back("#" + entry.mText);
        else if (entry.mKind == MenuEntry::Kind::kItem)
            out.push_back(std::to_string(entry.mId) + ":" + entry.mText +
                          (entry.mTicked ? "+" : "") + (entry.mEnabled ? "" : "-"));
    }
    return out;
}

class ComboboxTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.mParams[kWave] = FakeParameter("Wave", 0.0f, 0.0f, {"Sine", "Triangle", "Sawtooth"});
        mModel.mParams[kFour] = FakeParameter("Four", 0.0f, 0.0f, {"a", "b", "c", "d"});
        mModel.mParams[kLevel] = FakeParameter("Level", 0.0f, 0.0f);
    }

    Combobox& BuildOne(const std::string& attributes)
    {
        BuildOrFail(R"(<combobox title="C" x="0" y="0" w="80" h="20" )" + attributes + "/>");
        Combobox* combo = Get<Combobox>("C");
        EXPECT_NE(combo, nullptr) << LogText();
        mModel.TakeLog();
        return *combo;
    }
};

TEST_F(ComboboxTest, TheDisplayOrderListsTicksAndWritesTheChoiceInsideOneGesture)
{
    auto& combo = BuildOne(R"(param="5" display-order="2_0_1" header-name="Shape")");
    EXPECT_EQ(combo.GetDisplayValue(), 1);
    EXPECT_EQ(combo.GetText(), "Sine");
    EXPECT_EQ(Describe(combo.BuildMenu()),
              (std::vector<std::string>{"#Shape", "1:Sawtooth", "2:Sine+", "3:Triangle"}));

    ScriptedMenuRunner menus;
    menus.ChooseText("Sawtooth");
    Click(combo, {10.0f, 10.0f});
    ASSERT_EQ(menus.mShown.size(), 1u);
    EXPECT_EQ(menus.mTargets[0], &combo);
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn 5 0", "begin 5", "set 5 1 notify", "end 5"}));
    EXPECT_EQ(combo.GetText(), "Sawtooth");
    EXPECT_EQ(Describe(combo.BuildMenu())[1], "1:Sawtooth+");

    // Dismissing the menu writes nothing; choosing the current item writes no value.
    menus.ChooseId(0);
    Click(combo, {10.0f, 10.0f});
    menus.ChooseId(1);
    Click(combo, {10.0f, 10.0f});
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn 5 0", "learn 5 0", "begin 5", "end 5"}));
}

TEST_F(ComboboxTest, HiddenAndDisabledItemsAndTheTextRules)
{
    SignalJournal signals;
    auto& combo = BuildOne(R"(param="6" display-order="0_2" header="0" nb-char-max="1")");
    signals.Int(combo, "SwitchIdx");
    // Item 1 is not listed: the text stays and the menu ticks nothing.
    mModel.SetFromHost(kFour, 1.0f / 3.0f);
    EXPECT_EQ(combo.GetDisplayValue(), -1);
    EXPECT_EQ(combo.GetText(), "a");
    combo.CallSlot<void(int, int)>("SetItemDisabled", 1, 1);
    combo.CallSlot<void(int, int)>("SetItemDisabled", 5, 1);
    EXPECT_EQ(Describe(combo.BuildMenu()), (std::vector<std::string>{"1:a", "2:c-"}));

    // "nb-char-max" cuts the text shown, "TextChanged" carries the whole name.
    mModel.mParams[kWave].mValue = 1.0f;
    TearDown();
    SetUp();
    mModel.mParams[kWave].mValue = 1.0f;
    std::vector<std::string> texts;
    auto& cut = BuildOne(R"(param="5" nb-char-max="3")");
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(cut, "TextChanged",
                                                                    [&texts](const std::string& t) {
                                                                        texts.push_back(t);
                                                                    });
    cut.CallSlot<void(int)>("SwitchToIdx", 2);
    EXPECT_EQ(cut.GetText(), "Saw");
    EXPECT_EQ(texts, (std::vector<std::string>{"Sawtooth"}));
    // The slot writes without a gesture.
    EXPECT_EQ(mModel.TakeLog(), (std::vector<std::string>{"set 5 1 notify"}));

    TearDown();
    SetUp();
    auto& fixed = BuildOne(R"(param="5" default-text="Wave")");
    mModel.SetFromHost(kWave, 0.5f);
    EXPECT_EQ(fixed.GetText(), "Wave");
}

// "uses-icon": every item is a button in the combo's font and text colour, the current one on
// the active background, at the combo's width and its height scaled by "item-height"; the JUCE
// menu shows the buttons as its items, and a choice among them writes the value.
TEST_F(ComboboxTest, IconItemsAreButtonsOfTheCombosLookAndAChoiceAmongThemWrites)
{
    mModel.mParams[kWave].mValue = 0.5f;
    auto& combo = BuildOne(R"(param="5" uses-icon="1" bg-active-color="FF336699" )"
                           R"(item-height="30" text-color="FFEEDDCC" header="0")");
    const MenuDescription menu = combo.BuildMenu();
    EXPECT_EQ(menu.mStandardItemHeight, 30);
    ASSERT_EQ(menu.mEntries.size(), 3u);
    ASSERT_EQ(combo.GetItemButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const MenuEntry& entry = menu.mEntries[i];
        EXPECT_EQ(entry.mKind, MenuEntry::Kind::kCustom);
        EXPECT_EQ(entry.mId, static_cast<int>(i) + 1);
        EXPECT_EQ(entry.mComponent, static_cast<juce::Component*>(combo.GetItemButtons()[i].get()));
        EXPECT_EQ(entry.mIdealWidth, 80);
        EXPECT_EQ(entry.mIdealHeight, 30);
        EXPECT_EQ(entry.mTicked, i == 1);
        const auto& button = *combo.GetItemButtons()[i];
        EXPECT_EQ(button.GetText(), entry.mText);
        EXPECT_EQ(button.GetTextColour(), juce::Colour(0xFFEEDDCCu));
        EXPECT_EQ(button.GetBackgroundColour(),
                  i == 1 ? juce::Colour(0xFF336699u)
                         : combo.GetItemButtons()[0]->GetBackgroundColour());
        EXPECT_TRUE(button.mAlphaHitTestOff);
    }
    EXPECT_EQ(menu.mEntries[2].mText, "Sawtooth");

    // The JUCE menu holds the buttons themselves as its items.
    juce::PopupMenu popup = Meridane::JuceMeridaneLib::DeclarativeUI::BuildPopupMenu(menu);
    std::vector<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(popup); it.next();)
        if (it.getItem().customComponent != nullptr)
            ids.push_back(it.getItem().itemID);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

    ScriptedMenuRunner menus;
    menus.ChooseText("Sawtooth");
    Click(combo, {10.0f, 10.0f});
    EXPECT_EQ(mModel.TakeLog(),
              (std::vector<std::string>{"learn 5 0", "begin 5", "set 5 1 notify", "end 5"}));
    EXPECT_EQ(combo.GetText(), "Sawtooth");
    // The buttons go once the menu has run.
    EXPECT_TRUE(combo.GetItemButtons().empty());
}

TEST_F(ComboboxTest, AValueOutsideTheRangeIsLoggedAndClamped)
{
    auto& combo = BuildOne(R"(param="5")");
    mModel.SetFromHost(kWave, 1.5f);
    EXPECT_EQ(combo.GetText(), "Sawtooth");
    EXPECT_TRUE(Logged("Combobox updated to a > 1 value")) << LogText();
    EXPECT_TRUE(Logged("[LOG] ## param_value = 1.5")) << LogText();
    mModel.SetFromHost(kWave, -0.5f);
    EXPECT_EQ(combo.GetText(), "Sine");
    EXPECT_TRUE(Logged("Combobox updated to a negative value"));
}

TEST_F(ComboboxTest, DescriptionErrors)
{
    const ErrorCase cases[] = {
        {R"(<combobox title="C" param="6" display-order="0_1_2_3_0" w="10" h="10"/>)",
         "display-order 0_1_2_3_0 attribute on component C not well formed "
         "(idxVstX_idxVstY_...)"},
        {R"(<combobox title="C" param="6" display-order="4" w="10" h="10"/>)",
         "display-order 4 attribute on component C out of order for indexParam 4"},
        // A negative index is refused the same way (it would index before the maps).
        {R"(<combobox title="C" param="6" display-order="1_-1" w="10" h="10"/>)",
         "display-order 1_-1 attribute on component C out of order for indexParam -1"},
        {R"(<combobox title="C" param="6" display-order="x" w="10" h="10"/>)",
         "invalid stoi argument"},
        {R"(<combobox title="C" param="7" w="10" h="10"/>)", "discrete"},
    };
    ExpectBuildErrors(cases);
}

}  // namespace
