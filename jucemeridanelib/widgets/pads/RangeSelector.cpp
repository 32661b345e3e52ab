/*
 * Lets the user drag the two ends of a range laid over a child component, and shades what lies
 * outside it. Setup runs in stages: Create resolves the ids and images, UpdateAfterChildrenLoading
 * finds the child and listens to its mouse, and InitAfterAllGUILoaded fixes the width that the
 * grab tolerance scales from. Until the child is found, positions are 0, presses are ignored and
 * nothing is painted. The mouse handlers share mGrabbedId and mDragging with UpdateViewFromModel,
 * which copies split parameters onto the ends even during a drag.
 */
#include "jucemeridanelib/widgets/pads/RangeSelector.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/CurveEditor.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <algorithm>
#include <sstream>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char* kClassName = "RangeSelector";
constexpr const char* kSource = "jucemeridanelib/widgets/RangeSelector";

// Stream formatting keeps the error text short: 1.5 prints as "1.5", where std::to_string would
// give "1.500000".
std::string Text(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
}  // namespace

// The view follows all ids, but mParamIds keeps the first two, the ends that can be dragged. The
// min is needed there because the size check in the body runs after the member list.
RangeSelector::RangeSelector(const std::string& name,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids,
                             const std::vector<juce::Image>& images)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids.begin(), ids.begin() + std::min<std::size_t>(2, ids.size())),
      mImages(images)
{
    if (ids.size() < 2)
        WIDGET_THROW(kClassName, "RangeSelector needs 2 parameters");
    const float start = Value(ids[0]);
    const float stop = Value(ids[1]);
    // Equal ends are allowed; just a stop below the start is refused. The dragging code then keeps
    // that order by swapping ends.
    if (stop < start)
        WIDGET_THROW(kClassName, "Value param " + std::to_string(ids[1]) +
                                     " is lower than value param " + std::to_string(ids[0]));
    for (float value : {start, stop})
        if (!(value >= 0.0f && value <= 1.0f))
            WIDGET_THROW(kClassName, "Param Value should be normalized " + Text(value));
}

RangeSelector::~RangeSelector()
{
    mGesture.End();
    // The child holds a pointer to this object as its listener and would call it after destruction
    // if it were not removed.
    if (mChild != nullptr)
        mChild->removeMouseListener(this);
    DisconnectIncomingConnections();
}

RangeSelector* RangeSelector::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    bool internal = false;
    if (const XmlAttribute* flag = node->first_attribute("internal"))
        internal = ParseLenientInt(AttributeValue(*flag)) >= 1;
    auto paramId = [&](const char* attribute, bool required) -> ParamId {
        const XmlAttribute* found = node->first_attribute(attribute);
        if (required)
            CheckRequiredAttribute(found, kSource, __LINE__, attribute);
        if (found == nullptr)
            return kNoParamId;
        // Each lookup gets its own copy, so the flag read from the node stays the same for the
        // next one.
        bool isInternal = internal;
        return builder.GetParamIdFromName(
            name,
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*found), context.mStringConstants),
            isInternal);
    };
    const ParamId start = paramId("param-id-start", true);
    const ParamId stop = paramId("param-id-stop", true);
    std::vector<juce::Image> images;
    for (const char* attribute : {"selector-img-path1", "selector-img-path2"})
        if (const XmlAttribute* path = node->first_attribute(attribute))
            images.push_back(CSingleton<MeridaneImageManager>::GetInstance()->GetImageFromPath(
                DeclarativeUI::ReplaceStringConstants(AttributeValue(*path),
                                                      context.mStringConstants)));
    // The split parameters, when named, are followed too: their changes are mirrored.
    const ParamId splitStart = paramId("split-param-start", false);
    const ParamId splitStop = paramId("split-param-stop", false);
    // The start and stop ids must come first, since the constructor takes the first two as the
    // ends; the split ids behind them are there to be followed.
    std::vector<ParamId> ids{start, stop};
    for (ParamId split : {splitStart, splitStop})
        if (split != kNoParamId)
            ids.push_back(split);
    auto selector =
        std::make_unique<RangeSelector>(name, context.mParamControllerGenerator, ids, images);
    selector->SetSplitParams(splitStart, splitStop);
    if (const XmlAttribute* colour =
            node->first_attribute(EditorNames::RangeSelector::kSelectorColor))
        selector->SetZoneColour(AColour::GetColourFromAttribute(colour, context.mStringConstants));
    selector->InitMidiAssignables(builder.GetMidiAssignmentManager(), selector.get());
    return selector.release();
}

