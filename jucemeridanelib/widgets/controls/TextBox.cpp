/*
 * Wraps a juce::TextEditor in a SmartComponent and keeps the committed text apart from what the
 * editor shows. The factory reads the attributes, and the constructor turns them into input
 * filters, colours and editing state. Typed text is committed on Return, on loss of focus or at
 * each change when immediate update is on, while Escape puts the committed text back.
 * OnTextChanged is the hook between the classes: the plain box tells its listeners, and the
 * parameter-bound one also writes the text to its parameter as bytes. Updates from the parameter
 * go round that hook, so they are not written back. UpdateAfterChildrenLoading must run before
 * margins can scale, as it records the loaded height.
 */
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

// The left indent of a one-line editor's text, in pixels.
constexpr int kSingleLineIndent = 2;

// Marks a colour as not given: white with zero alpha. The constructor and ShowFocus test for it,
// which is why GetTextBoxAttribute refuses it as a value in the description.
constexpr juce::uint32 kUnset = 0x00FFFFFFu;
constexpr float kEmptyTextAlpha = 0.7f;
// JUCE's text editor indents, in pixels at the loaded size.
constexpr double kEditorIndent = 4.0;
// JUCE's text editor's own margins at any size: its border (left, top, right, bottom) and the
// room it keeps free right of a wrapped line.
constexpr int kEditorBorderLeft = 1;
constexpr int kEditorBorderTop = 1;
constexpr int kEditorBorderRight = 3;
constexpr int kEditorBorderBottom = 1;
// ResizeChildren cannot change this room, so it folds the scaled part into the right border
// instead.
constexpr int kEditorRightEdge = 2;

// Keeps the characters of `allowed` (all when empty), removes those of `removed`, and cuts the
// result to `room` characters when `room` is not negative.
juce::String Restrict(const juce::String& text, const juce::String& allowed,
                      const juce::String& removed, int room)
{
    // The cut comes last, so that dropped characters use up no room: "1a2b3" with digits allowed
    // and a room of 2 gives "12", where cutting first would leave "1".
    juce::String kept = text;
    if (allowed.isNotEmpty())
        kept = kept.retainCharacters(allowed);
    if (removed.isNotEmpty())
        kept = kept.removeCharacters(removed);
    if (room >= 0)
        kept = kept.substring(0, room);
    return kept;
}

// An empty result means no restriction. File names get it too, because they are limited by a list
// of forbidden characters instead.
juce::String AllowedCharacters(TextDataType type)
{
    switch (type)
    {
    case TextDataType::kLimitedString:
        return TextBox::kLimitedCharacters;
    case TextDataType::kDec:
        return TextBox::kDecCharacters;
    case TextDataType::kHex:
        return TextBox::kHexCharacters;
    case TextDataType::kString:
    case TextDataType::kFilename:
        break;
    }
    return {};
}

bool IsNumberType(TextDataType type)
{
    return type == TextDataType::kDec || type == TextDataType::kHex;
}

}  // namespace

juce::String RemoveCharactersFilter::filterNewText(juce::TextEditor& editor,
                                                   const juce::String& newInput)
{
    // Selected characters are about to be replaced, so they count as free: with a maximum of 10, 8
    // characters present and 3 of them selected, 10 - (8 - 3) = 5 may come in. A text already over
    // the limit gives 0, and -1 stands for no limit.
    const int room = mMaxLength > 0
                         ? std::max(0, mMaxLength - (editor.getTotalNumChars() -
                                                     editor.getHighlightedRegion().getLength()))
                         : -1;
    return Restrict(newInput, {}, mCharacters, room);
}

// ---------------------------------------------------------------------------------------------
// Attributes and factory

