/*
 * Draws a curve through the centres of visible child components and keeps neighbouring pins in
 * horizontal order. The editor listens to its children: a move sets new limits on the neighbours,
 * makes hidden pins copy the moved one and rebuilds two cached paths that painting only draws.
 * UpdateAfterChildrenLoading must run first, since it registers the listener and records the
 * height used for scaling. Edits opened for hidden pins stay open during a pin drag and are closed
 * on mouse up. The velocity variant adds vertical markers that appear when a parameter changes and
 * fade on a timer.
 */
#include "jucemeridanelib/widgets/editors/BasicCurveEditor.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/ForegroundPaint.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kVelocityClassName = "VelocityCurveEditor";

// Settings shared by both Create methods, so the two editors read the same attributes with the
// same defaults.
struct CurveAttributes
{
    bool mSeqXAxisConstraint = false;
    bool mFirstXAxisFixed = false;
    bool mLastXAxisFixed = false;
    // Space left free at both ends of each line segment, in pixels at the loaded height; below 1
    // the line is continuous.
    int mGapSize = 0;
};

CurveAttributes ReadCurveAttributes(const XmlNode* node)
{
    namespace Names = EditorNames::BasicCurveEditor;
    const auto flag = [node](const char* name) {
        // Only the value 1 switches a flag on; a missing attribute reads as 0 and a 2 counts as
        // off.
        return IntOrZero(OptionalAttribute(node, name, "0")) == 1;
    };
    CurveAttributes attributes;
    attributes.mSeqXAxisConstraint = flag(Names::kSeqXAxisConstraint);
    attributes.mFirstXAxisFixed = flag(Names::kFirstXAxisFixed);
    attributes.mLastXAxisFixed = flag(Names::kLastXAxisFixed);
    attributes.mGapSize = IntOrZero(OptionalAttribute(node, Names::kGapSize, "0"));
    return attributes;
}

// A limit in pixels of the editor, or -1 when it lies outside 0 .. width.
int LimitOrNone(int pixels, int width)
{
    // Both ends are valid limits: for a width of 400, 0 and 400 pass through while -1 and 401 give
    // -1.
    return pixels < 0 || pixels > width ? -1 : pixels;
}

}  // namespace

// ---- BasicCurveEditor ------------------------------------------------------------------------

BasicCurveEditor::BasicCurveEditor(const std::string& name, bool seqXAxisConstraint,
                                   bool firstXAxisFixed, bool lastXAxisFixed, int gapSize)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mSeqXAxisConstraint(seqXAxisConstraint),
      mFirstXAxisFixed(firstXAxisFixed),
      mLastXAxisFixed(lastXAxisFixed),
      mGapSize(gapSize)
{
}

BasicCurveEditor::~BasicCurveEditor()
{
    // The open gestures refer to child pins, so they are ended first. Then the editor leaves each
    // child's listener list so that no child calls back into a destroyed object.
    CloseFollowerGestures();
    for (int i = 0; i < GetNbChildren(); ++i)
        if (SmartComponent* child = GetChild(i))
            child->RemoveListener(this);
}

BasicCurveEditor* BasicCurveEditor::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder&)
{
    const CurveAttributes a = ReadCurveAttributes(node);
    return new BasicCurveEditor(name, a.mSeqXAxisConstraint, a.mFirstXAxisFixed, a.mLastXAxisFixed,
                                a.mGapSize);
}

void BasicCurveEditor::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNbChildren(); ++i)
        if (SmartComponent* child = GetChild(i))
            child->AddListener(this);
    // Needed before the path is built, because Scale() uses it for the gaps.
    mInitialHeight = getHeight();
    UpdatePinConstraints();
    RebuildCurvePath();
}

// The limits are pixel positions and the path uses child centres, so both are worked out again
// once the base class has placed the children.
void BasicCurveEditor::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    UpdatePinConstraints();
    RebuildCurvePath();
}

void BasicCurveEditor::mouseDown(const juce::MouseEvent&)
{
    // A press on the editor itself counts as an edit even when no pin moves.
    mEdited = true;
    UpdatePinConstraints();
}

