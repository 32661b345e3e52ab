/*
 * Draws five points, joined by four segments, on a square pad turned by 45 degrees, and lets the
 * user drag them to write their x and y parameters and, if asked, four corner weights. Points are
 * cached from the parameters in pad units; ModelToPixel turns and shrinks them for drawing, and
 * ToPad undoes this for the mouse. WrittenIds supplies both the ids a press opens for editing and
 * the ids a drag writes, so the two stay matched. Segment highlights arrive separately, through
 * slots registered in the constructor.
 */
#include "jucemeridanelib/widgets/editors/EnvelopeMixer.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::EnvelopeMixer;
constexpr const char* kClassName = "EnvelopeMixer";
// An eighth of a turn in radians. The two scales are 1/sqrt(2) and sqrt(2): a square turned by 45
// degrees is sqrt(2) times as wide, so drawing shrinks it to fit and the mouse path enlarges it
// again. Change them together, or points no longer follow the pointer.
constexpr float kAngle = 0.78537899f;
constexpr float kDrawScale = 0.70710677f;
constexpr float kMouseScale = 1.4142135f;

// The pad turned by `angle` around its centre and scaled.
juce::Point<float> Turn(juce::Point<float> p, float angle, float scale)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {0.5f + scale * (c * (p.x - 0.5f) - s * (p.y - 0.5f)),
            0.5f + scale * (s * (p.x - 0.5f) + c * (p.y - 0.5f))};
}

}  // namespace

std::string EnvelopeMixer::ImageName(int index)
{
    return std::string(Names::kImgPath) + std::to_string(index);
}

EnvelopeMixer::EnvelopeMixer(const std::string& name, const Attributes& attributes,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mDrag(kClassName, attributes.mPrecision, attributes.mFineTunePrecision),
      mLineColour(attributes.mLineColour),
      mHighlightLineColour(attributes.mHighlightLineColour),
      mComputeCoeff(attributes.mComputeCoeff)
{
    mClickOnMouseDown = true;
    // Five x, y pairs, followed by the four weights when they are computed.
    const std::size_t expected = mComputeCoeff ? 14 : 10;
    if (ids.size() != expected)
        WIDGET_THROW(kClassName, "EnvelopeMixer needs " + std::to_string(expected) +
                                     " parameters, not " + std::to_string(ids.size()));
    const char* const pointNames[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};
    // Refused here because RefreshPointFromParams, called below, reads each of these ten through
    // its controller without a check.
    for (std::size_t i = 0; i < 10; ++i)
        if (ids[i] == kNoParamId)
            WIDGET_THROW(kClassName,
                         std::string(
                             "EnvelopeMixer::Create : unable to find parameter attached to ") +
                             pointNames[i]);
    // Off comes before On for each point, so point k (from 0) owns entries 2k and 2k + 1, which
    // DrawPointImage counts on. A path of "dot" gives dot0Off.png, dot0On.png, dot1Off.png and so
    // on.
    if (!attributes.mImagePath.empty())
        for (int k = 0; k < 5; ++k)
            for (const char* state : {"Off", "On"})
                mImagePaths.push_back(attributes.mImagePath + std::to_string(k) + state + ".png");
    const char* const segments[4][2] = {{Names::kSegment1Hl, Names::kSegment1NoHl},
                                        {Names::kSegment2Hl, Names::kSegment2NoHl},
                                        {Names::kSegment3Hl, Names::kSegment3NoHl},
                                        {Names::kSegment4Hl, Names::kSegment4NoHl}};
    // Despite its name, `on` is the index in the name pair: 0 is the highlighting slot and stores
    // true, 1 stores false. Both indices are captured by value, as the slot runs after the loops
    // have ended.
    for (std::size_t k = 0; k < 4; ++k)
        for (int on = 0; on < 2; ++on)
            RegisterSlot<void()>(segments[k][on], DeclarativeUI::e_void_void, [this, k, on] {
                mSegmentHighlighted[k] = on == 0;
                repaint();
            });
    for (int point = 1; point <= 5; ++point)
        RefreshPointFromParams(point);
}

EnvelopeMixer::~EnvelopeMixer()
{
    mGesture.End();
    // The slots capture this, so the connections are cut before the members they write are
    // destroyed.
    DisconnectIncomingConnections();
}

EnvelopeMixer::Attributes EnvelopeMixer::GetEnvelopeMixerAttribute(
    XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kEnvelopeMixer, builder);
    Attributes attributes;
    // An empty path leaves mImagePaths empty, so Create loads nothing for the points.
    attributes.mImagePath = reader.Text(Names::kImgPath, "");
    attributes.mPrecision = reader.Int(Names::kMousePrecision, attributes.mPrecision);
    attributes.mFineTunePrecision =
        reader.Int(Names::kMousePrecisionFinetune, attributes.mFineTunePrecision);
    attributes.mComputeCoeff = reader.Flag(Names::kComputeCoeff, false);
    attributes.mLineColour = reader.Colour(Names::kLineColor, attributes.mLineColour);
    attributes.mHighlightLineColour =
        reader.Colour(Names::kHlLineColor, attributes.mHighlightLineColour);
    return attributes;
}