TextBoxAttributes TextBox::GetTextBoxAttribute(const XmlNode* node,
                                               const DeclarativeUI::UIBuilderContext& context)
{
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string elementName(node->name(), node->name_size());
    auto attribute = [&](const char* name) { return Utils::GetAttribute(name, node, style); };

    // An absent attribute leaves the default of TextBoxAttributes in place.
    TextBoxAttributes result;
    if (const XmlAttribute* a = attribute("data-type"))
    {
        // The position found here is cast to TextDataType, so the names must stay in the order of
        // its enumerators.
        static const char* const kNames[] = {"string", "filename", "limited-string", "dec", "hex"};
        const std::string value = AttributeValue(*a);
        const auto found = std::find(std::begin(kNames), std::end(kNames), value);
        if (found == std::end(kNames))
            WIDGET_THROW("TextBox", elementName + ": unknown data type '" + value + "'");
        result.mDataType = static_cast<TextDataType>(found - std::begin(kNames));
    }
    if (const XmlAttribute* a = attribute("password-char"))
    {
        const juce::String value = juce::String::fromUTF8(AttributeValue(*a).c_str());
        // The length is counted after decoding UTF-8, so a single character of several bytes is
        // accepted, while an empty value throws.
        if (value.length() != 1)
            WIDGET_THROW("TextBox", elementName + ": password-char: must be only one character.");
        result.mPasswordChar = value[0];
    }
    if (const XmlAttribute* a = attribute("editable"))
        result.mEditable = GetBoolAttribute(a, elementName);
    if (const XmlAttribute* a = attribute("multiline"))
    {
        result.mMultiline = GetBoolAttribute(a, elementName);
        // Giving "multiline" switches Return to new lines unless "return-starts-new-line" says
        // otherwise. That second attribute is read only when "multiline" is present.
        result.mReturnStartsNewLine = true;
        if (const XmlAttribute* r = attribute("return-starts-new-line"))
            result.mReturnStartsNewLine = GetBoolAttribute(r, elementName);
    }
    if (const XmlAttribute* a = attribute("immediate-text-update"))
        result.mImmediateTextUpdate = GetBoolAttribute(a, elementName);
    if (const XmlAttribute* a = attribute("max-length"))
        result.mMaxLength = Utils::EvaluateInt(AttributeValue(*a), context);
    auto colour = [&](const char* name, juce::Colour& out) {
        const XmlAttribute* a = attribute(name);
        if (a == nullptr)
            return;
        out = AColour::GetColourFromAttribute(a, context.mStringConstants);
        // The marker would later be taken for an absent attribute and the colour dropped without a
        // word, so it is rejected here.
        if (out.getARGB() == kUnset)
            DUI_THROW_AT_FUNCTION("Cannot use transparentwhite colour for attribute " +
                                  std::string(name) + " on component " + elementName +
                                  " as it is the default value");
    };
    colour("highlight-color", result.mHighlightColour);
    colour("highlighted-text-color", result.mHighlightedTextColour);
    colour("focused-border-color", result.mFocusedBorderColour);
    if (const XmlAttribute* a = attribute("empty-text"))
        result.mEmptyText =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*a), context.mStringConstants);
    return result;
}

// Builds the parameter-bound box when the element has a "param" attribute and the plain one
// otherwise. The caller receives a raw pointer to a new object.
TextBox* TextBox::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const TextBoxAttributes attributes = GetTextBoxAttribute(node, context);
    if (node->first_attribute("param") != nullptr)
    {
        const DeclarativeUI::ParametersAttributes params =
            DeclarativeUI::GetParametersAttributes(node, name, context);
        // Held by a unique_ptr until the end, so that the box is freed if the tooltip step throws.
        auto box = std::make_unique<TextBoxControlled>(name, attributes, params.mId,
                                                       context.mParamControllerGenerator);
        ApplyTooltipName(node, context, *box);
        box->SetShowParamTooltip(false);
        return box.release();
    }
    return new TextBox(name, attributes);
}

// ---------------------------------------------------------------------------------------------
// Construction

