// The filter lists, their editable item buttons, the search bar and the fonts: the lists as the
// browser controller fills them from a generated library and filters with their selections,
// the not-matching modes, single and multiple choice, the alias, the add entry, the grid and
// flow heights, out-of-range indexes, the item button's editing, the search bar's one
// announcement after typing pauses, and a font that cannot be had.

#include "jucemeridanelib/PresetBrowserWidgets/support/BrowserWidgetTestSupport.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Widgets/EditableButton.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include "basictools/CException.h"
#include "basictools/resources/Resources.h"

#include <chrono>
#include <filesystem>

namespace {

using namespace TarnixTest;
using Meridane::CSingleton;
using Meridane::JuceMeridaneLib::AFont;
using Meridane::JuceMeridaneLib::EditableButton;
using Meridane::JuceMeridaneLib::EditableSmartFilledComponent;
using Meridane::JuceMeridaneLib::kAddEntryLabel;
using Meridane::JuceMeridaneLib::NotMatchingMode;
using Meridane::JuceMeridaneLib::SmartFilledAttributes;
using Meridane::JuceMeridaneLib::SmartFilledComponent;
using Meridane::JuceMeridaneLib::SmartSearchBar;

// Runs the JUCE message loop on the calling thread for the given time, so that posted callbacks,
// asynchronous updates and timers are delivered while the test waits. A plain sleep would hold
// them all back, and the hover and search bar tests would see nothing change.
void Pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A key the editor handles, with its notifications (JUCE posts them) delivered.
void PressKey(juce::TextEditor& editor, int key)
{
    // The key goes straight to the editor's handler, so the editor needs neither a window nor the
    // keyboard focus.
    editor.keyPressed(juce::KeyPress(key));
    Pump(10);
}

// Row height 16 and padding 2 are the numbers behind the heights the layout test expects: each row
// takes 2 + 16 pixels, plus 2 at the end. A change here must be carried over there.
SmartFilledAttributes Attributes(NotMatchingMode mode, int elemByRow = 0)
{
    SmartFilledAttributes attributes;
    attributes.definition.table = "Types";
    attributes.definition.column = "type";
    attributes.definition.displayName = "Types";
    attributes.itemHeight = 16;
    attributes.padding = 2;
    attributes.elemByRow = elemByRow;
    attributes.notMatching = mode;
    return attributes;
}

// A list 200 pixels wide, loaded.
template <typename List = SmartFilledComponent, typename... Extra>
std::unique_ptr<List> MakeList(SmartFilledAttributes attributes, Extra... extra)
{
    // Arguments after the attributes go on to the constructor of the list type, as the 100 for the
    // editable list does.
    auto list = std::make_unique<List>("List", attributes, extra...);
    // This width counts as scale 1 in the layout test, where 400 pixels give scale 2. The height
    // of 10 is only a start, since the layout sets its own.
    list->setSize(200, 10);
    list->InitAfterAllGUILoaded(nullptr);
    return list;
}

// Calls the list's click handler directly instead of sending the mouse through the button, so the
// flip of the toggle state that comes with a click is done here first. The index must name an
// existing button, because GetItemButton gives null for others and the result is dereferenced.
void ClickItem(SmartFilledComponent& list, int index, juce::ModifierKeys mods = {})
{
    EditableButton& button = *list.GetItemButton(index);
    button.SetToggleState(!button.GetToggleState());
    // Serves only as the source of the input source, position and times. The modifiers of a
    // juce::MouseEvent are constant, so a second event is built from these parts to carry the
    // wanted ones, as a single click without a drag.
    const juce::MouseEvent event =
        MouseAt(button, 2.0f, 2.0f).withNewPosition(juce::Point<float>(2.0f, 2.0f));
    list.onSmartComponentClicked(&button, juce::MouseEvent(event.source, event.position, mods, 0.0f,
                                                           0.0f, 0.0f, 0.0f, 0.0f, &button, &button,
                                                           event.eventTime, event.mouseDownPosition,
                                                           event.mouseDownTime, 1, false));
}

// Adds nothing to its base: googletest names the suite after the fixture class, so this gives the
// tests below a suite of their own.
class FilterListTest : public BrowserWidgetTest
{
};

TEST_F(FilterListTest, ListsFilledByTheControllerFilterItsSearch)
{
    auto& controller = OpenLibrary(30);
    BuildOrFail(R"(
        <smartfilledcomponent title="Types Filter" table="Types" column="type" item-h="16"
                              not-matching="hide" x="0" y="0" w="200" h="50"/>
        <filtercharacteristicsholder title="Characteristics Filter" table="Characteristics"
                              column="key_id" item-h="16" elem-by-row="2" x="0" y="60" w="200" h="50"/>
        <smartfilledcomponent title="Bad Filter" table="Types; DROP TABLE Preset_Id" column="type"
                              item-h="16" x="0" y="120" w="200" h="50"/>)",
                BrowserConstants());
    auto& types = *Get<SmartFilledComponent>("Types Filter");
    auto& characteristics = *Get<SmartFilledComponent>("Characteristics Filter");
    controller.SetTypesList(&types);
    controller.SetCharacteristicsList(&characteristics);
    // Comes after both lists are handed to the controller, since this call fills them from the
    // library. The item counts asserted below show that it did.
    controller.ReloadFilterLists();
    controller.filterPresetList("", false, 1, false, 2, false);
    // The count with no filter selected, which the filtered searches are measured against.
    const size_t all = controller.GetResults().size();
    ASSERT_GE(types.GetItemCount(), 2);
    ASSERT_GE(characteristics.GetItemCount(), 2);

