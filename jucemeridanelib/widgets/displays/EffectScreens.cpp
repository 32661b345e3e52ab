/*
 * Draws three parameter-driven screens: a tanh curve, a box in perspective, and a dot with a
 * fading trail over two turning axes. Each Create reads parameters and colours from the XML node
 * and builds the widget; UpdateViewFromModel then caches parameter values in members and requests
 * a repaint, and PaintComponent draws from those members and the present size. GalaxyScreen also
 * stores its trail in pixels and lets a timer shrink it between updates, so ComputeGeometry has to
 * run before the first point is stored.
 */
#include "jucemeridanelib/widgets/displays/EffectScreens.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Four quarters in the background colour, leaving a cross of 2 pixels through the centre;
// `toEdges` stretches the right and bottom quarters to the component's edges.
void PaintQuadrants(juce::Graphics& g, juce::Colour colour, int w, int h, bool toEdges)
{
    g.setColour(colour);
    const int qw = w / 2 - 1;
    const int qh = h / 2 - 1;
    // The two modes differ only for odd sizes. At w = 101 the right quarter starts at 51:
    // stretched it is 50 wide and reaches the edge, otherwise it is 49 wide and the last column
    // stays unpainted. At w = 100 both give 49.
    const int rw = toEdges ? w - (w / 2 + 1) : qw;
    const int bh = toEdges ? h - (h / 2 + 1) : qh;
    g.fillRect(0, 0, qw, qh);
    g.fillRect(w / 2 + 1, 0, rw, qh);
    g.fillRect(w / 2 + 1, h / 2 + 1, rw, bh);
    g.fillRect(0, h / 2 + 1, qw, bh);
}

// Reads the node's parameters and throws unless exactly `count` of them are bound. ReverbScreen
// and GalaxyScreen read their values by fixed index, so a shorter list must not reach their
// constructors.
DeclarativeUI::ParametersAttributes CheckedParams(XmlNode* node, const std::string& name,
                                                  DeclarativeUI::UIBuilder& builder,
                                                  std::size_t count, const char* className)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    const std::size_t found = DeclarativeUI::BoundIds(params).size();
    if (found != count)
        WIDGET_THROW(className, std::string(className) + " needs " + std::to_string(count) +
                                    " parameters, not " + std::to_string(found));
    return params;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DistortionScreen

DistortionScreen::DistortionScreen(const std::string& name, juce::Colour background,
                                   juce::Colour curve,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   ParamId id)
    : SmartComponent(name),
      IViewControlled(generator, id, this),
      mBackgroundColour(background),
      mCurveColour(curve),
      mParamId(id)
{
    mClickOnMouseDown = true;
    // Fetches the value now, so that the first paint already shows the parameter's state. mParamId
    // has to be set by then, because the update reads it and ignores its argument.
    UpdateViewFromModel(id);
}

DistortionScreen::~DistortionScreen()
{
    DisconnectIncomingConnections();
}

DistortionScreen* DistortionScreen::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::DistortionScreen;
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    const EditorAttributes read(node, EditorNames::Elements::kDistortionScreen, builder);
    // The unique_ptr owns the screen until release, so an exception from the steps in between
    // destroys it; after that the caller holds the raw pointer.
    auto screen = std::make_unique<DistortionScreen>(
        name, read.Colour(Names::kBackgroundColor, juce::Colours::transparentBlack),
        read.Colour(Names::kCurveColor, juce::Colours::transparentBlack),
        builder.GetContext().mParamControllerGenerator, params.mId);
    DeclarativeUI::ApplyParameterAttributes(node, name, builder.GetContext(), params, *screen);
    RecordParameterTooltip(builder.GetContext(), params, *screen, *screen);
    return screen.release();
}

// Interpolates linearly between neighbouring entries of kDriveTable, and inputs outside 0..1 take
// the end entries. A value of 0.37 scales to 3.7, which lies 0.7 of the way from entry 3 to entry
// 4.
float DistortionScreen::Drive(float value)
{
    if (value >= 1.0f)
        return kDriveTable[10];
    if (value < 0.0f)
        return kDriveTable[0];
    const float scaled = value * 10.0f;
    // The cap at 9 keeps index + 1 at 10 or below, the last entry used.
    const int index = std::min(9, static_cast<int>(scaled));
    const float t = scaled - static_cast<float>(index);
    return kDriveTable[index] + (kDriveTable[index + 1] - kDriveTable[index]) * t;
}

