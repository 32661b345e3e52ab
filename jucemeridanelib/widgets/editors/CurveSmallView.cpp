/*
 * Draws a table of floats from a data parameter as a thin line, with optional fading trails behind
 * playing voices and a shading that follows the playhead. UpdateAfterChildrenLoading takes the
 * sizes that later steps rely on, then each UpdateViewFromModel rereads the parameters and
 * rebuilds the paths and the gradient, and PaintComponent just strokes what was prepared. The
 * order inside an update matters: the quantization decides which sample each position shows, and
 * the curve's sample count bounds the trails and the tracking. Trails and tracking share the
 * curve's horizontal scale, so they stay on the line at every width.
 */
#include "jucemeridanelib/widgets/editors/CurveSmallView.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::CurveSmallView;
constexpr const char* kParametersLog = "parameters";

// Halves round away from zero: 2.5 gives 3 and -0.5 gives -1, so callers that need an index must
// bound the result.
int Nearest(double value)
{
    return static_cast<int>(std::lround(value));
}

// The colour made brighter by 0.4, channel by channel.
juce::Colour Lighter(juce::Colour colour)
{
    // Shrinks the distance to 255 by 1.4: 115 is 140 away, which becomes 100, so the result is
    // 155. 255 stays as it is and the result cannot overflow a byte.
    auto channel = [](juce::uint8 c) {
        return static_cast<juce::uint8>(255.0f - static_cast<float>(255 - c) / 1.4f);
    };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()),
                        channel(colour.getBlue()), colour.getAlpha());
}

std::vector<float> ReadFloats(const ParamDataValue& data)
{
    // Whole floats only: 10 bytes give 2 values and the last 2 bytes are dropped. With a null
    // pointer the values stay 0.
    std::vector<float> values(static_cast<std::size_t>(data.mSize / 4));
    if (!values.empty() && data.mData != nullptr)
        std::memcpy(values.data(), data.mData, values.size() * sizeof(float));
    return values;
}

}  // namespace

// The lambda runs at once, while the bases are being built, so that IViewControlled receives the
// ids before the body sorts them into roles.
CurveSmallView::CurveSmallView(const std::string& name,
                               const std::vector<std::pair<ParamId, std::string>>& params,
                               juce::Colour colour,
                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name),
      IViewControlled(
          generator,
          [&params] {
              std::vector<ParamId> ids;
              for (const auto& param : params)
                  ids.push_back(param.first);
              return ids;
          }(),
          this),
      mCurveColour(colour),
      mRemanenceColour(Lighter(colour))
{
    // When two entries have the same role, the later id replaces the earlier one. The id of an
    // unknown role is logged here but has already been passed to the base.
    for (const auto& [id, role] : params)
    {
        if (role == Names::kCurve)
            mCurveParamId = id;
        else if (role == Names::kTracking)
            mTrackingParamId = id;
        else if (role == Names::kRemanence)
            mRemanenceParamId = id;
        else if (role == Names::kQuantization)
            mQuantizationParamId = id;
        else if (role == Names::kActive)
            mActiveParamId = id;
        else
            DUI_LOG_LOCATED(kParametersLog, CLog::kError, "Invalid param name for curve view");
    }
}

CurveSmallView::~CurveSmallView()
{
    // Called here because the members still exist at this point; they are gone by the time the
    // base destructors run.
    DisconnectIncomingConnections();
}

// The unique_ptr frees the view if a later step throws. On success ownership passes to the caller
// through the raw pointer.
CurveSmallView* CurveSmallView::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kCurveSmallView, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    auto view = std::make_unique<CurveSmallView>(name, TitledParams(node, params),
                                                 reader.Colour(Names::kColor, juce::Colours::white),
                                                 builder.GetContext().mParamControllerGenerator);
    view->InitMidiAssignables(builder.GetMidiAssignmentManager(), view.get());
    RecordParameterTooltip(builder.GetContext(), params, *view, *view);
    return view.release();
}