    // A click on one type keeps that type's presets only.
    ClickItem(types, 0);
    // The clicked button and the first item share index 0, so this is the name the selection must
    // hold.
    const std::string type = types.GetItems().front();
    EXPECT_EQ(std::vector<std::string>{type}, types.GetSelectedNames());
    controller.RefreshSearch();
    // Strictly fewer, so the generated library must hold presets of more than one type, or this
    // assertion fails.
    ASSERT_LT(controller.GetResults().size(), all);
    for (const auto& result : controller.GetResults())
        EXPECT_EQ(type, result.id.type);
    // Every selected characteristic must be carried: two leave no more than one.
    ClickItem(characteristics, 0);
    controller.RefreshSearch();
    // The type chosen above is still selected, so this counts presets that have both that type and
    // the first characteristic.
    const size_t withOne = controller.GetResults().size();
    // With ctrl the click adds to the selection; a plain click would replace the first
    // characteristic, and the check for two names would fail.
    ClickItem(characteristics, 1, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(2u, characteristics.GetSelectedNames().size());
    controller.RefreshSearch();
    // Not strictly fewer: all presets with the first characteristic may also carry the second, but
    // a further condition joined by AND can never add any.
    EXPECT_LE(controller.GetResults().size(), withOne);
    EXPECT_FALSE(characteristics.GetFilterClauseAnd(controller.GetModel().GetDatabase()).IsEmpty());

    // A table that is no library name filters nothing and never reaches SQL.
    auto& bad = *Get<SmartFilledComponent>("Bad Filter");
    EXPECT_FALSE(bad.GetModel().HasValidDefinition());
    // Something has to be selected here. An empty selection could give an empty clause by itself
    // and would prove nothing about the refused table name.
    bad.SetSelection({"x"});
    EXPECT_TRUE(bad.GetFilterClauseOr(controller.GetModel().GetDatabase()).IsEmpty());
    EXPECT_TRUE(Logged("filters nothing"));
    controller.SetEditorOpen(false);
}

TEST_F(FilterListTest, NotMatchingModesShowDimOrHideItems)
{
    // Items a, b, c; b and c no longer match; c is selected.
    struct Case
    {
        NotMatchingMode mode;
        std::vector<bool> visible;
        std::vector<bool> enabled;
        std::vector<std::string> selected;
    };
    // Only "a" matches. kShow changes nothing. kObscure disables "b" but leaves "c" enabled,
    // because it is selected. kHide hides both and drops "c" from the selection, while the enabled
    // flags stay as they were.
    const Case cases[] = {
        {NotMatchingMode::kShow, {true, true, true}, {true, true, true}, {"c"}},
        {NotMatchingMode::kObscure, {true, true, true}, {true, false, true}, {"c"}},
        {NotMatchingMode::kHide, {true, false, false}, {true, true, true}, {}},
    };
    for (const Case& c : cases)
    {
        // The three modes run through the same assertions, so a failure needs the mode's number to
        // tell which one broke.
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto list = MakeList(Attributes(c.mode));
        list->SetItems({"a", "b", "c"}, true, false);
        list->SetSelection({"c"});
        list->SetMatchingItems({"a"});
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(c.visible[static_cast<size_t>(i)], list->GetItemButton(i)->isVisible()) << i;
            EXPECT_EQ(c.enabled[static_cast<size_t>(i)], list->GetItemButton(i)->isEnabled()) << i;
        }
        EXPECT_EQ(c.selected, list->GetSelectedNames());
        // The button's toggle state has to follow the selection: when kHide drops "c", its button
        // must go off as well.
        EXPECT_EQ(!c.selected.empty(), list->GetItemButton(2)->GetToggleState());
    }
}