void BasicCurveEditor::onSmartComponentMoved(DeclarativeUI::SmartComponent* component)
{
    // Only a visible component constrains its neighbours. A hidden pin that moves because it
    // follows another stops here, so following doesn't set off a chain between pins.
    if (mSeqXAxisConstraint && component != nullptr && component->isVisible())
        ConstrainNeighbourPins(component);
    mEdited = true;
    RebuildCurvePath();
}

void BasicCurveEditor::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                                 const juce::MouseEvent&)
{
    // Tells Follow whether to keep its gestures open: true from the press on a pin to the mouse
    // up, false for moves that come from elsewhere.
    mPinDragged = dynamic_cast<XYParameterPin*>(component) != nullptr;
}

void BasicCurveEditor::onSmartComponentMouseUp(DeclarativeUI::SmartComponent*,
                                               const juce::MouseEvent&)
{
    mPinDragged = false;
    CloseFollowerGestures();
}

// Copies the moved pin's values to a hidden one inside an edit gesture. During a drag the first
// call opens the gesture and later calls reuse it, so the drag is one edit per parameter rather
// than one per mouse move.
void BasicCurveEditor::Follow(XYParameterPin& follower, const XYParameterPin& moved)
{
    // operator[] adds an empty entry for a pin seen for the first time, which the null test below
    // then fills.
    std::unique_ptr<EditGesture>& gesture = mFollowers[&follower];
    if (gesture == nullptr)
    {
        gesture = std::make_unique<EditGesture>(follower);
        for (ParamId id : follower.GetParamIds())
            gesture->Begin(id);
    }
    follower.SetValues(moved.GetX(), moved.GetY());
    // Without a drag no mouse up will follow to end the gesture, so it is closed at once.
    if (!mPinDragged)
        CloseFollowerGestures();
}

void BasicCurveEditor::CloseFollowerGestures()
{
    std::map<XYParameterPin*, std::unique_ptr<EditGesture>> open;
    // The map is emptied before any gesture ends, so a call back into the editor during End()
    // can't change the map being iterated.
    open.swap(mFollowers);
    for (auto& [pin, gesture] : open)
        gesture->End();
}

void BasicCurveEditor::UpdatePinConstraints()
{
    const int count = GetNbChildren();
    // Each visible child takes a turn as the moved one, so a pin gets its lower limit from the
    // left neighbour and its upper limit from the right one.
    if (mSeqXAxisConstraint)
        for (int i = 0; i < count; ++i)
            if (SmartComponent* child = GetChild(i); child != nullptr && child->isVisible())
                ConstrainNeighbourPins(child);
    if (count == 0)
        return;
    if (mFirstXAxisFixed)
        if (auto* first = dynamic_cast<XYParameterPin*>(GetChild(0)))
        {
            // Equal minimum and maximum hold the pin at the left edge. A pin wider than the
            // editor, say 26 in 20, gives -6, which LimitOrNone turns into -1.
            const int v = first->getWidth() <= getWidth() ? 0 : getWidth() - first->getWidth();
            first->SetMinX(LimitOrNone(v, getWidth()));
            first->SetMaxX(LimitOrNone(v, getWidth()));
        }
    if (mLastXAxisFixed)
        PinLastPoint(GetChild(count - 1), getWidth());
}