float RangeSelector::Value(ParamId id)
{
    return GetParameterController(id)->GetValue();
}

void RangeSelector::UpdateAfterChildrenLoading()
{
    mChild = FindChildComponent(GetComponentName() + "_Child", true, -1);
    if (mChild == nullptr)
        WIDGET_THROW(kClassName, "Midi Zone should have a keyboard child name " +
                                     GetComponentName() + "_Child");
    // The second argument also delivers events from components nested in the child, so a press
    // anywhere on it reaches the handlers below.
    mChild->addMouseListener(this, true);
}

void RangeSelector::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent*)
{
    // Used as a divisor in ResizeChildren, so it is kept at 1 or more.
    mInitialWidth = std::max(1, getWidth());
    mLoaded = true;
    mTolerance = kGrabPixels;
}

void RangeSelector::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Until the interface is loaded the width it will be loaded with is unknown.
    if (mLoaded)
        mTolerance =
            static_cast<float>(getWidth()) * kGrabPixels / static_cast<float>(mInitialWidth);
}

float RangeSelector::ValueToPosition(ParamId id)
{
    if (mChild == nullptr)
        return 0.0f;
    // The width less one makes value 1 fall on the child's last pixel column. With the child at x
    // = 10 and 201 wide, 0.5 gives 0.5 * 200 + 10 = 110, and PositionToValue(110) returns 0.5.
    return Value(id) * static_cast<float>(mChild->getWidth() - 1) +
           static_cast<float>(mChild->getX());
}