TEST_F(FilterListTest, ClicksChooseOneOrManyAndTheAliasShowsItsText)
{
    auto list = MakeList(Attributes(NotMatchingMode::kShow));
    std::vector<std::string> colours;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(*list, "UpdateListenersColor",
                                                                    [&](const std::string& colour) {
                                                                        colours.push_back(colour);
                                                                    });
    list->SetItems({"Bass", "Keys", "Lead"}, true, true);
    EXPECT_TRUE(list->IsMultiple());
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    struct Step
    {
        int item;
        juce::ModifierKeys mods;
        std::vector<std::string> selected;
    };
    // Each step starts from the selection the one before left. A plain click replaces it, so
    // "Bass" gives way to "Keys"; ctrl adds "Lead", then takes the already selected "Keys" out; a
    // plain click on "Lead", by then the only one selected, leaves nothing.
    const Step steps[] = {
        {0, {}, {"Bass"}},   {1, {}, {"Keys"}}, {2, ctrl, {"Keys", "Lead"}},
        {1, ctrl, {"Lead"}}, {2, {}, {}},
    };
    for (const Step& step : steps)
    {
        ClickItem(*list, step.item, step.mods);
        EXPECT_EQ(step.selected, list->GetSelectedNames()) << step.item;
    }
    // It was true right after SetItems and only clicks have run since, so this is a state that
    // clicks change and not a fixed setting of the list.
    EXPECT_FALSE(list->IsMultiple());
    ASSERT_FALSE(colours.empty());
    // The colour travels as text, in upper case hexadecimal with the alpha included, so the
    // expected value is put into the same form.
    EXPECT_EQ(list->GetTextColour().toDisplayString(true).toUpperCase().toStdString(),
              colours.back());

    // The alias: "Tarnix" shows as "MULTI", a click selects "Tarnix".
    list->SetItems({"Ostral", "Tarnix"}, true, false);
    list->SetItemAlias("Tarnix", "MULTI");
    EXPECT_EQ("MULTI", list->GetItemButton(1)->GetText());
    ClickItem(*list, 1);
    EXPECT_EQ(std::vector<std::string>{"Tarnix"}, list->GetSelectedNames());

    // Indexes out of range, as timers and parameters may bring them, are logged and ignored.
    list->SetBrowseIndex(99);
    list->ToggleBrowseItem();
    EXPECT_EQ(nullptr, list->GetItemButton(99));
    EXPECT_TRUE(Logged("SmartFilledComponent: index 99 out of range"));
    list->SetBrowseIndex(0);
    list->ToggleBrowseItem();
    // Toggling the browsed item adds it to the selection instead of replacing it. "Ostral" comes
    // first although it was chosen last, so the names do not follow the order of choice.
    EXPECT_EQ((std::vector<std::string>{"Ostral", "Tarnix"}), list->GetSelectedNames());
    EXPECT_EQ("Ostral", list->GetBrowseEntry().itemText);
}

