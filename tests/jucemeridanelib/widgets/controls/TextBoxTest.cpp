// Text boxes over the fake model: what each data type lets through (typed, pasted, set from
// outside, within the maximum length), commits on Return and focus loss, Escape's revert, the
// data a bound text box stores, and a bound text box while MIDI learn is on.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/TextBox.h"

#include <functional>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::ParamId;
using Meridane::JuceMeridaneLib::TextBox;
using Meridane::JuceMeridaneLib::TextBoxControlled;
using Meridane::JuceMeridaneLib::TextDataType;

// Drives each text box through the JUCE editor inside it and compares the editor's text with the
// committed text and, for a bound box, with the bytes stored in the fake model. Typed text passes
// the editor's filter first and is committed later, by Return, focus loss or the end of editing.
// Text set through "SetTextBoxText" is filtered and committed in one step. The tests call the
// editor's callbacks directly, and those with tables rebuild the fixture for each case so that no
// text carries over.
constexpr ParamId kName = 5;

class TextBoxTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        mModel.mParams[kName] = FakeParameter("Macro1Name", 0.0f, 0.0f, {}, {}, true);
    }

    // Builds one box titled "T" with a fixed size and the given attributes, and empties the
    // model's log so that later checks see only the test's own actions.
    TextBox& BuildOne(const std::string& attributes, const char* element = "textbox")
    {
        BuildOrFail(std::string("<") + element +
                    R"( title="T" x="0" y="0" w="120" h="20" text-left="4" text-width="112" )" +
                    attributes + "/>");
        TextBox* box = Get<TextBox>("T");
        EXPECT_NE(box, nullptr) << LogText();
        mModel.TakeLog();
        return *box;
    }

    // Types (or pastes) `text` at the caret, over `selected` characters at the end.
    static void Type(TextBox& box, const std::string& text, int selected = 0)
    {
        juce::TextEditor& editor = box.GetEditor();
        const int total = editor.getTotalNumChars();
        // An empty range at the end just places the caret. With three characters and selected = 2
        // the range is 1 to 3, and the insertion replaces those two.
        editor.setHighlightedRegion({total - selected, total});
        // Inserting at the caret goes through the editor's input filter, as real typing and
        // pasting do.
        editor.insertTextAtCaret(juce::String::fromUTF8(text.c_str()));
    }

    // Returns a copy of the bytes now stored, so it has to be called again after each change.
    std::vector<char> Data() const { return mModel.mParams.at(kName).mData; }
};

