/*
 * Edits a key range with four draggable points, and draws a ruler of keys or velocities. In the
 * selector, mouse events and the update slot both lead to SetPointValue, which writes the
 * parameter and pushes neighbouring points so that their order holds; UpdateViewFromModel places
 * the points from the stored values. A press sends the begin signal and the matching release the
 * end signal. The ruler offers slots for such edits: BeginEdit selects the parameter whose key is
 * highlighted, and EndEdit clears that highlight together with the edge markers.
 */
#include "jucemeridanelib/widgets/straven/KeyboardRange.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kRangeClassName = "straven/KeyboardRangeSelector";

}  // namespace

// ---- KeyboardRangeSelector -------------------------------------------------------------------

KeyboardRangeSelector::KeyboardRangeSelector(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<ParamId>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    // Checked before anything is registered, as the loop below reads four ids without a test. Ids
    // after the fourth belong to no point.
    if (ids.size() < 4)
        WIDGET_THROW(kRangeClassName,
                     "KeyboardRangeSelector needs 4 parameters, not " + std::to_string(ids.size()));
    namespace Names = EditorNames::KbdRangeSelector;
    RegisterSignal(Names::kBeginEdit, DeclarativeUI::e_void_int, &mBeginEdit);
    RegisterSignal(Names::kEndEdit, DeclarativeUI::e_void_int, &mEndEdit);
    RegisterSlot<void(int, float)>(Names::kUpdateParam, DeclarativeUI::e_void_int_float,
                                   [this](int id, float value) {
                                       // An id that belongs to none of the four points is ignored.
                                       for (int i = 0; i < 4; ++i)
                                           if (mRangeParamIds[static_cast<std::size_t>(i)] ==
                                               static_cast<ParamId>(id))
                                           {
                                               SetPointValue(value, i);
                                               // Without a pressed point no release will follow to
                                               // end the gesture, so it ends here. During a drag it
                                               // stays open until OnPointReleased.
                                               if (mPressedPoint == kNoPoint)
                                                   mGesture.End();
                                               return;
                                           }
                                   });
    for (int i = 0; i < 4; ++i)
    {
        mRangeParamIds[static_cast<std::size_t>(i)] = ids[static_cast<std::size_t>(i)];
        // mPoints owns the point, while the component tree only refers to it. All points start at
        // the origin, and ResizeChildren places them later.
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i,
                                                      juce::Point<int>(0, 0), kPointSize);
        point->SetShowOnlyOnHover(true);
        addAndMakeVisible(point.get());
        mPoints[static_cast<std::size_t>(i)] = std::move(point);
    }
}

KeyboardRangeSelector::~KeyboardRangeSelector()
{
    // The selector can go away in the middle of a drag, when no release will come to end the
    // gesture.
    mGesture.End();
    DisconnectIncomingConnections();
}

KeyboardRangeSelector* KeyboardRangeSelector::Create(XmlNode* node, const std::string& name,
                                                     DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    auto selector =
        std::make_unique<KeyboardRangeSelector>(name,
                                                builder.GetContext().mParamControllerGenerator,
                                                params.mIds);
    selector->InitMidiAssignables(builder.GetMidiAssignmentManager(), selector.get());
    return selector.release();
}

float KeyboardRangeSelector::RangeValue(int point)
{
    return GetParameterController(mRangeParamIds[static_cast<std::size_t>(point)])->GetValue();
}

// Points 0 and 1 stand on the left edge of their key and points 2 and 3 on the right edge, so a
// range includes its last key. With keys 8 pixels wide, key 60 gives 480 for point 1 and 488 for
// point 2.
float KeyboardRangeSelector::PointX(int point)
{
    const float kw = static_cast<float>(getWidth()) / static_cast<float>(kNbKeys);
    const int key =
        GetParameterController(mRangeParamIds[static_cast<std::size_t>(point)])->GetDiscreteIndex();
    return static_cast<float>(key) * kw + (point >= 2 ? kw : 0.0f);
}

// Inverse of PointX: takes the key width off again for points 2 and 3, then rounds to the nearest
// key. The span runs from the left edge of the first key to that of the last, so its middle gives
// trunc(63.5 + 0.5) = 64, returned as 64/127. Positions outside the component can give values
// outside 0 to 1, which SetPointValue clamps.
float KeyboardRangeSelector::KeyValueFromX(int x, int point) const
{
    const float kw = static_cast<float>(getWidth()) / static_cast<float>(kNbKeys);
    const double shifted = point < 2 ? x : x - static_cast<int>(kw);
    const double span = static_cast<double>(getWidth()) - static_cast<double>(kw);
    const double f = span > 0.0 ? shifted / span : 0.0;
    const float key = std::trunc(static_cast<float>(f) * 127.0f + 0.5f);
    return key * (1.0f / 127.0f);
}