TEST_F(FilterListTest, SelectingByNameTurnsItemsOnAndTellsTheColourOnlyWhenTheSelectionEmpties)
{
    auto list = MakeList(Attributes(NotMatchingMode::kShow));
    std::vector<std::string> colours;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(*list, "UpdateListenersColor",
                                                                    [&](const std::string& colour) {
                                                                        colours.push_back(colour);
                                                                    });
    list->SetItems({"Bass", "Keys", "Lead"}, true, true);
    list->SetItemAlias("Lead", "LEAD!");
    // Reads the three buttons' toggle states, to check that selecting by name moves the buttons
    // along with the names.
    const auto on = [&] {
        std::vector<bool> states;
        for (int i = 0; i < 3; ++i)
            states.push_back(list->GetItemButton(i)->GetToggleState());
        return states;
    };
    // Drops whatever filling the list announced, so that the counts below start at zero.
    colours.clear();
    list->SelectItem("Lead");  // the database name, shown by its alias
    EXPECT_EQ((std::vector<bool>{false, false, true}), on());
    // The colour is told when the selection goes from empty to filled or back. Here "Lead" makes
    // one; "Bass" and "Keys" add none; removing the last name makes two; selecting "Keys" again
    // makes three.
    EXPECT_EQ(1u, colours.size());
    list->SelectItem("Bass");
    // The add entry's label is no item, so it is passed over: the names expected next do not
    // contain it.
    list->AddToSelection({"Keys", kAddEntryLabel});
    EXPECT_EQ((std::vector<std::string>{"Bass", "Keys", "Lead"}), list->GetSelectedNames());
    EXPECT_EQ((std::vector<bool>{true, true, true}), on());
    EXPECT_EQ(1u, colours.size()) << "the selection was not empty";
    list->DeselectItem("Keys");
    list->DeselectItem("Lead");
    EXPECT_EQ((std::vector<bool>{true, false, false}), on());
    EXPECT_EQ(1u, colours.size());
    list->DeselectItem("Bass");
    EXPECT_TRUE(list->GetSelectedNames().empty());
    ASSERT_EQ(2u, colours.size());
    EXPECT_EQ(list->GetTextColour().toDisplayString(true).toUpperCase().toStdString(),
              colours.back());
    list->AddToSelection({"Keys"});
    EXPECT_EQ(3u, colours.size());
    EXPECT_EQ((std::vector<bool>{false, true, false}), on());
}

TEST_F(FilterListTest, TheAddEntryBecomesANewItem)
{
    auto list = MakeList<EditableSmartFilledComponent>(Attributes(NotMatchingMode::kShow), 100);
    list->SetItems({"Live"}, true, false);
    // One item but two buttons: the add entry takes the last button and is not counted among the
    // items.
    ASSERT_EQ(2, list->GetButtonCount());
    EditableButton& add = *list->GetItemButton(1);
    EXPECT_EQ(kAddEntryLabel, add.GetText());
    EXPECT_TRUE(add.GetEditOnClick());
    // A click on " + " never selects it.
    ClickItem(*list, 1);
    EXPECT_TRUE(list->GetSelectedNames().empty());
    add.SetToggleState(false);

    // Puts the button in the state a click leaves it in before editing starts.
    add.SetToggleState(true);
    add.StartEditing();
    // The false keeps the editor from sending a change notification, so only the return key below
    // commits the text.
    add.GetTextEditor().GetEditor().setText("Studio", false);
    PressKey(add.GetTextEditor().GetEditor(), juce::KeyPress::returnKey);
    ASSERT_EQ(3, list->GetButtonCount());
    EXPECT_EQ((std::vector<std::string>{"Live", "Studio"}), list->GetItems());
    // The new item took index 1 and pushed the add entry to 2, so the button is fetched again by
    // index before the next edit.
    EXPECT_EQ("Studio", list->GetItemButton(1)->GetText());
    EXPECT_EQ(kAddEntryLabel, list->GetItemButton(2)->GetText());
    EXPECT_EQ(std::vector<std::string>{"Studio"}, list->GetSelectedNames());
    // An empty text puts " + " back.
    EditableButton& next = *list->GetItemButton(2);
    next.SetToggleState(true);
    next.StartEditing();
    PressKey(next.GetTextEditor().GetEditor(), juce::KeyPress::returnKey);
    EXPECT_EQ(kAddEntryLabel, next.GetText());
    EXPECT_EQ(3, list->GetButtonCount());
}