// Gives one y per pixel column. x falls from 1 at the left to just above -1 at the right and y
// grows downwards, so with a positive drive the curve climbs from bottom left to top right. At 100
// x 200, b is 1.4 and a is 199; column 50 has x = 0, hence 99.5 + 1.4, cut to 100.
std::vector<int> DistortionScreen::CurvePoints(float value, int width, int height)
{
    std::vector<int> points;
    if (width <= 0)
        return points;
    // The same 0.7 % of the height is the line thickness in DrawCurve; here it shifts the curve
    // down by that much.
    const float b = 0.007f * static_cast<float>(height);
    const float a = static_cast<float>(height - static_cast<int>(b));
    const float drive = Drive(value);
    for (int i = 0; i < width; ++i)
    {
        const float x = 1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(width);
        points.push_back(static_cast<int>((std::tanh(x * drive) + 1.0f) * a * 0.5f + b));
    }
    return points;
}

void DistortionScreen::UpdateViewFromModel(ParamId)
{
    mValue = GetParamNormalizedValue(mParamId);
    repaint();
}

void DistortionScreen::PaintComponent(juce::Graphics& g)
{
    PaintQuadrants(g, mBackgroundColour, getWidth(), getHeight(), false);
    DrawCurve(g);
}

void DistortionScreen::DrawCurve(juce::Graphics& g)
{
    const float b = 0.007f * static_cast<float>(getHeight());
    const std::vector<int> points = CurvePoints(mValue, getWidth(), getHeight());
    g.setColour(mCurveColour);
    // Each segment joins a column to the one before it, so a list of fewer than two points draws
    // nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        g.drawLine(static_cast<float>(i - 1), static_cast<float>(points[i - 1]),
                   static_cast<float>(i), static_cast<float>(points[i]), b);
}

// ---------------------------------------------------------------------------------------------
// ReverbScreen

ReverbScreen::ReverbScreen(const std::string& name, juce::Colour colour,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mColour(colour),
      mReaders(generator, ids)
{
    mClickOnMouseDown = true;
    // The argument is ignored: both values are read again through mReaders, whichever parameter
    // changed.
    UpdateViewFromModel(0);
}

ReverbScreen::~ReverbScreen()
{
    DisconnectIncomingConnections();
}

ReverbScreen* ReverbScreen::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        CheckedParams(node, name, builder, 2, "ReverbScreen");
    const EditorAttributes read(node, EditorNames::Elements::kReverbScreen, builder);
    auto screen = std::make_unique<ReverbScreen>(
        name, read.Colour(EditorNames::ReverbScreen::kColor, juce::Colours::transparentBlack),
        builder.GetContext().mParamControllerGenerator, DeclarativeUI::BoundIds(params));
    RecordParameterTooltip(builder.GetContext(), params, *screen, *screen);
    return screen.release();
}

// Sizes 0..1 map to half up to the full component, centred. For size 0 at 200 x 100, g = 100 and d
// = 50, which puts the front at (50, 30) sized 90 x 45 and the back at (69, 25) sized 81 x 40.
ReverbScreen::Box ReverbScreen::BoxOf(float size, int width, int height)
{
    const float c = (size + 1.0f) * 0.5f;
    const int g = static_cast<int>(static_cast<float>(width) * c);
    const int d = static_cast<int>(static_cast<float>(height) * c);
    const int e = static_cast<int>(0.1f * static_cast<float>(d));
    const int k = static_cast<int>(0.1f * static_cast<float>(g));
    const int o = (width - g) / 2;
    const int f = (height - d) / 2;
    const int w = g - k;
    const int h = d - e;
    Box box;
    box.mFront = {o, f + e, w, h};
    // The back's offset and width add up to about g, so its right edge closes the centred area (69
    // + 81 = 150 = 50 + 100), while the front's bottom edge closes it below.
    box.mBack = {o + k + static_cast<int>(0.1f * static_cast<float>(w)), f,
                 static_cast<int>(0.9f * static_cast<float>(w)),
                 static_cast<int>(0.9f * static_cast<float>(h))};
    return box;
}

void ReverbScreen::UpdateViewFromModel(ParamId)
{
    mSize = mReaders.Value(0);
    mFill = mReaders.Value(1);
    repaint();
}