void BasicCurveEditor::ConstrainNeighbourPins(DeclarativeUI::SmartComponent* moved)
{
    if (moved == nullptr)
        return;
    const int count = GetNbChildren();
    int index = -1;
    // The child is found by component name and the first match wins, so names must be unique among
    // the children.
    for (int i = 0; i < count && index < 0; ++i)
        if (GetChild(i) != nullptr && GetChild(i)->GetComponentName() == moved->GetComponentName())
            index = i;
    if (index < 0)
        return;
    auto* movedPin = dynamic_cast<XYParameterPin*>(moved);
    const int width = getWidth();
    // Visits the neighbours one way: the first visible pin gets its limit, the hidden ones
    // before it follow the moved pin.
    const auto scan = [&](int from, int to, int step, bool lowerLimit) {
        // The step's sign picks the end test, so the same loop walks right with 1 and left with
        // -1; a range that is already past its end does nothing.
        for (int j = from; step > 0 ? j <= to : j >= to; j += step)
        {
            auto* pin = dynamic_cast<XYParameterPin*>(GetChild(j));
            if (pin == nullptr)
                continue;
            if (pin->isVisible())
            {
                // With the moved pin at x = 100, the next visible pin gets a minimum of 101 and
                // the previous one a maximum of 99. The scan ends there, as pins further out are
                // bounded by their own neighbours.
                if (lowerLimit)
                    pin->SetMinX(LimitOrNone(moved->getX() + 1, width));
                else
                    pin->SetMaxX(LimitOrNone(moved->getX() - 1, width));
                return;
            }
            if (movedPin != nullptr && !mPlacing)
                Follow(*pin, *movedPin);
        }
    };
    // Fixed end pins are left out of the scan so that they keep the limits UpdatePinConstraints
    // gives them. With five children, both ends fixed and index 2 moved, only 3 and 1 are visited.
    scan(index + 1, mLastXAxisFixed ? count - 2 : count - 1, 1, true);
    scan(index - 1, mFirstXAxisFixed ? 1 : 0, -1, false);
}

void BasicCurveEditor::PinLastPoint(DeclarativeUI::SmartComponent* component, int width)
{
    auto* pin = dynamic_cast<XYParameterPin*>(component);
    if (pin == nullptr)
        return;
    // Right-aligns the pin: an editor of 400 and a pin of 26 give 374 as both minimum and maximum.
    const int d = std::min(width - pin->getWidth(), std::max(width, 0));
    pin->SetMinX(LimitOrNone(d, getWidth()));
    pin->SetMaxX(LimitOrNone(d, getWidth()));
}

// The centres come in child order and aren't sorted by x, so the curve relies on the children
// being ordered from left to right.
std::vector<juce::Point<float>> BasicCurveEditor::VisibleCentres() const
{
    std::vector<juce::Point<float>> centres;
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        const SmartComponent* child = GetChild(i);
        if (child != nullptr && child->isVisible())
            centres.push_back(child->getBounds().toFloat().getCentre());
    }
    return centres;
}

float BasicCurveEditor::Scale() const
{
    return mInitialHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight)
                              : 1.0f;
}

void BasicCurveEditor::RebuildCurvePath()
{
    // With no visible child both paths stay empty, and PaintComponent skips them.
    const std::vector<juce::Point<float>> centres = VisibleCentres();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    mLinePath.clear();
    mFillPath.clear();
    if (!centres.empty())
    {
        if (mGapSize < 1)
        {
            mLinePath.startNewSubPath(centres.front());
            for (std::size_t i = 1; i < centres.size(); ++i)
                mLinePath.lineTo(centres[i]);
        }
        else
        {
            // The gap grows with the editor so the proportions hold when it is resized.
            const float gap = static_cast<float>(mGapSize) * Scale();
            for (std::size_t i = 1; i < centres.size(); ++i)
            {
                const juce::Point<float> p1 = centres[i - 1];
                const juce::Point<float> p2 = centres[i];
                const float d = p1.getDistanceFrom(p2);
                // Two pins at the same place have no direction, and dividing by their distance
                // would fail.
                if (d <= 0.0f)
                    continue;
                // Unit vector from p1 to p2, used to pull both ends inwards: centres at x = 0 and
                // 100 with a gap of 10 give a line from 10 to 90.
                const juce::Point<float> u = (p2 - p1) / d;
                const juce::Point<float> a = p1 + u * gap;
                const juce::Point<float> b = p2 - u * gap;
                mLinePath.startNewSubPath(std::trunc(a.x), std::trunc(a.y));
                mLinePath.lineTo(std::trunc(b.x), std::trunc(b.y));
            }
        }
        // The area under the curve runs on flat from the first and last centres to the side edges,
        // so it spans the full width even with a single pin.
        mFillPath.startNewSubPath(0.0f, h);
        mFillPath.lineTo(0.0f, centres.front().y);
        for (const juce::Point<float>& centre : centres)
            mFillPath.lineTo(centre);
        mFillPath.lineTo(w, centres.back().y);
        mFillPath.lineTo(w, h);
        mFillPath.closeSubPath();
    }
    repaint();
}

