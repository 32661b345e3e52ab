/*
 * Builds the stick widget from its element, turns mouse drags into two normalised parameter values
 * and picks the strip frame that shows them. Create reads the attributes, constructs the widget,
 * then loads the strip and sizes the widget from it. A press opens the edit brackets and stores
 * both values; each drag event works out new values from those stored ones and the total distance,
 * and writes them through SetValues. UpdateViewFromModel reads the parameters back, chooses the
 * frame and asks for a repaint when it differs. GetFrameIndex and PositionToValues describe the
 * same pad in opposite directions, so a change to the rotation in one needs its inverse in the
 * other.
 */
#include "jucemeridanelib/widgets/pads/Joystick.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "basictools/log/CLog.h"
#include "basictools/mapping/MappingTags.h"
#include "basictools/mapping/MappingTools.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/components/MouseState.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::Joystick;
constexpr const char* kClassName = "Joystick";
constexpr const char* kSource = "jucemeridanelib/widgets/Joystick";
constexpr const char* kImageName = "image";

// Side of the largest square grid that fits in count frames: 49 and 50 both give 7, and zero or a
// negative count gives 0.
int IntegerSquareRoot(int count)
{
    if (count <= 0)
        return 0;
    int n = static_cast<int>(std::sqrt(static_cast<double>(count)));
    // The floating-point root may round to either side of a whole number, so both loops settle n
    // with integer arithmetic until n * n <= count < (n + 1) * (n + 1).
    while (n * n > count)
        --n;
    while ((n + 1) * (n + 1) <= count)
        ++n;
    return n;
}

}  // namespace

int Joystick::FrameCountFromPath(const std::string& path)
{
    // With "joy_49.png" the stem is "joy_49", the tail "49" and the result 49. Reading stops at
    // the first character that is not a digit, so a tail of "49b" also gives 49 while "b49" gives
    // 0.
    const std::string stem = Slider::RemoveExtension(path);
    const std::size_t underscore = stem.rfind('_');
    const std::string tail = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    long long count = 0;
    std::size_t digits = 0;
    // The cast matters because std::isdigit is undefined for negative char values, which bytes
    // above 127 can be.
    for (; digits < tail.size() && std::isdigit(static_cast<unsigned char>(tail[digits])) != 0;
         ++digits)
    {
        count = count * 10 + (tail[digits] - '0');
        // Tested after each digit, so a long run of digits leaves with 0 before count can overflow
        // its own type. The caller treats 0 as no count in the name.
        if (count > std::numeric_limits<int>::max())
            return 0;
    }
    return digits == 0 ? 0 : static_cast<int>(count);
}

JoystickAttributes Joystick::GetJoystickAttribute(const XmlNode* node,
                                                  const DeclarativeUI::UIBuilderContext& context)
{
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                          context.mPredefinedStyles);
    // Every attribute below is looked up through this helper, which hands both the node and its
    // predefined style to GetAttribute.
    auto attribute = [&](const char* name) {
        return DeclarativeUI::UIBuilderUtils::GetAttribute(name, node, style);
    };
    const std::string elementName(node->name(), node->name_size());
    JoystickAttributes result;
    if (const XmlAttribute* image = attribute(Names::kImage))
    {
        result.mImagePath =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*image), context.mStringConstants);
        result.mFrameCount = FrameCountFromPath(result.mImagePath);
        // The count in the file name wins; "image-nb" is read, and then required, just when the
        // name gives none. Without an "image" attribute the frame count stays 0.
        if (result.mFrameCount <= 0)
        {
            const XmlAttribute* count = attribute(Names::kImageNb);
            CheckRequiredAttribute(count, kSource, __LINE__, Names::kImageNb);
            result.mFrameCount =
                ParseStrictInt(DeclarativeUI::ReplaceStringConstants(AttributeValue(*count),
                                                                     context.mStringConstants));
        }
    }
    const XmlAttribute* curve = attribute(Names::kMapping);
    const XmlAttribute* low = attribute(Names::kMappingMin);
    const XmlAttribute* high = attribute(Names::kMappingMax);
    // One mapping attribute is enough to make both limits mandatory, since a curve or a single
    // limit does not define a range. A missing curve means linear, and the same mapping serves x
    // and y.
    if (curve != nullptr || low != nullptr || high != nullptr)
    {
        CheckRequiredAttribute(low, kSource, __LINE__, Names::kMappingMin);
        CheckRequiredAttribute(high, kSource, __LINE__, Names::kMappingMax);
        const std::string tag =
            curve != nullptr ? AttributeValue(*curve) : std::string(kMappingLinear);
        const MappingTools::Mapping mapping(ParseLenientReal(AttributeValue(*low)),
                                            ParseLenientReal(AttributeValue(*high)),
                                            MappingTools::GetPotardMapping(tag));
        result.mXMapping = mapping;
        result.mYMapping = mapping;
        result.mMappingGiven = true;
    }
    if (const XmlAttribute* precision = attribute(Names::kMappingPrecision))
        result.mPrecision = ParseLenientInt(AttributeValue(*precision));
    if (const XmlAttribute* rotate = attribute(Names::kRotate))
    {
        const std::string text = AttributeValue(*rotate);
        // Accepts exactly "0" or "1"; other text, such as "true", is refused with an error naming
        // the element.
        if (text != "0" && text != "1")
            WIDGET_THROW(kClassName, std::string("Invalid argument for attribute ") +
                                         Names::kRotate + " in node " + elementName +
                                         ": required 0 or 1");
        result.mRotate = text == "1";
    }
    return result;
}