void ReverbScreen::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    const Box box = BoxOf(mSize, getWidth(), getHeight());
    const juce::Rectangle<float> front = box.mFront.toFloat();
    const juce::Rectangle<float> back = box.mBack.toFloat();
    // Both rectangles share one path, and JUCE fills paths by the non-zero winding rule, so their
    // overlap is filled once and the translucent colour does not double there.
    juce::Path outline;
    outline.addRectangle(front);
    outline.addRectangle(back);
    const juce::Point<float> fronts[] = {front.getTopLeft(), front.getTopRight(),
                                         front.getBottomRight(), front.getBottomLeft()};
    const juce::Point<float> backs[] = {back.getTopLeft(), back.getTopRight(),
                                        back.getBottomRight(), back.getBottomLeft()};
    // The fill reaches half the colour's opacity at most, which keeps the full-strength outlines
    // visible over it.
    g.setColour(mColour.withMultipliedAlpha(std::clamp(mFill, 0.0f, 1.0f) * 0.5f));
    g.fillPath(outline);
    g.setColour(mColour);
    g.strokePath(outline, juce::PathStrokeType(1.0f));
    // The corner arrays run in the same order, so equal indices give the four edges joining front
    // to back.
    for (int i = 0; i < 4; ++i)
        g.drawLine({fronts[i], backs[i]}, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// GalaxyScreen

GalaxyScreen::GalaxyScreen(const std::string& name, juce::Colour background, juce::Colour axis,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mBackgroundColour(background),
      mAxisColour(axis),
      mReaders(generator, ids)
{
    mClickOnMouseDown = true;
}

GalaxyScreen::~GalaxyScreen()
{
    // The timer stops first, so no tick can reach the trail while the object is being destroyed.
    stopTimer();
    DisconnectIncomingConnections();
}

GalaxyScreen* GalaxyScreen::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::GalaxyScreen;
    const DeclarativeUI::ParametersAttributes params =
        CheckedParams(node, name, builder, 4, "GalaxyScreen");
    const EditorAttributes read(node, EditorNames::Elements::kGalaxyScreen, builder);
    auto screen = std::make_unique<GalaxyScreen>(
        name, read.Colour(Names::kBackgroundColor, juce::Colours::transparentBlack),
        read.Colour(Names::kAxisColor, juce::Colours::transparentBlack),
        builder.GetContext().mParamControllerGenerator, DeclarativeUI::BoundIds(params));
    RecordParameterTooltip(builder.GetContext(), params, *screen, *screen);
    return screen.release();
}

// The plot is a square as high as the component less its margins. At 300 x 200 the margin is 8,
// the plot 184, the dot 2 and mLeftOffset 116; that is the whole spare width, halved where it is
// used.
void GalaxyScreen::ComputeGeometry()
{
    const float h = static_cast<float>(getHeight());
    mMargin = 0.04f * h;
    mPlotSize = mVerticalPlotSize = h - 2.0f * mMargin;
    mLeftOffset = static_cast<float>(getWidth()) - mPlotSize;
    mDotSize = 0.01f * h;
}

// The first update waits until here, not in the constructor, because trail points are stored in
// pixels and need the plot size first.
void GalaxyScreen::UpdateAfterChildrenLoading()
{
    ComputeGeometry();
    UpdateViewFromModel(0);
}

void GalaxyScreen::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    ComputeGeometry();
}

// Moves every point one place towards the front and brings the oldest round to the back: a, b, c
// becomes b, c, a. Callers must then overwrite the back with the newest point.
void GalaxyScreen::ShiftTrail()
{
    std::rotate(mTrailX.begin(), mTrailX.begin() + 1, mTrailX.end());
    std::rotate(mTrailY.begin(), mTrailY.begin() + 1, mTrailY.end());
}

