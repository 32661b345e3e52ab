/*
 * Builds the push and toggle button from its XML element, keeps its on/off state and paints it.
 * Create reads the attributes into plain structs, constructs the object and loads its images. The
 * drawable's colours arrive later, in UpdateAfterChildrenLoading, and until then kNoColour marks a
 * colour that is not known. Mouse handlers and slots change the state through SetToggleState,
 * which swaps text and colours and then informs signals and listeners. Icon sizes and margins end
 * up as fractions of the width, so LayoutIcon can be run again for a new size.
 */
#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::ReplaceStringConstants;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilderContext;
namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

// The colour attribute of a button's state colours; transparent white is refused because it
// is the value that means "not given".
juce::Colour ReadStateColour(const XmlAttribute& attribute, const std::string& elementName,
                             const UIBuilderContext& context)
{
    const juce::Colour colour =
        AColour::GetColourFromAttribute(&attribute, context.mStringConstants);
    if (colour == kNoColour)
        throw CException("Cannot use transparentwhite colour for attribute " +
                             AttributeName(attribute) + " on component " + elementName +
                             "as it is the default value",
                         "Meridane::JuceMeridaneLib::Button::GetToggleAttribute", __LINE__);
    return colour;
}

}  // namespace

Button::Button(const std::string& name, bool isToggle) : SmartComponent(name), mIsToggle(isToggle)
{
    using namespace DeclarativeUI;
    RegisterSignal("ToggleStateChanged", e_void_int, &mToggleStateChanged);
    RegisterSignal("ToggleOn", e_void_void, &mToggleOn);
    RegisterSignal("ToggleOff", e_void_void, &mToggleOff);
    RegisterSignal("ToggleStatus", e_void_int, &mToggleStatus);

    // The slot lambdas capture this, so a connection must not outlive the button; the destructor
    // disconnects the incoming ones for that reason.
    RegisterSlot<void()>("SwitchOn", e_void_void, [this] { SetToggleState(true); });
    RegisterSlot<void()>("SwitchOff", e_void_void, [this] { SetToggleState(false); });
    RegisterSlot<void()>("InverseToggleState", e_void_void,
                         [this] { SetToggleState(!mToggleState); });
    RegisterSlot<void(int)>("ChangeToggleState", e_void_int,
                            [this](int value) { SetToggleState(value != 0); });
    RegisterSlot<void(const std::string&)>("SetTextColorInactive", e_void_string,
                                           [this](const std::string& text) {
                                               SetTextColourInactive(
                                                   AColour::SafeParseHexColour(text));
                                           });
    RegisterSlot<void(const std::string&)>("SetTextColorActive", e_void_string,
                                           [this](const std::string& text) {
                                               SetTextColourActive(
                                                   AColour::SafeParseHexColour(text));
                                           });
    RegisterSlot<void(const std::string&)>("SetBackgroundColorInactive", e_void_string,
                                           [this](const std::string& text) {
                                               SetBackgroundColourInactive(
                                                   AColour::SafeParseHexColour(text));
                                           });
}

Button::~Button()
{
    // The slots call the derived part's SetToggleState.
    DisconnectIncomingConnections();
}

// ---------------------------------------------------------------------------------------------
// Attributes and factory

