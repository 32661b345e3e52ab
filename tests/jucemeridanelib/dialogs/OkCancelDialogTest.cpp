// OkCancelDialog: the name rule, OK refused with the rule's message until an entry is fixed,
// Return and Escape in the entries, dismissal counted as Cancel, and the element.

#include "jucemeridanelib/dialogs/support/DialogTestSupport.h"

#include "jucemeridanelib/dialogs/OkCancelDialog.h"

namespace {

using Meridane::JuceMeridaneLib::MeridaneDialog;
using Meridane::JuceMeridaneLib::OkCancelDialog;
using Meridane::JuceMeridaneLib::DeclarativeUI::IModalDialog;
using namespace TarnixTest;

// Checks the dialog at two levels: the name rule is called directly on a table of strings, and
// whole dialogs are run through ShowModal with a script acting as the person. A test puts the
// script into mRunner before ShowModal; it types and clicks while the dialog is open. Afterwards
// the test compares the returned result, the stored entry values and mSaved, which the OK callback
// fills. The fixture holds mSaved, so a test that compares it over several runs must clear it in
// between.
const MeridaneDialog::Callback kClose = [](MeridaneDialog&) { return true; };
// The 32 here has to agree with the limit passed to IsNameValid and to AddTextEditor below, as the
// texts are compared word for word.
const std::string kTooLong = "The name's length cannot exceed 32 characters";
const std::string kEmpty = "Please enter a name for this config";
const std::string kBadCharacter = "Please use alphanumeric characters or any of ' _-.&(){}[]'";

TEST(OkCancelNameRule, LengthInBytesThenEmptinessThenAllowedCharacters)
{
    struct Case
    {
        std::string mName;
        std::string mMessage;  // empty: valid
    };
    // The string with a zero byte is built with its length of 5; from the bare literal it would
    // end at the zero and become "Nul", a valid name. "Caf\xC3\xA9" is 5 bytes, well under the
    // limit, so it reaches the character check and fails there.
    const Case cases[] = {
        {std::string(32, 'a'), ""},
        {std::string(33, 'a'), kTooLong},
        // Too long wins over forbidden characters.
        {std::string(33, '/'), kTooLong},
        {"", kEmpty},
        {"Pad (s) & L_2 [v1.0] {x} -'", ""},
        {"Bass/Lead", kBadCharacter},
        {"Bass:Lead", kBadCharacter},
        {"Caf\xC3\xA9", kBadCharacter},
        {std::string("Nul\0l", 5), kBadCharacter},
        // An accented letter counts two bytes: 31 letters and one accent make 33.
        {std::string(31, 'e') + "\xC3\xA9", kTooLong},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // A marker value: a valid name must leave the caller's message as it was, not clear it.
        std::string message = "unchanged";
        const bool valid = OkCancelDialog::IsNameValid(c.mName, 32, message);
        EXPECT_EQ(valid, c.mMessage.empty());
        EXPECT_EQ(message, c.mMessage.empty() ? "unchanged" : c.mMessage);
    }
}

class OkCancelDialogTest : public DialogBuilderTest
{
protected:
    // The MIDI toolbar's name dialog: a 32-character entry, OK saving the name.
    std::unique_ptr<OkCancelDialog> NameDialog()
    {
        auto dialog = std::make_unique<OkCancelDialog>(
            "SaveConfig", "Save Current Config... ",
            [this](MeridaneDialog& d) {
                // The key must be the name given to AddTextEditor below, which is also how
                // TypeInto and PressKeyIn find the entry.
                mSaved.push_back(d.GetAttributeValue("midiconfig"));
                return true;
            },
            "", "");
        dialog->setSize(300, 130);
        dialog->SetRowIndent(20);
        dialog->SetDescription("Save Current Config... ", 50);
        dialog->AddTextEditor("midiconfig", "Name", "", 24, 32, kClose);
        return dialog;
    }