TEST_F(TextBoxTest, EachDataTypeKeepsOnlyWhatItAllows)
{
    struct Case
    {
        const char* mAttributes;
        const char* mStart;  // in the editor before typing
        int mSelected;
        const char* mTyped;
        const char* mEditor;  // the editor's text afterwards
    };
    // Characters that are not allowed go first and the length is cut afterwards: "12a345" becomes
    // "12345" and then "1234", where cutting first would leave "123". Selected characters free
    // their places: "abc" with two selected and a maximum of 3 has room for two more, so "xyz"
    // gives "axy".
    const Case cases[] = {
        {R"(editable="1")", "", 0, "a/b:c", "a/b:c"},
        {R"(editable="1" data-type="filename")", "", 0, "a/b:c", "abc"},
        {R"(editable="1" data-type="filename" max-length="3")", "", 0, "abcdef", "abc"},
        {R"(editable="1" data-type="filename" max-length="3")", "abc", 2, "xyz", "axy"},
        {R"(editable="1" data-type="limited-string")", "", 0, "Pad #1 (soft)!", "Pad 1 (soft)"},
        {R"(editable="1" data-type="dec" max-length="4")", "", 0, "12a345", "1234"},
        {R"(editable="1" data-type="hex")", "", 0, "0x1Fz", "0x1F"},
        {R"(editable="1" max-length="5")", "abcde", 2, "wxyz", "abcwx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " typing " + c.mTyped);
        TearDown();
        SetUp();
        auto& box = BuildOne(c.mAttributes);
        // Puts the start text in without a change notice, so that only the typing below counts as
        // input.
        box.GetEditor().setText(c.mStart, false);
        Type(box, c.mTyped, c.mSelected);
        EXPECT_EQ(box.GetText(), c.mEditor);
    }
}

// Each setter changes what the editor does or shows from then on.
TEST_F(TextBoxTest, SettersChangeTheEditorsFilterLinesAndColours)
{
    const juce::Colour red(0xFFFF0000u);
    // Each case pairs one setter with a check that runs on the same box right after it.
    struct Case
    {
        const char* mName;
        std::function<void(TextBox&)> mSet;
        std::function<void(TextBox&)> mCheck;
    };
    const Case cases[] = {
        {"input restrictions", [](TextBox& box) { box.SetInputRestrictions(3, "abc"); },
         [](TextBox& box) {
             // The x is dropped, which leaves "cabca", and the maximum of 3 cuts that to "cab".
             Type(box, "cxabca");
             EXPECT_EQ(box.GetText(), "cab");
         }},
        {"no restriction", [](TextBox& box) { box.SetInputRestrictions(0, ""); },
         [](TextBox& box) {
             // The box is built as a filename, a type that drops the colon and the slash. Both
             // survive here, so the setter has replaced the filter from the skin.
             Type(box, "x:/yz");
             EXPECT_EQ(box.GetText(), "x:/yz");
         }},
        {"multi-line", [](TextBox& box) { box.SetMultiLine(true, true); },
         [](TextBox& box) {
             EXPECT_TRUE(box.GetEditor().isMultiLine());
             EXPECT_TRUE(box.GetEditor().getReturnKeyStartsNewLine());
             // Return is sent as a key press and has to add a line, which is why the text starts
             // with a line break.
             box.GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
             Type(box, "b");
             EXPECT_EQ(box.GetText(), "\nb");
         }},
        {"single line",
         [](TextBox& box) {
             // Turned on first, so that turning it off has something to undo.
             box.SetMultiLine(true, true);
             box.SetMultiLine(false, false);
         },
         [](TextBox& box) {
             EXPECT_FALSE(box.GetEditor().isMultiLine());
             EXPECT_FALSE(box.GetEditor().getReturnKeyStartsNewLine());
         }},
        {"focused border", [red](TextBox& box) { box.SetFocusedBorderColour(red); },
         [red](TextBox& box) {
             EXPECT_EQ(box.GetFocusedBorderColour(), red);
             // The focused colour reaches the border and the caret once focus is shown.
             box.ShowFocus(true);
             EXPECT_EQ(box.GetBorderColour(), red);
             EXPECT_EQ(box.GetEditor().findColour(juce::CaretComponent::caretColourId), red);
         }},
        {"highlight", [red](TextBox& box) { box.SetHighlightColour(red); },
         [red](TextBox& box) {
             EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::highlightColourId), red);
         }},
        {"highlighted text", [red](TextBox& box) { box.SetHighlightedTextColour(red); },
         [red](TextBox& box) {
             EXPECT_EQ(box.GetEditor().findColour(juce::TextEditor::highlightedTextColourId), red);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        // The filename type and the maximum of 8 give the first two setters an existing
        // restriction to replace.
        auto& box = BuildOne(R"(editable="1" data-type="filename" max-length="8")");
        c.mSet(box);
        c.mCheck(box);
    }
}

TEST_F(TextBoxTest, TextsSetFromOutsideAreFilteredByTheDataType)
{
    struct Case
    {
        const char* mAttributes;
        const char* mSet;
        const char* mShown;
        const char* mLogged;
    };
    // Numbers are read and written out anew, so "0042" becomes "42" and hexadecimal comes back in
    // lower case with 0x in front. Minus one wraps to 2^32 - 1 = 4294967295. A number too large
    // for 32 bits is held at that same value, whatever its sign, and logged. Text that is no
    // number leaves the box empty and is logged. A filename is filtered before it is cut:
    // "a:bcdef" gives "abc", not "ab".
    const Case cases[] = {
        {R"(data-type="hex")", "ff", "0xff", nullptr},
        {R"(data-type="hex")", "0x1F", "0x1f", nullptr},
        {R"(data-type="hex")", "0X1F", "0x1f", nullptr},
        {R"(data-type="hex")", "  +ff", "0xff", nullptr},
        // A minus sign counts down from 2^32, as the unsigned conversion reads it.
        {R"(data-type="hex")", "-0x10", "0xfffffff0", nullptr},
        {R"(data-type="hex")", "zz", "", "the text entered in textbox is non hexadecimal : zz"},
        {R"(data-type="hex")", "-zz", "", "the text entered in textbox is non hexadecimal : -zz"},
        {R"(data-type="dec")", "0042", "42", nullptr},
        {R"(data-type="dec")", "+42", "42", nullptr},
        {R"(data-type="dec")", "-1", "4294967295", nullptr},
        {R"(data-type="dec")", "abc", "", "the text entered in textbox is non decimal : abc"},
        {R"(data-type="dec")", "-99999999999", "4294967295",
         "the integer entered in textbox is too big : -99999999999."},
        {R"(data-type="dec")", "99999999999", "4294967295",
         "the integer entered in textbox is too big : 99999999999."},
        {R"(data-type="filename" max-length="3")", "a:bcdef", "abc", nullptr},
        {R"(data-type="limited-string")", "Lead/Bass", "LeadBass", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " set " + c.mSet);
        TearDown();
        SetUp();
        auto& box = BuildOne(c.mAttributes);
        box.CallSlot<void(const std::string&)>("SetTextBoxText", std::string(c.mSet));
        // Committed text and editor text agree at once; no Return is needed for a text set from
        // outside.
        EXPECT_EQ(box.GetCommittedText(), c.mShown);
        EXPECT_EQ(box.GetText(), c.mShown);
        // A null message means the log is not checked, not that it has to be empty.
        if (c.mLogged != nullptr)
        {
            EXPECT_TRUE(Logged(c.mLogged)) << LogText();
        }
    }
}

TEST_F(TextBoxTest, ReturnAndFocusLossCommitEscapeReverts)
{
    // With immediate-text-update off, typing alone changes nothing outside the editor, so each
    // commit below can be tied to one event.
    auto& box = BuildOne(R"(editable="1" immediate-text-update="0" empty-text="Name")");
    SignalJournal signals;
    signals.Void(box, "ReturnKeyPressed");
    signals.Void(box, "EscapeKeyPressed");
    // Gathers the text sent with each "TextChanged", to show later how many commits were
    // announced.
    std::vector<std::string> changes;
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_string>(
        box, "TextChanged", [&changes](const std::string& t) { changes.push_back(t); });
    EXPECT_EQ(box.GetEditor().getTextToShowWhenEmpty(), "Name");

    Type(box, "Pad");
    // The change notice arrives, yet the committed text stays empty until Return.
    box.textEditorTextChanged(box.GetEditor());
    EXPECT_EQ(box.GetCommittedText(), "");
    box.textEditorReturnKeyPressed(box.GetEditor());
    EXPECT_EQ(box.GetCommittedText(), "Pad");

    Type(box, "s");
    // The editor held "Pads"; Escape puts the last committed text back.
    box.textEditorEscapeKeyPressed(box.GetEditor());
    EXPECT_EQ(box.GetText(), "Pad");
    EXPECT_EQ(box.GetCommittedText(), "Pad");

    Type(box, "dy");
    box.textEditorFocusLost(box.GetEditor());
    EXPECT_EQ(box.GetCommittedText(), "Paddy");
    // Two commits, two announcements: neither the uncommitted typing nor the revert sends one.
    EXPECT_EQ(changes, (std::vector<std::string>{"Pad", "Paddy"}));
    // The commit on focus loss does not pass for a Return key.
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"ReturnKeyPressed", "EscapeKeyPressed"}));

    // Turning editing off commits what was typed.
    Type(box, "!");
    // The "!" is still uncommitted here and would be lost if the box just stopped editing.
    box.CallSlot<void(int)>("SetEditable", 0);
    EXPECT_EQ(box.GetCommittedText(), "Paddy!");
    EXPECT_FALSE(box.IsEditable());
}