ToggleAttributes Button::GetToggleAttribute(const XmlNode* node, const UIBuilderContext& context)
{
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string elementName(node->name(), node->name_size());
    auto attribute = [&](const char* name) { return Utils::GetAttribute(name, node, style); };
    auto path = [&](const XmlAttribute* a) {
        return ReplaceStringConstants(AttributeValue(*a), context.mStringConstants);
    };

    ToggleAttributes result;
    // With img-path "led" the names are ledOn.png, ledOff.png, ledHoverOn.png and ledHoverOff.png.
    // A true no-hover-img empties the middle part, so the hover names equal the plain ones and no
    // separate hover files are needed.
    if (const XmlAttribute* prefix = attribute("img-path"))
    {
        const std::string base = path(prefix);
        bool noHover = false;
        if (const XmlAttribute* noHoverImage = attribute("no-hover-img"))
            noHover = GetBoolAttribute(noHoverImage, elementName);
        const std::string hover = noHover ? "" : "Hover";
        result.mImageOn = base + "On.png";
        result.mImageOff = base + "Off.png";
        result.mImageHoverOn = base + hover + "On.png";
        result.mImageHoverOff = base + hover + "Off.png";
    }
    // The single-image attributes are read after the prefix and so override it. img-on and img-off
    // also replace their hover image, which is why the two hover attributes must be read last: in
    // the reverse order a given hover image would be lost.
    if (const XmlAttribute* on = attribute("img-on"))
        result.mImageOn = result.mImageHoverOn = path(on);
    if (const XmlAttribute* off = attribute("img-off"))
        result.mImageOff = result.mImageHoverOff = path(off);
    if (const XmlAttribute* hoverOff = attribute("img-hover-off"))
        result.mImageHoverOff = path(hoverOff);
    if (const XmlAttribute* hoverOn = attribute("img-hover-on"))
        result.mImageHoverOn = path(hoverOn);
    // A monostable button goes on at the press and off at the release, so both flags are set
    // together. istrigonmousedown is read afterwards and can still change the second one.
    if (const XmlAttribute* monostable = attribute("monostable"))
    {
        const bool isMonostable = GetBoolAttribute(monostable, elementName);
        result.mIsToggle = !isMonostable;
        result.mTriggerOnMouseDown = isMonostable;
    }
    if (const XmlAttribute* trigger = attribute("istrigonmousedown"))
        result.mTriggerOnMouseDown = GetBoolAttribute(trigger, elementName);
    if (const XmlAttribute* text = attribute("text-active"))
        result.mTextActive = AttributeValue(*text);
    if (const XmlAttribute* colour = attribute("text-color-active"))
        result.mTextColourActive = ReadStateColour(*colour, elementName, context);
    if (const XmlAttribute* colour = attribute("text-color-hover"))
        result.mTextColourHover = ReadStateColour(*colour, elementName, context);
    if (const XmlAttribute* colour = attribute("bg-active-color"))
        result.mBackgroundColourActive = ReadStateColour(*colour, elementName, context);
    return result;
}

IconAttributes Button::GetIconAttribute(const XmlNode* node, const UIBuilderContext& context)
{
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string elementName(node->name(), node->name_size());
    auto attribute = [&](const char* name) { return Utils::GetAttribute(name, node, style); };

    IconAttributes icon;
    icon.mHasIcon = true;
    icon.mFontName = kDefaultIconFont;
    if (const XmlAttribute* font = attribute("icon-font"))
        icon.mFontName = ReplaceStringConstants(AttributeValue(*font), context.mStringConstants);
    if (const XmlAttribute* size = attribute("icon-fontsize"))
        icon.mFontSize = ParseStrictReal(AttributeValue(*size));
    if (const XmlAttribute* text = attribute("icon-text"))
        icon.mIconText = AttributeValue(*text);
    const XmlAttribute* both = attribute("icon-margin");
    const XmlAttribute* before = attribute("icon-margin-before");
    const XmlAttribute* after = attribute("icon-margin-after");
    // The shared margin would compete with a side margin for the same field, so the combination is
    // refused instead of letting the reading order decide.
    if (both != nullptr && (before != nullptr || after != nullptr))
        throw CException(elementName + ": Can't set icon-margin if icon-margin-before or " +
                             "icon-margin-after is set.",
                         "Meridane::JuceMeridaneLib::Button::GetIconAttribute", __LINE__);
    // Clearing mAutoMargins tells LayoutIcon that the margins are still pixels and have to be
    // divided by the width once.
    auto margin = [&](const XmlAttribute* a) {
        icon.mAutoMargins = false;
        return static_cast<float>(Utils::Evaluate(AttributeValue(*a), context));
    };
    if (both != nullptr)
        icon.mMarginBefore = icon.mMarginAfter = margin(both);
    if (before != nullptr)
        icon.mMarginBefore = margin(before);
    if (after != nullptr)
        icon.mMarginAfter = margin(after);
    if (const XmlAttribute* vertical = attribute("vertical-icon"))
        icon.mVerticalIcon = GetBoolAttribute(vertical, elementName);
    if (const XmlAttribute* textFirst = attribute("text-before-icon"))
        icon.mTextBeforeIcon = GetBoolAttribute(textFirst, elementName);
    return icon;
}