void GalaxyScreen::UpdateTrail()
{
    stopTimer();
    const float x = std::clamp(mReaders.Value(0), 0.0f, 1.0f);
    // Flipped because screen y grows downwards: a parameter at 0.25 becomes 0.75, in the lower
    // half of the plot.
    const float y = std::clamp(1.0f - mReaders.Value(1), 0.0f, 1.0f);
    if (x != mX && y != mY)
    {
        mX = x;
        mY = y;
        mAxis1 = mReaders.Value(2);
        mAxis2 = mReaders.Value(3);
        ShiftTrail();
        // Half the spare width centres the plot. At 300 x 200, a position of 0.5, 0.5 lands on 92
        // + 58 = 150 and 92 + 8 = 100, the component's centre.
        mTrailX.back() = mPlotSize * mX + mLeftOffset / 2.0f;
        mTrailY.back() = mPlotSize * mY + mMargin;
        // The first point fills the whole trail: no tail from the corner.
        if (!mTrailStarted)
        {
            mTrailX.fill(mTrailX.back());
            mTrailY.fill(mTrailY.back());
            mTrailStarted = true;
        }
    }
    // Each model update restarts the countdown, so the trail keeps ticking until kTrailLength
    // ticks after the latest one.
    mTrailCountdown = kTrailLength;
    startTimer(kTrailTickMs);
}

void GalaxyScreen::UpdateViewFromModel(ParamId)
{
    UpdateTrail();
    repaint();
}

void GalaxyScreen::timerCallback()
{
    // The newest point stays; the trail shrinks into it, all of it after kTrailLength ticks.
    const float newestX = mTrailX.back();
    const float newestY = mTrailY.back();
    // The newest point has to be saved before this call, which leaves the oldest one at the back.
    ShiftTrail();
    mTrailX.back() = newestX;
    mTrailY.back() = newestY;
    if (--mTrailCountdown <= 0)
    {
        mTrailCountdown = 0;
        stopTimer();
    }
    repaint();
}

void GalaxyScreen::PaintComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    PaintQuadrants(g, mBackgroundColour, w, h, true);
    const float cx = static_cast<float>(w) / 2.0f;
    const float cy = static_cast<float>(h) / 2.0f;
    const float r = mPlotSize / 2.0f;
    g.setColour(mAxisColour);
    // Draws a line through the centre from (dx, dy) to its opposite; dy is subtracted because it
    // counts upwards.
    const auto axis = [&](float dx, float dy) {
        g.drawLine(std::floor(cx + dx), std::floor(cy - dy), std::floor(cx - dx),
                   std::floor(cy + dy), 2.0f);
    };
    axis(r * mAxis1, r * mAxis2);
    // The second axis is the first turned by a quarter: (a, b) becomes (-b, a).
    axis(-r * mAxis2, r * mAxis1);
    const float pi = juce::MathConstants<float>::pi;
    // acos covers only half a turn, so the sign of mAxis2 picks the other half. JUCE rotates
    // clockwise on screen: mAxis1 = 0 with mAxis2 = 1 gives three quarters of a turn, pointing up
    // as the drawn axis does. The clamp keeps acos within its domain.
    const float angle = mAxis2 <= 0.0f ? std::acos(std::clamp(mAxis1, -1.0f, 1.0f))
                                       : 2.0f * pi - std::acos(std::clamp(mAxis1, -1.0f, 1.0f));
    juce::Font font = GetFont();
    font.setHeight(std::max(1.0f, 0.07f * mPlotSize));
    g.setFont(font);
    // Writes text along an axis: the origin moves to about the centre and x counts outwards along
    // the turned direction. The saved state undoes the transform, so later labels and the trail
    // are not turned with it.
    const auto label = [&](const char* text, float x, float theta) {
        const juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::rotation(theta).translated(cx, cy + 2.0f));
        g.drawSingleLineText(text, static_cast<int>(x), -2);
    };
    // Leaves a fifth of the plot for the text before the axis ends: a plot of 184 starts it at 92
    // - 36 = 56. The minus signs start at the opposite end, at -92.
    const float plus = r - std::floor(0.2f * mPlotSize);
    label("lfo 1 +", plus, angle);
    label("-", -r, angle);
    label("lfo 2 +", plus, angle - pi / 2.0f);
    label("-", -r, angle - pi / 2.0f);
    const juce::Point<float> newest = TrailPoint(kTrailLength - 1);
    g.fillEllipse(newest.x - mDotSize / 2.0f, newest.y - mDotSize / 2.0f, mDotSize, mDotSize);
    // Runs from the newest segment back to the oldest, with opacity and thickness falling
    // together: n = 25 has about half of each, and n = 0 vanishes.
    for (int n = kTrailLength - 2; n >= 0; --n)
    {
        g.setColour(mAxisColour.withMultipliedAlpha(static_cast<float>(n) / 49.0f));
        g.drawLine({TrailPoint(n + 1), TrailPoint(n)}, static_cast<float>(n) * mDotSize / 49.0f);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