float RangeSelector::PositionToValue(float x) const
{
    // A child narrower than 2 pixels would make the divisor below zero or negative. Positions
    // beside the child are clamped to its nearest end.
    if (mChild == nullptr || mChild->getWidth() < 2)
        return 0.0f;
    const double v = (static_cast<double>(x) - mChild->getX()) / (mChild->getWidth() - 1);
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// Writes outside a drag, so it opens a bracket of its own for the single value.
void RangeSelector::SetGrabbedParamValue(float value)
{
    if (mGrabbedId == kNoParamId)
        return;
    EditGesture write(*this);
    write.Begin(mGrabbedId);
    SetParamValue(mGrabbedId, value, false);
}

void RangeSelector::UpdateViewFromModel(ParamId id)
{
    // The first test is needed because a split parameter that was not named is stored as
    // kNoParamId. Changes of other parameters just repaint.
    if (id != kNoParamId && (id == mSplitStopId || id == mSplitStartId))
    {
        const ParamId target = id == mSplitStopId ? mParamIds[1] : mParamIds[0];
        // Three cases keep the brackets apart: with no drag the end is written in its own bracket,
        // the dragged end uses the one the drag already holds, and the other end gets a separate
        // one without changing mGrabbedId.
        if (!mDragging)
        {
            mGrabbedId = target;
            SetGrabbedParamValue(Value(id));
        }
        else if (target == mGrabbedId)
        {
            // The end under the mouse takes the value inside the drag's own bracket.
            SetParamValue(target, Value(id), false);
        }
        else
        {
            // The other end follows at once; the drag keeps its end.
            EditGesture write(*this);
            write.Begin(target);
            SetParamValue(target, Value(id), false);
        }
    }
    repaint();
}

void RangeSelector::SetDrawing(bool on)
{
    // The child still receives its own mouse events, so a curve editor would draw while an end is
    // being dragged over it. Other kinds of child are left alone.
    if (auto* editor = dynamic_cast<CurveEditor*>(mChild))
        editor->SetEditable(on);
}

void RangeSelector::mouseDown(const juce::MouseEvent& event)
{
    mGesture.End();
    mDragging = false;
    if (mChild == nullptr || AnyLearning(*this, mParamIds))
        return;
    // The event may come from the child or something inside it, so its position is first converted
    // to this widget's coordinates.
    const float x = event.getEventRelativeTo(this).position.x;
    for (ParamId id : mParamIds)
        if (std::abs(x - ValueToPosition(id)) < mTolerance)
        {
            mGrabbedId = id;
            mDragging = true;
            mGesture.Begin(id);
            SetDrawing(false);
            break;
        }
}

void RangeSelector::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    const float v = PositionToValue(event.getEventRelativeTo(this).position.x);
    // Pulling one end past the other hands the drag over to that other end, which keeps start <=
    // stop. With the range at 0.3 to 0.5 and the start pulled straight to 0.6, the stop becomes
    // the grabbed end and moves to 0.6, while the start stays at 0.3.
    if (mGrabbedId == mParamIds[0] && v > Value(mParamIds[1]))
        mGrabbedId = mParamIds[1];
    else if (mGrabbedId == mParamIds[1] && v < Value(mParamIds[0]))
        mGrabbedId = mParamIds[0];
    CSingleton<CLog>::GetInstance()->Log("gui", CLog::kNotice, "Drag (", GetComponentName(),
                                         ": val = ", v, " for param ", mGrabbedId);
    // A crossing may just have changed the grabbed end, whose bracket must be open before the
    // write.
    mGesture.Begin(mGrabbedId);
    SetParamValue(mGrabbedId, v, false);
    repaint();
}

void RangeSelector::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
    mGesture.End();
    // Done for every release, whether or not an end was grabbed, so that drawing does not stay
    // switched off.
    SetDrawing(true);
}

// Runs after the children are painted, so the half-transparent shade and the markers lie on top of
// the child.
void RangeSelector::PaintComponentOverChildren(juce::Graphics& g)
{
    if (mChild == nullptr)
        return;
    const float low = ValueToPosition(mParamIds[0]);
    const float high = ValueToPosition(mParamIds[1]);
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    g.setColour(juce::Colours::darkgrey.withAlpha(0.5f));
    g.fillRect(0.0f, 0.0f, std::max(0.0f, low), height);
    g.fillRect(high, 0.0f, std::max(0.0f, width - high), height);
    const float ends[] = {low, high};
    for (int i = 0; i < 2; ++i)
    {
        const float at = ends[i];
        if (static_cast<std::size_t>(i) < mImages.size() &&
            mImages[static_cast<std::size_t>(i)].isValid())
        {
            const juce::Image& image = mImages[static_cast<std::size_t>(i)];
            const float w = static_cast<float>(image.getWidth());
            // The start image begins at its end's position and the stop image finishes at it, so
            // both lie inside the range. Clamping keeps them within the widget: a stop at 5 with
            // an image 20 wide would begin at -15 and is drawn from 0.
            const float left = std::clamp(i == 0 ? at : at - w, 0.0f, std::max(0.0f, width - w));
            g.drawImage(image, {left, 0.0f, w, height}, juce::RectanglePlacement::stretchToFit);
            continue;
        }
        // An end without a valid image gets a triangle pointing down at the position and a line
        // over the full height.
        g.setColour(mZoneColour);
        juce::Path marker;
        marker.addTriangle(at - 7.0f, 0.0f, at + 7.0f, 0.0f, at, 10.0f);
        g.fillPath(marker);
        g.drawVerticalLine(static_cast<int>(at), 0.0f, height);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
