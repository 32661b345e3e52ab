/*
 * Draws the JUCE widgets of the UI (scroll bars, buttons, menus, combo boxes, alert and document
 * windows) in the product's style, on top of JUCE's LookAndFeel_V3. The constructor sets up
 * working defaults, InitFromXML then changes colours, skins and numeric constants from a UI
 * description, and JUCE calls the drawing and measuring overrides afterwards. Colours travel from
 * the AColour table into JUCE colour ids through InitColours, which has to run again after the
 * table changes. The drawing code reads those ids, the constants map, the default font and the
 * toggle button flag. Several overrides are pairs that must agree on their arithmetic, above all
 * the measuring and the drawing of popup menu items.
 */
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Opaque greys used both for colour ids and directly while drawing. They are not in the AColour
// table, so a `colour` element of a description does not affect them.
const juce::Colour kLightGrey{0xFFD3D3D3u};
const juce::Colour kGrey{0xFF808080u};
const juce::Colour kDarkGrey{0xFF555555u};

// Reads the table at each call: a drawing method that uses it sees a changed colour at the next
// paint, whereas an id set by InitColours keeps its old value until InitColours runs again.
juce::Colour Named(const char* name)
{
    return CSingleton<AColour>::GetInstance()->GetColour(name);
}

}  // namespace

// Leaves the object usable without a description: ids filled from the default colour table, each
// constant at its default, and a font even if the font file cannot be loaded, because
// GetDefaultFont catches that failure.
ALookAndFeel::ALookAndFeel()
{
    // JUCE's message box functions then show the system's own dialogs; drawAlertBox serves the
    // alert windows that JUCE draws as components.
    setUsingNativeAlertWindows(true);
    InitColours();
    // These entries are also the list of names a description may set, since ReadConstant throws
    // for a name not found here. Two zeros select a behaviour: kComboTwoTriangles at 0 draws a
    // single arrow, and kPopupItemHeight at 0 derives the item height from the menu font.
    mConstants = {
        {kComboRoundedCorner, 5.0f},     {kComboTwoTriangles, 0.0f},    {kComboTextPadding, 2.0f},
        {kScrollbarRoundedCorner, 0.0f}, {kScrollbarThumbIndent, 2.0f}, {kPopupItemHeight, 0.0f},
    };
    mDefaultFont = GetDefaultFont();
}

// Colours, skins and loaded fonts end with this object, so a later GetInstance starts from a new
// table without the description's changes. mDefaultFont is destroyed after this body runs, which
// is fine because a juce::Font holds its own reference to its typeface.
ALookAndFeel::~ALookAndFeel()
{
    CSingleton<AColour>::DestroyInstance();
    CSingleton<AFont>::DestroyInstance();
}

// An unregistered name gives 0 and, unlike operator[] on the map, adds no entry; an added entry
// would make that name acceptable to ReadConstant.
float ALookAndFeel::GetConstant(const std::string& name) const
{
    const auto constant = mConstants.find(name);
    return constant == mConstants.end() ? 0.0f : constant->second;
}

// Applies the children in document order, so the later of two elements for the same colour or
// constant wins. A null element just resets the colour ids from the table. An exception leaves the
// elements already read in force and skips the final InitColours, so the ids then still show the
// earlier colours.
bool ALookAndFeel::InitFromXML(const XmlNode* element,
                               const DeclarativeUI::StringConstants& constants)
{
    if (element != nullptr)
    {
        for (const XmlNode* child = element->first_node(); child != nullptr;
             child = child->next_sibling())
        {
            // Text and comment nodes have no tag of their own and would otherwise end in the
            // exception for an unknown node.
            if (child->type() != rapidxml::node_element)
                continue;
            // Either pointer may be null here, since not every tag needs both: each branch checks
            // the ones it uses before reading them.
            const XmlAttribute* name = child->first_attribute("name");
            const XmlAttribute* value = child->first_attribute("value");
            // rapidxml gives a name as a pointer and a length and, depending on the parse flags,
            // no terminating zero, so the length is passed along.
            const std::string tag(child->name(), child->name_size());
            if (tag == "user_togglebutton")
            {
                // The presence of the element is enough, its attributes are not read. No branch
                // sets the flag back to true, so the custom toggle button stays on for later calls
                // too.
                mDefaultToggleButton = false;
            }
            else if (tag == "colour")
            {
                CheckRequiredAttribute(name, __FILE__, __LINE__, "name");
                CheckRequiredAttribute(value, __FILE__, __LINE__, "value");
                // Changes the table alone; the JUCE ids follow at the end of the method. SetColour
                // throws for a name the table lacks, so a misspelt colour stops the reading.
                CSingleton<AColour>::GetInstance()->SetColour(
                    AttributeValue(*name), AColour::GetColourFromAttribute(value, constants));
            }
            else if (tag == "constants")
            {
                ReadConstant(child, name, value);
            }
            else if (tag == "skin")
            {
                CheckRequiredAttribute(name, __FILE__, __LINE__, "name");
                CSingleton<AColour>::GetInstance()->LoadSkin(child, constants);
            }
            else
            {
                THROW_CEXCEPTION("[XML] Invalid Node in LookAndFeel: " + tag);
            }
        }
    }
    // The ids hold copies made in the constructor, so without this call a new "popupmenu-bg" would
    // never reach findColour. It sets each id listed in InitColours again, which also discards
    // values given to those ids on this object by other code.
    InitColours();
    return true;
}