TEST_F(FilterListTest, GridAndFlowLayoutsSetTheHeight)
{
    auto grid = MakeList(Attributes(NotMatchingMode::kShow, 3));
    grid->SetItems({"a", "b", "c", "d", "e", "f", "g"}, true, false);
    // Seven items, three to a row, fill two rows and leave one item for a third. The height is
    // then 3 * 18 + 2 = 56 pixels.
    EXPECT_EQ(3, grid->LayoutGrid(3));
    EXPECT_EQ((3 * (2 + 16) + 2), grid->getHeight());
    // Twice as wide: everything twice as large.
    grid->setSize(400, grid->getHeight());
    EXPECT_FLOAT_EQ(2.0f, grid->GetScale());
    EXPECT_EQ(2 * (3 * (2 + 16) + 2), grid->getHeight());
    EXPECT_EQ(32, grid->GetScaledItemHeight());

    auto flow = MakeList(Attributes(NotMatchingMode::kShow));
    flow->SetItems({"", ""}, true, false);
    EXPECT_EQ(0, flow->LayoutFlow());
    // With no rows the height is 3, one more than the 0 * 18 + 2 = 2 that the formula for filled
    // lists would give.
    EXPECT_EQ(2 + 1, flow->getHeight());
    std::vector<std::string> many;
    for (int n = 0; n < 30; ++n)
        many.push_back("Name " + std::to_string(n));
    flow->SetItems(many, true, false);
    // How many names fit on a row depends on the font, so the test takes the row count from the
    // layout and checks the height against it.
    const int rows = flow->LayoutFlow();
    EXPECT_GT(rows, 1);
    EXPECT_EQ(rows * (2 + 16) + 2, flow->getHeight());
    for (int i = 0; i < 30; ++i)
        EXPECT_LE(flow->GetItemButton(i)->getRight(), 200) << i;
}

TEST_F(FilterListTest, EditableButtonCommitsRestoresOrCancelsAndShowsHoverIcons)
{
    juce::Component parent;
    parent.setSize(200, 40);
    EditableButton button("Item", true);
    parent.addAndMakeVisible(button);
    button.setBounds(0, 0, 160, 24);
    button.SetText("Live");
    juce::TextEditor& editor = button.GetTextEditor().GetEditor();
    struct Case
    {
        const char* how;
        std::function<void()> end;
        std::string text;
    };
    // Only return keeps the typed "Gig"; escape and a lost focus bring "Live" back. The last case
    // calls the button's own listener method, so no real focus has to move.
    const Case cases[] = {
        {"return", [&] { PressKey(editor, juce::KeyPress::returnKey); }, "Gig"},
        {"escape", [&] { PressKey(editor, juce::KeyPress::escapeKey); }, "Live"},
        {"focus lost", [&] { button.textEditorFocusLost(editor); }, "Live"},
    };
    for (const Case& c : cases)
    {
        // Needed in each round, because the return case leaves "Gig" behind.
        button.SetText("Live");
        button.SetToggleState(true);
        // The toggle state is set first because a click would have flipped it by the time the
        // release arrives; this release is what opens the editor.
        button.mouseUp(MouseAt(button, 5.0f, 5.0f));
        ASSERT_TRUE(button.IsEditing()) << c.how;
        EXPECT_TRUE(button.GetTextEditor().isVisible());
        EXPECT_EQ("Live", editor.getText().toStdString());
        editor.setText("Gig", false);
        c.end();
        EXPECT_FALSE(button.IsEditing()) << c.how;
        EXPECT_FALSE(button.GetTextEditor().isVisible());
        EXPECT_EQ(c.text, button.GetText()) << c.how;
        // However the edit ends, the button goes off again, so the click that opened the editor
        // leaves no selected look behind.
        EXPECT_FALSE(button.GetToggleState()) << c.how;
    }

    button.AddDeleteButton();
    button.AddEditButton();
    EXPECT_EQ("Item delete", button.GetDeleteButton()->GetComponentName());
    EXPECT_FALSE(button.GetDeleteButton()->isVisible());
    button.mouseEnter(MouseAt(button, 5.0f, 5.0f));
    Pump(10);  // the hover group tells its enter asynchronously
    EXPECT_TRUE(button.GetDeleteButton()->isVisible());
    EXPECT_TRUE(button.GetEditButton()->isVisible());
    // h = 24: icons of 18 with a margin of 3, from the right edge.
    EXPECT_EQ(juce::Rectangle<int>(160 - 3 - 18, 3, 18, 18), button.GetDeleteButton()->getBounds());
    // The edit icon stands left of the delete icon with the same margin between them: 160 - 6 - 36
    // = 118, and 118 + 18 + 3 = 139, where the delete icon begins.
    EXPECT_EQ(juce::Rectangle<int>(160 - 6 - 36, 3, 18, 18), button.GetEditButton()->getBounds());
    // The point at x = 500 lies well outside the button, which is 160 wide, so the mouse has
    // really left it.
    button.mouseExit(MouseAt(button, 500.0f, 5.0f));
    Pump(10);
    EXPECT_FALSE(button.GetDeleteButton()->isVisible());
}

