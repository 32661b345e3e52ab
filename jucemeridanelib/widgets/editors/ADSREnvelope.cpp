/*
 * Shows an envelope as straight lines between five points and turns drags of those points into
 * parameter writes. Data runs in a circle: OnPointDragged converts pixels to normalized values and
 * writes them, while UpdateViewFromModel converts a parameter's value back to pixels and places
 * the points. mRoleValues keeps the result per role, in pixels for times and levels but unscaled
 * for the two feedback roles. ResizeChildren repeats that conversion for the bound roles, and
 * painting works from the point centres, the status and the live marker.
 */
#include "jucemeridanelib/widgets/editors/ADSREnvelope.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/CSingleton.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::AdsrEnvelope;

// The position in this table is the Role value, so its order must match the enum: a title equal to
// entry 5 binds its parameter to kDelay.
constexpr const char* kRoleNames[ADSREnvelope::kNbRoles] = {Names::kAttack,
                                                            Names::kPeak,
                                                            Names::kDecay,
                                                            Names::kSustain,
                                                            Names::kRelease,
                                                            Names::kDelay,
                                                            Names::kInitialPeak,
                                                            Names::kFeedbackCurrentPhase,
                                                            Names::kFeedbackPhasePosition};

const juce::Colour kBlue(0, 168, 255);
const juce::Colour kViolet(101, 81, 208);

}  // namespace

ADSREnvelope::ADSREnvelope(const std::string& name,
                           DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<ParamId>& ids, const std::vector<std::string>& titles)
    : SmartComponent(name), IViewControlled(generator, ids, this)
{
    // -1 marks a role without a parameter, which is what IsBound tests for.
    mParamIds.fill(-1);
    // Entries beyond the shorter list and titles that match no role are ignored. When a title
    // occurs twice, the later id wins.
    for (std::size_t i = 0; i < ids.size() && i < titles.size(); ++i)
        for (int role = 0; role < kNbRoles; ++role)
            if (titles[i] == kRoleNames[role])
                mParamIds[static_cast<std::size_t>(role)] = static_cast<int>(ids[i]);
    // The mandatory roles are the enum range kAttack to kRelease, so a role inserted between them
    // becomes mandatory too.
    for (int role = kAttack; role <= kRelease; ++role)
        if (mParamIds[static_cast<std::size_t>(role)] < 0)
            WIDGET_THROW("ADSREnvelope",
                         "ADSR Envelope : unable to find mandatory parameter(s) : "
                         "attack, peak, decay, sustain, release");
    // mIndex is read when the slot fires, not here, so SetIndex may still be called after
    // construction.
    RegisterSlot<void(int, int)>(Names::kStatusSlot, DeclarativeUI::e_void_int_int,
                                 [this](int envelope, int status) {
                                     if (mIndex == envelope + 1)
                                         SetStatus(status);
                                 });
    // Must follow the check above, because an unbound attack would pass -1 as the id. This one
    // mapping converts all four time stages.
    mTimeMapping = GetParameterController(static_cast<ParamId>(mParamIds[kAttack]))->GetMapping();
    for (int i = 0; i < kNbPoints; ++i)
    {
        auto point = std::make_unique<DraggablePoint>("Point " + std::to_string(i), this, i,
                                                      juce::Point<int>(0, 0), kPointSize);
        point->SetShowOnlyOnHover(true);
        point->SetShape(DraggablePoint::kSquare);
        addChildComponent(point.get());
        // Point 0 stays hidden but still anchors the first line. Point 1 is hidden when it has no
        // parameter to write, and points 2 to 4 have mandatory ones.
        const bool shown = i >= 2 || (i == 1 && (IsBound(kDelay) || IsBound(kInitialPeak)));
        point->setVisible(shown);
        mPoints[static_cast<std::size_t>(i)] = std::move(point);
    }
}

ADSREnvelope::~ADSREnvelope()
{
    // Closes edits left open when the widget is destroyed in the middle of a drag. The status slot
    // captures this, so connections are dropped before the members go.
    mGesture.End();
    DisconnectIncomingConnections();
}