// Replaces a constant registered by the constructor and never adds one. The number is stored as
// parsed, with no range applied here; GetPopupItemHeight, for one, takes zero and negative values
// as "not set".
void ALookAndFeel::ReadConstant(const XmlNode*, const XmlAttribute* name, const XmlAttribute* value)
{
    CheckRequiredAttribute(name, __FILE__, __LINE__, "name");
    CheckRequiredAttribute(value, __FILE__, __LINE__, "value");
    const auto constant = mConstants.find(AttributeValue(*name));
    if (constant == mConstants.end())
        DUI_THROW_AT_FUNCTION("Attribute " + AttributeValue(*name) +
                              " not initialized on lookandfeel CTOR");
    constant->second = ParseLenientReal(AttributeValue(*value));
}

// A missing font file must not throw into the code that asks for an icon, so the failure is logged
// and JUCE's default face at height 15 is returned. The error is logged again at each failing
// call.
juce::Font ALookAndFeel::GetIconFont()
{
    try
    {
        return CSingleton<AFont>::GetInstance()->GetFont(kIconFontFile);
    }
    catch (const CException& e)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kError, e.what());
        return juce::Font(15.0f);
    }
}

// The result does not depend on SetDefaultFont: it is the unscaled reference against which
// GetPopupItemHeight compares mDefaultFont. Both paths set the same point height, so a missing
// font file changes the face but not the nominal size.
juce::Font ALookAndFeel::GetDefaultFont()
{
    try
    {
        return CSingleton<AFont>::GetInstance()
            ->GetFont(kDefaultFontFile)
            .withPointHeight(kDefaultFontPointHeight);
    }
    catch (const CException& e)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kError, e.what());
        return juce::Font().withPointHeight(kDefaultFontPointHeight);
    }
}

// Changes the popup menu font and, through its ratio to GetDefaultFont, the height of menu items
// when a description has set one.
void ALookAndFeel::SetDefaultFont(const juce::Font& font)
{
    mDefaultFont = font;
}