TEST_F(FilterListTest, SearchBarAnnouncesOnceAfterTypingPausesAndRefusesWhatItMayNotHold)
{
    SmartSearchBar bar("searchbar", {});
    bar.setSize(200, 24);
    int announced = 0;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_void>(bar, "SearchChanged",
                                                                  [&] { ++announced; });
    juce::TextEditor& editor = bar.GetEditor();
    const auto type = [&](juce::juce_wchar character) {
        // The key carries its character as well as its code, since the editor inserts the
        // character.
        const juce::KeyPress key(static_cast<int>(character), {}, character);
        // The bar sees each key before the editor, as a JUCE key listener does. When it returns
        // true it has used the key up, which is how a refused character never reaches the text.
        if (!bar.keyPressed(key, &editor))
            editor.keyPressed(key);
    };
    // The editor's first text lays out its font, which under load can take longer than the
    // bar's delay: done before the typing, so that the typing's pauses are the pumps' own.
    editor.setText("pad", false);
    editor.setText("", false);
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastKey;
    for (const juce::juce_wchar c : {'p', 'a', 'd'})
    {
        type(c);
        lastKey = Clock::now();
        Pump(100);
    }
    // About 300 ms have passed since the first key but only 100 since the last. Silence here shows
    // that each key starts the delay afresh.
    EXPECT_EQ(0, announced);
    const auto deadline = lastKey + std::chrono::milliseconds(1000);
    // Short pumps let the loop end soon after the announcement, so the time measured is close to
    // the real delay. The deadline keeps a bar that never announces from hanging the test.
    while (announced == 0 && Clock::now() < deadline)
        Pump(5);
    const auto after =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastKey);
    EXPECT_EQ(1, announced);
    // The lower bound catches an announcement made too early after the last key, the upper one a
    // bar that answers too slowly.
    EXPECT_GE(after.count(), 240);
    EXPECT_LE(after.count(), 600);
    // Waits longer again without typing: a timer left running after its first announcement would
    // raise the count.
    Pump(400);
    EXPECT_EQ(1, announced);
    EXPECT_EQ("pad", bar.GetText());

    // Escape puts the announced text back and announces at once.
    type('s');
    PressKey(editor, juce::KeyPress::escapeKey);
    // PressKey pumps for only 10 ms, far less than the typing delay, so this second announcement
    // comes from the escape key and not from the pause after "s".
    EXPECT_EQ(2, announced);
    EXPECT_EQ("pad", bar.GetText());

    // 21 characters of the allowed set; "%", "*" and non-ASCII letters are refused.
    editor.setText("", false);
    for (const juce::juce_wchar c : std::vector<juce::juce_wchar>{'%', '*', 0xE9})
        type(c);
    EXPECT_EQ("", bar.GetText());
    // Types "a" to "v", 22 letters, one more than the bar may hold, so the last one must be
    // dropped.
    for (int n = 0; n < 22; ++n)
        type(static_cast<juce::juce_wchar>('a' + n % 26));
    EXPECT_EQ(21u, bar.GetText().size());
    // Clearing an empty bar announces nothing.
    bar.ApplyText("");
    // Taken after the text is emptied, so that anything ApplyText announced is not held against
    // ClearSearch.
    const int before = announced;
    bar.ClearSearch();
    EXPECT_EQ(before, announced);
}