bool KeyboardRangeSelector::SetClampedParam(float value, float low, float high, ParamId id,
                                            bool emit)
{
    // Written with max and min instead of std::clamp, so that low wins in a defined way if it ever
    // exceeds high.
    const float clamped = std::max(low, std::min(value, high));
    // Returning false before the signal and the gesture tells the caller that nothing moved, so it
    // leaves the neighbours alone too.
    if (clamped == GetParameterController(id)->GetValue())
        return false;
    if (emit)
        mParameterValueChangedWithParamId(static_cast<int>(id), clamped);
    mGesture.Begin(id);
    SetParamValue(id, clamped, true);
    return true;
}

// Writes a point that is pushed along. Unlike SetClampedParam it sends no value signal and does
// not clamp, so the caller passes a value already in range.
void KeyboardRangeSelector::WriteNeighbour(int point, float value)
{
    const ParamId id = mRangeParamIds[static_cast<std::size_t>(point)];
    mGesture.Begin(id);
    SetParamValue(id, value, true);
}

void KeyboardRangeSelector::SetPointValue(float value, int point)
{
    const float v = std::clamp(value, 0.0f, 1.0f);
    // All four values are read before the first write, because the distances below are measured
    // from the old positions.
    const float v0 = RangeValue(0);
    const float v1 = RangeValue(1);
    const float v2 = RangeValue(2);
    const float v3 = RangeValue(3);
    // The clamp only keeps the array index valid. A point outside 0 to 3 matches no branch below,
    // so nothing is written for it.
    const ParamId id = mRangeParamIds[static_cast<std::size_t>(std::clamp(point, 0, 3))];
    if (point == 0)
    {
        if (!SetClampedParam(v, 0.0f, v3, id, true))
            return;
        // Point 1 moves by the same distance as point 0. From 0.2, 0.4, 0.6, 0.9, moving point 0
        // to 0.5 puts point 1 at 0.7, which passes point 2 and takes it along to 0.7.
        const float n = std::clamp(v1 + (v - v0), 0.0f, v3);
        if (n != v1)
            WriteNeighbour(1, n);
        if (n > v2)
            WriteNeighbour(2, n);
    }
    else if (point == 1)
    {
        // Point 2 is pushed only when point 1 moves right past it. The value is read back because
        // the write may have been limited to v3: from 0.4, a request for 1 with v3 at 0.9 puts
        // both points at 0.9.
        if (SetClampedParam(v, v0, v3, id, true) && v > v1 && v2 < RangeValue(1))
            WriteNeighbour(2, RangeValue(1));
    }
    else if (point == 2)
    {
        // Mirror of point 1: moving left past point 1 takes it along, down to v0 at the lowest.
        if (SetClampedParam(v, v0, v3, id, true) && v < v2 && v1 > RangeValue(2))
            WriteNeighbour(1, RangeValue(2));
    }
    else if (point == 3)
    {
        // Passing v as its own upper limit leaves only v0 as a bound.
        if (!SetClampedParam(v, v0, v, id, true))
            return;
        // Point 2 follows by the same distance. From 0.2, 0.5, 0.6, 0.9, moving point 3 to 0.6
        // puts point 2 at 0.3 and pulls point 1 down to 0.3. The upper limit is at least v0,
        // because std::clamp is undefined when its limits are reversed.
        const float n = std::clamp(v2 + (v - v3), v0, std::max(v0, v));
        if (n != v2)
            WriteNeighbour(2, n);
        if (n < v1)
            WriteNeighbour(1, n);
    }
}

bool KeyboardRangeSelector::IsLearning()
{
    return AnyLearning(*this, {mRangeParamIds.begin(), mRangeParamIds.end()});
}

void KeyboardRangeSelector::OnPointPressed(DraggablePoint&, int index, juce::Point<int> centre,
                                           const juce::MouseEvent& event)
{
    if (index < 0 || index > 3)
        return;
    // Ends whatever an earlier edit left open before a new one starts.
    mGesture.End();
    GetParameterController(mRangeParamIds[static_cast<std::size_t>(index)])
        ->SelectForMidiLearn(event.mods.isRightButtonDown());
    // With no point recorded as pressed, the drag and release handlers change no value and send no
    // end signal for this press.
    if (IsLearning())
    {
        mPressedPoint = kNoPoint;
        return;
    }
    mPressedPoint = index;
    // The begin signal goes out before the first write, so that listeners know of the edit when
    // the value changes. The press itself can already move the point, as its position is rounded
    // to a key.
    mBeginEdit(static_cast<int>(mRangeParamIds[static_cast<std::size_t>(index)]));
    SetPointValue(KeyValueFromX(centre.x, index), index);
}