TextBox::TextBox(const std::string& name, const TextBoxAttributes& attributes)
    : SmartComponent(name),
      mDataType(attributes.mDataType),
      mMaxLength(attributes.mMaxLength),
      mEditor(juce::String::fromUTF8((name + " TextEditor").c_str())),
      mEmptyText(attributes.mEmptyText)
{
    RegisterSignal("ReturnKeyPressed", DeclarativeUI::e_void_void, &mReturnKeyPressed);
    RegisterSignal("EscapeKeyPressed", DeclarativeUI::e_void_void, &mEscapeKeyPressed);
    RegisterSignal("TextChanged", DeclarativeUI::e_void_string, &mTextChanged);
    SetTextDisplay(false);
    // This is the colour enablementChanged puts back while the box can be edited.
    // UpdateAfterChildrenLoading reads it again once the element is loaded.
    mBackgroundColour = GetBackgroundColour();
    addAndMakeVisible(mEditor);
    mEditor.addListener(this);
    // Clicks go to the box instead of the editor. mouseDown and mouseDrag pass them on after
    // checking that editing is allowed.
    mEditor.setInterceptsMouseClicks(false, false);
    RegisterSlot<void(const std::string&)>("SetTextBoxText", DeclarativeUI::e_void_string,
                                           [this](const std::string& text) { ApplyText(text); });
    RegisterSlot<void(int)>("SetEditable", DeclarativeUI::e_void_int,
                            [this](int value) { SetEditable(value != 0); });
    // A file name needs a list of forbidden characters, which JUCE's own restriction cannot
    // express, hence the separate filter. The true hands its ownership to the editor.
    if (mDataType == TextDataType::kFilename)
        mEditor.setInputFilter(new RemoveCharactersFilter(kFilenameForbidden, mMaxLength), true);
    else
        mEditor.setInputRestrictions(mMaxLength, AllowedCharacters(mDataType));
    if (attributes.mPasswordChar != 0)
        mEditor.setPasswordCharacter(attributes.mPasswordChar);
    // The editor paints no background, outline or shadow of its own, so those of the box show
    // through.
    for (const int id :
         {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
          juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        mEditor.setColour(id, juce::Colours::transparentBlack);
    mEditor.setScrollbarsShown(false);
    SetBackgroundColour(juce::Colours::black);
    SetTextColour(juce::Colours::white);
    if (attributes.mHighlightColour.getARGB() != kUnset)
        SetHighlightColour(attributes.mHighlightColour);
    if (attributes.mHighlightedTextColour.getARGB() != kUnset)
        SetHighlightedTextColour(attributes.mHighlightedTextColour);
    mFocusedBorderColour = attributes.mFocusedBorderColour;
    SetMultiLine(attributes.mMultiline, attributes.mReturnStartsNewLine);
    SetBorderColour(mBorderColour);
    SetEditable(attributes.mEditable);
    mImmediateTextUpdate = attributes.mImmediateTextUpdate;
}

TextBox::~TextBox()
{
    // The editor is a member and outlives this body, so the listener is taken off first. The slots
    // capture this, so their connections are cut while the box still exists.
    mEditor.removeListener(this);
    DisconnectIncomingConnections();
}

// ---------------------------------------------------------------------------------------------
// Texts

bool TextBox::ParseNumber(const std::string& text, TextDataType type, const char* where,
                          juce::uint32& value)
{
    // Reads blanks, an optional sign, an optional "0x" for hex, then digits up to the first
    // foreign character: "12ab" as decimal gives 12. Without a digit it returns false and leaves
    // value untouched. A number too large still counts as a success and gives the largest 32-bit
    // value.
    const bool hex = type == TextDataType::kHex;
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    // The sign is applied at the end: "-1" becomes 0x100000000 - 1 = 4294967295, and "-0" gives 0
    // because the mask drops bit 32.
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    // The prefix is skipped only when a hex digit follows. A bare "0x" is therefore read as the
    // digit 0, stopping at the x.
    if (hex && at + 2 < text.size() && text[at] == '0' &&
        (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[at + 2])))
        at += 2;
    unsigned long long number = 0;
    bool digits = false;
    bool tooBig = false;
    for (; at < text.size(); ++at)
    {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        digits = true;
        number = number * (hex ? 16u : 10u) + static_cast<unsigned>(digit);
        // Holding the number at 2^32 keeps the 64-bit sum from overflowing however many digits
        // follow: the next step is at most 2^32 * 16 + 15, which is caught here again.
        if (number > 0xFFFFFFFFull)
        {
            tooBig = true;
            number = 0x100000000ull;
        }
    }
    if (!digits)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, " [ ", where, " ] ",
                                             "the text entered in textbox is non ",
                                             hex ? "hexa" : "", "decimal : ", text);
        return false;
    }
    if (tooBig)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kWarning,
                                             "the integer entered in textbox is too big : ", text,
                                             ".");
        // The sign is ignored here, so a large negative number gives the same maximum.
        value = 0xFFFFFFFFu;
        return true;
    }
    // A minus sign negates the number in 32 bits, as the unsigned conversion does.
    value =
        static_cast<juce::uint32>(negative ? (0x100000000ull - number) & 0xFFFFFFFFull : number);
    return true;
}

