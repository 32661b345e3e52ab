// MeridaneDialog: the layout numbers (description, rows, right-aligned buttons, the caller's
// component), the values it stores, and running it through the modal runner with scripted
// clicks: the closing button's index, callbacks that keep it open, and a closed window that is
// told apart from the first button.

#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"

#include "jucemeridanelib/dialogs/MeridaneDialog.h"

namespace {

using Meridane::JuceMeridaneLib::MeridaneDialog;
using Meridane::JuceMeridaneLib::DeclarativeUI::IModalDialog;
using namespace TarnixTest;

const MeridaneDialog::Callback kClose = [](MeridaneDialog&) { return true; };
const MeridaneDialog::Callback kStayOpen = [](MeridaneDialog&) { return false; };

using Bounds = juce::Rectangle<int>;

TEST(MeridaneDialogLayout, ButtonsAreRightAlignedAndNarrowWhenTheyDoNotFit)
{
    struct Case
    {
        int mWidth;
        int mButtons;
        std::vector<Bounds> mExpected;
    };
    const Case cases[] = {
        // 80 x 22, their tops 27 pixels above the bottom, the last 20 pixels from the right.
        {400, 2, {{200, 173, 80, 22}, {300, 173, 80, 22}}},
        {400, 1, {{300, 173, 80, 22}}},
        // (20 + 80) x 3 = 300 > 200: each 200 / 3 - 20 = 46 wide.
        {200, 3, {{2, 173, 46, 22}, {68, 173, 46, 22}, {134, 173, 46, 22}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWidth);
        MeridaneDialog dialog("D", c.mWidth, 200, nullptr);
        for (int i = 0; i < c.mButtons; ++i)
            dialog.AddButton("B" + juce::String(i), kClose);
        for (int i = 0; i < c.mButtons; ++i)
            EXPECT_EQ(dialog.GetButton(i)->getBounds(), c.mExpected[static_cast<std::size_t>(i)]);
    }
}

TEST(MeridaneDialogLayout, RowsFollowTheDescriptionAndTheCallersComponentFollowsTheRows)
{
    MeridaneDialog dialog("D", 400, 200, nullptr);
    // Without a description the rows start at 5.
    dialog.AddTextEditor("name", "Name", "Init", 24, 32, kClose);
    EXPECT_EQ(dialog.GetTextEditor(0)->getBounds(), Bounds(100, 5, 200, 24));

    // A description of height -1 takes the room above the buttons.
    dialog.SetDescription("Choose a name", -1);
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), Bounds(10, 5, 380, 163));
    // An empty one shrinks to nothing at (10, 5): the rows start at 10.
    dialog.SetDescription("", -1);
    EXPECT_EQ(dialog.GetDescriptionLabel().getBounds(), Bounds(10, 5, 0, 0));
    EXPECT_EQ(dialog.GetTextEditor(0)->getY(), 10);
    // Rows in the order added, 5 pixels apart; the row indent is the caller's.
    dialog.SetDescription("Save", 30);
    dialog.AddToggleButton("favourite", "Favourite", true, 20, kClose);
    EXPECT_EQ(dialog.GetTextEditor(0)->getBounds(), Bounds(100, 40, 200, 24));
    EXPECT_EQ(dialog.GetToggleButton(0)->getBounds(), Bounds(100, 69, 200, 20));
    dialog.SetRowIndent(20);
    dialog.AddButton("Ok", kClose);
    EXPECT_EQ(dialog.GetTextEditor(0)->getBounds(), Bounds(20, 40, 360, 24));
    // The entry's label sits on its left.
    auto* label = FindChild<juce::Label>(dialog, "Name");
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->getRight(), dialog.GetTextEditor(0)->getX());

    // The caller's component: under the rows, 10 from the left; the dialog grows by its height.
    juce::Component custom;
    custom.setSize(0, 50);
    dialog.AddCustomComponent(&custom, [] {});
    EXPECT_EQ(custom.getBounds(), Bounds(10, 94, 380, 50));
    EXPECT_EQ(dialog.getHeight(), 250);
    // Taller, and the dialog follows; a narrower one keeps its width.
    custom.setSize(100, 80);
    EXPECT_EQ(dialog.getHeight(), 280);
    EXPECT_EQ(custom.getWidth(), 100);
    juce::Component wide;
    wide.setSize(500, 10);
    dialog.AddCustomComponent(&wide, [] {});
    EXPECT_EQ(wide.getWidth(), 380);
    EXPECT_EQ(custom.getParentComponent(), nullptr);
}

TEST(MeridaneDialogValues, TogglesAreOneOrZeroAndEntriesWinOverTogglesOfTheSameName)
{
    MeridaneDialog dialog("D", 400, 200, nullptr);
    dialog.AddToggleButton("on", "On", true, 20, kClose);
    dialog.AddToggleButton("off", "Off", false, 20, kClose);
    dialog.AddToggleButton("same", "Same", true, 20, kClose);
    dialog.AddTextEditor("same", "Same", "text", 24, 32, kClose);
    dialog.AddTextEditor("name", "Name", "Café", 24, 32, kClose);
    dialog.StoreValues();
    EXPECT_EQ(dialog.GetAttributeValue("on"), "1");
    EXPECT_EQ(dialog.GetAttributeValue("off"), "0");
    EXPECT_EQ(dialog.GetAttributeValue("same"), "text");
    EXPECT_EQ(dialog.GetAttributeValue("name"), "Café");
}