ADSREnvelope* ADSREnvelope::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes attributes(node, EditorNames::Elements::kAdsrEnvelope, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    std::vector<ParamId> ids;
    std::vector<std::string> titles;
    for (const auto& [id, title] : TitledParams(node, params))
    {
        ids.push_back(id);
        titles.push_back(title);
    }
    // Held by a unique_ptr so that an exception during set-up deletes the envelope; release() then
    // hands ownership to the caller.
    auto envelope =
        std::make_unique<ADSREnvelope>(name, builder.GetContext().mParamControllerGenerator, ids,
                                       titles);
    envelope->SetIndex(attributes.Int(Names::kIndex, -1));
    envelope->InitMidiAssignables(builder.GetMidiAssignmentManager(), envelope.get());
    return envelope.release();
}

// Current height relative to the height recorded after loading: loaded at 200 and now 300 gives
// 1.5. Before that height is known the factor is 1.
float ADSREnvelope::Scale() const
{
    return mInitialHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight)
                              : 1.0f;
}

// A status outside 0 to 3 is stored but leaves the stacking order as it was.
void ADSREnvelope::SetStatus(int status)
{
    mStatus = status;
    if (status == 0)
        toBack();
    else if (status >= 1 && status <= 3)
        toFront(false);
    for (auto& point : mPoints)
    {
        point->SetColour(status == 3 ? GetForegroundColour() : juce::Colours::white);
        point->SetShowOnlyOnHover(status != 3);
    }
    repaint();
}

void ADSREnvelope::UpdateAfterChildrenLoading()
{
    // Recorded before ResizeChildren, which derives the point size from it through Scale().
    mInitialHeight = getHeight();
    ResizeChildren();
}

void ADSREnvelope::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // 64 pixels at the loaded height, so 96 at scale 1.5; until that height is known the points
    // keep kPointSize.
    const int size = mInitialHeight > 0 ? static_cast<int>(Scale() * 64.0f) : kPointSize;
    for (auto& point : mPoints)
    {
        // setSize keeps the top-left corner, so the centre is saved and put back to stop the point
        // from drifting.
        const juce::Point<int> centre = point->GetCentre();
        point->setSize(size, size);
        point->SetCentre(centre.x, centre.y);
    }
    // Points 0 and 1 start in the bottom-left corner; a bound delay or initial peak moves point 1
    // away from it below. Point 4 needs just its y here, as its x comes from the stage lengths.
    mPoints[0]->SetCentre(0, getHeight());
    mPoints[1]->SetCentre(0, getHeight());
    mPoints[4]->SetRelativeY(getHeight());
    // Runs after the resize because levels depend on the point height. The enum visits attack
    // before delay, which does no harm: each time role places the later points again, so the last
    // pass has all lengths up to date.
    for (int role = 0; role < kNbRoles; ++role)
    {
        if (IsBound(static_cast<Role>(role)))
            UpdateViewFromModel(static_cast<ParamId>(mParamIds[static_cast<std::size_t>(role)]));
        else
            mRoleValues[static_cast<std::size_t>(role)] = 0.0f;
    }
    repaint();
}

void ADSREnvelope::UpdateViewFromModel(ParamId id)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), static_cast<int>(id));
    if (found == mParamIds.end())
        return;
    const int role = static_cast<int>(found - mParamIds.begin());
    IParameterController* controller = GetParameterController(id);
    const float v = controller->GetValue();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    float& value = mRoleValues[static_cast<std::size_t>(role)];
    switch (role)
    {
    case kPeak:
    case kSustain:
    case kInitialPeak:
        // Leaves half a point free at the top. With a height of 200 and 64-pixel points, v = 1
        // gives 168, a centre at y = 32, and v = 0.5 gives 84, a centre at y = 116.
        value = v * (h - static_cast<float>(mPoints[0]->getHeight()) / 2.0f);
        break;
    // The feedback roles move no point, so they store their value, repaint and return.
    case kCurrentPhase:
        value = static_cast<float>(controller->GetDiscreteIndex());
        repaint();
        return;
    case kPhasePosition:
        value = v;
        repaint();
        return;
    default:
    {
        // A stage at its longest takes a quarter of the width. At 400 pixels that is 100, and a
        // time of half the longest takes 50. A longest time of zero would divide by zero, so it
        // gives length 0.
        const float longest = mTimeMapping.NormalizedToValue(1.0f);
        value = longest != 0.0f ? mTimeMapping.NormalizedToValue(v) / (4.0f * longest) * w : 0.0f;
        break;
    }
    }
    auto x = [this](int point) { return mPoints[static_cast<std::size_t>(point)]->GetCentreX(); };
    auto length = [this](Role stage) {
        return static_cast<int>(mRoleValues[static_cast<std::size_t>(stage)]);
    };
    const int height = getHeight();
    // The time cases follow the timeline and fall through, since each point is placed relative to
    // the one before it. Lengths of 50, 100, 25 and 100 put points 1 to 4 at 50, 150, 175 and 275;
    // a new decay moves points 3 and 4 only.
    switch (role)
    {
    case kDelay:
        mPoints[1]->SetRelativeX(length(kDelay));
        [[fallthrough]];
    case kAttack:
        mPoints[2]->SetRelativeX(x(1) + length(kAttack));
        [[fallthrough]];
    case kDecay:
        mPoints[3]->SetRelativeX(x(2) + length(kDecay));
        [[fallthrough]];
    case kRelease:
        mPoints[4]->SetRelativeX(x(3) + length(kRelease));
        break;
    case kInitialPeak:
        mPoints[1]->SetRelativeY(height - length(kInitialPeak));
        break;
    case kPeak:
        mPoints[2]->SetRelativeY(height - length(kPeak));
        break;
    case kSustain:
        mPoints[3]->SetRelativeY(height - length(kSustain));
        break;
    default:
        break;
    }
    repaint();
}