// Builds the glow from four translucent strokes, widest and faintest first, then draws the sharp
// line on top. With a glowWidth of 10 the strokes are 10, 8, 6.5 and 4 wide, and where all four
// overlap their alphas add up to about 0.2. withAlpha replaces the alpha of the given colour, so a
// translucent colour gets the same halo as an opaque one while its core line keeps its own alpha.
void ALookAndFeel::DrawGlowingPath(juce::Graphics& g, juce::Path path, float thickness,
                                   float glowWidth, juce::Colour colour)
{
    static const float kHaloAlphas[] = {0.02f, 0.04f, 0.06f, 0.1f};
    static const float kHaloWidths[] = {1.0f, 0.8f, 0.65f, 0.4f};
    // The count must match the length of both arrays above.
    for (int halo = 0; halo < 4; ++halo)
    {
        g.setColour(colour.withAlpha(kHaloAlphas[halo]));
        g.strokePath(path, juce::PathStrokeType(glowWidth * kHaloWidths[halo],
                                                juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(thickness));
}

// Copies values, so it has to run after each change of the table that should show in these ids.
// Names missing from the table come back as red instead of throwing, which keeps the constructor
// from failing on them.
void ALookAndFeel::InitColours()
{
    using juce::Colour;
    setColour(juce::PopupMenu::backgroundColourId, Named("popupmenu-bg"));
    setColour(juce::PopupMenu::headerTextColourId, Named("popupmenu-text"));
    setColour(juce::PopupMenu::textColourId, Named("popupmenu-text"));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, Named("popupmenu-active-bg"));
    setColour(juce::PopupMenu::highlightedTextColourId, Named("popupmenu-active-text"));
    setColour(juce::TextButton::buttonColourId, Colour(0xFF111111u));
    setColour(juce::TextButton::textColourOffId, Colour(0xFFFFFFFFu));
    setColour(juce::TextButton::textColourOnId, Colour(0xFF99B9E7u));
    // An alpha of 0 makes JUCE's outline invisible, here and for the slider's text box below.
    setColour(juce::ComboBox::outlineColourId, Colour(0x00000000u));
    setColour(juce::ComboBox::backgroundColourId, Named("combobox-bg"));
    setColour(juce::ComboBox::textColourId, Named("combobox-text"));
    setColour(juce::ComboBox::buttonColourId, Named("combobox-text"));
    setColour(juce::ComboBox::arrowColourId, Named("combobox-text"));
    setColour(juce::Label::textColourId, kLightGrey);
    setColour(juce::TextEditor::backgroundColourId, Colour(0xFF000000u));
    setColour(juce::TextEditor::outlineColourId, kGrey);
    setColour(juce::TextEditor::focusedOutlineColourId, kLightGrey);
    setColour(juce::TextEditor::shadowColourId, kDarkGrey);
    setColour(juce::TextEditor::highlightColourId, Colour(0xFFFFFFFFu));
    setColour(juce::TextEditor::highlightedTextColourId, Colour(0xFF000000u));
    setColour(juce::TextEditor::textColourId, Colour(0xFFFFFFFFu));
    setColour(juce::CaretComponent::caretColourId, Colour(0xFFFFFFFFu));
    setColour(juce::TooltipWindow::backgroundColourId, Colour(0xFF103D6Au));
    setColour(juce::TooltipWindow::textColourId, kLightGrey);
    setColour(juce::TooltipWindow::outlineColourId, Colour(0xFF9AE6FFu));
    setColour(juce::ScrollBar::backgroundColourId, Colour(0xFF0A0A0Au));
    setColour(juce::ScrollBar::thumbColourId, Colour(0xFF5A5A5Au));
    setColour(juce::ScrollBar::trackColourId, Colour(0xFF000000u));
    setColour(juce::Slider::textBoxOutlineColourId, Colour(0x00000000u));
}

// --- Scroll bars -----------------------------------------------------------------------------

void ALookAndFeel::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& scrollbar, int width,
                                       int height, int buttonDirection, bool, bool,
                                       bool isButtonDown)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    juce::Path triangle;
    // JUCE numbers the directions 0 up, 1 right, 2 down and 3 left, the last handled by the
    // default case. The corners are fractions of the button's size: the up arrow of a 20 by 20
    // button has its tip at (10, 4) and its base from (2, 14) to (18, 14).
    switch (buttonDirection)
    {
    case 0:
        triangle.addTriangle(0.5f * w, 0.2f * h, 0.1f * w, 0.7f * h, 0.9f * w, 0.7f * h);
        break;
    case 1:
        triangle.addTriangle(0.8f * w, 0.5f * h, 0.3f * w, 0.1f * h, 0.3f * w, 0.9f * h);
        break;
    case 2:
        triangle.addTriangle(0.5f * w, 0.8f * h, 0.1f * w, 0.3f * h, 0.9f * w, 0.3f * h);
        break;
    default:
        triangle.addTriangle(0.2f * w, 0.5f * h, 0.7f * w, 0.1f * h, 0.7f * w, 0.9f * h);
        break;
    }
    // Asking the scroll bar instead of this object lets a colour set on that one component take
    // precedence.
    juce::Colour colour = scrollbar.findColour(juce::ScrollBar::thumbColourId);
    if (isButtonDown)
        colour = colour.contrasting(0.2f);
    g.setColour(colour);
    g.fillPath(triangle);
    g.setColour(juce::Colour(0x80000000u));
    g.strokePath(triangle, juce::PathStrokeType(0.5f));
}

void ALookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y,
                                 int width, int height, bool isScrollbarVertical,
                                 int thumbStartPosition, int thumbSize, bool, bool)
{
    // JUCE passes a thumb size of 0 when there is nothing to scroll.
    if (thumbSize < 1)
        return;
    // The indent is taken off all four sides. In a vertical bar 12 wide with an indent of 2, a
    // thumb starting at 30 with size 40 is drawn 8 wide, from 32 to 68.
    const float inset = GetConstant(kScrollbarThumbIndent);
    const float corner = GetConstant(kScrollbarRoundedCorner);
    juce::Rectangle<float> thumb;
    if (isScrollbarVertical)
        thumb = {static_cast<float>(x) + inset, static_cast<float>(thumbStartPosition) + inset,
                 static_cast<float>(width) - 2.0f * inset,
                 static_cast<float>(thumbSize) - 2.0f * inset};
    else
        thumb = {static_cast<float>(thumbStartPosition) + inset, static_cast<float>(y) + inset,
                 static_cast<float>(thumbSize) - 2.0f * inset,
                 static_cast<float>(height) - 2.0f * inset};
    g.setColour(scrollbar.findColour(juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle(thumb, corner);
}

int ALookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& scrollbar)
{
    // Twice the thickness of a vertical bar, so 24 for a width of 12, but not more than the bar's
    // height, so that the thumb still fits in a very short bar.
    return juce::jmin(scrollbar.getHeight(), scrollbar.getWidth() * 2);
}

int ALookAndFeel::getDefaultScrollbarWidth()
{
    return 12;
}

int ALookAndFeel::getScrollbarButtonSize(juce::ScrollBar& scrollbar)
{
    return 2 + (scrollbar.isVertical() ? scrollbar.getWidth() : scrollbar.getHeight());
}

// --- Buttons ---------------------------------------------------------------------------------

void ALookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                        const juce::Colour&, bool isMouseOverButton, bool)
{
    // The colour JUCE passes in is not used, so TextButton::buttonColourId has no effect on this
    // background; the gradient depends on the mouse being over the button. The fill is inset by
    // one pixel to leave room for the black border.
    const float width = static_cast<float>(button.getWidth());
    const float height = static_cast<float>(button.getHeight());
    const juce::Colour top(isMouseOverButton ? 0xFF252525u : 0xFF323232u);
    const juce::Colour bottom(isMouseOverButton ? 0xFF373F46u : 0xFF252525u);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 1.0f, bottom, 0.0f, height - 2.0f, false));
    g.fillRoundedRectangle(1.0f, 1.0f, width - 2.0f, height - 2.0f, 2.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(0.0f, 0.0f, width, height, 1.0f, 1.0f);
}

void ALookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool,
                                  bool isButtonDown)
{
    g.setFont(getTextButtonFont(button, button.getHeight()));
    // The disabled grey takes precedence over both text colours. The "on" colour shows while the
    // button is held down and does not follow its toggle state.
    if (!button.isEnabled())
        g.setColour(kGrey);
    else
        g.setColour(button.findColour(isButtonDown ? juce::TextButton::textColourOnId
                                                   : juce::TextButton::textColourOffId));
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1);
}

void ALookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                    bool isMouseOverButton, bool isButtonDown)
{
    // JUCE's own drawToggleButton calls the virtual drawTickBox, so both methods test the same
    // flag; testing it in one of them alone would mix the two styles.
    if (mDefaultToggleButton)
    {
        LookAndFeel_V3::drawToggleButton(g, button, isMouseOverButton, isButtonDown);
        return;
    }
    // The box is at most 20 pixels, placed at the top left. For a button 120 wide and 30 high the
    // box is 20, the text starts at 28 and is 90 wide, which leaves 2 pixels free at the right.
    const int side = juce::jmin(button.getHeight(), 20);
    drawTickBox(g, button, 0.0f, 0.0f, static_cast<float>(side), static_cast<float>(side),
                button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);
    g.setColour(juce::Colours::white.withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText(button.getButtonText(), side + 8, 0, button.getWidth() - side - 10,
                     button.getHeight(), juce::Justification::centredLeft, 1);
}

void ALookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y,
                               float w, float h, bool ticked, bool isEnabled,
                               bool isMouseOverButton, bool isButtonDown)
{
    if (mDefaultToggleButton)
    {
        LookAndFeel_V3::drawTickBox(g, component, x, y, w, h, ticked, isEnabled, isMouseOverButton,
                                    isButtonDown);
        return;
    }
    g.setColour(juce::Colour(0xFF2A2A2Au));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        g.setColour(Named("ostrel-blue"));
        // The tick keeps its size whatever the size of the box: a 13 by 11 area placed around the
        // box's centre, at (3, 5) in a 20-pixel box. The final true keeps the shape's proportions.
        g.fillPath(tick, tick.getTransformToScaleToFit(x + w / 2.0f - 7.0f, y + h / 2.0f - 5.0f,
                                                       13.0f, 11.0f, true));
    }
}