class MeridaneDialogTest : public DialogBuilderTest
{
};

TEST_F(MeridaneDialogTest, TheClosingButtonsIndexAndCallbacksThatKeepItOpen)
{
    MeridaneDialog dialog("Rename", 300, 130, nullptr);
    dialog.AddTextEditor("name", "Name", "Init", 24, 32, kClose);
    std::vector<std::string> seenByOk;
    dialog.AddButton("Cancel", kClose);
    dialog.AddButton("Save", [&seenByOk](MeridaneDialog& d) {
        // The first time it refuses, shows why and offers a further button.
        if (seenByOk.empty())
        {
            seenByOk.push_back("refused");
            d.SetTitle("Name taken", false);
            d.AddButton("Replace", kClose);
            return false;
        }
        return true;
    });
    mRunner.mDialogScript = [](IModalDialog& d) {
        TypeInto(d.GetDialogComponent(), "name", "Pad 2");
        ClickButtonText(d.GetDialogComponent(), "Save");
    };
    // The script leaves the dialog open: as a closed window, told apart from button 0.
    EXPECT_EQ(dialog.ShowModal(), IModalDialog::kDismissed);
    EXPECT_EQ(dialog.GetDescriptionLabel().getText(), "Name taken");
    EXPECT_EQ(dialog.GetNbButtons(), 3);
    EXPECT_EQ(dialog.GetButton(2)->getX(), 300 - 100);
    // The values are stored even so.
    EXPECT_EQ(dialog.GetAttributeValue("name"), "Pad 2");

    mRunner.mDialogScript = [](IModalDialog& d) {
        ClickButtonText(d.GetDialogComponent(), "Replace");
    };
    EXPECT_EQ(dialog.ShowModal(), 2);
    mRunner.mDialogScript = [](IModalDialog& d) {
        ClickButtonText(d.GetDialogComponent(), "Cancel");
    };
    EXPECT_EQ(dialog.ShowModal(), 0);
    mRunner.mDialogScript = [](IModalDialog& d) {
        ClickButtonText(d.GetDialogComponent(), "Save");
    };
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(mRunner.mDialogs.size(), 4u);

    // A name never stored: empty, and an error line.
    EXPECT_EQ(dialog.GetAttributeValue("comment"), "");
    EXPECT_TRUE(Logged("Attribute comment not found for dialog Rename"));
}

TEST_F(MeridaneDialogTest, EntriesRunTheirCallbackOnTextReturnAndEscapeAndKeepTheDialogOpen)
{
    MeridaneDialog dialog("D", 400, 200, nullptr);
    int calls = 0;
    dialog.AddTextEditor("name", "Name", "", 24, 8,
                         [&calls](MeridaneDialog&) { return ++calls > 0; });
    dialog.AddButton("Ok", kClose);
    mRunner.mDialogScript = [](IModalDialog& d) {
        TypeInto(d.GetDialogComponent(), "name", "Twelve chars");
        PressKeyIn(d.GetDialogComponent(), "name", juce::KeyPress::returnKey);
        PressKeyIn(d.GetDialogComponent(), "name", juce::KeyPress::escapeKey);
    };
    EXPECT_EQ(dialog.ShowModal(), IModalDialog::kDismissed);
    EXPECT_EQ(calls, 3);
    // The entry holds at most its length.
    EXPECT_EQ(dialog.GetAttributeValue("name"), "Twelve c");
    EXPECT_EQ(dialog.GetNameLengthLimit(), 8);
}

TEST_F(MeridaneDialogTest, BuiltFromItsElementAndOpenedThroughItsSlot)
{
    ASSERT_TRUE(Build(Skin(R"(<dialog title="Ask" window-title="Question" padding-w="20"
                                      edit-length="12x" x="0" y="0" w="300" h="100" hide="1"/>)")))
        << LogText();
    auto* dialog = dynamic_cast<MeridaneDialog*>(Component("Ask"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowTitle(), "Question");
    EXPECT_EQ(dialog->GetRowIndent(), 20);
    EXPECT_EQ(dialog->GetNameLengthLimit(), 12);
    dialog->AddButton("Yes", kClose);
    mRunner.mDialogScript = [](IModalDialog& d) { ClickButtonText(d.GetDialogComponent(), "Yes"); };
    dialog->CallSlot<void(const std::string&)>("OpenComponent", "");
    ASSERT_EQ(mRunner.mDialogs.size(), 1u);
    EXPECT_EQ(mRunner.mDialogs[0], dialog);
    EXPECT_EQ(dialog->GetCloseResult(), 0);

    TearDown();
    SetUp();
    EXPECT_FALSE(Build(Skin(R"(<dialog title="Ask" x="0" y="0" w="300" h="100"/>)")));
    EXPECT_TRUE(Logged("Attribute (window-title) required not defined"));
}

}  // namespace