void KeyboardRangeSelector::OnPointDragged(DraggablePoint&, int index, juce::Point<int> centre)
{
    // The learning state is tested on each drag, since it can change while the button is held.
    if (index != mPressedPoint || IsLearning())
        return;
    SetPointValue(KeyValueFromX(centre.x, index), index);
    repaint();
}

void KeyboardRangeSelector::OnPointReleased(DraggablePoint&, int index, juce::Point<int> centre)
{
    if (mPressedPoint != kNoPoint && index >= 0 && index <= 3)
    {
        if (!IsLearning())
            SetPointValue(KeyValueFromX(centre.x, index), mPressedPoint);
        // Sent even if learning began during the drag, because the begin signal has already gone
        // out.
        mEndEdit(static_cast<int>(mRangeParamIds[static_cast<std::size_t>(index)]));
    }
    mPressedPoint = kNoPoint;
    mGesture.End();
}

void KeyboardRangeSelector::UpdateViewFromModel(ParamId id)
{
    // The loop does not stop at the first match, so one parameter bound to several points moves
    // them all.
    for (int i = 0; i < 4; ++i)
        if (mRangeParamIds[static_cast<std::size_t>(i)] == id)
        {
            GetPoint(i).SetRelativeX(static_cast<int>(PointX(i)));
            repaint();
        }
}

void KeyboardRangeSelector::ResizeChildren()
{
    for (ParamId id : mRangeParamIds)
        UpdateViewFromModel(id);
    const int h = getHeight();
    // The outer points sit at the bottom and the inner ones at the top, which matches the
    // trapezoid drawn in PaintComponent.
    const int ys[] = {h, 0, 0, h};
    for (int i = 0; i < 4; ++i)
        GetPoint(i).SetCentre(static_cast<int>(PointX(i)), ys[i]);
    repaint();
}

void KeyboardRangeSelector::UpdateAfterChildrenLoading()
{
    ResizeChildren();
}

void KeyboardRangeSelector::PaintComponent(juce::Graphics& g)
{
    const juce::Colour background = GetBackgroundColour();
    if (!background.isTransparent())
        g.fillAll(background);
    const float h = static_cast<float>(getHeight());
    juce::Path path;
    // The path stays open, so the stroke leaves out the bottom edge, while fillPath closes the
    // shape by itself. The one-pixel inset keeps the line inside the component.
    path.startNewSubPath(PointX(0), h - 1.0f);
    path.lineTo(PointX(1), 1.0f);
    path.lineTo(PointX(2), 1.0f);
    path.lineTo(PointX(3), h - 1.0f);
    const juce::Colour foreground = GetForegroundColour();
    g.setColour(foreground);
    g.strokePath(path, juce::PathStrokeType(1.0f));
    g.setColour(foreground.withAlpha(0.15f));
    g.fillPath(path);
}

// ---- KeyboardRuler ---------------------------------------------------------------------------

KeyboardRuler::KeyboardRuler(const std::string& name,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids, int style, float keyboardHeightRatio)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mKeyboardHeightRatio(keyboardHeightRatio),
      mStyle(style)
{
    // The first kNbKeys ids are the keys and the rest, if any, the zone parameters. With fewer ids
    // than keys, the remaining key values keep their initial state.
    const std::size_t keys = std::min<std::size_t>(ids.size(), kNbKeys);
    mKeyParamIds.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(keys));
    mZoneParamIds.assign(ids.begin() + static_cast<std::ptrdiff_t>(keys), ids.end());
    namespace Names = EditorNames::KbdRuler;
    RegisterSlot<void(int)>(Names::kBeginEdit, DeclarativeUI::e_void_int,
                            [this](int id) { BeginEdit(static_cast<ParamId>(id)); });
    RegisterSlot<void(int)>(Names::kEndEdit, DeclarativeUI::e_void_int, [this](int) { EndEdit(); });
    RegisterSlot<void()>(Names::kEndEditAll, DeclarativeUI::e_void_void, [this] { EndEdit(); });
    // Clicks pass through the ruler and its children to whatever lies beneath.
    setInterceptsMouseClicks(false, false);
    for (std::size_t k = 0; k < keys; ++k)
        mKeyValues[k] = GetParameterController(mKeyParamIds[k])->GetValue();
}

