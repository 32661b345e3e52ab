#pragma once
// The one look and feel of the plug-in's UI, reached through
// CSingleton<ALookAndFeel>::GetInstance(); the editor makes it JUCE's default look and feel when
// it starts the GUI, so every JUCE component of the editor uses it.
//
// It gives the JUCE colour ids of the standard controls their values (many from the named
// colour table, AColour), draws the standard controls (combo boxes, popup menus, scroll bars,
// buttons, toggle buttons, text editors, alert boxes, window title bars, bubbles) in the
// product's flat dark style, keeps a few drawing constants that the UI description may change,
// and holds the default text font.
//
// The UI builder hands it the `lookandfeel` element of each description (InitFromXML):
//   <lookandfeel>
//     <colour name="popupmenu-bg" value="FF202020"/>      a named colour (AColour)
//     <constants name="combo-roundedcorner" value="3"/>   a drawing constant (below)
//     <skin name="dark"> <style name="title" color="white"/> ... </skin>
//     <user_togglebutton/>                                 toggle buttons drawn by this class
//   </lookandfeel>
// What a build sets stays for the next build. Errors throw CException and leave the children
// before the faulty one applied.
//
// Drawing constants and their defaults: "combo-roundedcorner" 5, "combo-two-triangles" 0 (non-zero:
// an upward arrow above the downward one), "combo-txt-padding" 2, "scrollbar-roundedcorner" 0,
// "scrollbar-thumbindent" 2, "popup-item-height" 0 (above 0: the height of the items of a menu
// that asks for no height of its own, in pixels at the skin's first resolution, growing with the
// resolution as the default font does; 0: the font's height and a margin).
//
// Fonts: the default text font is the product's default face at point height 22 (the file
// kDefaultFontFile in the resources' "fonts/" folder), JUCE's default face when it is missing;
// the icon font is "fontawesome-webfont.ttf". A missing font is logged, never thrown.
//
// Destroying the instance (GUI shutdown) also destroys the AColour and AFont singletons, so the
// next GUI starts from the default colours. Message thread only, except creation and destruction,
// which the singletons' mutexes guard.

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "basictools/CSingleton.h"
#include "basictools/xml/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class ALookAndFeel : public juce::LookAndFeel_V3, public CSingleton<ALookAndFeel>
{
public:
    static constexpr const char* kDefaultFontFile = "texgyreadventor-regular.otf";
    static constexpr const char* kIconFontFile = "fontawesome-webfont.ttf";
    static constexpr float kDefaultFontPointHeight = 22.0f;

    static constexpr const char* kComboRoundedCorner = "combo-roundedcorner";
    static constexpr const char* kComboTwoTriangles = "combo-two-triangles";
    static constexpr const char* kComboTextPadding = "combo-txt-padding";
    static constexpr const char* kScrollbarRoundedCorner = "scrollbar-roundedcorner";
    static constexpr const char* kScrollbarThumbIndent = "scrollbar-thumbindent";
    static constexpr const char* kPopupItemHeight = "popup-item-height";

    ~ALookAndFeel() override;

    // Reads a `lookandfeel` element (null: only InitColours) with the description's string
    // constants; true unless it throws.
    virtual bool InitFromXML(const XmlNode* element,
                             const DeclarativeUI::StringConstants& constants);
    virtual juce::Font GetIconFont();
    // A new default font each call.
    virtual juce::Font GetDefaultFont();
    virtual void SetDefaultFont(const juce::Font& font);
    // A glowing stroke: four halos, glowWidth x 1, 0.8, 0.65 and 0.4 wide in the colour at alpha
    // 0.02, 0.04, 0.06 and 0.1 (curved joints, round ends), then the path itself at `thickness`
    // in the colour (mitred joints, flat ends). Every glowing curve of the editor draws with it.
    virtual void DrawGlowingPath(juce::Graphics& g, juce::Path path, float thickness,
                                 float glowWidth, juce::Colour colour);
    // Sets the JUCE colour ids from the current named colours and fixed values.
    virtual void InitColours();

    // The value of a drawing constant (0 for a name that is none).
    float GetConstant(const std::string& name) const;
    // The height of an item of a menu without a standard item height: "popup-item-height" at
    // the present resolution, else the menu font's height and a margin.
    int GetPopupItemHeight();
    bool UsesDefaultToggleButton() const { return mDefaultToggleButton; }

    // Scroll bars.
    void drawScrollbarButton(juce::Graphics&, juce::ScrollBar&, int width, int height,
                             int buttonDirection, bool isScrollbarVertical, bool isMouseOverButton,
                             bool isButtonDown) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                       bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize(juce::ScrollBar&) override;

    // Buttons.
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOverButton,
                        bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton,
                          bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool isMouseOverButton,
                     bool isButtonDown) override;

    // Text editors, tree views, bubbles.
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area,
                                  juce::Colour colour, bool isOpen, bool isMouseOver) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    // Alert windows: a tab holding the title above a lowered box. The flags ask for a
    // semi-transparent window, which makes every alert of this look non-opaque from the moment it
    // takes it (this tree's JUCE, cmake/Juce.cmake), before it shows: drawing the box changes
    // nothing of the alert (made non-opaque there, its window was made again inside its own
    // paint, which went on with the window it had freed).
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowFont() override;

    // Popup menus and menu bars.
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    // A menu's items and its section headers in the one face at half the item's height; a header
    // is as high as an item and says its title in the header colour, its text where the items'
    // texts begin. An item of a menu with a standard item height is as wide as its text in that
    // type and its icon and arrow margins.
    void drawPopupMenuSectionHeaderWithOptions(juce::Graphics&, const juce::Rectangle<int>& area,
                                               const juce::String& sectionName,
                                               const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions(const juce::String& text, bool isSeparator,
                                              int standardMenuItemHeight, int& idealWidth,
                                              int& idealHeight,
                                              const juce::PopupMenu::Options&) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;

    // Combo boxes: the arrow sits in a 15-pixel margin on the left of the text.
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX,
                      int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    // Sliders: LinearBar is a plain bar in the thumb colour.
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos,
                          const juce::Slider::SliderStyle style, juce::Slider&) override;

    // Windows.
    void drawCornerResizer(juce::Graphics&, int w, int h, bool isMouseOver,
                           bool isMouseDragging) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                   juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;

    // Tooltips are shown by the UI's own tooltip managers, not by JUCE's tooltip window.
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    friend class CSingleton<ALookAndFeel>;
    ALookAndFeel();

    // The `constants` child: name required and already a constant, value required.
    void ReadConstant(const XmlNode* child, const XmlAttribute* name, const XmlAttribute* value);

    bool mDefaultToggleButton = true;
    std::map<std::string, float> mConstants;
    juce::Font mDefaultFont;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