// Item 0 and items outside the table give 0, which QuantizedSample takes as no quantization.
int CurveSmallView::StepsOfItem(int item)
{
    constexpr int kSteps[] = {0, 16, 12, 8, 6, 4, 3, 2};
    return item >= 0 && item < 8 ? kSteps[item] : 0;
}

// Holds the first sample of each block over the whole block. With 16 steps a block is 48 / 16 = 3
// samples, so k = 7 falls in block 2 and shows sample 6.
int CurveSmallView::QuantizedSample(int k, int steps)
{
    if (steps <= 0)
        return k;
    const float length = 48.0f / static_cast<float>(steps);
    // A length that is not whole is rounded for the division only: 5 steps give 9.6, blocks of 10,
    // and k = 25 shows int(2 * 9.6) = 19. Above 96 steps the length rounds to 0, and the lower
    // limit of 1 prevents a division by zero.
    const int block = std::max(1, Nearest(length));
    return static_cast<int>(static_cast<float>(k / block) * length);
}

// The ends map to the first and last sample: with 5 samples, -1 gives 0, 0 gives 2 and 1 gives 4.
// x is not clamped, so 2 would give 6.
int CurveSmallView::SampleIndex(float x, int sampleCount)
{
    return Nearest((static_cast<double>(x) + 1.0) * (sampleCount - 1) * 0.5);
}

bool CurveSmallView::IsCurveParamDataValid()
{
    // Without a curve parameter no controller is asked; a default value goes through the same
    // checks.
    const ParamDataValue data = mCurveParamId == kNoParamId
                                    ? ParamDataValue{}
                                    : GetParameterController(mCurveParamId)->GetDataValue();
    if (data.mData == nullptr || data.mSize == 0)
    {
        DUI_LOG_LOCATED(kParametersLog, CLog::kError, "Data not found for parameter");
        return false;
    }
    if (data.mSize > 3)
        return true;
    DUI_LOG_LOCATED(kParametersLog, CLog::kError, "Data number incorrect ",
                    GetParameterController(mCurveParamId)->GetName());
    return false;
}

bool CurveSmallView::ReadCurve()
{
    if (!IsCurveParamDataValid())
    {
        // Table and count are emptied together, so ShownValue finds every index out of range and
        // XScale falls back to 1.
        mCurve.clear();
        mSampleCount = 0;
        return false;
    }
    mCurve = ReadFloats(GetParameterController(mCurveParamId)->GetDataValue());
    mSampleCount = static_cast<int>(mCurve.size());
    // Turns a position in -1..1 into an index: with 5 samples this is 2, and position 0.5 gives
    // 1.5 * 2 = 3.
    mHalfRange = static_cast<float>(mSampleCount - 1) * 0.5f;
    // The ages are restarted only when the sample count changes; new data of the same size keeps
    // the shading that has built up.
    if (mTrackingParamId != kNoParamId && mTrackAge.size() != mCurve.size())
    {
        mTrackAge.assign(mCurve.size(), 0);
        mTrackIndex = 0;
    }
    return true;
}

void CurveSmallView::UpdateAfterChildrenLoading()
{
    // Read first, because the ages below are sized from the curve.
    ReadCurve();
    // One entry per row takes 32 rows * 4 bytes = 128 bytes, so 1280 bytes mean rows of 10
    // entries.
    if (mRemanenceParamId != kNoParamId)
        mRemanenceLength =
            static_cast<int>(GetParameterController(mRemanenceParamId)->GetDataValue().mSize / 128);
    if (mTrackingParamId != kNoParamId)
    {
        mTrackAge.assign(mCurve.size(), 0);
        mTrackIndex = 0;
    }
    // Must be set before the first update, whose disc size depends on HeightScale.
    mReferenceHeight = getHeight();
    UpdateViewFromModel(mCurveParamId);
}

