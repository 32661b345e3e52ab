/*
 * Shows four parameter values as a quadratic curve and turns mouse drags on its three points back
 * into parameter writes. The parameters hold the state: the level and control members are copies
 * that RefreshFromParams reads again after a model update or a write, and painting and hit testing
 * work from those copies. A press converts the mouse to model units, picks a point, opens the edit
 * brackets and writes; drags go through mDrag into WritePoint, and the release closes the
 * brackets. mSelectedPoint links the mouse handlers, with -1 meaning that no point is held.
 */
#include "jucemeridanelib/widgets/editors/ModulationCurve.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::ModulationCurve;
constexpr const char* kClassName = "ModulationCurve";

}  // namespace

ModulationCurve::ModulationCurve(const std::string& name, const Colours& colours,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      // The points follow the mouse one to one.
      mDrag(kClassName, -1, -1),
      mColours(colours)
{
    // The count is checked before the first read, because RefreshFromParams and the write path
    // index mParamIds from 0 to 3 without a check of their own.
    if (ids.size() != 4)
        WIDGET_THROW(kClassName,
                     "ModulationCurve needs 4 parameters, not " + std::to_string(ids.size()));
    mClickOnMouseDown = true;
    RefreshFromParams();
}

ModulationCurve::~ModulationCurve()
{
    // An edit still open when the editor goes away is closed while the parameter connections still
    // stand.
    mGesture.End();
    DisconnectIncomingConnections();
}

ModulationCurve::Colours ModulationCurve::GetModulationCurveAttribute(
    XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kModulationCurve, builder);
    Colours colours;
    colours.mLine = reader.Colour(Names::kLineColor, colours.mLine);
    colours.mArrow = reader.Colour(Names::kArrowColor, colours.mArrow);
    colours.mBackground = reader.Colour(Names::kBackgroundColor, colours.mBackground);
    return colours;
}

ModulationCurve* ModulationCurve::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    const Colours colours = GetModulationCurveAttribute(node, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    // The unique_ptr owns the widget while the registration steps run, so an exception in one of
    // them frees it; on success release() hands ownership to the caller.
    auto curve = std::make_unique<ModulationCurve>(name, colours,
                                                   builder.GetContext().mParamControllerGenerator,
                                                   params.mIds);
    curve->InitMidiAssignables(builder.GetMidiAssignmentManager(), curve.get());
    RecordParameterTooltip(builder.GetContext(), params, *curve, *curve);
    return curve.release();
}

void ModulationCurve::RefreshPointFromParams(int point)
{
    auto value = [this](std::size_t i) {
        return mParamIds[i] == kNoParamId ? 0.0f : GetParameterController(mParamIds[i])->GetValue();
    };
    switch (point)
    {
    case 1:
        mStartLevel = value(0);
        break;
    case 2:
        mControlX = value(1);
        mControlY = value(2);
        break;
    case 3:
        mEndLevel = value(3);
        break;
    default:
        break;
    }
}

void ModulationCurve::RefreshFromParams()
{
    for (int point = 1; point <= 3; ++point)
        RefreshPointFromParams(point);
}

void ModulationCurve::UpdateViewFromModel(ParamId)
{
    RefreshFromParams();
    repaint();
}

juce::Point<float> ModulationCurve::GetPoint(int point) const
{
    if (point == 1)
        return {0.0f, mStartLevel};
    if (point == 2)
        return {mControlX, mControlY};
    return {1.0f, mEndLevel};
}

// The model range is wider than 0..1, so points at the limits keep a margin, and y is flipped.
// Adding 0.5 before the cast rounds non-negative results. With a width of 221, x = 0 gives 0.055 /
// 1.1 * 220 = 11 and x = 1 gives 211; with a height of 121, y = 1 gives 10 and y = 0 gives 110.
juce::Point<int> ModulationCurve::ModelToPixel(juce::Point<float> model) const
{
    return {
        static_cast<int>((model.x - kXMin) / kXSpan * static_cast<float>(getWidth() - 1) + 0.5f),
        static_cast<int>((kYMax - model.y) / kYSpan * static_cast<float>(getHeight() - 1) + 0.5f)};
}

juce::Point<float> ModulationCurve::MouseToModel(juce::Point<float> mouse) const
{
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    return {mouse.x / w * kXSpan + kXMin, kYMax - mouse.y / h * kYSpan};
}