bool ADSREnvelope::hitTest(int x, int y)
{
    if (mStatus != 3)
        return false;
    // The bounds of the points are in this component's coordinates, like x and y, because the
    // points are its children.
    for (const auto& point : mPoints)
        if (point->getBounds().contains(x, y))
            return true;
    return false;
}

// Time comes before level for points 1 to 3. Point 1 lists only its bound roles and point 0 has
// none; the others need no test because the constructor throws when a mandatory role is missing.
std::vector<ADSREnvelope::Role> ADSREnvelope::PointRoles(int index) const
{
    std::vector<Role> roles;
    switch (index)
    {
    case 1:
        for (Role role : {kDelay, kInitialPeak})
            if (IsBound(role))
                roles.push_back(role);
        break;
    case 2:
        roles = {kAttack, kPeak};
        break;
    case 3:
        roles = {kDecay, kSustain};
        break;
    case 4:
        roles = {kRelease};
        break;
    default:
        break;
    }
    return roles;
}

// One learning parameter blocks the whole point. The lookup result is dereferenced directly, so
// InitMidiAssignables must have run first, as it does in Create.
bool ADSREnvelope::IsLearning(int index)
{
    for (Role role : PointRoles(index))
        if (FindMidiAssignable(static_cast<ParamId>(GetRoleParamId(role)))->IsMidiAssignable())
            return true;
    return false;
}

void ADSREnvelope::OnPointPressed(DraggablePoint&, int index, juce::Point<int>,
                                  const juce::MouseEvent&)
{
    // Closes edits a previous press may have left open before new ones begin. The learn state is
    // sampled here once and holds for the whole drag through mDragging.
    mGesture.End();
    mDragging = !IsLearning(index);
    if (!mDragging)
        return;
    for (Role role : PointRoles(index))
        mGesture.Begin(static_cast<ParamId>(GetRoleParamId(role)));
}

void ADSREnvelope::OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre)
{
    if (!mDragging || index < 1 || index >= kNbPoints)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = static_cast<float>(point.getHeight());
    // A stage is measured from the point before it, hence the guard against index 0.
    const int previous = mPoints[static_cast<std::size_t>(index - 1)]->GetCentreX();
    // Inverse of the stage length in UpdateViewFromModel: with a width of 400 and the previous
    // point at 100, a centre at 150 gives 50 * 4 / 400 = 0.5.
    const float t = w > 0.0f
                        ? std::clamp(static_cast<float>(centre.x - previous) * 4.0f / w, 0.0f, 1.0f)
                        : 0.0f;
    // Same usable height as in UpdateViewFromModel, so a level survives the round trip: height
    // 200, point 64 and y = 116 give 84 / 168 = 0.5.
    const float span = h - s * 0.5f;
    const float level =
        span > 0.0f ? std::clamp((h - static_cast<float>(centre.y)) / span, 0.0f, 1.0f) : 0.0f;
    // t is a fraction of the longest time, not a normalized value, so it goes through real time
    // and back through the mapping.
    const float time = mTimeMapping.ValueToNormalized(mTimeMapping.NormalizedToValue(1.0f) * t);
    std::vector<std::pair<int, float>> writes;
    for (Role role : PointRoles(index))
    {
        const bool isTime = role == kDelay || role == kAttack || role == kDecay || role == kRelease;
        writes.emplace_back(GetRoleParamId(role), isTime ? time : level);
    }
    if (index == 1)
    {
        // The delay's write and signal come before the initial peak's.
        for (const auto& [id, value] : writes)
        {
            SetParamValue(static_cast<ParamId>(id), value, true);
            mParameterValueChangedWithParamId(id, value);
        }
        return;
    }
    // Both values are written before the first signal, so a listener told about the first
    // parameter can already read the second.
    for (const auto& [id, value] : writes)
        SetParamValue(static_cast<ParamId>(id), value, true);
    for (const auto& [id, value] : writes)
        mParameterValueChangedWithParamId(id, value);
}