// The range check is made on the quantized index, the one that is read. An index outside the table
// gives 0, the middle of the view.
float CurveSmallView::ShownValue(int k) const
{
    const int source = QuantizedSample(k, mQuantization);
    if (source < 0 || source >= mSampleCount)
        return 0.0f;
    const float value = mCurve[static_cast<std::size_t>(source)];
    return std::isfinite(value) ? value : 0.0f;
}

float CurveSmallView::YOfValue(float value) const
{
    // Truncated, then clamped to 0..H; NaN on row 0.
    const double height = static_cast<double>(std::max(0, getHeight()));
    // With a height of 40, value 0.25 gives 0.75 * 40 / 2 = row 15, and value 1.5 gives -10, drawn
    // on row 0. The comparison with 0 is false for NaN, which keeps NaN away from the truncation.
    const double row = (1.0 - static_cast<double>(value)) * height / 2.0;
    return static_cast<float>(row >= 0.0 ? std::trunc(std::min(row, height)) : 0.0);
}

// Divides by the count, not the count less one: 100 samples over 200 pixels are 2 apart and the
// last lies at 198.
float CurveSmallView::XScale() const
{
    return mSampleCount > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mSampleCount)
                            : 1.0f;
}

// A view loaded at height 40 and now 60 high gives 1.5, which turns a 16 pixel disc into 24.
// Before a height is known the scale is 1.
float CurveSmallView::HeightScale() const
{
    return mReferenceHeight > 0
               ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight)
               : 1.0f;
}

void CurveSmallView::UpdateQuantization()
{
    if (mQuantizationParamId == kNoParamId)
        return;
    mQuantization = StepsOfItem(GetParameterController(mQuantizationParamId)->GetDiscreteIndex());
}

// Whichever parameter changed, everything is rebuilt, so the id is not needed.
void CurveSmallView::UpdateViewFromModel(ParamId)
{
    // Comes before any YOfSample call, since the steps choose the sample shown at each position.
    UpdateQuantization();
    mCurvePath.clear();
    if (!ReadCurve())
        return;
    mCurvePath.startNewSubPath(0.0f, YOfSample(0));
    for (int k = 0; k < mSampleCount; ++k)
        mCurvePath.lineTo(static_cast<float>(k), YOfSample(k));
    // The path was built with sample numbers as x and pixels as y, so only x is scaled.
    mCurvePath.applyTransform(juce::AffineTransform::scale(XScale(), 1.0f));
    if (mRemanenceParamId != kNoParamId)
        UpdateRemanence();
    if (mTrackingParamId != kNoParamId)
        UpdateTracking();
    repaint();
}