void BasicCurveEditor::PaintComponent(juce::Graphics& g)
{
    PaintWithoutForeground(*this, g);
    const juce::Colour fg = GetForegroundColour();
    const float c = Scale();
    if (!mLinePath.isEmpty())
        CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(g, mLinePath, 3.0f * c, 30.0f * c,
                                                                 fg);
    if (!mFillPath.isEmpty())
    {
        const float h = static_cast<float>(getHeight());
        // The gradient spans the editor's height, not the path's, so the fill is strongest at the
        // top edge and vanishes at the bottom.
        g.setGradientFill(juce::ColourGradient(fg.withMultipliedAlpha(0.5f), 0.0f, 0.0f,
                                               fg.withMultipliedAlpha(0.0f), 0.0f, h, false));
        g.fillPath(mFillPath);
    }
}

// Returns the pins' parameter values, not pixels. Pins must come first among the children, since
// the scan stops at the first child that isn't one.
std::vector<juce::Point<float>> BasicCurveEditor::GetCurvePoints() const
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        const auto* pin = dynamic_cast<const XYParameterPin*>(GetChild(i));
        if (pin == nullptr)
            break;
        if (pin->isVisible())
            points.push_back({pin->GetX(), pin->GetY()});
    }
    return points;
}

bool BasicCurveEditor::SetCurvePoints(const std::vector<juce::Point<float>>& points)
{
    std::vector<XYParameterPin*> pins;
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        auto* pin = dynamic_cast<XYParameterPin*>(GetChild(i));
        if (pin == nullptr)
            break;
        pins.push_back(pin);
    }
    // Nothing has been changed yet at this point, so a refused list leaves the curve as it was.
    if (points.empty() || points.size() > pins.size())
        return false;
    const auto place = [](XYParameterPin& pin, juce::Point<float> point, bool visible) {
        pin.setVisible(visible);
        // A profile load is an edit of the pin's parameters, bracketed for the host.
        EditGesture gesture(pin);
        // Relies on each pin having two parameters, which are bracketed together because SetValues
        // writes both.
        gesture.Begin(pin.GetParamIds()[0]);
        gesture.Begin(pin.GetParamIds()[1]);
        pin.SetValues(std::clamp(point.x, 0.0f, 1.0f), std::clamp(point.y, 0.0f, 1.0f));
    };
    const std::size_t n = points.size();
    // Every pin gets its point here: none follows another meanwhile.
    mPlacing = true;
    // The last pin takes the last point, and spare pins hide at that same point. With five pins
    // and three points, pins 0 and 1 get points 0 and 1, pins 2 and 3 are hidden at point 2 and
    // pin 4 shows point 2.
    for (std::size_t i = 0; i < pins.size(); ++i)
    {
        if (i + 1 < n)
            place(*pins[i], points[i], true);
        else
            place(*pins[i], points.back(), i + 1 == pins.size());
    }
    mPlacing = false;
    // With the sequence constraint on, hidden pins follow each visible neighbour in turn here. In
    // the example pin 4 is handled after pin 1, so pins 2 and 3 end at the last point again.
    UpdatePinConstraints();
    RebuildCurvePath();
    return true;
}

// ---- VelocityCurveEditor ---------------------------------------------------------------------