std::string TextBox::FormatNumber(juce::uint32 value, TextDataType type)
{
    // The longest results, "0xffffffff" and "4294967295", take 11 bytes with their terminator.
    char buffer[16];
    if (type == TextDataType::kHex)
        std::snprintf(buffer, sizeof(buffer), "0x%x", value);
    else
        std::snprintf(buffer, sizeof(buffer), "%u", value);
    return buffer;
}

// Numbers are parsed and written afresh, so the stored text has one spelling per value: "007"
// becomes "7" and, in a hex box, "FF" becomes "0xff". A text without digits becomes empty. The
// maximum length is applied to the other types only.
std::string TextBox::FilterInputText(const std::string& text) const
{
    if (IsNumberType(mDataType))
    {
        juce::uint32 value = 0;
        if (!ParseNumber(text, mDataType, "Meridane::JuceMeridaneLib::TextBox::FilterInputText",
                         value))
            return {};
        return FormatNumber(value, mDataType);
    }
    // As the editor's filter would keep it, counting the length from an empty editor.
    return Restrict(juce::String::fromUTF8(text.c_str()), AllowedCharacters(mDataType),
                    mDataType == TextDataType::kFilename ? kFilenameForbidden : "",
                    mMaxLength > 0 ? mMaxLength : -1)
        .toStdString();
}

void TextBox::ShowInEditor(const std::string& text)
{
    // The false keeps the editor from reporting the change, which would otherwise come back
    // through textEditorTextChanged and start another commit.
    mEditor.setText(juce::String::fromUTF8(text.c_str()), false);
    // Without the focus, the start of a long text should be in view. With it, the caret is left to
    // the user.
    if (!mEditor.hasKeyboardFocus(true))
        mEditor.moveCaretToTop(false);
}

// Stores and shows the filtered text, then announces it only if the committed text differs. In a
// decimal box holding "7", setting "007" rewrites the editor to "7" and sends nothing.
void TextBox::ApplyText(const std::string& text)
{
    const std::string old = GetCommittedText();
    SetText(FilterInputText(text));
    ShowInEditor(GetCommittedText());
    if (GetCommittedText() != old)
    {
        // A virtual call: in the parameter-bound box it also writes the parameter, so the
        // parameter is up to date before TextChanged is sent.
        OnTextChanged();
        mTextChanged(GetCommittedText());
    }
}

void TextBox::OnTextChanged()
{
    NotifyListeners([this](DeclarativeUI::ISmartComponentListener* listener) {
        listener->onSmartComponentTextChanged(this);
    });
}

// ---------------------------------------------------------------------------------------------
// Editing state and focus