void CurveSmallView::UpdateRemanence()
{
    // Cleared before the checks, so an early return leaves no trails from the previous update.
    mRemanencePaths.clear();
    mRemanenceHeads.clear();
    mHeadCentres.clear();
    const int length = mRemanenceLength;
    if (length <= 0 || mRemanenceParamId == kNoParamId)
        return;
    const ParamDataValue data = GetParameterController(mRemanenceParamId)->GetDataValue();
    // The row length was fixed at loading, so the block is checked again in case it is now shorter
    // than 32 full rows.
    if (data.mData == nullptr || data.mSize < static_cast<std::uint64_t>(length) * 128u)
    {
        DUI_LOG_LOCATED(kParametersLog, CLog::kError, "Data not found for parameter");
        return;
    }
    const std::vector<float> positions = ReadFloats(data);
    // A published position as a sample index; -1 when it is not one of the curve's samples.
    auto sample = [this](float position) {
        // Tested as a float before the cast, because converting NaN or a value too large for int
        // is undefined. A valid 3.9 becomes sample 3.
        if (!std::isfinite(position) || position < 0.0f ||
            position >= static_cast<float>(mSampleCount))
            return -1;
        return static_cast<int>(position);
    };
    const float xScale = XScale();
    const float diameter = 16.0f * HeightScale();
    for (int row = 0; row < kRemanenceRows; ++row)
    {
        // Rows are stored one after another: with 10 entries per row, row 2 starts at entry 20.
        const float* entries = positions.data() + static_cast<std::size_t>(row * length);
        int previous = sample(entries[0]);
        // Sample 0 marks an unused row just as -1 does, so a newest position below 1 draws
        // nothing.
        if (previous <= 0)
            continue;
        juce::Path& trail = mRemanencePaths.emplace_back();
        // Voices at one position (a chord) share one disc: the same disc twice in the path
        // would make its anti-aliased edge more opaque.
        const juce::Point<float> centre(static_cast<float>(previous) * xScale, YOfSample(previous));
        // Exact comparison is enough: equal sample indices go through the same arithmetic and give
        // equal centres.
        if (std::find(mHeadCentres.begin(), mHeadCentres.end(), centre) == mHeadCentres.end())
        {
            mHeadCentres.push_back(centre);
            mRemanenceHeads.addEllipse(
                juce::Rectangle<float>(diameter, diameter).withCentre(centre));
        }
        for (int k = 1; k < length; ++k)
        {
            const int p = sample(entries[k]);
            // The first invalid entry ends the trail, even if valid ones follow.
            if (p < 0)
                break;
            // Entries run back in time, so a higher older position means a jump, and the trail
            // restarts there without a joining line. Entries 12, 10, 60, 58 draw 12 to 10 and then
            // 60 to 58, through each sample between so that the trail follows the curve.
            if (previous < p)
                trail.startNewSubPath(static_cast<float>(p), YOfSample(p));
            else
            {
                trail.startNewSubPath(static_cast<float>(previous), YOfSample(previous));
                for (int s = previous - 1; s >= p; --s)
                    trail.lineTo(static_cast<float>(s), YOfSample(s));
            }
            previous = p;
        }
    }
    // Trails are still in sample units here, whereas the head centres were scaled when made.
    for (juce::Path& trail : mRemanencePaths)
        trail.applyTransform(juce::AffineTransform::scale(xScale, 1.0f));
}