KeyboardRuler::~KeyboardRuler()
{
    DisconnectIncomingConnections();
}

KeyboardRuler* KeyboardRuler::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::KbdRuler;
    const EditorAttributes reader(node, EditorNames::Elements::kKbdRuler, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    // Any other text, or none, selects the keyboard style. The height attribute is read for that
    // style alone; the velocity style keeps 0.1.
    const bool velocity = reader.Text(Names::kStyle, "") == "velocity";
    float ratio = 0.1f;
    if (!velocity && node->first_attribute(Names::kKeyboardHeight) != nullptr)
        ratio = reader.Float(Names::kKeyboardHeight, 0.1f);
    auto ruler =
        std::make_unique<KeyboardRuler>(name, builder.GetContext().mParamControllerGenerator,
                                        params.mIds, velocity ? kVelocityStyle : kKeyboardStyle,
                                        ratio);
    ruler->InitMidiAssignables(builder.GetMidiAssignmentManager(), ruler.get());
    return ruler.release();
}

// An id that is not a zone parameter gives the size of the list, one past the last position.
int KeyboardRuler::ZonePosition(ParamId id) const
{
    const auto found = std::find(mZoneParamIds.begin(), mZoneParamIds.end(), id);
    return static_cast<int>(found - mZoneParamIds.begin());
}

void KeyboardRuler::UpdateViewFromModel(ParamId id)
{
    const auto key = std::find(mKeyParamIds.begin(), mKeyParamIds.end(), id);
    if (key != mKeyParamIds.end())
    {
        mKeyValues[static_cast<std::size_t>(key - mKeyParamIds.begin())] =
            GetParameterController(id)->GetValue();
        repaint();
    }
    const int va = GetParameterController(id)->GetDiscreteIndex();
    // Comparisons cover only parameters that have already been updated once, since the constructor
    // does not fill this map.
    mLastIndices[id] = va;
    const int pa = ZonePosition(id);
    int flag = 1;
    bool matched = false;
    for (const auto& [b, vb] : mLastIndices)
    {
        // Ids less than 4 apart are not compared, the parameter itself included: for id 100 that
        // is 97 to 103. Widening to long long keeps the difference signed even if ParamId is
        // unsigned. An index on the first or last key never matches, so it gets no marker.
        if (std::abs(static_cast<long long>(b) - static_cast<long long>(id)) < 4 || va == 0 ||
            va == kNbKeys - 1)
            continue;
        const int pb = ZonePosition(b);
        if (pb >= 24)
            flag = 0;
        // Between a position below 12 and one from 36 up, the keys must be direct neighbours, with
        // the lower position on the higher key: 60 against 59 matches, 60 against 60 does not.
        // Other pairs match on the same key.
        if (pa < 12 && pb >= 36)
            matched = va == vb + 1;
        else if (pb < 12 && pa >= 36)
            matched = vb == va + 1;
        else
            matched = vb == va && b != id;
        if (matched)
            break;
    }
    // A marker from an earlier value is removed once the match is gone.
    if (matched)
        mEdgeMarkers[id] = flag;
    else
        mEdgeMarkers.erase(id);
    if (id == mEditedParamId)
        mEditedKey = mLastIndices[id];
    repaint();
}

// The id is stored first, so that the update picks up the edited key at once, without waiting for
// the value to change.
void KeyboardRuler::BeginEdit(ParamId id)
{
    mEditedParamId = id;
    UpdateViewFromModel(id);
}

// Clears the markers of all parameters, whichever edit ends. The last indices are kept, so the
// next edit can still be compared with them. A key of -1 means no highlight in PaintComponent.
void KeyboardRuler::EndEdit()
{
    mEdgeMarkers.clear();
    mEditedParamId = 0;
    mEditedKey = -1;
    repaint();
}