// --- Text editors, tree views, bubbles -----------------------------------------------------------

void ALookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height,
                                         juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    // The argument true also counts focus held by a child component. A read-only editor keeps the
    // plain outline even with focus, as nothing can be typed there.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (focused)
        shadow = shadow.withMultipliedAlpha(0.75f);
    g.setColour(editor.findColour(focused ? juce::TextEditor::focusedOutlineColourId
                                          : juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height);
    // The bevel is given 2 pixels more than the editor's height, so of its three bottom rows just
    // one falls inside and the shadow shows mainly at the top and the sides.
    drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow, false, true);
}

void ALookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                            juce::Colour colour, bool isOpen, bool)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    g.setColour(colour);
    g.drawRoundedRectangle(area.getX(), area.getY() + (h - w) / 2.0f, w, h, 5.0f, 1.0f);
    const auto centre = area.getCentre();
    const int cx = juce::roundToInt(centre.x);
    const int cy = juce::roundToInt(centre.y);
    // A horizontal bar of 8 by 2 around the centre makes the minus of an open item; the vertical
    // bar added below turns it into the plus of a closed one.
    g.fillRect(cx - 4, cy - 1, 8, 2);
    if (!isOpen)
        g.fillRect(cx - 1, cy - 4, 2, 8);
}

void ALookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&,
                              const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    // The base of the arrow shrinks with the body so that it fits on a small bubble: a body of 40
    // by 20 gives the smallest of 15, 12 and 6, so 6.
    bubble.addBubble(body.reduced(2.0f), body, tip, 5.0f,
                     juce::jmin(15.0f, body.getWidth() * 0.3f, body.getHeight() * 0.3f));
    g.setColour(juce::Colours::white);
    g.fillPath(bubble);
    g.setColour(kLightGrey.withAlpha(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.33f));
}

// --- Alert windows -----------------------------------------------------------------------------

void ALookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // Restores the caller's colour, gradient and other graphics state when the method returns.
    juce::Graphics::ScopedSaveState state(g);
    const float w = static_cast<float>(alert.getWidth());
    const float h = static_cast<float>(alert.getHeight());
    const juce::ColourGradient gradient(juce::Colour(0xFF1D364Bu), 0.0f, 0.0f,
                                        juce::Colour(0xFF182633u), 0.0f, h, false);

    // The title sits on a tab at the top left; the box itself starts 18 pixels lower.
    const int titleWidth = getAlertWindowFont().withHeight(15.0f).getStringWidth(alert.getName());
    // The tab is a third wider than the title, in whole pixels. A title of 90 gives 120: the top
    // edge runs from 10 to 130, then curves down to reach the box's upper edge at x = 150.
    const float d = static_cast<float>((4 * titleWidth) / 3);
    juce::Path outline;
    outline.startNewSubPath(10.0f, 0.0f);
    outline.lineTo(d + 10.0f, 0.0f);
    outline.cubicTo(d + 20.0f, 0.0f, d + 20.0f, 18.0f, d + 30.0f, 18.0f);
    outline.lineTo(w - 10.0f, 18.0f);
    outline.cubicTo(w - 5.0f, 18.0f, w, 23.0f, w, 28.0f);
    outline.lineTo(w, h - 10.0f);
    outline.cubicTo(w, h - 5.0f, w, h, w - 10.0f, h);
    outline.lineTo(10.0f, h);
    outline.cubicTo(5.0f, h, 0.0f, h - 5.0f, 0.0f, h - 10.0f);
    outline.lineTo(0.0f, 10.0f);
    outline.cubicTo(0.0f, 5.0f, 5.0f, 0.0f, 10.0f, 0.0f);
    outline.closeSubPath();

    g.setGradientFill(gradient);
    g.fillPath(outline);
    g.setColour(juce::Colours::white);
    g.strokePath(outline, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::butt));
    textLayout.draw(g, textArea.toFloat());
}

int ALookAndFeel::getAlertBoxWindowFlags()
{
    // The outline of drawAlertBox leaves the area right of the tab and the rounded corners
    // unpainted, so the window has to support transparency for what lies behind to show there.
    return juce::ComponentPeer::windowIsSemiTransparent;
}