Joystick::Joystick(const std::string& name, const JoystickAttributes& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mImageCount(attributes.mFrameCount),
      mRotate(attributes.mRotate)
{
    // Has to come before the first use of mParamIds[1], which would otherwise read past the end of
    // the vector.
    if (ids.size() < 2)
        WIDGET_THROW(kClassName, "Joystick needs 2 parameters, not " + std::to_string(ids.size()));
    mClickOnMouseDown = true;
    // The parameters' own mappings are the default. They shape the text made by GetParamValue,
    // while dragging works on normalised values and does not use them.
    mXMapping = GetParameterController(mParamIds[0])->GetMapping();
    mYMapping = GetParameterController(mParamIds[1])->GetMapping();
    mStartX = GetParameterController(mParamIds[0])->GetValue();
    mStartY = GetParameterController(mParamIds[1])->GetValue();
    UpdateViewFromModel(mParamIds[0]);
    if (attributes.mMappingGiven)
    {
        mXMapping = attributes.mXMapping;
        mYMapping = attributes.mYMapping;
        // A mapping from the element starts with precision -1, so a precision given by
        // "mapping-precision" has to be applied after this block. That attribute also works alone:
        // with 2 and no mapping attributes, the parameters' own mappings are kept and get
        // precision 2.
        mXMapping.mPrecision = -1;
        mYMapping.mPrecision = -1;
    }
    if (attributes.mPrecision != -1)
    {
        mXMapping.mPrecision = attributes.mPrecision;
        mYMapping.mPrecision = attributes.mPrecision;
    }
}

Joystick::~Joystick()
{
    // Ends a bracket that is still open if the widget is destroyed in the middle of a drag, while
    // the object is still whole.
    mGesture.End();
    DisconnectIncomingConnections();
}

Joystick* Joystick::Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const JoystickAttributes attributes = GetJoystickAttribute(node, context);
    auto joystick = std::make_unique<Joystick>(name, attributes, context.mParamControllerGenerator,
                                               params.mIds);
    // The unique_ptr owns the widget until the last line, so the throw for a missing image also
    // frees it. The strip must be added before SetSizeFromImage, which asks for its dimensions.
    if (!attributes.mImagePath.empty())
    {
        if (!joystick->AddImageStrip(kImageName, attributes.mImagePath, attributes.mFrameCount))
            throw CException("Can't find image " + attributes.mImagePath + " for joystick " + name,
                             "Meridane::JuceMeridaneLib::Joystick::Create", __LINE__);
        joystick->SetSizeFromImage(kImageName);
    }
    joystick->InitMidiAssignables(builder.GetMidiAssignmentManager(), joystick.get());
    RecordParameterTooltip(context, params, *joystick, *joystick);
    return joystick.release();
}