// Draws a vertical glow that is strongest at the centre and fades with the square of the distance.
// For a centre of 20 and a key width of 8 it covers columns 17 to 23, with alpha factors of 1 at
// 20, 0.25 at 18 and 0.0625 at 17. A width below 2 yields no columns.
void KeyboardRuler::Glow(juce::Graphics& g, int centre, float keyWidth)
{
    const float c = static_cast<float>(centre);
    const float half = keyWidth / 2.0f;
    const float h = static_cast<float>(getHeight());
    const juce::Colour colour = GetForegroundColour();
    if (half <= 0.0f)
        return;
    for (int j = static_cast<int>(c - half + 1.0f); j < static_cast<int>(c + half); ++j)
    {
        const float t = (half - std::abs(static_cast<float>(j) - c)) / half;
        const juce::Colour shade = colour.withMultipliedAlpha(t * t);
        g.setColour(shade);
        g.drawLine(static_cast<float>(j), 0.5f, static_cast<float>(j), h);
        // The topmost half pixel fades out to full transparency, which softens the upper end of
        // the line.
        g.setGradientFill(
            juce::ColourGradient(shade, 0.0f, 0.5f, shade.withAlpha(0.0f), 0.0f, 0.0f, false));
        g.drawLine(static_cast<float>(j), 0.0f, static_cast<float>(j), 0.5f);
    }
}

void KeyboardRuler::PaintComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float kw = static_cast<float>(w) / static_cast<float>(kNbKeys);
    const int d = static_cast<int>(static_cast<float>(h) * mKeyboardHeightRatio);
    const int top = h - d;
    const juce::Colour background = GetBackgroundColour();
    if (!background.isTransparent())
        g.fillAll(background);
    // Key positions and widths are cut to whole pixels, which leaves gaps. At 7.8 pixels per key,
    // key 1 covers 7 to 13 and key 2 starts at 15, so column 14 shows this white.
    g.setColour(juce::Colours::white);
    g.fillRect(0, top, w, d);
    const juce::Colour foreground = GetForegroundColour();
    std::vector<int> glows;
    if (mStyle == kKeyboardStyle)
    {
        // One octave starting at C, so key 61, with remainder 1, is black.
        static constexpr bool kBlack[12] = {false, true,  false, true,  false, false,
                                            true,  false, true,  false, true,  false};
        for (int k = 0; k < kNbKeys; ++k)
        {
            g.setColour(kBlack[k % 12] ? juce::Colours::black : juce::Colours::white);
            g.fillRect(static_cast<int>(static_cast<float>(k) * kw), top, static_cast<int>(kw), d);
        }
        if (mEditedKey >= 0)
        {
            g.setColour(foreground);
            g.fillRect(static_cast<int>(static_cast<float>(mEditedKey) * kw), top,
                       static_cast<int>(kw), d);
        }
        for (int k = 0; k < kNbKeys; ++k)
            if (mKeyValues[static_cast<std::size_t>(k)] > 0.0f)
                glows.push_back(static_cast<int>(static_cast<float>(k) * kw + kw / 2.0f));
    }
    else
    {
        g.setColour(foreground);
        g.setFont(10.0f);
        for (int n = 0; n < 16; ++n)
        {
            const int first = 8 * n;
            // The label of the group of eight that holds the edited key gives way to the exact
            // number: for key 42 the label 40 is left out and 42 is drawn at its own place.
            if (mEditedKey >= first && mEditedKey < first + 8)
                continue;
            g.drawText(std::to_string(first),
                       juce::Rectangle<int>(static_cast<int>(static_cast<float>(n) * 8.0f * kw),
                                            top, static_cast<int>(8.0f * kw), d),
                       juce::Justification::bottomLeft, true);
        }
        if (mEditedKey >= 0)
            g.drawText(std::to_string(mEditedKey),
                       juce::Rectangle<int>(static_cast<int>(static_cast<float>(mEditedKey) * kw),
                                            top, static_cast<int>(8.0f * kw), d),
                       juce::Justification::bottomLeft, true);
        for (float value : mKeyValues)
        {
            // In this style the horizontal axis is the value, not the key: 0.5 glows at 64,
            // whichever key holds it. Values that round to 0 give no glow.
            const int o = static_cast<int>(value * 127.0f + 0.5f);
            if (o > 0)
                glows.push_back(static_cast<int>(static_cast<float>(o) * kw + kw / 2.0f));
        }
    }
    for (int centre : glows)
        Glow(g, centre, kw);
    // Glow changes the current colour and fill, so the foreground has to be set again for the
    // markers.
    g.setColour(foreground);
    for (const auto& [id, side] : mEdgeMarkers)
    {
        const int k = GetParameterController(id)->GetDiscreteIndex();
        // Side 1 marks the left edge of the key and side 0 the right edge: with keys 8 pixels
        // wide, key 60 gives 480 or 488.
        const int x = side == 1
                          ? static_cast<int>(static_cast<float>(k) * kw)
                          : static_cast<int>(kw) + static_cast<int>(static_cast<float>(k) * kw);
        g.drawVerticalLine(x, 0.0f, static_cast<float>(h));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