int ModulationCurve::SelectPointAt(float x, float y)
{
    mSelectedPoint =
        NearestPoint({GetPoint(1), GetPoint(2), GetPoint(3)}, {x, y}, kPickRadiusSquared);
    return mSelectedPoint;
}

std::vector<ParamId> ModulationCurve::PointParams(int point) const
{
    if (point == 1)
        return {mParamIds[0]};
    if (point == 2)
        return {mParamIds[1], mParamIds[2]};
    if (point == 3)
        return {mParamIds[3]};
    return {};
}

void ModulationCurve::WritePoint(int point, juce::Point<float> at)
{
    const float x = std::clamp(at.x, 0.0f, 1.0f);
    const float y = std::clamp(at.y, 0.0f, 1.0f);
    if (point == 2)
    {
        SetParamValue(mParamIds[1], x, false);
        SetParamValue(mParamIds[2], y, false);
    }
    else if (point == 1 || point == 3)
        SetParamValue(mParamIds[point == 1 ? 0 : 3], y, false);
    // The members are read back from the parameters instead of taken from x and y, so the curve
    // shows what the parameters hold after the write.
    RefreshFromParams();
    repaint();
}

bool ModulationCurve::IsLearning()
{
    return AnyLearning(*this, mParamIds);
}

void ModulationCurve::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Point<float> model = MouseToModel(event.position);
    mGesture.End();
    // IsLearning is asked first, so a press during MIDI learn leaves mSelectedPoint as it was;
    // after a handled release that is -1, which makes mouseDrag write nothing.
    if (!IsLearning() && SelectPointAt(model.x, model.y) > 0)
    {
        for (ParamId id : PointParams(mSelectedPoint))
            mGesture.Begin(id);
        // The end points are anchored at their fixed x, 0 or 1. The drag starts from the pressed
        // position and not from the point's old value, so later steps continue from where the jump
        // below puts it.
        const float startX = mSelectedPoint == 1 ? 0.0f : (mSelectedPoint == 3 ? 1.0f : model.x);
        mDrag.Begin(event.mods, model, {startX, model.y});
        // The point jumps to the mouse at once.
        WritePoint(mSelectedPoint, {startX, model.y});
    }
    SmartComponent::mouseDown(event);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedPoint >= 1)
        WritePoint(mSelectedPoint, mDrag.Values(MouseToModel(event.position)));
    SmartComponent::mouseDrag(event);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mDrag.Clear();
    mGesture.End();
    mSelectedPoint = -1;
    SmartComponent::mouseUp(event);
}

void ModulationCurve::DrawPoint(juce::Graphics& g, juce::Point<float> model) const
{
    const float d = static_cast<float>(getHeight()) * 0.04f;
    g.fillEllipse(juce::Rectangle<float>(d, d).withCentre(ModelToPixel(model).toFloat()));
}

void ModulationCurve::PaintComponent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    // A transparent background (the default) paints nothing: no pass over every pixel.
    if (!mColours.mBackground.isTransparent())
    {
        g.setColour(mColours.mBackground);
        g.fillRect(getLocalBounds());
    }
    g.setColour(mColours.mArrow);
    auto pixel = [this](float x, float y) { return ModelToPixel({x, y}).toFloat(); };
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.0f), pixel(0.0f, 1.0f)), h * 0.01f, h * 0.04f,
                h * 0.08f);
    g.drawArrow(juce::Line<float>(pixel(0.0f, 0.5f), pixel(1.0f, 0.5f)), h * 0.01f, h * 0.04f,
                h * 0.08f);
    g.setColour(mColours.mLine);
    DrawPoint(g, GetPoint(1));
    DrawPoint(g, GetPoint(3));
    DrawPoint(g, GetPoint(2));
    juce::Path curve;
    curve.startNewSubPath(pixel(0.0f, mStartLevel));
    // The control point pulls the curve without lying on it: halfway along, the curve is a quarter
    // start, half control and a quarter end, so end levels of 0 with the control point at y = 1
    // peak at 0.5.
    curve.quadraticTo(pixel(mControlX, mControlY), pixel(1.0f, mEndLevel));
    g.strokePath(curve, juce::PathStrokeType(h * 0.01f));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