// Frames are numbered row by row from the top left, starting at 1. For 49 frames and (0.5, 0.5), n
// is 7, column and row are both int(3.5) = 3, and the frame is 3 + 7 * 3 + 1 = 25. With no frames
// n is 0 and the result is 1.
int Joystick::GetFrameIndex(float x, float y) const
{
    const int n = IntegerSquareRoot(mImageCount);
    int column = 0;
    int row = 0;
    if (n >= 1)
    {
        const float nf = static_cast<float>(n);
        if (!mRotate)
        {
            // A value of exactly 1 would give column 7 in a grid of 7, hence the limit of n - 1.
            // The row uses 1 - y because y grows upward while rows count downward.
            column = std::min(static_cast<int>(nf * x), n - 1);
            row = std::min(static_cast<int>(nf * (1.0f - y)), n - 1);
        }
        else
        {
            // Turns the point about the centre and shrinks it by 1 / sqrt(2), so the unit square
            // becomes a diamond that fits the grid. (0, 0) lands at the middle of the left edge,
            // (1, 0) at the top, (0, 1) at the bottom and (1, 1) at the right.
            const float a = -kAngle;
            const float s = 0.70710677f;
            const float u = 0.5f + s * ((x - 0.5f) * std::cos(a) - (y - 0.5f) * std::sin(a));
            const float v = 0.5f + s * ((x - 0.5f) * std::sin(a) + (y - 0.5f) * std::cos(a));
            column = std::min(static_cast<int>(nf * u), n - 1);
            row = std::min(static_cast<int>(nf * v), n - 1);
        }
    }
    return column + n * row + 1;
}

void Joystick::PositionToValues(float& x, float& y) const
{
    if (!mRotate)
    {
        y = 1.0f - y;
        return;
    }
    // Turns by the opposite angle and enlarges by sqrt(2), undoing the transform in GetFrameIndex.
    // A move of 0.1 straight up from the centre, (0.5, 0.4), becomes about (0.6, 0.4): x rises and
    // y falls by the same amount.
    const float b = kAngle;
    const float t = 1.4142135f;
    const float dx = x - 0.5f;
    const float dy = y - 0.5f;
    x = 0.5f + t * (dx * std::cos(b) - dy * std::sin(b));
    y = 0.5f + t * (dx * std::sin(b) + dy * std::cos(b));
}

// The id is ignored because the frame depends on both values, whichever changed. Small changes
// that stay within one grid cell keep the same frame and cause no repaint.
void Joystick::UpdateViewFromModel(ParamId)
{
    const float y = GetParameterController(mParamIds[1])->GetValue();
    const float x = GetParameterController(mParamIds[0])->GetValue();
    const int frame = GetFrameIndex(x, y);
    if (frame > 0 && frame != mImageIndex)
    {
        mImageIndex = frame;
        ++mRepaints;
        repaint();
    }
}

std::string Joystick::GetParamValue(ParamId id)
{
    // When both ids name the same parameter, the x mapping is used. An id that is neither of the
    // two is shown as normalised 0 through the x mapping.
    const bool vertical = mParamIds.size() > 1 && id == mParamIds[1] && id != mParamIds[0];
    const MappingTools::Mapping& mapping = vertical ? mYMapping : mXMapping;
    const float value =
        id == mParamIds[0] || vertical ? GetParameterController(id)->GetValue() : 0.0f;
    return mapping.GetValueText(mapping.NormalizedToValue(value), false);
}

int Joystick::GetFrameHeight()
{
    const juce::Image frame = GetImageEntry(kImageName, mImageIndex);
    if (!frame.isValid())
        return 0;
    return mImageCount > 0 ? frame.getHeight() / mImageCount : frame.getHeight();
}

// A width or height already set is kept, and just the missing one comes from the image. The strip
// stacks its frames vertically, so 49 frames in a strip 4900 pixels high give a height of 100.
void Joystick::SetSizeFromImage(const std::string& imageName)
{
    int imageWidth = 0;
    int imageHeight = 0;
    if (!GetImageSize(imageName, imageWidth, imageHeight))
        return;
    const int width = getWidth() > 0 ? getWidth() : imageWidth;
    int height = getHeight();
    if (height <= 0)
        height = mImageCount < 2 ? imageHeight : imageHeight / mImageCount;
    setSize(width, height);
}

void Joystick::PaintComponent(juce::Graphics& g)
{
    const juce::Image frame = GetImageEntry(kImageName, mImageIndex);
    if (!frame.isValid())
        return;
    const juce::Rectangle<float> area = getLocalBounds().toFloat();
    g.drawImage(frame, area);
    // The last argument of drawImage fills the frame's alpha shape with the current brush instead
    // of its pixels, so the tint follows the outline of the stick. The hover tint below is drawn
    // the same way, on top.
    if (FindMidiAssignable(mParamIds[0])->PaintMidiAssignState(g))
        g.drawImage(frame, area, juce::RectanglePlacement::stretchToFit, true);
    const juce::Colour hover = GetHoverColour();
    if (hover.getAlpha() != 0 && DeclarativeUI::IsPointerOver(*this))
    {
        g.setColour(hover);
        g.drawImage(frame, area, juce::RectanglePlacement::stretchToFit, true);
    }
}