int ALookAndFeel::getAlertWindowButtonHeight()
{
    return 20;
}

juce::Font ALookAndFeel::getAlertWindowFont()
{
    return juce::Font(12.0f);
}

// --- Popup menus -----------------------------------------------------------------------------

void ALookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void ALookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted,
                                     bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // The line is one pixel high near the middle: with an area of 10, 4 rows are removed and
        // the fifth is filled.
        auto line = area.reduced(5, 0);
        line.removeFromTop(line.getHeight() / 2 - 1);
        g.setColour(findColour(juce::PopupMenu::headerTextColourId));
        g.fillRect(line.removeFromTop(1));
        return;
    }

    // An item's own colour replaces the normal text colour, but the highlighted colour below
    // replaces both. The dimming of an inactive item comes last, so it applies to whichever colour
    // was chosen.
    juce::Colour colour =
        textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    auto r = area.reduced(1);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    if (!isActive)
        colour = colour.withMultipliedAlpha(0.3f);
    g.setColour(colour);

    juce::Font font = getPopupMenuFont();
    // Half the item's height, the same rule as in getIdealPopupMenuItemSizeWithOptions; if the two
    // differ, the measured width no longer fits the drawn text.
    font.setHeight(static_cast<float>(area.getHeight()) / 2.0f);
    g.setFont(font);

    // The icon column is removed even without an icon or tick, so that all texts line up. For an
    // item 24 high, r is 22 high, the column 27 wide and the icon area 17 by 12. The section
    // header repeats this arithmetic and must change with it.
    const auto iconArea =
        r.removeFromLeft(r.getHeight() * 5 / 4).reduced(r.getHeight() / 4).toFloat();
    if (icon != nullptr)
    {
        // The icon is const and recolouring modifies it, so a copy is recoloured. Its black parts
        // take the text colour, and thus follow the highlighted and inactive states.
        const std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        copy->replaceColour(juce::Colours::black, colour);
        copy->drawWithin(g, iconArea,
                         juce::RectanglePlacement::centred |
                             juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    }
    else if (isTicked)
    {
        // Reached when the item has no icon: with an icon, the ticked state is not shown.
        const juce::Path tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }

    if (hasSubMenu)
    {
        // Sized from the menu font's ascent and not from the item's height: an ascent of 10 gives
        // an arrow 6 high and 3.6 wide. Its strip is cut from r first, so the text ends before it.
        const float arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowArea = r.removeFromRight(static_cast<int>(arrowHeight));
        const float x = static_cast<float>(arrowArea.getX());
        const float centreY = static_cast<float>(r.getCentreY());
        juce::Path arrow;
        arrow.addTriangle(x, centreY - arrowHeight * 0.5f, x, centreY + arrowHeight * 0.5f,
                          x + arrowHeight * 0.6f, centreY);
        g.fillPath(arrow);
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Three quarters of the text's height and slightly narrowed, aligned right in the same
        // rectangle in which the item's text is aligned left.
        juce::Font shortcutFont = font;
        shortcutFont.setHeight(shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale(0.95f);
        g.setFont(shortcutFont);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font ALookAndFeel::getPopupMenuFont()
{
    return mDefaultFont;
}

namespace {

// The height JUCE gives an item of a menu without a standard item height: its font's, and a
// margin.
int PlainItemHeight(const juce::Font& font)
{
    // A font height of 20 gives an item of 26.
    return juce::roundToInt(font.getHeight() * 1.3f);
}

}  // namespace

// Gives the skin's item height scaled with the menu font, or a height from the font alone when the
// skin sets none. With a skin height of 24, a reference font height of 16 and a current one of 20,
// the scale is 1.25 and the result 30.
int ALookAndFeel::GetPopupItemHeight()
{
    const float skin = GetConstant(kPopupItemHeight);
    if (skin <= 0.0f)
        return PlainItemHeight(getPopupMenuFont());
    // The resolution sets the default font's height from the face's own (at the first
    // resolution the same).
    const float own = GetDefaultFont().getHeight();
    // The test avoids a division by zero, and the lower bound below keeps a tiny scale from giving
    // an item of no height.
    const float scale = own > 0.0f ? mDefaultFont.getHeight() / own : 1.0f;
    return std::max(1, juce::roundToInt(skin * scale));
}

void ALookAndFeel::drawPopupMenuSectionHeaderWithOptions(juce::Graphics& g,
                                                         const juce::Rectangle<int>& area,
                                                         const juce::String& sectionName,
                                                         const juce::PopupMenu::Options&)
{
    // The text where the items' texts begin (after their icon column, see drawPopupMenuItem).
    const int inner = std::max(0, area.getHeight() - 2);
    auto r = area.reduced(1);
    r.removeFromLeft(inner * 5 / 4);
    r.removeFromRight(3);
    juce::Font font = getPopupMenuFont();
    font.setHeight(static_cast<float>(area.getHeight()) / 2.0f);
    g.setFont(font);
    g.setColour(findColour(juce::PopupMenu::headerTextColourId));
    g.drawFittedText(sectionName, r, juce::Justification::centredLeft, 1);
}

void ALookAndFeel::getIdealPopupMenuItemSizeWithOptions(const juce::String& text, bool isSeparator,
                                                        int standardMenuItemHeight, int& idealWidth,
                                                        int& idealHeight,
                                                        const juce::PopupMenu::Options& options)
{
    if (isSeparator)
    {
        LookAndFeel_V3::getIdealPopupMenuItemSizeWithOptions(text, isSeparator,
                                                             standardMenuItemHeight, idealWidth,
                                                             idealHeight, options);
        return;
    }
    // JUCE asks the size of a section header with a standard height of -1 and then makes it half
    // as high and a quarter as wide again: the sizes given here come out as an item's.
    const bool header = standardMenuItemHeight < 0;
    // A standard height set in the menu's options takes precedence over the skin's. The
    // standardMenuItemHeight argument serves just to recognise a header.
    const int height = options.getStandardItemHeight() > 0 ? options.getStandardItemHeight()
                                                           : GetPopupItemHeight();
    juce::Font font = getPopupMenuFont();
    font.setHeight(static_cast<float>(height) / 2.0f);
    // Twice the height is added for what surrounds the text: with 24 that is 48 pixels, of which
    // the icon column takes 27 and the rest is left for the submenu arrow and the margins.
    const int width = font.getStringWidth(text) + 2 * height;
    // Undoes JUCE's enlargement in whole numbers: 24 becomes 16, and 16 plus its half is 24 again;
    // a width of 100 becomes 80, and 80 plus its quarter is 100. Some sizes have no exact source:
    // 26 becomes 18 and comes out as 27.
    idealHeight = header ? (height * 2 + 2) / 3 : height;
    idealWidth = header ? (width * 4 + 4) / 5 : width;
}

void ALookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(juce::Colour(0xFF1C1C1Cu));
}

// --- Combo boxes -----------------------------------------------------------------------------

void ALookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY,
                                int, int buttonH, juce::ComboBox& box)
{
    const float padding = GetConstant(kComboTextPadding);
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(padding, padding, static_cast<float>(width) - 2.0f * padding,
                           static_cast<float>(height) - 2.0f * padding,
                           GetConstant(kComboRoundedCorner));
    // A disabled box keeps its background but shows no arrow.
    if (!box.isEnabled())
        return;
    // The arrows are placed from the button's height and top alone, at the left end of the box.
    // With a height of 20 they span x from 6 to 14, just before the text, which
    // positionComboBoxText starts at 15. The optional first triangle points up, the other down.
    const float b = static_cast<float>(buttonH);
    const float y0 = static_cast<float>(buttonY);
    juce::Path arrows;
    if (GetConstant(kComboTwoTriangles) != 0.0f)
        arrows.addTriangle(0.5f * b, y0 + 0.25f * b, 0.7f * b, y0 + 0.45f * b, 0.3f * b,
                           y0 + 0.45f * b);
    arrows.addTriangle(0.5f * b, y0 + 0.75f * b, 0.7f * b, y0 + 0.55f * b, 0.3f * b,
                       y0 + 0.55f * b);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font ALookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    // Follows the box's height up to a limit of 17, reached at a height of 20.
    return juce::Font(juce::jmin(0.85f * static_cast<float>(box.getHeight()), 17.0f));
}

void ALookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

// --- Sliders ---------------------------------------------------------------------------------

void ALookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearBar)
    {
        LookAndFeel_V3::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos,
                                         maxSliderPos, style, slider);
        return;
    }
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // sliderPos is a coordinate and not a length, hence the subtraction: with x at 2 and a
    // position of 52 the bar is 50 wide. The part beyond the position is not painted here.
    g.fillRect(x, y, static_cast<int>(sliderPos - static_cast<float>(x)), height);
}