void ADSREnvelope::OnPointReleased(DraggablePoint&, int, juce::Point<int>)
{
    mDragging = false;
    mGesture.End();
}

// Phases 1 to 5 are delay, attack, decay, sustain and release; other values show no marker. The
// marker lies between the two end points of the phase: phase 3 at position 0.5 is halfway from
// point 2 to point 3.
bool ADSREnvelope::GetLiveMarker(juce::Point<int>& centre, int& diameter) const
{
    const int phase = static_cast<int>(mRoleValues[kCurrentPhase]);
    if (mStatus != 3 || phase < 1 || phase > 5)
        return false;
    // Sustain has no width of its own, so phase 4 starts and ends at point 3 and the marker rests
    // there.
    static constexpr int kFrom[] = {0, 1, 2, 3, 3};
    static constexpr int kTo[] = {1, 2, 3, 3, 4};
    const juce::Point<int> a = mPoints[static_cast<std::size_t>(kFrom[phase - 1])]->GetCentre();
    const juce::Point<int> b = mPoints[static_cast<std::size_t>(kTo[phase - 1])]->GetCentre();
    const float t = mRoleValues[kPhasePosition];
    centre = {a.x + static_cast<int>(static_cast<float>(b.x - a.x) * t),
              a.y + static_cast<int>(static_cast<float>(b.y - a.y) * t)};
    diameter = static_cast<int>(32.0f * Scale());
    return true;
}

void ADSREnvelope::PaintComponent(juce::Graphics& g)
{
    const float c = Scale();
    const juce::Colour fg = GetForegroundColour();
    g.fillAll(GetBackgroundColour());
    // Style for status 0, and for values the branches below don't handle.
    juce::Colour line = kViolet.withAlpha(0.3f);
    float thickness = 1.0f;
    if (mStatus == 1)
    {
        line = fg.withAlpha(0.3f);
        thickness = 1.5f;
    }
    else if (mStatus == 2)
    {
        line = kBlue.withAlpha(0.6f);
        thickness = 2.0f;
    }
    else if (mStatus == 3)
    {
        line = fg;
        thickness = 2.5f;
    }
    auto centre = [this](int i) {
        return mPoints[static_cast<std::size_t>(i)]->GetCentre().toFloat();
    };
    const bool filled = mStatus >= 1 && mStatus <= 3;
    juce::Path glow;
    juce::Path area;
    glow.startNewSubPath(centre(4));
    // The outline runs from point 0 straight to point 4, then back along the envelope to point 0.
    area.startNewSubPath(centre(0));
    area.lineTo(centre(4));
    for (int i = 4; i > 0; --i)
    {
        area.lineTo(centre(i - 1));
        // In status 3 the segments are collected into one path so the glow is drawn in a single
        // call after the loop; otherwise each segment is drawn at once.
        if (mStatus == 3)
            glow.lineTo(centre(i - 1));
        else
        {
            g.setColour(line);
            g.drawLine(juce::Line<float>(centre(i), centre(i - 1)), thickness);
        }
    }
    if (mStatus == 3)
        CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(g, glow, 4.0f * c, 32.0f * c,
                                                                 line);
    if (filled)
    {
        area.closeSubPath();
        g.setColour((mStatus == 2 ? kBlue : fg).withAlpha(mStatus == 3 ? 0.05f : 0.1f));
        g.fillPath(area);
    }
    juce::Point<int> marker;
    int diameter = 0;
    // Drawn last so that the marker lies on top of the lines and the fill.
    if (GetLiveMarker(marker, diameter))
    {
        g.setColour(kViolet);
        g.fillEllipse(
            juce::Rectangle<float>(static_cast<float>(diameter), static_cast<float>(diameter))
                .withCentre(marker.toFloat()));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