void CurveSmallView::UpdateTracking()
{
    // While inactive the method stops before the ageing, so ages, index and gradient stay as they
    // were.
    if (mActiveParamId != kNoParamId)
    {
        mActive = GetParameterController(mActiveParamId)->GetValue() > 0.0f;
        if (!mActive)
            return;
    }
    if (mSampleCount <= 0 || mTrackAge.size() != static_cast<std::size_t>(mSampleCount))
        return;
    // Every update makes all samples one step older. At the cap of 100 a sample has faded out
    // fully, so counting further would change nothing.
    for (int& age : mTrackAge)
        age = std::min(age + 1, kMaxTrackAge);
    const float value = GetParameterController(mTrackingParamId)->GetValue();
    int direction = 0;
    float position = value;
    // The offset of 100 carries the direction: 100.5 means forward at 0.5, and -99.5 means
    // backward at 0.5.
    if (value > 50.0f)
    {
        direction = 1;
        position = value - 100.0f;
    }
    else if (value < -50.0f)
    {
        direction = -1;
        position = value + 100.0f;
    }
    const double index = (static_cast<double>(position) + 1.0) * mHalfRange;
    // A position outside the curve is no sample: the ages only grow.
    if (!std::isfinite(index) || index < -0.5 || index >= mSampleCount - 0.5)
        return;
    // An index of exactly -0.5 passes the test above and rounds to -1, so the clamp is needed to
    // bring it to 0.
    const int n = std::clamp(Nearest(index), 0, mSampleCount - 1);
    const int last = std::clamp(mTrackIndex, 0, mSampleCount - 1);
    auto refresh = [this](int from, int to) {
        for (int k = from; k <= to; ++k)
            mTrackAge[static_cast<std::size_t>(k)] = 0;
    };
    // Marks every sample crossed since the last update as new, so a playhead that skips samples
    // leaves no holes. Going forward over 100 samples from 90 to 5 is a wrap and refreshes 90..99
    // and 0..5; going backward mirrors this. A still playhead makes the whole curve fresh.
    if (direction == 0)
        std::fill(mTrackAge.begin(), mTrackAge.end(), 0);
    else if (direction > 0)
    {
        if (n >= last)
            refresh(last, n);
        else
        {
            refresh(last, mSampleCount - 1);
            refresh(0, n);
        }
    }
    else if (n <= last)
        refresh(n, last);
    else
    {
        refresh(0, last);
        refresh(n, mSampleCount - 1);
    }
    mTrackIndex = n;
    mTrackDirection = direction;

    // Each step of age takes 0.01 off the opacity: age 0 is full, 30 gives 0.7 and 100 is
    // transparent.
    auto colourAt = [this](int k) {
        return mCurveColour.withMultipliedAlpha(
            1.0f - 0.01f * static_cast<float>(mTrackAge[static_cast<std::size_t>(k)]));
    };
    const float width = static_cast<float>(getWidth());
    // A new gradient drops the earlier stops and sets just the two ends.
    mTrackGradient = juce::ColourGradient(colourAt(0), 0.0f, 0.0f, colourAt(mSampleCount - 1),
                                          width, 0.0f, false);
    if (direction == 0)
        return;
    // Scanned in the direction of travel: a stop where the trail's tail begins (a younger sample
    // after an older one), then at least every 11 samples while the ages fall, and one on each
    // side of its head (where the age rises again).
    const double count = static_cast<double>(mSampleCount);
    // k / n is the same share of the width at which the path places sample k, so colours and line
    // match.
    auto stop = [&](int k) { mTrackGradient.addColour(k / count, colourAt(k)); };
    const auto age = [this](int k) { return mTrackAge[static_cast<std::size_t>(k)]; };
    bool inTrail = false;
    int lastStop = 0;
    // Starts one sample in from the end where travel begins, so that the previous sample exists.
    // With a single sample the loop does not run.
    for (int k = direction > 0 ? 1 : mSampleCount - 2; k >= 0 && k < mSampleCount; k += direction)
    {
        const int previous = k - direction;
        if (age(k) < age(previous))
        {
            // If the ages fall steadily from sample 20 on, stops are set at 20, 31, 42 and so on;
            // the gradient blends between them.
            if (!inTrail || std::abs(k - lastStop) >= kTrackStopSpacing)
            {
                stop(k);
                lastStop = k;
            }
            inTrail = true;
        }
        else if (age(k) > age(previous) && inTrail)
        {
            // Two stops one sample apart give a sharp edge in front of the playhead instead of a
            // long blend into the old shading.
            stop(previous);
            stop(k);
            lastStop = k;
            inTrail = false;
        }
    }
}

void CurveSmallView::PaintRemanenceTrails(juce::Graphics& g, float thickness) const
{
    float alpha = 1.0f;
    for (const juce::Path& trail : mRemanencePaths)
    {
        g.setColour(mRemanenceColour.withMultipliedAlpha(alpha));
        g.strokePath(trail, juce::PathStrokeType(thickness));
        // Follows the order of the paths, and unused rows have none, so they do not use up a
        // fading step: the first three trails get 1, 0.8 and 0.64.
        alpha *= 0.8f;
    }
}

void CurveSmallView::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    // Trails are painted before the curve, so the curve lies on top of them.
    if (mRemanenceParamId != kNoParamId)
        PaintRemanenceTrails(g, 1.5f);
    // Without a tracking parameter the line has one plain colour. With one it takes the gradient,
    // and is left out while mActive is false.
    if (mTrackingParamId == kNoParamId)
    {
        g.setColour(mCurveColour);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
    else if (mActive)
    {
        g.setGradientFill(mTrackGradient);
        g.strokePath(mCurvePath, juce::PathStrokeType(1.0f));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
