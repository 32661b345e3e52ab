#pragma once
// The push and toggle button of the declarative UI, built for the elements "button" and
// "icon-button":
//
//   <button title="Page1" x="8" y="8" w="64" h="24" text="Mod" bg-color="FF202226"
//           bg-active-color="FF4FC3F7" text-color-active="FF101214"/>
//   <button title="Led" img-path="__SIZE__/led" monostable="1"/>        images ledOn.png, ...
//   <icon-button title="Panic" icon-text="&#xF071;" icon-fontsize="14" text="Panic"/>
//
// A button keeps an on/off state. It draws itself from up to four state images ("img-on",
// "img-off", "img-hover-on", "img-hover-off"), or from its drawable part (background, text,
// border) whose text and colours may follow the state, or from a glyph of an icon font beside
// its text. A toggle button changes state on each click; a momentary (monostable) one is on
// while pressed.
//
// Signals: "ToggleStateChanged" (int: the new state), "ToggleOn", "ToggleOff" (on a change) and
// "ToggleStatus" (int: the state, after every SetToggleState, changed or not).
// Slots: "SwitchOn", "SwitchOff", "InverseToggleState", "ChangeToggleState" (int, non-zero is on)
// and "SetTextColorInactive", "SetTextColorActive", "SetBackgroundColorInactive" (hexadecimal
// AARRGGBB texts; an unreadable text is no colour). They all go through the virtual
// SetToggleState, so a derived button that writes a parameter does so from a slot too.
//
// The trigger-on-mouse-down setting is the component's mClickOnMouseDown: such a button toggles
// at the press, and its listeners hear the click there. A release away from the button neither
// toggles it nor reports a click (the listeners of a button that clicked at the press still hear
// the release, which ends the gesture the press began).
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI

// What GetToggleAttribute reads of an element.
struct ToggleAttributes
{
    std::string mImageOn;
    std::string mImageHoverOn;
    std::string mImageOff;
    std::string mImageHoverOff;
    bool mIsToggle = true;
    bool mTriggerOnMouseDown = false;
    juce::Colour mTextColourActive{kNoColour};
    juce::Colour mTextColourHover{kNoColour};
    juce::Colour mBackgroundColourActive{kNoColour};
    std::string mTextActive;
};

// The icon-font settings of an "icon-button" (GetIconAttribute) and the layout computed from
// them (LayoutIcon).
struct IconAttributes
{
    bool mHasIcon = false;
    // The glyph(s) drawn with the icon font.
    std::string mIconText;
    std::string mFontName;
    juce::Font mFont;
    // "icon-fontsize" in pixels; 0 takes the drawable's font height. Once the button is loaded
    // it is kept as a fraction of the button's width.
    float mFontSize = 0.0f;
    // mFontSize has become a fraction of the width.
    bool mFontSizeIsFraction = false;
    // Margins in pixels as read (-1: not given); fractions of the width once the layout ran.
    float mMarginBefore = -1.0f;
    float mMarginAfter = -1.0f;
    bool mVerticalIcon = false;
    bool mTextBeforeIcon = false;
    // No margin attribute was given; cleared by a margin attribute until the layout turns the
    // pixel margins into fractions.
    bool mAutoMargins = true;
    // The default margin (kDefaultIconMargin) as a fraction of the width at the first layout,
    // so that it scales with the button; -1 before.
    float mDefaultMargin = -1.0f;
    // The box the glyphs are drawn in, in pixels of the current size.
    juce::Rectangle<int> mIconBox;
};

class Button : public DeclarativeUI::SmartComponent
{
public:
    // Names of the state images.
    static constexpr const char* kImageOn = "img-on";
    static constexpr const char* kImageOff = "img-off";
    static constexpr const char* kImageHoverOn = "img-hover-on";
    static constexpr const char* kImageHoverOff = "img-hover-off";
    static constexpr const char* kDefaultIconFont = "fontawesome-webfont.ttf";
    // What SetIcon gives an icon button before its common attributes are read.
    static constexpr juce::uint32 kIconHoverColour = 0x44FFFFFFu;
    static constexpr juce::uint32 kIconBackgroundColour = 0xFF000000u;
    // Horizontal icon margin in pixels when none is given.
    static constexpr int kDefaultIconMargin = 8;

    Button(const std::string& name, bool isToggle);
    ~Button() override;

    // The factory of "button" and "icon-button". Throws CException "Can't find image for
    // button " + name for an image that cannot be found, and the errors of the readers below.
    static Button* Create(XmlNode* node, const std::string& name,
                          DeclarativeUI::UIBuilder& builder);