EnvelopeMixer* EnvelopeMixer::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    const Attributes attributes = GetEnvelopeMixerAttribute(node, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    auto mixer = std::make_unique<EnvelopeMixer>(name, attributes,
                                                 builder.GetContext().mParamControllerGenerator,
                                                 params.mIds);
    // The index ties each file to its ImageName, the key used for drawing. If one fails to load,
    // the throw also destroys the half-built mixer through its unique_ptr.
    for (std::size_t i = 0; i < mixer->mImagePaths.size(); ++i)
        if (!mixer->SetImage(ImageName(static_cast<int>(i)), mixer->mImagePaths[i], true))
            DUI_THROW_AT_FUNCTION("Can't find image " + mixer->mImagePaths[i] +
                                  " for envelopemixer " + name);
    mixer->InitMidiAssignables(builder.GetMidiAssignmentManager(), mixer.get());
    RecordParameterTooltip(builder.GetContext(), params, *mixer, *mixer);
    return mixer.release();
}

void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    const juce::Image* image = GetImageByName(ImageName(0));
    if (image == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;
    // Keeps the image's share of the component's size so that the points scale with it: an image
    // 20 wide in a width of 200 gives 0.1, drawn 40 wide once the component is 400. The test above
    // also prevents a division by zero.
    mImageWidthRatio = static_cast<float>(image->getWidth()) / static_cast<float>(getWidth());
    mImageHeightRatio = static_cast<float>(image->getHeight()) / static_cast<float>(getHeight());
}

void EnvelopeMixer::RefreshPointFromParams(int point)
{
    // Point 3 has k = 2 and reads positions 4 and 5.
    const std::size_t k = static_cast<std::size_t>(point - 1);
    mPoints[k] = {GetParameterController(mParamIds[2 * k])->GetValue(),
                  GetParameterController(mParamIds[2 * k + 1])->GetValue()};
}

void EnvelopeMixer::UpdateViewFromModel(ParamId)
{
    for (int point = 1; point <= 5; ++point)
        RefreshPointFromParams(point);
    repaint();
}

juce::Point<int> EnvelopeMixer::ModelToPixel(juce::Point<float> values) const
{
    // The turn puts pad corner (0, 0) at the middle of the left side, (1, 0) at the top, (1, 1) at
    // the right and (0, 1) at the bottom.
    const juce::Point<float> p = Turn(values, -kAngle, kDrawScale);
    return {static_cast<int>((p.x - kMin) / kSpan * static_cast<float>(getWidth() - 1) + 0.5f),
            static_cast<int>((p.y - kMin) / kSpan * static_cast<float>(getHeight() - 1) + 0.5f)};
}

juce::Point<float> EnvelopeMixer::ToPad(juce::Point<float> mouse) const
{
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    // The opposite angle and inverse scale of ModelToPixel: the middle of the left side, (0, 0.5),
    // returns to (0, 0).
    return Turn({mouse.x / w * kSpan + kMin, mouse.y / h * kSpan + kMin}, kAngle, kMouseScale);
}

int EnvelopeMixer::SelectPointAt(float x, float y)
{
    mSelectedPoint = NearestPoint({GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), GetPoint(5)},
                                  {x, y}, kPickRadiusSquared);
    return mSelectedPoint;
}