Button* Button::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    const ToggleAttributes attributes = GetToggleAttribute(node, builder.GetContext());
    // The unique_ptr frees the button if an image or icon attribute below throws. Only a finished
    // button is released, as a raw pointer, to the caller.
    auto button = std::make_unique<Button>(name, attributes.mIsToggle);
    button->LoadStateImages(attributes, "button", "Button");
    button->ApplyStateColours(attributes, true);
    if (std::string(node->name(), node->name_size()) == "icon-button")
        button->SetIcon(GetIconAttribute(node, builder.GetContext()));
    return button.release();
}

void Button::LoadStateImages(const ToggleAttributes& attributes, const std::string& kind,
                             const char* className)
{
    const std::pair<const char*, const std::string*> images[] = {{kImageOn, &attributes.mImageOn},
                                                                 {kImageOff, &attributes.mImageOff},
                                                                 {kImageHoverOn,
                                                                  &attributes.mImageHoverOn},
                                                                 {kImageHoverOff,
                                                                  &attributes.mImageHoverOff}};
    // An empty path means the image was not given and is skipped, so a button without images
    // passes. The loop stops at the first path that can't be loaded.
    for (const auto& [imageName, path] : images)
        if (!path->empty() && !SetImage(imageName, *path, true))
            WIDGET_THROW(className, "Can't find image for " + kind + " " + GetComponentName());
    SetSizeFromImage(kImageOn);
    mClickOnMouseDown = attributes.mTriggerOnMouseDown;
}

void Button::ApplyStateColours(const ToggleAttributes& attributes, bool allStates)
{
    mUseToggleTextColours = true;
    SetTextColourActive(attributes.mTextColourActive);
    if (!allStates)
        return;
    mTextColourHover = attributes.mTextColourHover;
    mUseToggleBackgroundColours = true;
    mBackgroundColourOn = attributes.mBackgroundColourActive;
    mTextOn = attributes.mTextActive;
}

// ---------------------------------------------------------------------------------------------
// State

bool Button::IsMouseOver()
{
    return isMouseOver(false);
}

void Button::SetToggleState(bool on)
{
    // Taken before anything else, because mToggleState keeps the old value until
    // ToggleStateChanged has been sent.
    const bool changed = on != mToggleState;
    // The text showing at the moment of switching on is saved, so a text set while the button was
    // off comes back later. With text "Mod" and active text "On", switching on stores "Mod" and
    // shows "On"; switching off shows "Mod" again. Without the test for a change, a repeated
    // switch-on would store "On" as the inactive text.
    if (!mTextOn.empty() && changed)
    {
        if (mIcon.mHasIcon)
        {
            if (on)
                mTextOff = mIcon.mIconText;
            mIcon.mIconText = on ? mTextOn : mTextOff;
            LayoutIcon();
        }
        else
        {
            if (on)
                mTextOff = GetText();
            SetText(on ? mTextOn : mTextOff);
        }
    }
    // Colours are applied once known: before the drawable's colours are read they are unset.
    if (mUseToggleTextColours)
    {
        const juce::Colour text = on ? mTextColourOn : mTextColourOff;
        if (text != kNoColour)
            SetTextColour(text);
    }
    if (mUseToggleBackgroundColours)
    {
        SetBackgroundColour(on ? mBackgroundColourOn : mBackgroundColourOff);
        // The hover colour is saved a single time, before this function first replaces it. While
        // the button is on, the hover colour is the active background, so reading it again on a
        // later call could save that colour and lose the original.
        if (!mHoverColourSaved)
        {
            mSavedHoverColour = GetHoverColour();
            mHoverColourSaved = true;
        }
        SetHoverColour(on ? mBackgroundColourOn : mSavedHoverColour);
    }

    // A signal handler may delete the button. The pointer turns null in that case, and it is
    // tested before members are touched again.
    const juce::Component::SafePointer<Button> self(this);
    if (changed)
    {
        // Handlers of this signal get the new state as the argument, while GetToggleState still
        // returns the old one. ToggleOn, ToggleOff and the listeners run after the assignment and
        // see the new state.
        mToggleStateChanged(on ? 1 : 0);
        if (self == nullptr)
            return;
        mToggleState = on;
        if (on)
            mToggleOn();
        else
            mToggleOff();
        if (self == nullptr)
            return;
        // A false result ends the call at once, without the repaint and without ToggleStatus.
        if (!NotifyListeners(
                [this](ISmartComponentListener* l) { l->onSmartComponentToggled(this); }))
            return;
        repaint();
    }
    // Sends the member, not the argument, so if a handler has switched the button again meanwhile
    // the state reported is the current one.
    mToggleStatus(mToggleState ? 1 : 0);
}