    juce::Button& Ok(OkCancelDialog& dialog) { return *dialog.GetButton(OkCancelDialog::kOkIndex); }

    // Gains one element per run of the OK callback, so it shows how often a name was saved as well
    // as which one.
    std::vector<std::string> mSaved;
};

TEST_F(OkCancelDialogTest, OkIsRefusedWithTheRulesMessageUntilTheNameIsFixed)
{
    auto dialog = NameDialog();
    EXPECT_EQ(dialog->GetButton(0)->getButtonText(), "Cancel");
    EXPECT_EQ(dialog->GetButton(1)->getButtonText(), "Ok");
    // The script refers to the local dialog, which outlives ShowModal. One script covers both
    // attempts, because a refused OK leaves the dialog open for the next gesture.
    mRunner.mDialogScript = [this, &dialog](IModalDialog& d) {
        juce::Component& c = d.GetDialogComponent();
        TypeInto(c, "midiconfig", "Bass/Lead");
        ClickButtonText(c, "Ok");
        // Refused: the message in bold red at the top, OK disabled, nothing saved.
        EXPECT_EQ(dialog->GetDescriptionLabel().getText().toStdString(), kBadCharacter);
        EXPECT_EQ(dialog->GetDescriptionLabel().findColour(juce::Label::textColourId),
                  juce::Colour(0xFFFF0000u));
        EXPECT_TRUE(dialog->GetDescriptionLabel().getFont().isBold());
        EXPECT_FALSE(Ok(*dialog).isEnabled());
        EXPECT_TRUE(mSaved.empty());
        // Any non-empty edit enables OK again; the message stays until the next check.
        TypeInto(c, "midiconfig", "Bass Lead");
        EXPECT_TRUE(Ok(*dialog).isEnabled());
        EXPECT_EQ(dialog->GetDescriptionLabel().getText().toStdString(), kBadCharacter);
        ClickButtonText(c, "Ok");
    };
    // The result matches the index of the button that closed the dialog: 1 for Ok, 0 for Cancel.
    EXPECT_EQ(dialog->ShowModal(), 1);
    // The OK callback read the entry: the values are stored before it runs.
    EXPECT_EQ(mSaved, (std::vector<std::string>{"Bass Lead"}));
}

TEST_F(OkCancelDialogTest, ReturnAndEscapeInTheEntriesAndAClosedWindow)
{
    struct Case
    {
        const char* mTrace;
        std::function<void(juce::Component&)> mScript;
        int mResult;
        std::vector<std::string> mSaved;
    };
    const Case cases[] = {
        {"Return clicks OK",
         [](juce::Component& c) {
             TypeInto(c, "midiconfig", "Keys 1");
             PressKeyIn(c, "midiconfig", juce::KeyPress::returnKey);
         },
         1,
         {"Keys 1"}},
        {"Return in an empty entry does nothing",
         [](juce::Component& c) { PressKeyIn(c, "midiconfig", juce::KeyPress::returnKey); },
         0,
         {}},
        {"Escape clicks Cancel",
         [](juce::Component& c) {
             TypeInto(c, "midiconfig", "Keys 2");
             PressKeyIn(c, "midiconfig", juce::KeyPress::escapeKey);
         },
         0,
         {}},
        {"A closed window counts as Cancel", [](juce::Component&) {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mTrace);
        // Without this, "Keys 1" from the first case would still be there when the second expects
        // nothing saved.
        mSaved.clear();
        // A new dialog per case, so that no typed text carries over: the second case needs an
        // entry that is still empty.
        auto dialog = NameDialog();
        mRunner.mDialogScript = [&c](IModalDialog& d) { c.mScript(d.GetDialogComponent()); };
        EXPECT_EQ(dialog->ShowModal(), c.mResult);
        EXPECT_EQ(mSaved, c.mSaved);
    }
    // Escape still stored what was typed.
    auto dialog = NameDialog();
    mRunner.mDialogScript = [](IModalDialog& d) {
        TypeInto(d.GetDialogComponent(), "midiconfig", "Keys 3");
        PressKeyIn(d.GetDialogComponent(), "midiconfig", juce::KeyPress::escapeKey);
    };
    EXPECT_EQ(dialog->ShowModal(), 0);
    EXPECT_EQ(dialog->GetAttributeValue("midiconfig"), "Keys 3");
}

TEST_F(OkCancelDialogTest, ExemptEntriesAndTheCallersComponent)
{
    auto dialog = NameDialog();
    // An entry exempt from the rule may hold anything, even nothing.
    dialog->AddTextEditor("comment", "Comment", "", 24, 64, kClose, true);
    int customCalls = 0;
    // The component lives on the stack and is handed over by address, so it stays the test's and
    // the dialog must not delete it.
    juce::Component custom;
    custom.setSize(100, 20);
    dialog->AddCustomComponent(&custom, [&customCalls] { ++customCalls; });
    mRunner.mDialogScript = [](IModalDialog& d) {
        // The name entry is empty: refused; the caller's callback runs all the same.
        ClickButtonText(d.GetDialogComponent(), "Ok");
        // The edit is needed before the second click, since the refusal disabled OK.
        TypeInto(d.GetDialogComponent(), "midiconfig", "Strings");
        ClickButtonText(d.GetDialogComponent(), "Ok");
    };
    EXPECT_EQ(dialog->ShowModal(), 1);
    // Two clicks on OK, one refused and one accepted, give two calls here but a single saved name.
    EXPECT_EQ(customCalls, 2);
    EXPECT_EQ(mSaved, (std::vector<std::string>{"Strings"}));
    EXPECT_EQ(dialog->GetAttributeValue("comment"), "");

    // A deletion confirmation: Cancel hidden, OK disabled, with their own texts.
    OkCancelDialog confirm("Delete", "Delete 3 presets?", kClose, "Delete", "Keep");
    confirm.ShowFirstButton(false);
    confirm.EnableSecondButton(false);
    EXPECT_EQ(confirm.GetButton(0)->getButtonText(), "Keep");
    EXPECT_FALSE(confirm.GetButton(0)->isVisible());
    EXPECT_FALSE(confirm.GetButton(1)->isEnabled());
}

TEST_F(OkCancelDialogTest, BuiltFromItsElement)
{
    ASSERT_TRUE(Build(Skin(R"(<okcanceldialog title="Confirm" window-title="Delete"
                                   label="Delete the preset?" x="0" y="0" w="300" h="80"/>)")))
        << LogText();
    auto* dialog = dynamic_cast<OkCancelDialog*>(Component("Confirm"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowTitle(), "Delete");
    EXPECT_EQ(dialog->GetDescriptionLabel().getText(), "Delete the preset?");
    // The same dialog is shown twice, so it must be able to open again after it has closed. The
    // first pair spells out its type so that the braced second one can follow it.
    for (const auto& [button, result] : {std::pair<const char*, int>{"Ok", 1}, {"Cancel", 0}})
    {
        // A plain copy for the lambda, because C++17 does not let a lambda capture a structured
        // binding.
        const juce::String text = button;
        mRunner.mDialogScript = [text](IModalDialog& d) {
            ClickButtonText(d.GetDialogComponent(), text);
        };
        EXPECT_EQ(dialog->ShowModal(), result);
    }

    // Starts again with a newly set up builder for the failing build, with the dialog elements
    // registered anew by SetUp. The dialog pointer from the first build must not be used past this
    // point.
    TearDown();
    SetUp();
    // Same element without window-title: the build has to fail and the log has to name the
    // attribute.
    EXPECT_FALSE(Build(Skin(R"(<okcanceldialog title="Confirm" x="0" y="0" w="300" h="80"/>)")));
    EXPECT_TRUE(Logged("Attribute (window-title) required not defined"));
}

}  // namespace
