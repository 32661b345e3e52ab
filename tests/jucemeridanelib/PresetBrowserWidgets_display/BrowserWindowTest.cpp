// The search bar and the result list in a real window under a virtual display, driven by
// xdotool as a person would: typing "pad" gives one search after the typing pauses, the arrow
// keys move the list's selection and wrap, and dragging a row starts a drag of that row; a
// filter list's item shows its hover buttons while the pointer is over it or them; one click on
// an editable list's " + " opens its name field.

#include "jucemeridanelib/PresetBrowserWidgets/support/BrowserWidgetTestSupport.h"

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Widgets/EditableButton.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"

#include <chrono>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::EditableButton;
using Meridane::JuceMeridaneLib::EditableSmartFilledComponent;
using Meridane::JuceMeridaneLib::kAddEntryLabel;
using Meridane::JuceMeridaneLib::PresetBrowserResultList;
using Meridane::JuceMeridaneLib::SmartFilledAttributes;
using Meridane::JuceMeridaneLib::SmartSearchBar;
using Meridane::JuceMeridaneLib::DeclarativeUI::e_void_int;
using Meridane::JuceMeridaneLib::DeclarativeUI::e_void_void;

void Pump(int milliseconds = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Runs xdotool with the arguments while the message loop runs; true when it succeeded.
bool XdoTool(const juce::StringArray& arguments)
{
    juce::StringArray command("xdotool");
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process.isRunning() && std::chrono::steady_clock::now() < deadline)
        Pump(5);
    return !process.isRunning() && process.getExitCode() == 0;
}

// The window's root: a drag container holding the search bar over the list in a viewport.
struct BrowserWindow : juce::Component, juce::DragAndDropContainer
{
    BrowserWindow() : bar("searchbar", {}), list("PRL Body", TestListStyle())
    {
        addAndMakeVisible(bar);
        bar.setBounds(0, 0, 300, 30);
        list.setSize(300, 100);
        list.UpdateAfterChildrenLoading();
        list.SetRows(MakeRows(10));
        view.setViewedComponent(&list, false);
        addAndMakeVisible(view);
        view.setBounds(0, 40, 300, 120);
        setSize(300, 160);
    }
    ~BrowserWindow() override { view.setViewedComponent(nullptr, false); }

    SmartSearchBar bar;
    PresetBrowserResultList list;
    juce::Viewport view;
};

class BrowserWindowTest : public UiSingletonsTest
{
protected:
    void SetUp() override
    {
        UiSingletonsTest::SetUp();
        mWindow = std::make_unique<BrowserWindow>();
        mWindow->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mWindow->setVisible(true);
        Pump(100);
        ASSERT_NE(mWindow->getPeer(), nullptr);
        mId = juce::String(static_cast<juce::int64>(
            reinterpret_cast<juce::pointer_sized_int>(mWindow->getPeer()->getNativeHandle())));
    }
    void TearDown() override
    {
        mWindow.reset();
        UiSingletonsTest::TearDown();
    }
    juce::String Y(int y) const { return juce::String(y); }

    std::unique_ptr<BrowserWindow> mWindow;
    juce::String mId;
};

TEST_F(BrowserWindowTest, TypingAnnouncesOneSearchAndArrowsWalkTheList)
{
    int searches = 0;
    Listen<e_void_void>(mWindow->bar, "SearchChanged", [&] { ++searches; });
    mWindow->bar.GetEditor().grabKeyboardFocus();
    Pump(100);
    ASSERT_TRUE(mWindow->bar.GetEditor().hasKeyboardFocus(false));
    ASSERT_TRUE(XdoTool({"type", "--delay", "120", "pad"}));
    const auto typed = std::chrono::steady_clock::now();
    while (searches == 0 &&
           std::chrono::steady_clock::now() - typed < std::chrono::milliseconds(1500))
        Pump(5);
    EXPECT_EQ("pad", mWindow->bar.GetText());
    Pump(500);
    EXPECT_EQ(1, searches);

    PresetBrowserResultList& list = mWindow->list;
    list.SetSelection({0}, false);
    list.grabKeyboardFocus();
    Pump(100);
    ASSERT_TRUE(list.hasKeyboardFocus(false));
    struct Step
    {
        const char* key;
        int row;
    };
    for (const Step& step : {Step{"Down", 1}, Step{"Down", 2}, Step{"Up", 1}, Step{"Up", 0},
                             Step{"Up", 9}, Step{"Down", 0}})
    {
        ASSERT_TRUE(XdoTool({"key", step.key}));
        Pump(50);
        EXPECT_EQ(std::vector<int>{step.row}, list.GetSelection()) << step.key;
    }
}

TEST_F(BrowserWindowTest, DraggingARowStartsADragOfThatRow)
{
    PresetBrowserResultList& list = mWindow->list;
    int dragged = 0;
    Listen<e_void_int>(list, "StartDraggingPresetList", [&](int count) { dragged = count; });
    const int h = list.GetRowHeight();
    const int y = 40 + 2 * h + h / 2;  // row 2
    ASSERT_TRUE(XdoTool({"mousemove", "--window", mId, "60", Y(y), "mousedown", "1"}));
    Pump(50);
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE(XdoTool({"mousemove", "--window", mId, "60", Y(y + 6 * step)}));
        Pump(30);
    }
    EXPECT_TRUE(list.IsDragging());
    EXPECT_EQ(1, dragged);
    EXPECT_EQ(std::vector<int>{2}, list.GetDraggedRows());
    ASSERT_TRUE(XdoTool({"mouseup", "1"}));
    Pump(100);
    EXPECT_FALSE(list.IsDragging());
    // The release that ended the drag selected nothing.
    EXPECT_TRUE(list.GetSelection().empty());
}