void Button::SetTextColourActive(juce::Colour colour)
{
    mTextColourOn = colour;
    mUseToggleTextColours = true;
    // The colour is shown at once only when its state is the current one. kNoColour is stored but
    // not passed to the drawable, which keeps the colour it has.
    if (mToggleState && colour != kNoColour)
        SetTextColour(colour);
    repaint();
}

void Button::SetTextColourInactive(juce::Colour colour)
{
    mTextColourOff = colour;
    mUseToggleTextColours = true;
    if (!mToggleState && colour != kNoColour)
        SetTextColour(colour);
    repaint();
}

void Button::SetBackgroundColourInactive(juce::Colour colour)
{
    // Unlike the text colour setters, this one only stores the colour; the drawable gets it when
    // SetToggleState next runs with false.
    mBackgroundColourOff = colour;
    mUseToggleBackgroundColours = true;
    repaint();
}

juce::Colour Button::RestingTextColour() const
{
    return mUseToggleTextColours && mToggleState ? mTextColourOn : mTextColourOff;
}

// ---------------------------------------------------------------------------------------------
// Icon

void Button::SetIcon(const IconAttributes& icon)
{
    mIcon = icon;
    // A size of 0 means that none was given, and the glyphs then take the height of the button's
    // text font.
    const float size = mIcon.mFontSize > 0.0f ? mIcon.mFontSize : GetFont().getHeight();
    mIcon.mFont = CSingleton<AFont>::GetInstance()->GetFont(mIcon.mFontName).withHeight(size);
    LayoutIcon();
    SetRoundedCorners(kAllCorners);
    SetHoverColour(juce::Colour(kIconHoverColour));
    SetBackgroundColour(juce::Colour(kIconBackgroundColour));
    mDisableColour = juce::Colours::white.withAlpha(0.5f);
}

void Button::SetIconText(const std::string& text)
{
    mIcon.mIconText = text;
    LayoutIcon();
}