void TextBox::LeaveEditor()
{
    SetBorderColour(mBorderColour);
    repaint();
    mEditor.setHighlightedRegion({});
    // focusOfChildComponentChanged clears this wish while the editor is focused. It must be set
    // again before the grab, or JUCE would leave the focus in the editor.
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void TextBox::SetEditable(bool editable)
{
    // Text still being typed is committed before the editor is locked, while mEditable is still
    // true.
    if (!editable && mEditable)
    {
        CommitEditorText();
        LeaveEditor();
    }
    mEditor.setEnabled(editable);
    mEditor.setReadOnly(!editable);
    mEditable = editable;
    // mEditable is separate from JUCE's enabled flag, so no callback follows its change. The call
    // is made by hand, after the assignment, to choose the matching background.
    enablementChanged();
}

void TextBox::SetFocus(bool focused)
{
    ShowFocus(focused);
    if (focused)
    {
        if (isShowing())
            mEditor.grabKeyboardFocus();
    }
    else
    {
        LeaveEditor();
    }
}

void TextBox::ShowFocus(bool focused)
{
    if (focused)
    {
        SetBorderColour(mFocusedBorderColour);
        // Without a focused border colour the caret takes the text colour, since the marker has
        // zero alpha and would make it invisible.
        mEditor.setColour(juce::CaretComponent::caretColourId,
                          mFocusedBorderColour.getARGB() != kUnset ? mFocusedBorderColour
                                                                   : GetTextColour());
    }
    else
    {
        SetBorderColour(mBorderColour);
    }
    repaint();
}

void TextBox::SetInputRestrictions(int maxLength, const std::string& allowedCharacters)
{
    // A negative length becomes 0, which JUCE takes as no limit. This governs typing only:
    // FilterInputText goes on using mDataType and mMaxLength.
    mEditor.setInputRestrictions(std::max(0, maxLength),
                                 juce::String::fromUTF8(allowedCharacters.c_str()));
}

void TextBox::SetMultiLine(bool multiLine, bool returnStartsNewLine)
{
    mEditor.setMultiLine(multiLine, true);
    mEditor.setReturnKeyStartsNewLine(returnStartsNewLine);
}

void TextBox::SetFocusedBorderColour(juce::Colour colour)
{
    // The colour shows at once only if the editor has the focus. Otherwise the next ShowFocus
    // picks it up.
    mFocusedBorderColour = colour;
    if (mEditor.hasKeyboardFocus(true))
        ShowFocus(true);
}

void TextBox::SetHighlightColour(juce::Colour colour)
{
    mEditor.setColour(juce::TextEditor::highlightColourId, colour);
}

void TextBox::SetHighlightedTextColour(juce::Colour colour)
{
    mEditor.setColour(juce::TextEditor::highlightedTextColourId, colour);
}

// The hint's colour is derived from the text colour, so this must run again after each change of
// that colour.
void TextBox::InstallEmptyText()
{
    if (!mEmptyText.empty())
        mEditor.setTextToShowWhenEmpty(juce::String::fromUTF8(mEmptyText.c_str()),
                                       GetTextColour().withMultipliedAlpha(kEmptyTextAlpha));
}

void TextBox::SetTextColour(juce::Colour colour)
{
    SmartComponent::SetTextColour(colour);
    mEditor.setColour(juce::TextEditor::textColourId, colour);
    InstallEmptyText();
    // JUCE's editor keeps a colour with each stretch of text, so the new one reaches existing text
    // only by putting it in again. The clear is needed because setText ignores a text equal to the
    // current one.
    const juce::String current = mEditor.getText();
    mEditor.clear();
    mEditor.setText(current, false);
    repaint();
}

void TextBox::AppendDrawnTexts(std::vector<DrawnText>& ioTexts) const
{
    // An empty editor reports its hint text, as that is what the user sees. With no hint either,
    // nothing is added.
    const juce::String shown =
        mEditor.isEmpty() ? mEditor.getTextToShowWhenEmpty() : mEditor.getText();
    if (shown.isEmpty())
        return;
    DrawnText text;
    const juce::Font font = GetFont();
    text.mText = shown.toStdString();
    text.mFontHeight = font.getHeight();
    text.mWidth = font.getStringWidthFloat(shown);
    const juce::BorderSize<int> border = mEditor.getBorder();
    // Trims the editor's bounds to the area left for text. On a one-line box with a left border of
    // 1, an indent of 2 and a right border of 3, a 100 pixel wide editor gives 100 - 3 - 3 = 94.
    text.mBox = mEditor.getBounds()
                    .withTrimmedLeft(border.getLeft() + mEditor.getLeftIndent())
                    .withTrimmedRight(border.getRight())
                    .withTrimmedTop(mEditor.getTopIndent())
                    .toFloat();
    text.mWraps = mEditor.isMultiLine();
    ioTexts.push_back(text);
}

void TextBox::SetFont(const juce::Font& font)
{
    SmartComponent::SetFont(font);
    mEditor.applyFontToAllText(font);
}

// ---------------------------------------------------------------------------------------------
// Editor callbacks

void TextBox::textEditorTextChanged(juce::TextEditor&)
{
    if (mImmediateTextUpdate)
        CommitEditorText();
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (mEditor.getReturnKeyStartsNewLine())
        return;
    // Committing and signalling run code of listeners, which may delete this box. The pointer
    // turns null then, and is tested before members are used again.
    const juce::Component::SafePointer<TextBox> self(this);
    CommitEditorText();
    if (self == nullptr)
        return;
    LeaveEditor();
    mReturnKeyPressed();
    if (self != nullptr)
        NotifyListeners([this](DeclarativeUI::ISmartComponentListener* listener) {
            listener->onSmartComponentTextValidated(this);
        });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    const juce::Component::SafePointer<TextBox> self(this);
    // The committed text must be back before the focus leaves, because textEditorFocusLost commits
    // whatever the editor holds by then.
    ShowInEditor(GetCommittedText());
    LeaveEditor();
    // Called although the committed text is unchanged: listeners are told, and a parameter-bound
    // box writes its value again. The TextChanged signal is not sent.
    OnTextChanged();
    if (self == nullptr)
        return;
    mEscapeKeyPressed();
    if (self != nullptr)
        NotifyListeners([this](DeclarativeUI::ISmartComponentListener* listener) {
            listener->onSmartComponentTextValidated(this);
        });
}

void TextBox::textEditorFocusLost(juce::TextEditor&)
{
    CommitEditorText();
}

// ---------------------------------------------------------------------------------------------
// Mouse, focus and layout

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    if (!mEditable || !isEnabled())
        return;
    if (isShowing())
        mEditor.grabKeyboardFocus();
    ShowFocus(true);
    // The event carries the box's coordinates, so it is converted to the editor's before the caret
    // is placed.
    mEditor.mouseDown(event.getEventRelativeTo(&mEditor));
    repaint();
}