    // Reads the images, "monostable", "istrigonmousedown", "text-active" and the three state
    // colours of the element or its predefined style. Transparent white for a colour throws
    // "Cannot use transparentwhite colour for attribute <name> on component <element>as it is
    // the default value" (located at this function).
    static ToggleAttributes GetToggleAttribute(const XmlNode* node,
                                               const DeclarativeUI::UIBuilderContext& context);
    // Reads "icon-font", "icon-fontsize", "icon-text", the margins, "vertical-icon" and
    // "text-before-icon". "icon-margin" with either side margin throws
    // "<element>: Can't set icon-margin if icon-margin-before or icon-margin-after is set.";
    // a bad "icon-fontsize" throws the standard conversion errors.
    static IconAttributes GetIconAttribute(const XmlNode* node,
                                           const DeclarativeUI::UIBuilderContext& context);

    // Steps of the factories shared by the derived buttons: loads the four state images (the
    // first that cannot be found throws "Can't find image for <kind> " + name), sizes the
    // button from "img-on" where it has no size, and copies the trigger flag. `className`
    // locates the error (jucemeridanelib/widgets/<className>).
    void LoadStateImages(const ToggleAttributes& attributes, const std::string& kind,
                         const char* className);
    // Turns the text-colour switching on with the active text colour; with `allStates` also the
    // hover text colour, the background switching with the active background and the active
    // text.
    void ApplyStateColours(const ToggleAttributes& attributes, bool allStates);

    // Whether the mouse is over the button itself (children not counted).
    virtual bool IsMouseOver();
    // Sets the state: text, text colour and background follow it; on a change the signals and
    // the listeners' onSmartComponentToggled; "ToggleStatus" always.
    virtual void SetToggleState(bool on);
    bool GetToggleState() const { return mToggleState; }
    bool IsToggle() const { return mIsToggle; }

    // Makes the button an icon button: font at its size, layout, rounded corners, the icon hover,
    // background and disabled colours.
    void SetIcon(const IconAttributes& icon);
    const IconAttributes& GetIcon() const { return mIcon; }
    // Replaces the glyphs of an icon button and lays them out again.
    void SetIconText(const std::string& text);
    // Places the glyph box and the drawable's text box for the current size.
    void LayoutIcon();
    void PaintIcon(juce::Graphics& g);

    // The state image to draw: hover variants while the mouse is over; null without images.
    juce::Image* GetCurrentImage();

    void SetTextColourActive(juce::Colour colour);
    void SetTextColourInactive(juce::Colour colour);
    void SetBackgroundColourInactive(juce::Colour colour);
    juce::Colour GetTextColourActive() const { return mTextColourOn; }
    juce::Colour GetTextColourInactive() const { return mTextColourOff; }
    juce::Colour GetBackgroundColourActive() const { return mBackgroundColourOn; }
    juce::Colour GetBackgroundColourInactive() const { return mBackgroundColourOff; }

    // ---- JUCE and SmartComponent operations -----------------------------------------------
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    // Everything hits while the alpha hit test is off; else the "img-off" image's alpha at the
    // scaled point against the threshold; without that image, a visible background.
    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    // Takes the drawable's colours as the inactive ones (and as active ones not given), keeps
    // the foreground colour for enabling again, and turns the icon size into a fraction.
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void ResizeChildren() override;

protected:
    // The state images drawn (steps 1 to 3 of the painting), when there are any.
    void PaintStateImage(juce::Graphics& g);
    // The text colour shown while not hovered.
    juce::Colour RestingTextColour() const;

    bool mIsToggle;
    bool mToggleState = false;
    bool mUseToggleTextColours = false;
    juce::Colour mTextColourOff{kNoColour};
    juce::Colour mTextColourOn{kNoColour};
    juce::Colour mTextColourHover{kNoColour};
    bool mUseToggleBackgroundColours = false;
    juce::Colour mBackgroundColourOn{kNoColour};
    juce::Colour mBackgroundColourOff{juce::Colours::transparentBlack};
    juce::Colour mEnabledOverlayColour{juce::Colours::transparentBlack};
    juce::Colour mSavedHoverColour{kNoColour};
    bool mHoverColourSaved = false;
    std::string mTextOn;
    std::string mTextOff;
    IconAttributes mIcon;

    DeclarativeUI::SignalVoidInt mToggleStateChanged;
    DeclarativeUI::SignalVoidVoid mToggleOn;
    DeclarativeUI::SignalVoidVoid mToggleOff;
    DeclarativeUI::SignalVoidInt mToggleStatus;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