// --- Windows ---------------------------------------------------------------------------------

void ALookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // The grip of a 16-pixel handle, drawn in proportion to the handle's size.
    const float unit = static_cast<float>(std::min(w, h)) / 16.0f;
    // Three pairs of diagonal lines, a light one beside each dark one for a raised look. For a
    // 16-pixel handle the first dark line runs from (12, 14) to (14, 12), the light one from (11,
    // 14) to (14, 11).
    for (float step = 4.0f; step <= 12.0f; step += 4.0f)
    {
        g.setColour(kDarkGrey);
        g.drawLine(fw - step * unit, fh - 2.0f * unit, fw - 2.0f * unit, fh - step * unit, unit);
        g.setColour(kLightGrey);
        g.drawLine(fw - (step + 1.0f) * unit, fh - 2.0f * unit, fw - 2.0f * unit,
                   fh - (step + 1.0f) * unit, unit);
    }
}

// Deliberately empty body: it replaces JUCE's default border, so nothing is drawn around a
// resizable window.
void ALookAndFeel::drawResizableWindowBorder(juce::Graphics&, int, int,
                                             const juce::BorderSize<int>&, juce::ResizableWindow&)
{
}

void ALookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g,
                                              int w, int h, int titleSpaceX, int titleSpaceW,
                                              const juce::Image* icon, bool)
{
    g.setColour(Named("window-title-bg"));
    g.fillRect(0, 0, w, h);
    const juce::Font font = getAlertWindowFont().withHeight(15.0f);
    g.setColour(juce::Colours::black);
    g.drawHorizontalLine(h - 1, 0.0f, static_cast<float>(w));

    int textX = titleSpaceX;
    int textW = titleSpaceW;
    if (icon != nullptr && icon->isValid())
    {
        const int iconH = static_cast<int>(font.getHeight());
        // Scales the width to the title's font height and adds a 4-pixel gap: an icon of 32 by 16
        // at height 15 gives 30 + 4 = 34. jmax guards the division against a height of 0.
        const int iconW = icon->getWidth() * iconH / juce::jmax(1, icon->getHeight()) + 4;
        // Must precede drawImageWithin, which uses the current opacity. The setColour before the
        // title text replaces it, so an inactive window's text is not faded as well.
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleSpaceX, (h - iconH) / 2, iconW, iconH,
                          juce::RectanglePlacement::centred, false);
        // Moves the text past the icon and keeps its right edge: with a title space at 10, 200
        // wide, and an icon of 34, the text starts at 54 and is 156 wide, ending at 210 as before.
        textX = 2 * titleSpaceX + iconW;
        textW = titleSpaceW - iconW - titleSpaceX;
    }
    g.setFont(font);
    g.setColour(
        Named(window.isActiveWindow() ? "window-title-text" : "window-title-text-inactive"));
    g.drawText(window.getName(), textX, (h - 15) / 2, textW, 15, juce::Justification::centred,
               true);
}