void TextBox::mouseDrag(const juce::MouseEvent& event)
{
    if (mEditable && isEnabled() && !mEditor.isReadOnly())
        mEditor.mouseDrag(event.getEventRelativeTo(&mEditor));
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (mEditable && isEnabled())
        mEditor.selectAll();
    repaint();
}

void TextBox::focusGained(FocusChangeType cause)
{
    // Only a click or the Tab key leads on into the editor. The grab in LeaveEditor arrives with
    // another cause and stays on the box, otherwise Return and Escape would land straight back in
    // the editor.
    if (cause == focusChangedByMouseClick || cause == focusChangedByTabKey)
        if (isShowing())
            mEditor.grabKeyboardFocus();
}

void TextBox::focusOfChildComponentChanged(FocusChangeType)
{
    const bool focused = mEditable && isEnabled() && mEditor.hasKeyboardFocus(true);
    // While the editor is focused the box does not want the focus itself, so a click into the text
    // does not pull it away from the editor.
    setWantsKeyboardFocus(!focused);
    ShowFocus(focused);
    if (!focused)
        mEditor.setHighlightedRegion({});
}

void TextBox::enablementChanged()
{
    SetBackgroundColour(mEditable && isEnabled() ? mBackgroundColour : mDisableColour);
    SmartComponent::enablementChanged();
}

void TextBox::UpdateAfterChildrenLoading()
{
    // The loaded height is the 100% mark for the margins, so it must be known before
    // ResizeChildren runs.
    mReferenceHeight = getHeight();
    ResizeChildren();
    mEditor.setColour(juce::TextEditor::textColourId, GetTextColour());
    InstallEmptyText();
    // A box without a border keeps the transparent marker as its normal colour. The border is then
    // switched on regardless, so that the focused colour has something to show on. HasBorder must
    // be asked before that.
    mBorderColour = HasBorder() ? GetBorderColour() : juce::Colour(kUnset);
    SetBorderColour(mBorderColour);
    SetBorder(true);
    mBackgroundColour = GetBackgroundColour();
    enablementChanged();
}

void TextBox::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    mEditor.applyFontToAllText(GetFont());
    if (mReferenceHeight > 0)
    {
        // Scales with the height: a box loaded 20 pixels high and now 50 high gets 4 * 50 / 20 =
        // 10. The one-line branch below replaces these indents.
        const int indent = static_cast<int>(
            std::lround(kEditorIndent * getHeight() / static_cast<double>(mReferenceHeight)));
        mEditor.setIndents(indent, indent);
    }
    mEditor.setBounds(GetTextLeft(), GetTextTopOffset(), GetTextWidth(), GetTextHeight());
    // The editor places its text as the drawable would: one line centred in the height of the
    // box, several from the top.
    const int horizontal = juce::Justification(GetTextJustification()).getOnlyHorizontalFlags();
    if (mEditor.isMultiLine())
    {
        mEditor.setJustification(juce::Justification(horizontal | juce::Justification::top));
        // Its margins grow with the box, and the fixed room right of a line is made up for, so
        // that a text wraps at the same words at every size.
        const double scale = mReferenceHeight > 0 ? getHeight() / double(mReferenceHeight) : 1.0;
        const auto scaled = [scale](double pixels) {
            return static_cast<int>(std::lround(pixels * scale));
        };
        // The order is top, left, bottom, right. At twice the loaded height the right border is (3
        // + 2) * 2 - 2 = 8, which with the editor's fixed 2 makes 10, twice the original 5. At the
        // loaded height it comes to JUCE's own 3.
        mEditor.setBorder({scaled(kEditorBorderTop), scaled(kEditorBorderLeft),
                           scaled(kEditorBorderBottom),
                           scaled(kEditorBorderRight + kEditorRightEdge) - kEditorRightEdge});
    }
    else
    {
        // No top indent, as it would push the vertically centred line off the middle.
        mEditor.setIndents(kSingleLineIndent, 0);
        mEditor.setJustification(
            juce::Justification(horizontal | juce::Justification::verticallyCentred));
    }
}