TEST_F(FilterListTest, AFontReadsAShippedFontOnceAndPaintsAMissingOneWithTheDefaultFace)
{
    AFont& fonts = *CSingleton<AFont>::GetInstance();
    const juce::Font first = fonts.GetFontOrDefault("Meridane.ttf");
    EXPECT_EQ("Meridane", first.getTypefaceName().toStdString());
    // The same typeface pointer for both requests shows that the second one reused the loaded
    // font.
    EXPECT_EQ(first.getTypefacePtr(), fonts.GetFontOrDefault("Meridane.ttf").getTypefacePtr());

    const juce::Font missing = fonts.GetFontOrDefault("nothing.ttf");
    // The result is not needed: this second request only checks that the missing font is logged
    // once, which the search past the first match confirms.
    fonts.GetFontOrDefault("nothing.ttf");
    EXPECT_FALSE(missing.getTypefaceName().isEmpty());
    const std::string log = LogText();
    const std::string line = "Font nothing.ttf not existing on folder fonts/";
    const size_t at = log.find(line);
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ(std::string::npos, log.find(line, at + 1));
    // Painting with it works.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    juce::Graphics g(image);
    g.setFont(missing.withHeight(14.0f));
    g.setColour(juce::Colours::white);
    g.drawText("Ab", 0, 0, 40, 20, juce::Justification::centred);
    // The image starts fully transparent, so any pixel near white must come from the drawn text.
    EXPECT_GT(CountNear(image, {0, 0, 40, 20}, juce::Colours::white, 80), 0);
}

// Installed typefaces go by their exact name (another letter case is a file name); a shipped
// font logs that it is not installed at every request; a font "file" that is no file to read
// names its path.
TEST_F(FilterListTest, AFontTakesTypefacesByExactNameAndNamesAFileItCannotRead)
{
    AFont& fonts = *CSingleton<AFont>::GetInstance();
    const auto count = [this](const std::string& line) {
        const std::string log = LogText();
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++n;
        return n;
    };
    const std::string notInstalled = "Font Meridane.ttf not available on the system";
    // The log may already hold this line from earlier requests, so only the increase is checked.
    const int before = count(notInstalled);
    fonts.GetFont("Meridane.ttf");
    fonts.GetFont("Meridane.ttf");
    EXPECT_EQ(before + 2, count(notInstalled));

    const juce::StringArray installed = juce::Font::findAllTypefaceNames();
    // No particular font can be counted on, so the first one installed is used, and a machine
    // without any skips this part.
    if (!installed.isEmpty())
    {
        const std::string exact = installed[0].toStdString();
        EXPECT_EQ(exact, fonts.GetFont(exact).getTypefaceName().toStdString());
        const std::string other = installed[0].toUpperCase().toStdString();
        // The upper case name is a useful probe only if it differs from the real one and is not
        // installed itself. A name already in capitals, for example, would simply be found.
        if (other != exact && !installed.contains(juce::String(other)))
        {
            try
            {
                // GetFont throws for a font it cannot supply, where GetFontOrDefault falls back to
                // another face. The line after it is reached only if the name was wrongly
                // accepted.
                fonts.GetFont(other);
                ADD_FAILURE() << other << " was taken for " << exact;
            }
            catch (const Meridane::CException& error)
            {
                EXPECT_NE(std::string::npos,
                          std::string(error.what())
                              .find("Font " + other + " not existing on folder fonts/"));
            }
        }
    }

    // A device where the font file should be: found, but no file to read.
    TempFolder resources;
    std::filesystem::create_directories(resources / "fonts");
    // The link makes the path exist while its target is a device and not a regular file, which
    // tells this case apart from a missing font.
    std::filesystem::create_symlink("/dev/null", resources / "fonts/Folder.ttf");
    CSingleton<Meridane::Resources>::GetInstance()->AddNewResourcesPath(resources.Path() + "/");
    // The second attempt must fail in the same way, so a failed read may not leave an entry behind
    // that a later request would take for a loaded font.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            fonts.GetFont("Folder.ttf");
            ADD_FAILURE() << "a device was read as a font";
        }
        catch (const Meridane::CException& error)
        {
            const std::string text = error.what();
            // Only the fixed parts of the message are compared, because the path between them
            // contains the temporary folder.
            EXPECT_NE(std::string::npos, text.find("Failed to open file ")) << text;
            EXPECT_NE(std::string::npos, text.find("fonts/Folder.ttf")) << text;
        }
    }
}

}  // namespace