// A window holding one list item (160 x 24 at 20, 20) with its delete and edit buttons.
struct ItemWindow : juce::Component
{
    ItemWindow() : item("Item", false)
    {
        // Coloured as a list colours its items (a transparent button takes no pointer).
        item.SetBackgroundColour(juce::Colour(0xFF202020u));
        item.SetBackgroundColourInactive(juce::Colour(0xFF202020u));
        item.SetHoverColour(juce::Colour(0xFF404040u));
        item.setBounds(20, 20, 160, 24);
        item.AddDeleteButton();
        item.AddEditButton();
        addAndMakeVisible(item);
        setSize(240, 80);
    }
    EditableButton item;
};

using ItemWindowTest = UiSingletonsTest;

// The pointer enters the item, moves onto its delete button (the hover buttons stay), then
// jumps from that button out of the item: the hover buttons go, although the item itself never
// heard the pointer leave (its button did). Over the item's editor they show as over the item.
TEST_F(ItemWindowTest, AnItemsHoverButtonsStayOverThemAndGoWhenThePointerLeavesThroughThem)
{
    ItemWindow window;
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    Pump(100);
    ASSERT_NE(window.getPeer(), nullptr);
    const juce::String id(static_cast<juce::int64>(
        reinterpret_cast<juce::pointer_sized_int>(window.getPeer()->getNativeHandle())));
    EditableButton& item = window.item;
    const juce::Rectangle<int> bin =
        item.GetDeleteButton()->getBounds().translated(item.getX(), item.getY());
    struct Step
    {
        const char* where;
        juce::Point<int> at;
        bool shown;
    };
    const Step steps[] = {
        {"outside", {100, 70}, false},
        {"over the item", {60, 32}, true},
        {"over its delete button", bin.getCentre(), true},
        {"out through the delete button", {bin.getCentreX(), 70}, false},
        {"over the item again", {60, 32}, true},
        {"out through the item", {60, 70}, false},
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(XdoTool(
            {"mousemove", "--window", id, juce::String(step.at.x), juce::String(step.at.y)}));
        Pump(150);
        EXPECT_EQ(step.shown, item.GetDeleteButton()->isVisible()) << step.where;
        EXPECT_EQ(step.shown, item.GetEditButton()->isVisible()) << step.where;
        EXPECT_EQ(step.shown, item.IsHovered()) << step.where;
    }
    // While the item is edited its editor covers it: the pointer over the editor is over the
    // item.
    item.StartEditing();
    ASSERT_TRUE(XdoTool({"mousemove", "--window", id, "60", "32"}));
    Pump(150);
    EXPECT_TRUE(item.IsHovered());
    EXPECT_TRUE(item.GetDeleteButton()->isVisible());
}

// A window holding an editable list (a playlist list: one item a row, 240 wide, its name field
// 100 wide) with one item and its " + ".
struct EditableListWindow : juce::Component
{
    static SmartFilledAttributes Attributes()
    {
        SmartFilledAttributes attributes;
        attributes.definition.table = "Playlists";
        attributes.definition.displayName = "Playlists";
        attributes.itemHeight = 24;
        attributes.padding = 2;
        attributes.elemByRow = 1;
        // Coloured as the skin colours them (a transparent button takes no pointer).
        attributes.itemBackground = juce::Colour(0xFF202020u);
        attributes.itemActive = juce::Colour(0xFF306090u);
        attributes.itemHover = juce::Colour(0xFF404040u);
        attributes.textActive = juce::Colour(0xFFFFFFFFu);
        attributes.textHover = juce::Colour(0xFFFFFFFFu);
        return attributes;
    }
    EditableListWindow() : list("Playlists Filter", Attributes(), 100)
    {
        list.setBounds(10, 10, 240, 80);
        list.InitAfterAllGUILoaded(nullptr);
        list.SetItems({"Live"}, true, false);
        addAndMakeVisible(list);
        setSize(260, 100);
    }
    EditableSmartFilledComponent list;
};

// One click on " + ", right of where its name field ends, then typing: the name is the list's
// new item (the name field opened on the click and took the keys).
TEST_F(ItemWindowTest, OneClickOnThePlusOpensItsNameField)
{
    EditableListWindow window;
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    Pump(100);
    ASSERT_NE(window.getPeer(), nullptr);
    const juce::String id(static_cast<juce::int64>(
        reinterpret_cast<juce::pointer_sized_int>(window.getPeer()->getNativeHandle())));
    ASSERT_EQ(2, window.list.GetButtonCount());
    EditableButton& add = *window.list.GetItemButton(1);
    ASSERT_EQ(kAddEntryLabel, add.GetText());
    const juce::Rectangle<int> bounds = window.getLocalArea(&add, add.getLocalBounds());
    ASSERT_GT(bounds.getWidth(), 150) << bounds.toString();
    ASSERT_TRUE(XdoTool({"mousemove", "--window", id, juce::String(bounds.getRight() - 30),
                         juce::String(bounds.getCentreY()), "click", "1"}));
    Pump(150);
    EXPECT_TRUE(add.IsEditing()) << "one click did not open the name field";
    ASSERT_TRUE(XdoTool({"type", "--delay", "40", "Studio"}));
    ASSERT_TRUE(XdoTool({"key", "Return"}));
    Pump(150);
    EXPECT_EQ((std::vector<std::string>{"Live", "Studio"}), window.list.GetItems());
}

}  // namespace