juce::Button* ALookAndFeel::createDocumentWindowButton(int buttonType)
{
    if (buttonType != juce::DocumentWindow::closeButton)
        return LookAndFeel_V3::createDocumentWindowButton(buttonType);
    auto& images = *CSingleton<MeridaneImageManager>::GetInstance();
    // A null from the image manager becomes an empty juce::Image, so the button is still created
    // and the window keeps its close control, without a picture for that state.
    const auto imageOf = [&images](int number) {
        const juce::Image* image = images.GetImage(number);
        return image != nullptr ? *image : juce::Image();
    };
    auto* button = new juce::ImageButton("Close");
    // The images are for the normal, hover and pressed states, in that order. Transparent overlay
    // colours leave them untinted, and the alpha threshold of 0 makes transparent pixels clickable
    // too. The new button belongs to the caller; JUCE's DocumentWindow deletes it.
    button->setImages(true, true, true, imageOf(MeridaneImageManager::kCrossButtonInactive), 1.0f,
                      juce::Colours::transparentBlack,
                      imageOf(MeridaneImageManager::kCrossButtonHover), 1.0f,
                      juce::Colours::transparentBlack,
                      imageOf(MeridaneImageManager::kCrossButtonPressed), 1.0f,
                      juce::Colours::transparentBlack, 0.0f);
    return button;
}

void ALookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    DUI_LOG_LOCATED(kLogGui, CLog::kError, "A reactiver si c'est necessaire");
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