bool Joystick::IsLearning()
{
    return FindMidiAssignable(mParamIds[0])->IsMidiAssignable();
}

void Joystick::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mGesture.End();
    // Selection comes before the IsLearning test, so a press that puts the first parameter into
    // learn mode stops here without opening a bracket or moving a value. Shift selects the second
    // parameter.
    GetParameterController(event.mods.isShiftDown() ? mParamIds[1] : mParamIds[0])
        ->SelectForMidiLearn(event.mods.isRightButtonDown());
    if (IsLearning())
        return;
    mGesture.Begin(mParamIds[0]);
    mGesture.Begin(mParamIds[1]);
    // Both drag axes are measured from these values, so they must be taken afresh at each press.
    mStartX = GetParameterController(mParamIds[0])->GetValue();
    mStartY = GetParameterController(mParamIds[1])->GetValue();
    SmartComponent::mouseDown(event);
}

void Joystick::mouseDrag(const juce::MouseEvent& event)
{
    // IsOpen is false when the press was refused, so a drag that follows such a press writes
    // nothing.
    if (!isEnabled() || IsLearning() || !mGesture.IsOpen())
        return;
    const bool fine = event.mods.isRightButtonDown() || event.mods.isCtrlDown();
    const float sensitivity = fine ? kFineSensitivity : kSensitivity;
    // The drag distance as a move of the unit square's centre in the widget's axes, turned
    // into the parameters' axes (upward raises y; turned by 45 degrees with "rotate").
    float dx = 0.5f + static_cast<float>(event.getDistanceFromDragStartX()) / sensitivity;
    float dy = 0.5f + static_cast<float>(event.getDistanceFromDragStartY()) / sensitivity;
    PositionToValues(dx, dy);
    // Passing the centre through the same transform and subtracting it leaves the pure movement,
    // whatever offset PositionToValues adds. A drag of 25 pixels right and 50 up without "rotate"
    // gives dx - cx = 0.1 and dy - cy = 0.2.
    float cx = 0.5f;
    float cy = 0.5f;
    PositionToValues(cx, cy);
    // The distance keeps counting past a limit. From 0.9, a drag of 50 pixels right asks for 1.1
    // and gives 1; the mouse must then come back 25 pixels before x starts to fall.
    const float x = std::clamp(mStartX + (dx - cx), 0.0f, 1.0f);
    const float y = std::clamp(mStartY + (dy - cy), 0.0f, 1.0f);
    SetValues(x, y);
    CLog* log = CSingleton<CLog>::GetInstance();
    log->Log("gui_event", CLog::kNotice, "Joystick::MouseDrag mGuiOldValueNormalizedX=", mStartX,
             " - mParamFloatValue=", x, "sensitivity", " = ", sensitivity, "mouseDiffX", " = ",
             dx - cx, "offsetX", " = ", event.getDistanceFromDragStartX());
    log->Log("gui_event", CLog::kNotice, "Joystick::MouseDrag mGuiOldValueNormalizedY=", mStartY,
             " - mParamFloatValue=", y);
    SmartComponent::mouseDrag(event);
}

void Joystick::SetValues(float x, float y)
{
    SetParamValue(mParamIds[0], x, true);
    SetParamValue(mParamIds[1], y, true);
}

void Joystick::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mGesture.End();
    SmartComponent::mouseUp(event);
}

void Joystick::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (IsLearning())
        return;
    IParameterController* xController = GetParameterController(mParamIds[0]);
    IParameterController* yController = GetParameterController(mParamIds[1]);
    // Both parameters must allow a reset, otherwise neither is touched.
    if (!xController->IsResetable() || !yController->IsResetable())
        return;
    // A gesture local to this call brackets the two writes, apart from mGesture, which belongs to
    // the drag.
    EditGesture reset(*this);
    reset.Begin(mParamIds[0]);
    reset.Begin(mParamIds[1]);
    if (event.mods.isCtrlDown())
    {
        SetParamValue(mParamIds[0], xController->GetValue(), false);
        SetParamValue(mParamIds[1], yController->GetValue(), false);
    }
    else
    {
        SetParamValue(mParamIds[0], xController->GetDefaultValue() * 0.5f, true);
        SetParamValue(mParamIds[1], yController->GetDefaultValue() * 0.5f, true);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