VelocityCurveEditor::VelocityCurveEditor(const std::string& name,
                                         DeclarativeUI::IParameterControllerGenerator* generator,
                                         const std::vector<ParamId>& ids, bool seqXAxisConstraint,
                                         bool firstXAxisFixed, bool lastXAxisFixed, int gapSize)
    : BasicCurveEditor(name, seqXAxisConstraint, firstXAxisFixed, lastXAxisFixed, gapSize),
      IViewControlled(generator, ids, this),
      mParamIds(ids)
{
    // A parameter's place in this list is its index into mMarkers and mPositions, so the count has
    // to be exact.
    if (ids.size() != kVelocities)
        WIDGET_THROW(kVelocityClassName, "Velocity curve editor - Wrong number of parameters");
}

VelocityCurveEditor::~VelocityCurveEditor()
{
    // Stops further ticks and parameter notifications before the members they use are destroyed.
    stopTimer();
    DisconnectIncomingConnections();
}

VelocityCurveEditor* VelocityCurveEditor::Create(XmlNode* node, const std::string& name,
                                                 DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    const CurveAttributes a = ReadCurveAttributes(node);
    return new VelocityCurveEditor(name, builder.GetContext().mParamControllerGenerator,
                                   params.mIds, a.mSeqXAxisConstraint, a.mFirstXAxisFixed,
                                   a.mLastXAxisFixed, a.mGapSize);
}

void VelocityCurveEditor::UpdateViewFromModel(ParamId id)
{
    const auto at = std::find(mParamIds.begin(), mParamIds.end(), id);
    if (at == mParamIds.end())
        return;
    const auto index = static_cast<std::size_t>(at - mParamIds.begin());
    const float v = GetParameterController(id)->GetValue();
    // Written as a negated range test so that NaN is rejected along with 0 and values above 1.
    if (!(v > 0.0f && v <= 1.0f))
        return;
    // A new value for the same parameter restarts the fade at full length and moves its marker
    // instead of adding another.
    mMarkers[index] = kFadeTicks;
    mPositions[index] = v;
    startTimer(kTimerMs);
}

void VelocityCurveEditor::timerCallback()
{
    bool any = false;
    for (int& marker : mMarkers)
    {
        // Counts down to 0 and stays there: 3, 2, 1, 0.
        marker = marker >= 2 ? marker - 1 : 0;
        any = any || marker > 0;
    }
    // The timer stops once no marker is left, yet the repaint below still runs to erase the last
    // one.
    if (!any)
        stopTimer();
    repaint();
}

void VelocityCurveEditor::PaintComponent(juce::Graphics& g)
{
    BasicCurveEditor::PaintComponent(g);
    const std::vector<juce::Point<float>> centres = VisibleCentres();
    // A marker ends on a curve segment, which takes two centres.
    if (GetNbChildren() < 2 || centres.size() < 2 || GetChild(0) == nullptr)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float a = static_cast<float>(GetChild(0)->getWidth());
    for (std::size_t n = 0; n < mMarkers.size(); ++n)
    {
        if (mMarkers[n] <= 0)
            continue;
        // Maps the value to where a pin's centre would lie, half a pin in from each edge. With a
        // width of 400 and a pin of 26, 0.5 gives 187 + 13 = 200 and 1 gives 387.
        const float x = std::trunc((w - a) * mPositions[n] + a / 2.0f);
        std::size_t j = 0;
        // Finds the segment holding x. The size test keeps j + 1 valid, so an x beyond the last
        // centre uses the last segment.
        while (j + 2 < centres.size() && centres[j + 1].x <= x)
            ++j;
        const juce::Point<float> p1 = centres[j];
        const juce::Point<float> p2 = centres[j + 1];
        // Clamping holds the curve's end height beyond the outer centres, and a vertical segment
        // uses its first point instead of dividing by zero.
        const float t = p2.x > p1.x ? std::clamp((x - p1.x) / (p2.x - p1.x), 0.0f, 1.0f) : 0.0f;
        const float top = p1.y + (p2.y - p1.y) * t;
        // Each remaining tick adds 0.05 of opacity: 10 ticks give 0.5, and 20 or more are fully
        // opaque.
        g.setColour(juce::Colour::fromRGB(211, 211, 211)
                        .withAlpha(std::min(1.0f, 0.05f * static_cast<float>(mMarkers[n]))));
        g.drawLine(x, top, x, h);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