void Button::LayoutIcon()
{
    const int w = getWidth();
    const int h = getHeight();
    // A width of 0 must stop here, since the margins and text positions below are divided by it.
    // The layout is made up for when ResizeChildren runs with a real size.
    if (!mIcon.mHasIcon || w == 0)
        return;
    const float width = static_cast<float>(w);
    // Once the size is a fraction, the glyphs grow with the button: 14 pixels on a width of 64 are
    // kept as 0.21875, which gives 28 pixels at a width of 128.
    if (mIcon.mFontSizeIsFraction && mIcon.mFont.getHeight() != width * mIcon.mFontSize)
        mIcon.mFont.setHeight(width * mIcon.mFontSize);
    // Pixel margins become fractions a single time: 8 on a width of 64 turns into 0.125. Setting
    // mAutoMargins afterwards prevents a second division on the next layout. The value -1 is left
    // alone because it still means "not given".
    if (!mIcon.mAutoMargins)
    {
        if (mIcon.mMarginBefore != -1.0f)
            mIcon.mMarginBefore /= width;
        if (mIcon.mMarginAfter != -1.0f)
            mIcon.mMarginAfter /= width;
        mIcon.mAutoMargins = true;
    }
    UpdateDrawablesSize();
    // Takes fractions of the button's size and hands whole pixels, rounded down, to the drawable's
    // text box.
    auto textArea = [&](float x, float y, float tw, float th) {
        SetTextLeft(static_cast<int>(x * width));
        SetTextTop(static_cast<int>(y * static_cast<float>(h)));
        SetTextWidth(static_cast<int>(tw * width));
        SetTextHeight(static_cast<int>(th * static_cast<float>(h)));
    };
    mIcon.mIconBox = {0, 0, 0, h};
    if (mIcon.mIconText.empty())
    {
        textArea(0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }
    // Rounded up so that the box is not narrower than the glyphs.
    const int iw = juce::roundToInt(
        std::ceil(mIcon.mFont.getStringWidthFloat(Utf8ToJuceString(mIcon.mIconText))));
    if (GetText().empty())
    {
        // With no text beside it, the icon sits at its leading margin or, without one, in the
        // middle: 14 pixels of glyphs on a width of 64 start at 25.
        mIcon.mIconBox.setWidth(iw);
        mIcon.mIconBox.setX(mIcon.mMarginBefore != -1.0f
                                ? static_cast<int>(width * mIcon.mMarginBefore)
                                : (w - iw) / 2);
        return;
    }
    if (mIcon.mVerticalIcon)
    {
        // Icon and text share the height. At a height of 40 the icon box is 20 high; with the icon
        // first it starts at 4 and the text at 18, and with the text first the text starts at 4
        // and the icon at 18.
        mIcon.mIconBox = {(w - iw) / 2, 0, iw, h / 2};
        if (mIcon.mTextBeforeIcon)
        {
            textArea(0.0f, 0.1f, 1.0f, 0.5f);
            mIcon.mIconBox.setY(static_cast<int>(static_cast<float>(h) * 0.45f));
        }
        else
        {
            textArea(0.0f, 0.45f, 1.0f, 0.5f);
            mIcon.mIconBox.setY(static_cast<int>(static_cast<float>(h) * 0.1f));
        }
        return;
    }
    // Fixed at the first horizontal layout: 8 pixels on a width of 64 are kept as 0.125 and become
    // 16 at a width of 128. Computing it anew each time would hold the margin at 8 pixels.
    if (mIcon.mDefaultMargin < 0.0f)
        mIcon.mDefaultMargin = static_cast<float>(kDefaultIconMargin) / width;
    const int margin = static_cast<int>(std::lround(width * mIcon.mDefaultMargin));
    const int before =
        mIcon.mMarginBefore != -1.0f ? static_cast<int>(width * mIcon.mMarginBefore) : margin;
    const int after =
        mIcon.mMarginAfter != -1.0f ? static_cast<int>(width * mIcon.mMarginAfter) : margin;
    if (mIcon.mTextBeforeIcon)
    {
        // The icon stands at the right edge less the trailing margin, and the text gets the rest.
        // With a width of 100, glyphs of 14 and margins of 8, the box starts at 78 and the text is
        // 70 wide.
        mIcon.mIconBox = {w - iw - after, 0, iw, h};
        textArea(0.0f, 0.0f, static_cast<float>(w - iw - after - before) / width, 1.0f);
    }
    else
    {
        // The leading margin is part of the box, and PaintIcon draws right-aligned, so the glyphs
        // end up to the right of it. It is limited to half the free space. With a width of 100,
        // glyphs of 14 and margins of 8, the box is 22 wide and the text runs from 30 to 100.
        mIcon.mIconBox = {0, 0, iw + std::min((w - iw) / 2, before), h};
        const float textX = static_cast<float>(mIcon.mIconBox.getWidth() + after) / width;
        textArea(textX, 0.0f, 1.0f - textX, 1.0f);
    }
}

void Button::PaintIcon(juce::Graphics& g)
{
    if (!mIcon.mHasIcon || mIcon.mIconText.empty())
        return;
    // The hover colour needs a given colour, an enabled button, the mouse over it and no button
    // held down. An active button that switches text colours keeps its active colour even under
    // the mouse.
    const bool hovered = mTextColourHover != kNoColour && IsMouseOver() &&
                         !isMouseButtonDown(false) && isEnabled() &&
                         !(mUseToggleTextColours && mToggleState);
    const juce::Graphics::ScopedSaveState state(g);
    g.setColour(hovered ? mTextColourHover : GetTextColour());
    g.setFont(mIcon.mFont);
    g.drawText(Utf8ToJuceString(mIcon.mIconText), mIcon.mIconBox, juce::Justification::centredRight,
               false);
}

// ---------------------------------------------------------------------------------------------
// Images and painting

juce::Image* Button::GetCurrentImage()
{
    const bool over = IsMouseOver();
    // There is no fallback to the plain image here: if the hover image of the current state is
    // missing, the result is null while the mouse is over.
    const char* name =
        mToggleState ? (over ? kImageHoverOn : kImageOn) : (over ? kImageHoverOff : kImageOff);
    juce::Image* image = GetImageByName(name);
    return image != nullptr && image->isValid() ? image : nullptr;
}

void Button::PaintStateImage(juce::Graphics& g)
{
    juce::Image* image = GetCurrentImage();
    if (image == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // With fillAlpha set, JUCE uses the image as a mask and fills it with the current colour,
    // which tints the visible shape and leaves its transparent surroundings alone.
    auto draw = [&](bool fillAlpha) {
        g.drawImage(*image, 0, 0, w, h, 0, 0, image->getWidth(), image->getHeight(), fillAlpha);
    };
    draw(false);
    if (IsMouseOver() && !isMouseButtonDown(false) && isEnabled())
    {
        if (GetHoverColour().getAlpha() > 0)
        {
            g.setColour(GetHoverColour());
            // An opaque image covers the whole rectangle, so a plain fill gives the same tint
            // without using the image as a mask.
            if (MeridaneImageManager::IsImageFullyOpaque(*image))
                g.fillAll();
            else
                draw(true);
        }
    }
    else if (!isEnabled())
    {
        g.setColour(mDisableColour);
        draw(false);
        draw(true);
    }
    else
    {
        // Also reached while an enabled button is pressed. The second pass strengthens translucent
        // pixels: at full opacity, a pixel of alpha 0.5 ends at 0.75.
        draw(false);
    }
}

void Button::PaintComponent(juce::Graphics& g)
{
    // The order stacks the layers: state image at the bottom, then what the base class paints,
    // then the glyphs on top.
    PaintStateImage(g);
    SmartComponent::PaintComponent(g);
    PaintIcon(g);
}

void Button::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Must follow the base class's resizing, because glyph size, margins and text box are all
    // derived from the new width and height.
    LayoutIcon();
}

void Button::UpdateAfterChildrenLoading()
{
    mTextColourOff = GetTextColour();
    // An active colour that was not given takes the inactive one, so switching the state leaves
    // that colour unchanged.
    if (mTextColourOn == kNoColour)
        mTextColourOn = GetTextColour();
    mBackgroundColourOff = GetBackgroundColour();
    if (mBackgroundColourOn == kNoColour)
        mBackgroundColourOn = GetBackgroundColour();
    mEnabledOverlayColour = GetForegroundColour();
    // Converts the icon size from pixels to a fraction of the loaded width. The flag keeps a later
    // call from dividing again, and a button without a width stays in pixels.
    if (mIcon.mHasIcon && getWidth() > 0 && !mIcon.mFontSizeIsFraction)
    {
        const float size = mIcon.mFontSize > 0.0f ? mIcon.mFontSize : GetFont().getHeight();
        mIcon.mFontSize = size / static_cast<float>(getWidth());
        mIcon.mFontSizeIsFraction = true;
    }
    LayoutIcon();
    // A state set while the element was read shows its look now that the colours are known.
    if (mToggleState)
    {
        // If the active text is already showing it must not be saved, or it would replace the
        // inactive text and come up again on switching off.
        if (!mTextOn.empty() && !mIcon.mHasIcon && GetText() != mTextOn)
        {
            mTextOff = GetText();
            SetText(mTextOn);
        }
        if (mUseToggleTextColours)
            SetTextColour(mTextColourOn);
        if (mUseToggleBackgroundColours)
            SetBackgroundColour(mBackgroundColourOn);
    }
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool Button::hitTest(int x, int y)
{
    if (mAlphaHitTestOff)
        return true;
    juce::Image* off = GetImageByName(kImageOff);
    if (off != nullptr && off->isValid())
    {
        // Without an area there is nothing to hit, and the scaling below would divide by zero.
        if (getWidth() <= 0 || getHeight() <= 0)
            return false;
        // Maps the point from button to image pixels: x 10 on a button 64 wide is column 20 of an
        // image 128 wide. The "img-off" image is used in both states, so the clickable shape does
        // not change with the state.
        const int px = static_cast<int>(static_cast<double>(x) * off->getWidth() / getWidth());
        const int py = static_cast<int>(static_cast<double>(y) * off->getHeight() / getHeight());
        return off->getPixelAt(px, py).getFloatAlpha() >= mAlphaHitTestThreshold;
    }
    return GetBackgroundColour().getAlpha() != 0;
}

void Button::enablementChanged()
{
    repaint();
    // With a state image, PaintStateImage applies the disabled look itself. Without one, the
    // foreground colour is swapped, and enabling brings back the colour kept at loading.
    if (GetCurrentImage() == nullptr)
    {
        SetForegroundColour(isEnabled() ? mEnabledOverlayColour : mDisableColour);
        repaint();
    }
}

void Button::mouseDown(const juce::MouseEvent& event)
{
    const juce::Component::SafePointer<Button> self(this);
    // Toggling can delete the button through a handler, so the base class is called only if it
    // still exists.
    if (isEnabled() && mClickOnMouseDown)
        SetToggleState(!mToggleState);
    if (self != nullptr)
        SmartComponent::mouseDown(event);
}

void Button::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Component::SafePointer<Button> self(this);
    // Comes before the position test, so a momentary button also goes off when the mouse is
    // released elsewhere.
    if (!mIsToggle)
        SetToggleState(false);
    // The release position is where the mouse is: away from the button there is no click. A
    // button that clicked at the press still tells its listeners of the release.
    const juce::Point<int> at = event.getEventRelativeTo(this).getPosition();
    if (self == nullptr)
        return;
    // The hit test comes on top of the bounds, so a release over a transparent part of the image
    // does not count as a click either.
    if (!getLocalBounds().contains(at) || !hitTest(at.x, at.y))
    {
        if (mClickOnMouseDown)
            SmartComponent::mouseUp(event);
        return;
    }
    // A button that toggled at the press is left out, since toggling here as well would undo the
    // change within the same click.
    if (mIsToggle && !mClickOnMouseDown)
        SetToggleState(!mToggleState);
    if (self != nullptr)
        SmartComponent::mouseUp(event);
}

void Button::mouseEnter(const juce::MouseEvent& event)
{
    if (mTextColourHover != kNoColour)
    {
        // An active button with switching text colours keeps its active colour under the mouse,
        // and a disabled one keeps the colour it shows.
        if (mUseToggleTextColours && mToggleState)
            SetTextColour(mTextColourOn);
        else if (isEnabled())
            SetTextColour(mTextColourHover);
        repaint();
    }
    juce::Image* hoverOff = GetImageByName(kImageHoverOff);
    // If both names lead to the same image object, entering changes nothing in the picture and the
    // repaint is skipped.
    if (hoverOff != nullptr && hoverOff != GetImageByName(kImageOff))
        repaint();
    SmartComponent::mouseEnter(event);
}

void Button::mouseExit(const juce::MouseEvent& event)
{
    if (mTextColourHover != kNoColour)
    {
        // The colour is worked out from the current state and not saved on entering, so a click
        // made while the mouse was over the button still leaves the right colour behind.
        SetTextColour(RestingTextColour());
        repaint();
    }
    juce::Image* hoverOff = GetImageByName(kImageHoverOff);
    if (hoverOff != nullptr && hoverOff != GetImageByName(kImageOff))
        repaint();
    SmartComponent::mouseExit(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
