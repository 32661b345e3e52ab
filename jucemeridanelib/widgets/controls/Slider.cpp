// Slider: attributes, factory, construction, value model and state.

#include "jucemeridanelib/widgets/controls/Slider.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/mapping/MappingTags.h"
#include "basictools/mapping/MappingTools.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::ReplaceStringConstants;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilderContext;
namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

constexpr const char* kSource = "jucemeridanelib/widgets/Slider";

// The order must follow the values of SliderStyle, because GetSliderAttribute casts an entry's
// index straight to the enum: "kVerticalBar" is found at index 2, which is kVerticalBar = 2.
const char* const kStyleNames[] = {
    "kRotaryKnob",      "kVerticalFader", "kVerticalBar",           "kVerticalFaderAndBar",
    "kHorizontalFader", "kHorizontalBar", "kHorizontalFaderAndBar", "kDraggableText",
    "kDraggableIcon"};

// An optional sign or a digit first, then digits and nothing after them.
bool IsWholeInteger(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Refuses the empty text and a lone sign. Without this test all_of would run over an empty
    // range and return true.
    if (i == text.size())
        return false;
    // The cast matters because isdigit is undefined for a negative char, which a non-ASCII byte
    // may be.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and saturates at the limits of int,
// since casting a double outside that range is undefined.
int TruncatedInt(double value)
{
    // The negated comparison is also true for NaN, which therefore gives the lowest int and never
    // reaches the cast.
    if (!(value > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(value < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Attributes and factory

std::string Slider::RemoveExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // A separator after the last dot means that the dot belongs to a directory: "skin.v2/knob"
    // comes back whole, while "skin.v2/knob.png" loses ".png".
    if (dot == std::string::npos || path.find_first_of("\\/", dot) != std::string::npos)
        return path;
    return path.substr(0, dot);
}

// Fills a SliderAttributes whose defaults stand for whatever is absent. It touches no slider;
// ApplyAttributes, LoadPicture and the constructors interpret the result, so sentinels such as -1
// must keep the same meaning there.
SliderAttributes Slider::GetSliderAttribute(const XmlNode* node, const UIBuilderContext& context)
{
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string elementName(node->name(), node->name_size());
    // Each lookup gets both the element and its predefined style, so a new attribute read through
    // this helper works in either place.
    auto attribute = [&](const char* name) { return Utils::GetAttribute(name, node, style); };

    SliderAttributes result;
    if (const XmlAttribute* styleName = attribute("style"))
    {
        const std::string text = AttributeValue(*styleName);
        // An unknown name only logs a warning; mStyle then keeps its default, kRotaryKnob, which
        // also decides below whether a missing frame count is an error.
        const auto found = std::find(std::begin(kStyleNames), std::end(kStyleNames), text);
        if (found != std::end(kStyleNames))
            result.mStyle = static_cast<SliderStyle>(found - std::begin(kStyleNames));
        else
            CSingleton<CLog>::GetInstance()->Log(kLogDescription, CLog::kWarning,
                                                 "unknown style :", text,
                                                 ", set it to default value kRotaryKnob");
    }
    if (const XmlAttribute* innerWidth = attribute("inner-width"))
        result.mInnerWidth = ParseLenientReal(AttributeValue(*innerWidth));
    if (const XmlAttribute* shift = attribute("shift-px"))
        result.mShiftPx = TruncatedInt(ParseLenientDouble(AttributeValue(*shift)));
    if (const XmlAttribute* reverse = attribute("style-reverse"))
        result.mReverse = GetBoolAttribute(reverse, elementName);
    if (const XmlAttribute* circular = attribute("circular"))
        result.mCircular = GetBoolAttribute(circular, elementName);
    if (const XmlAttribute* fineTune = attribute("fine-tune"))
        result.mFineTune = GetBoolAttribute(fineTune, elementName);
    if (const XmlAttribute* follow = attribute("follow-mouse"))
        result.mFollowMouse = GetBoolAttribute(follow, elementName);

    // The frame count is read only together with an image, so "image-nb" alone leaves mImageCount
    // at 0.
    if (const XmlAttribute* image = attribute("image"))
    {
        result.mImage = ReplaceStringConstants(AttributeValue(*image), context.mStringConstants);
        if (const XmlAttribute* count = attribute("image-nb"))
        {
            result.mImageCount = ParseStrictInt(
                ReplaceStringConstants(AttributeValue(*count), context.mStringConstants));
        }
        else
        {
            // Without "image-nb" the count comes from the end of the file name:
            // "knob_l_flt_128.png" has the stem "knob_l_flt_128" and the tail "128", so 128
            // frames. "fader_cap.png" has the tail "cap", which leaves 0 and so a single image;
            // only a rotary knob must then state its count.
            const std::string stem = RemoveExtension(result.mImage);
            const std::size_t underscore = stem.rfind('_');
            const std::string tail =
                underscore == std::string::npos ? stem : stem.substr(underscore + 1);
            if (IsWholeInteger(tail))
                result.mImageCount = ParseStrictInt(tail);
            else if (result.mStyle == kRotaryKnob)
                CheckRequiredAttribute(nullptr, kSource, __LINE__, "image-nb");
        }
    }
    if (const XmlAttribute* ghost = attribute("show-ghost"))
        result.mShowGhost = GetMappedAttributeValue(ghost, elementName, context.mConstants);

    const XmlAttribute* curve = attribute("mapping");
    const XmlAttribute* low = attribute("mapping-min");
    const XmlAttribute* high = attribute("mapping-max");
    // Any one of the three attributes makes both bounds mandatory. A curve without bounds is an
    // error, while bounds without a curve get the linear one. The two checks must come before low
    // and high are dereferenced.
    if (curve != nullptr || low != nullptr || high != nullptr)
    {
        CheckRequiredAttribute(low, kSource, __LINE__, "mapping-min");
        CheckRequiredAttribute(high, kSource, __LINE__, "mapping-max");
        const std::string tag = curve != nullptr ? AttributeValue(*curve) : kMappingLinear;
        result.mMapping = MappingTools::Mapping(ParseLenientReal(AttributeValue(*low)),
                                                ParseLenientReal(AttributeValue(*high)),
                                                MappingTools::GetPotardMapping(tag));
        // mMapping holds a default object when nothing was given, so this flag is what tells
        // ApplyAttributes to replace the parameter's own mapping.
        result.mMappingGiven = true;
    }
    if (const XmlAttribute* precision = attribute("mapping-precision"))
        result.mPrecision = ParseLenientInt(AttributeValue(*precision));
    if (const XmlAttribute* fine = attribute("mapping-precision-finetune"))
        result.mFinePrecision = ParseLenientInt(AttributeValue(*fine));
    if (const XmlAttribute* reset = attribute("automatic-reset-ms"))
        result.mResetMs = Utils::EvaluateInt(AttributeValue(*reset), context);
    if (const XmlAttribute* cursor = attribute("fader-cursor-size"))
        result.mFaderCursorSize = Utils::EvaluateInt(AttributeValue(*cursor), context);
    if (const XmlAttribute* offset = attribute("discrete-value-offset"))
        result.mDiscreteValueOffset = Utils::EvaluateInt(AttributeValue(*offset), context);
    if (const XmlAttribute* origin = attribute("origin"))
        result.mOrigin = static_cast<float>(Utils::Evaluate(AttributeValue(*origin), context));
    return result;
}

// Builds the slider under a unique_ptr, so that an exception from the picture or the binding frees
// it, and hands ownership to the caller at the end.
Slider* Slider::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const SliderAttributes attributes = GetSliderAttribute(node, context);
    auto slider =
        std::make_unique<Slider>(name, attributes, context.mParamControllerGenerator, params.mId);

    slider->LoadPicture(attributes, "slider", "Slider");
    // The style is looked up again because the attributes below are not part of SliderAttributes
    // and are set on the finished object.
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const XmlAttribute* focusedBackground = Utils::GetAttribute("focused-bg-color", node, style);
    const XmlAttribute* focusedBorder = Utils::GetAttribute("focused-border-color", node, style);
    // The two focus colours work only as a pair; with one of them missing both keep their
    // defaults.
    if (focusedBackground != nullptr && focusedBorder != nullptr)
        slider->SetFocusedColours(AColour::GetColourFromAttribute(focusedBackground,
                                                                  context.mStringConstants),
                                  AColour::GetColourFromAttribute(focusedBorder,
                                                                  context.mStringConstants));
    if (Utils::GetAttribute("type-value", node, style) != nullptr)
        slider->SetTypeValue(true);
    // The drawable's background gradient also shades the value bar of a strip without frames
    // (the drawable itself checks the attribute's value).
    if (const XmlAttribute* gradient = Utils::GetAttribute("bg-gradient", node, style))
        slider->mBarGradient = AttributeValue(*gradient) == "1";
    // Has to follow LoadPicture, which registers the picture under kImageName that the size is
    // taken from.
    slider->SetSizeFromImage(kImageName);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *slider);
    RecordParameterTooltip(context, params, *slider, *slider);
    slider->InitMidiAssignables(builder.GetMidiAssignmentManager(), slider.get());
    return slider.release();
}

// The kind and class name are parameters so that the errors name the element and class being
// built. An empty path is not an error: the slider is then drawn without a picture.
void Slider::LoadPicture(const SliderAttributes& attributes, const std::string& kind,
                         const char* className)
{
    if (attributes.mImage.empty())
        return;
    const std::string where = " for " + kind + " " + GetComponentName();
    // Counts 0 and 1 both mean one plain image. SetSizeFromImage draws the same line at 2, so the
    // two must change together.
    if (attributes.mImageCount < 2)
    {
        if (!SetImage(kImageName, attributes.mImage, true))
            WIDGET_THROW(className, "Can't find image " + attributes.mImage + where);
    }
    else if (!AddImageStrip(kImageName, attributes.mImage, attributes.mImageCount))
    {
        WIDGET_THROW(className, "Can't find image strip " + attributes.mImage + where);
    }
}

// ---------------------------------------------------------------------------------------------
// Construction

Slider::Slider(const std::string& name, const SliderAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mResetTimer(this)
{
    // The IViewControlled base is already constructed here, which ApplyAttributes needs because it
    // asks for parameter controller 0.
    ApplyAttributes(attributes);
}

Slider::Slider(const std::string& name, const SliderAttributes& attributes,
               DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<ParamId>& paramIds)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mResetTimer(this)
{
    // However many parameters are bound, the position, mapping and discrete count come from the
    // first one, controller 0.
    ApplyAttributes(attributes);
}

Slider::~Slider()
{
    // The binding's slots and the editor's listener call into this object.
    DisconnectIncomingConnections();
    // The timer calls back into this object as its owner, so it is stopped before any member goes
    // away.
    mResetTimer.stopTimer();
    // The argument false also finds a slider that is modal but lies beneath another modal
    // component.
    if (isCurrentlyModal(false))
        exitModalState(0);
    if (mValueEditor != nullptr)
        mValueEditor->removeListener(this);
}

// Shared by both constructors. The order counts: plain attributes first, then the discrete count
// and the parameter's mapping, then the first view update that uses them, and last the element's
// own mapping and precision.
void Slider::ApplyAttributes(const SliderAttributes& attributes)
{
    mImageCount = attributes.mImageCount;
    mStyle = attributes.mStyle;
    mReverse = attributes.mReverse;
    mCircular = attributes.mCircular;
    mFaderCursorSize = attributes.mFaderCursorSize;
    mFineTune = attributes.mFineTune;
    mDiscreteValueOffset = attributes.mDiscreteValueOffset;
    mOrigin = attributes.mOrigin;
    mShowGhost = attributes.mShowGhost;
    // Keeps the width ratio within 0 to 1. Anything outside falls back to the full width, not to
    // the nearest bound: 0.17 stays, but -0.5 gives 1. The negated test also catches NaN.
    mInnerWidth = attributes.mInnerWidth > 1.0f || !(attributes.mInnerWidth >= 0.0f)
                      ? 1.0f
                      : attributes.mInnerWidth;
    mShiftPx = attributes.mShiftPx;
    mFollowMouse = attributes.mFollowMouse;
    mClickOnMouseDown = true;
    if (mStyle == kDraggableText)
        CreateValueEditor();

    IParameterController* controller = GetParameterController(0);
    // For a continuous parameter mDiscreteCount stays at -1, and the other methods test for a
    // count above 0 to tell the two kinds apart.
    if (controller->IsDiscrete())
        mDiscreteCount = controller->GetNbItems();
    else if (mDiscreteValueOffset != 0)
        WIDGET_THROW("Slider",
                     "The slider attribute discrete-value-offset can be used only for "
                     "discrete parameters.");
    mMapping = controller->GetMapping();
    mDragStartPosition = GetKnobPosition();
    // Taken with the parameter's own mapping, before the overrides below; moving it after them
    // would compute another remainder.
    mFineRemainder = mMapping.GetFineStep(mMapping.NormalizedToValue(controller->GetValue()));
    // Called during construction, so this runs Slider's own version even when a subclass overrides
    // it.
    UpdateViewFromModel(0);
    RegisterSignal("ValueScaledChanged", DeclarativeUI::e_void_double_double, &mValueScaledChanged);

    if (attributes.mMappingGiven)
        mMapping = attributes.mMapping;
    // -1 means not given. A fine precision counts only beside a normal one, and a normal one given
    // alone serves for both.
    if (attributes.mPrecision != -1)
    {
        mMapping.mPrecision = attributes.mPrecision;
        mMapping.mFinePrecision =
            attributes.mFinePrecision != -1 ? attributes.mFinePrecision : attributes.mPrecision;
    }
    if (attributes.mResetMs != -1)
        mResetTimer.SetDelay(attributes.mResetMs);
}

// ---------------------------------------------------------------------------------------------
// Value model

float Slider::GetKnobPosition()
{
    return ApplyReverse(GetParameterController(0)->GetValue());
}

int Slider::FrameOf(float position) const
{
    if (mImageCount <= 0)
        return 1;
    const int frame =
        std::min(static_cast<int>(static_cast<float>(mImageCount) * position), mImageCount - 1);
    return std::max(frame, 0) + 1;
}

// Turns the position into a parameter value, snaps it, writes it and then signals. Being virtual,
// it is also the way for SetResetPosition, so a subclass's version applies to resets too.
void Slider::SetNormalizedValue(float position)
{
    float value = ApplyReverse(position);
    if (mDiscreteCount > 0)
    {
        const int n = mDiscreteCount;
        // Each of the n items owns an equal share of the travel, but the stored values are spread
        // from 0 to 1. With 4 items, 0.6 gives 2.4, so index 2, stored as 2/3; 1.0 gives 4, held
        // at 3, stored as 1.
        const int index =
            std::clamp(static_cast<int>(static_cast<float>(n) * value), 0, std::max(n - 1, 0));
        // A single item would divide by zero, so it is stored as 0.
        value = n == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(n - 1);
    }
    else if (mMapping.mPrecision != -1)
    {
        // Snapping goes through the text: the value is formatted at the wanted precision and read
        // back, so the parameter holds what the display says.
        const float shown = mMapping.NormalizedToValue(value);
        float snapped = 0.0f;
        if (mFineModeActive)
            snapped = MappingTools::Mapping::ReadValueText(mMapping.GetValueText(shown, true));
        else
            snapped = MappingTools::Mapping::ReadValueText(mMapping.GetValueText(shown, false)) +
                      mFineRemainder;
        value = mMapping.ValueToNormalized(snapped);
    }
    SetActiveParamsValue(value, true);

    const ParamId id = GetParameterController(0)->mParamId;
    // A slot of the first signal may delete the slider. The second signal is a member, so it is
    // sent only if the slider still exists; id and value are locals for the same reason.
    const juce::Component::SafePointer<Slider> self(this);
    mValueScaledChanged(static_cast<double>(id),
                        static_cast<double>(mMapping.NormalizedToValue(value)));
    if (self != nullptr)
        mParameterValueChangedWithParamId(static_cast<int>(id), value);
}

std::string Slider::GetParamValue(ParamId id)
{
    if (mDiscreteCount > 0)
    {
        IParameterController* controller = GetParameterController(0);
        // The discrete index is counted from the position, so it is mirrored for a reversed
        // slider: with 4 items and an offset of 1, the value 0 gives position 1, index 3 and the
        // text "4".
        const float position = ApplyReverse(controller->GetValue());
        const int items = controller->GetNbItems();
        // Undoes the spacing of SetNormalizedValue: item 1 of 4 is stored as 1/3, and 4 x 1/3 =
        // 1.33 gives 1 again. The test for fewer than 1 item keeps clamp from getting an upper
        // bound below its lower one.
        const int index =
            items < 1
                ? 0
                : std::clamp(static_cast<int>(static_cast<float>(items) * position), 0, items - 1);
        return std::to_string(index + mDiscreteValueOffset);
    }
    const float shown = mMapping.NormalizedToValue(GetParameterController(id)->GetValue());
    // The fine format is chosen only when the value has a part below the normal precision;
    // otherwise the shorter text tells everything.
    return mMapping.GetValueText(shown, mMapping.GetFineStep(shown) != 0.0f);
}

float Slider::GetResetTargetPosition()
{
    // The timer works in positions, so the default value is reversed here and SetNormalizedValue
    // reverses it back when writing.
    return ApplyReverse(GetParamDefaultValue(0));
}

// Every call is a complete edit with its own begin and end, independent of the gesture a mouse
// press opens.
void Slider::SetResetPosition(float position)
{
    IParameterController* controller = GetParameterController(0);
    controller->BeginEdit();
    SetNormalizedValue(position);
    controller->EndEdit();
}

// ---------------------------------------------------------------------------------------------
// Binding

void Slider::UpdateViewFromModel(ParamId)
{
    const float position = GetKnobPosition();
    if (mStyle != kDraggableText)
    {
        const int frame = FrameOf(position);
        // Small moves within one frame stop here: with 128 frames 0.500 and 0.505 both give frame
        // 65. A count of 0 must skip the test, because FrameOf then returns 1 for every position
        // while a bar or cursor still moves.
        if (mImageCount != 0 && frame == mFrameIndex)
            return;
        // The old frame is kept for the comparison, and mFrameIndex is updated before any repaint
        // is asked for, so that painting sees the new one.
        const int shown = mFrameIndex;
        mFrameIndex = frame;
        if (mImageCount >= 2)
        {
            RepaintFrameChange(shown, frame);
            return;
        }
    }
    else if (mDiscreteCount > 0)
    {
        IParameterController* controller = GetParameterController(0);
        const std::vector<std::string> items = controller->GetTextArray();
        // The index is taken over the texts themselves, not mDiscreteCount, so it cannot run past
        // the list. An empty list leaves the shown text as it is.
        const int count = static_cast<int>(items.size());
        if (count > 0)
        {
            const int index =
                std::clamp(static_cast<int>(static_cast<float>(count) * position), 0, count - 1);
            if (GetText() != items[static_cast<std::size_t>(index)])
                SetText(items[static_cast<std::size_t>(index)]);
        }
    }
    repaint();
}

Slider::ValueFramePlacement Slider::ValueFrame()
{
    if (mStyle != kRotaryKnob)
        return {};
    return {kImageName, getLocalBounds().toFloat()};
}

namespace {

// The bounds of the pixels in which two pictures of the same size and format differ.
juce::Rectangle<int> DifferingPixels(const juce::Image& a, const juce::Image& b)
{
    // Reads both pictures with the width, height and stride of the first, so the caller must have
    // checked that size and format agree, as RepaintFrameChange does.
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    const int width = a.getWidth();
    const int stride = first.pixelStride;
    // Covers the pixels only, not the padding a bitmap line may have after them, whose content
    // says nothing about the picture.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(stride);
    // The bounds start inverted, so the first differing row is searched in full from both sides
    // and sets left and right.
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        const juce::uint8* p = first.getLinePointer(y);
        const juce::uint8* q = second.getLinePointer(y);
        if (std::memcmp(p, q, rowBytes) == 0)
            continue;
        top = top < 0 ? y : top;
        bottom = y;
        // A pixel's bytes compared in place: a call of memcmp for each pixel cost more than
        // the comparing itself.
        const auto differs = [p, q, stride](int x) {
            const juce::uint8* one = p + x * stride;
            const juce::uint8* other = q + x * stride;
            if (stride == 4)
            {
                // Copying into integers avoids reading a 32-bit value through a pointer that may
                // not be aligned for it.
                std::uint32_t u = 0;
                std::uint32_t v = 0;
                std::memcpy(&u, one, 4);
                std::memcpy(&v, other, 4);
                return u != v;
            }
            for (int i = 0; i < stride; ++i)
                if (one[i] != other[i])
                    return true;
            return false;
        };
        // Only what could widen the bounds found so far is looked at.
        for (int x = 0; x < left; ++x)
            if (differs(x))
            {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (differs(x))
            {
                right = x;
                break;
            }
    }
    if (top < 0)
        return {};
    // Both edges are inclusive, hence the + 1: left 3 and right 5 make a width of 3.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void Slider::RepaintFrameChange(int from, int to)
{
    const ValueFramePlacement placement = ValueFrame();
    // An empty name or area means that the frame is not all the value shows, so the whole
    // component is repainted.
    if (placement.mImageName.empty() || placement.mArea.isEmpty())
    {
        repaint();
        return;
    }
    const juce::Image a = FrameImage(placement.mImageName, from);
    const juce::Image b = FrameImage(placement.mImageName, to);
    // Frames that cannot be compared byte by byte fall back to a full repaint, which is slower but
    // leaves nothing stale.
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds() ||
        a.getFormat() != b.getFormat())
    {
        repaint();
        return;
    }
    const juce::Rectangle<int> changed = DifferingPixels(a, b);
    if (changed.isEmpty())
        return;
    // Scales from frame pixels to component coordinates. A 64-pixel frame drawn 96 wide has a
    // factor of 1.5, so differing pixels 10 to 19 cover 15 to 30, and the extra pixel on each side
    // makes it 14 to 31.
    const float sx = placement.mArea.getWidth() / static_cast<float>(a.getWidth());
    const float sy = placement.mArea.getHeight() / static_cast<float>(a.getHeight());
    const juce::Rectangle<float> drawn(
        placement.mArea.getX() + static_cast<float>(changed.getX()) * sx,
        placement.mArea.getY() + static_cast<float>(changed.getY()) * sy,
        static_cast<float>(changed.getWidth()) * sx, static_cast<float>(changed.getHeight()) * sy);
    repaint(drawn.getSmallestIntegerContainer().expanded(1));
}

void Slider::OnParamAttached(ParamId, float value)
{
    if (!mShowGhost)
        return;
    mGhostValue = value;
    if (value < 0.0f || mStyle == kDraggableText)
        return;
    const int frame = FrameOf(value);
    // The same rule as for the value's own frame: without frames the index stays 1 while a ghost
    // bar can still move, so the repaint must not be skipped.
    if (mImageCount != 0 && frame == mGhostFrameIndex)
        return;
    mGhostFrameIndex = frame;
    repaint();
}

// ---------------------------------------------------------------------------------------------
// State

SmartComponent::StateProperties Slider::GetStateProperties()
{
    StateProperties state = SmartComponent::GetStateProperties();
    // Saves the parameter's normalised value, not the position, so the state does not depend on
    // whether the slider is reversed.
    state["slidervalue"] = juce::String(GetParameterController(0)->GetValue()).toStdString();
    return state;
}

bool Slider::SetStateProperties(const StateProperties& state)
{
    if (!SmartComponent::SetStateProperties(state))
        return false;
    const auto value = state.find("slidervalue");
    // False here does not mean that nothing happened: the base class has already applied its part
    // of the state.
    if (value == state.end())
        return false;
    // Restoring does not go through SetNormalizedValue, so the saved value is not snapped again
    // and mValueScaledChanged is not emitted from here.
    SetActiveParamsValue(ParseLenientReal(value->second), false);
    return true;
}

void Slider::SetSizeFromImage(const std::string& imageName)
{
    if (mImageCount < 2)
    {
        SmartComponent::SetSizeFromImage(imageName);
        return;
    }
    // A strip is measured by one frame instead of the whole picture. If the frame is missing, the
    // size stays as it is.
    const juce::Image frame = FrameImage(imageName, mFrameIndex);
    if (!frame.isValid())
        return;
    // Only a dimension that is not yet set is filled in: a slider 100 wide and 0 high with 64 x 64
    // frames becomes 100 x 64.
    setSize(getWidth() <= 0 ? frame.getWidth() : getWidth(),
            getHeight() <= 0 ? frame.getHeight() : getHeight());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