// ---------------------------------------------------------------------------------------------
// TextBoxControlled

TextBoxControlled::TextBoxControlled(const std::string& name, const TextBoxAttributes& attributes,
                                     ParamId paramId,
                                     DeclarativeUI::IParameterControllerGenerator* generator)
    : TextBox(name, attributes), IViewControlled(generator, paramId, this)
{
    // Takes over the parameter's present text at construction. The id is not used, so 0 serves.
    UpdateViewFromModel(0);
}

TextBoxControlled::~TextBoxControlled()
{
    // The base destructor cuts connections too, but by then the IViewControlled part is gone. A
    // slot arriving in between could reach OnTextChanged, which needs the parameter controller.
    DisconnectIncomingConnections();
}

std::vector<char> TextBoxControlled::EncodeText(const std::string& text, TextDataType type)
{
    // Every text type, "limited-string" included, is stored as its bytes.
    if (!IsNumberType(type))
        return std::vector<char>(text.begin(), text.end());
    juce::uint32 value = 0;
    if (!ParseNumber(text, type, "Meridane::JuceMeridaneLib::TextBoxControlled::EncodeText", value))
        return {};
    // The lowest byte goes first whatever the machine's byte order: 0x1234 is stored as 34 12 00
    // 00. DecodeText reads the same order.
    return {static_cast<char>(value & 0xFFu), static_cast<char>((value >> 8) & 0xFFu),
            static_cast<char>((value >> 16) & 0xFFu), static_cast<char>((value >> 24) & 0xFFu)};
}

std::string TextBoxControlled::DecodeText(const std::string& data, TextDataType type)
{
    // The text ends at the first zero byte, or at the end of the data when there is none.
    if (!IsNumberType(type))
        return data.substr(0, data.find('\0'));
    juce::uint32 value = 0;
    // Missing high bytes count as 0, so the single byte 0x0A reads as 10 and empty data as 0. The
    // cast to unsigned char keeps bytes from 0x80 up from spreading their sign into the higher
    // bits.
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i)
        value |= static_cast<juce::uint32>(static_cast<unsigned char>(data[i])) << (8 * i);
    return FormatNumber(value, type);
}

std::string TextBoxControlled::ModelText()
{
    const ParamDataValue value = GetParameterController(0)->GetDataValue();
    // The size is passed on explicitly, so the data needs no terminator. A null pointer counts as
    // an empty value.
    const std::string data = value.mData == nullptr
                                 ? std::string()
                                 : std::string(static_cast<const char*>(value.mData),
                                               static_cast<std::size_t>(value.mSize));
    return DecodeText(data, GetDataType());
}

void TextBoxControlled::OnTextChanged()
{
    TextBox::OnTextChanged();
    // An empty text in a number box has no digits, so it is written as data of size 0, which
    // DecodeText reads back as 0.
    const std::vector<char> data = EncodeText(GetCommittedText(), GetDataType());
    GetParameterController(0)->SetDataValue({data.data(), data.size()}, true);
}

void TextBoxControlled::UpdateViewFromModel(ParamId)
{
    const std::string text = ModelText();
    // Ends the round trip: when a write from OnTextChanged comes back as an update, the text
    // already matches and nothing is sent again.
    if (text == GetCommittedText())
        return;
    SetText(text);
    ShowInEditor(text);
    // Sends the signal without calling OnTextChanged, so the value is not written back to the
    // parameter and component listeners are not told.
    mTextChanged(text);
    repaint();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