TEST_F(TextBoxTest, ABoundTextBoxStoresTextsAndNumbers)
{
    struct Case
    {
        const char* mType;
        const char* mText;
        std::vector<char> mData;
        const char* mShownBack;
    };
    // The two number types are stored as four bytes, lowest first: 258 = 1 x 256 + 2 gives 2, 1,
    // 0, 0. The string types store one byte for each character and no closing zero.
    const Case cases[] = {
        {"string", "Bright", {'B', 'r', 'i', 'g', 'h', 't'}, "Bright"},
        // Stored as text: letters survive.
        {"limited-string", "Wide 2", {'W', 'i', 'd', 'e', ' ', '2'}, "Wide 2"},
        {"dec", "258", {2, 1, 0, 0}, "258"},
        {"hex", "0xA0B0C0D", {0x0D, 0x0C, 0x0B, 0x0A}, "0xa0b0c0d"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mType) + " " + c.mText);
        TearDown();
        SetUp();
        auto& box = BuildOne(std::string(R"(param="5" editable="1" data-type=")") + c.mType + "\"");
        // The param attribute is what makes the builder create the bound class.
        ASSERT_NE(dynamic_cast<TextBoxControlled*>(&box), nullptr);
        // A bound box starts with the parameter's own data, so the editor is cleared to let the
        // typed text stand alone.
        box.GetEditor().setText("", false);
        Type(box, c.mText);
        box.textEditorReturnKeyPressed(box.GetEditor());
        EXPECT_EQ(Data(), c.mData);
        // The same data from elsewhere shows the text again.
        box.ApplyText("");
        mModel.mParams[kName].mData = c.mData;
        // Pads the data with zeros to 32 bytes. A text has to end at the first zero, and a number
        // has to ignore what follows its four bytes.
        mModel.mParams[kName].mData.resize(32, '\0');
        // The text travels in mData; this call is what makes the box read it again, and the value
        // 0 carries nothing.
        mModel.SetFromHost(kName, 0.0f);
        EXPECT_EQ(box.GetCommittedText(), c.mShownBack);
    }
}