std::vector<ParamId> EnvelopeMixer::WrittenIds(int point) const
{
    const std::size_t k = static_cast<std::size_t>(point - 1);
    // The order is a contract with SetPointValues: x, y, then the weights from index 2.
    std::vector<ParamId> ids = {mParamIds[2 * k], mParamIds[2 * k + 1]};
    if (mComputeCoeff)
        ids.insert(ids.end(), mParamIds.begin() + 10, mParamIds.end());
    return ids;
}

void EnvelopeMixer::SetPointValues(int point, juce::Point<float> values)
{
    // WrittenIds doesn't check its argument, so an invalid point has to stop here.
    if (point < 1 || point > 5)
        return;
    const std::vector<ParamId> ids = WrittenIds(point);
    SetParamValue(ids[0], values.x, false);
    SetParamValue(ids[1], values.y, false);
    if (!mComputeCoeff)
        return;
    // The weights of the position just written.
    const float x = values.x;
    const float y = values.y;
    // Bilinear weights of the corners (0, 0), (1, 0), (1, 1) and (0, 1), which add up to 1. For x
    // = 0.25 and y = 0.5 they are 0.375, 0.125, 0.125 and 0.375.
    const float weights[4] = {(1.0f - x) * (1.0f - y), x * (1.0f - y), x * y, (1.0f - x) * y};
    for (std::size_t i = 0; i < 4; ++i)
        SetParamValue(ids[2 + i], weights[i], false);
}

bool EnvelopeMixer::IsLearning()
{
    return AnyLearning(*this, mParamIds);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Point<float> pad = ToPad(event.position);
    // Comes before the learning and hit tests, so even a press that selects nothing closes a
    // leftover bracket.
    mGesture.End();
    if (!IsLearning() && SelectPointAt(pad.x, pad.y) > 0)
    {
        // Covers the shared weights too, since dragging any point rewrites them.
        for (ParamId id : WrittenIds(mSelectedPoint))
            mGesture.Begin(id);
        mDrag.Begin(event.mods, pad, GetPoint(mSelectedPoint));
        repaint();
    }
    SmartComponent::mouseDown(event);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedPoint >= 1)
    {
        // The drag works in pad units, so moving straight right on the screen raises x and y by
        // the same amount.
        SetPointValues(mSelectedPoint, mDrag.Values(ToPad(event.position)));
        RefreshPointFromParams(mSelectedPoint);
        repaint();
    }
    SmartComponent::mouseDrag(event);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mDrag.Clear();
    mGesture.End();
    mSelectedPoint = -1;
    // Needed because the selected point is painted with its On image, which must now go back to
    // Off.
    repaint();
    SmartComponent::mouseUp(event);
}

void EnvelopeMixer::DrawLines(juce::Graphics& g) const
{
    const float thickness = static_cast<float>(getHeight()) * 0.007f;
    for (int segment = 1; segment <= 4; ++segment)
    {
        g.setColour(IsSegmentHighlighted(segment) ? mHighlightLineColour : mLineColour);
        g.drawLine(juce::Line<float>(ModelToPixel(GetPoint(segment)).toFloat(),
                                     ModelToPixel(GetPoint(segment + 1)).toFloat()),
                   thickness);
    }
}

void EnvelopeMixer::DrawPointImage(juce::Graphics& g, int index, juce::Point<float> values, bool on)
{
    // Index 3 uses image 6, or 7 while selected. A missing image is skipped, leaving just the
    // lines.
    const juce::Image* image = GetImageByName(ImageName(2 * index + (on ? 1 : 0)));
    if (image == nullptr)
        return;
    const juce::Rectangle<float> area =
        juce::Rectangle<float>(static_cast<float>(getWidth()) * mImageWidthRatio,
                               static_cast<float>(getHeight()) * mImageHeightRatio)
            .withCentre(ModelToPixel(values).toFloat());
    g.drawImage(*image, area);
}

void EnvelopeMixer::PaintComponent(juce::Graphics& g)
{
    // Lines go first so that the point images cover their joints; where images overlap, the later
    // point is on top.
    DrawLines(g);
    for (int index = 0; index < 5; ++index)
        DrawPointImage(g, index, GetPoint(index + 1), mSelectedPoint == index + 1);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