// A bound text box takes no part in MIDI learn, even on a learnable parameter: no controller
// label, a press is never offered to learn, and what is typed is stored while learn is on.
TEST_F(TextBoxTest, ABoundTextBoxStoresItsTextWhileMidiLearnIsOn)
{
    mModel.mParams[kName].mMidiAssignable = true;
    // Stored before the build, so the box opens with "Pad" and the typed "dy" is added to it.
    mModel.mParams[kName].mData = {'P', 'a', 'd'};
    auto& box = BuildOne(R"(param="5" editable="1" data-type="string")");
    // A cast to a reference throws if the box is not a bound one, which ends the test here.
    auto& bound = dynamic_cast<TextBoxControlled&>(box);
    EXPECT_EQ(bound.FindMidiAssignable(0)->GetLabel(), nullptr);
    bound.FindMidiAssignable(0)->SetLearning(true);
    box.mouseDown(MouseEventAt(box, {10.0f, 10.0f}, kLeftButton));
    // A press that was offered to learn would have left an entry in the model's log.
    EXPECT_TRUE(mModel.TakeLog().empty());
    Type(box, "dy");
    box.textEditorReturnKeyPressed(box.GetEditor());
    EXPECT_EQ(Data(), (std::vector<char>{'P', 'a', 'd', 'd', 'y'}));
    EXPECT_EQ(box.GetCommittedText(), "Paddy");
}

TEST_F(TextBoxTest, DescriptionErrors)
{
    // The colour 00FFFFFF is fully transparent white, the value that stands for a colour not
    // given, so naming it is refused.
    const ErrorCase cases[] = {
        {R"(<textbox title="T" data-type="int"/>)", "textbox: unknown data type 'int'"},
        {R"(<data_message_textbox title="T" password-char="**"/>)",
         "data_message_textbox: password-char: must be only one character."},
        {R"(<textbox title="T" highlight-color="00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute highlight-color on component textbox "
         "as it is the default value"},
    };
    ExpectBuildErrors(cases);
}

}  // namespace
