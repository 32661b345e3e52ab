/*
 * Draws the sum of 24 sine harmonics as a filled curve and can animate its height. The constructor
 * and UpdateViewFromModel copy the bound values into mAmplitudes and mPhases, and PaintComponent
 * reads only those copies, through Samples. Animate starts the timer; each tick turns the step
 * count into mAnimationProgress, which scales the curve at the next paint. Line thickness follows
 * the height relative to the one recorded in UpdateAfterChildrenLoading.
 */
#include "jucemeridanelib/widgets/straven/AdditiveWaveform.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

AdditiveWaveformDisplay::AdditiveWaveformDisplay(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<ParamId>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids)
{
    if (ids.size() < 2 * kNbHarmonics)
        WIDGET_THROW("straven/AdditiveWaveformDisplay",
                     "AdditiveWaveformDisplay needs 48 parameters, not " +
                         std::to_string(ids.size()));
    RegisterSlot<void()>(EditorNames::AdditiveWaveformDisplay::kAnimate, DeclarativeUI::e_void_void,
                         [this] { Animate(); });
    // Painting never asks the controllers, so the copies must hold the current values before the
    // first change arrives.
    for (std::size_t k = 0; k < kNbHarmonics; ++k)
    {
        mAmplitudes[k] = GetParameterController(ids[k])->GetValue();
        mPhases[k] = GetParameterController(ids[kNbHarmonics + k])->GetValue();
    }
}

AdditiveWaveformDisplay::~AdditiveWaveformDisplay()
{
    stopTimer();
    DisconnectIncomingConnections();
}

AdditiveWaveformDisplay* AdditiveWaveformDisplay::Create(XmlNode* node, const std::string& name,
                                                         DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    auto display =
        std::make_unique<AdditiveWaveformDisplay>(name,
                                                  builder.GetContext().mParamControllerGenerator,
                                                  params.mIds);
    display->InitMidiAssignables(builder.GetMidiAssignmentManager(), display.get());
    return display.release();
}

std::vector<float> AdditiveWaveformDisplay::Samples(const Harmonics& amplitudes,
                                                    const Harmonics& phases, int columns,
                                                    float lineWidth)
{
    std::vector<float> samples(static_cast<std::size_t>(std::max(0, columns)));
    // The period spans slightly less than the width: with 102 columns and a line width of 2 the
    // span is 100, so column 25 lies at a quarter period and the last column, 101, just past the
    // end.
    const float span = static_cast<float>(columns) - lineWidth;
    for (int i = 0; i < columns; ++i)
    {
        const float x = span != 0.0f ? static_cast<float>(i) / span : 0.0f;
        // Summed in double precision: the column's value to within a float's rounding.
        double sum = 0.0;
        for (int j = 1; j <= kNbHarmonics; ++j)
        {
            const std::size_t k = static_cast<std::size_t>(j - 1);
            // A phase of 1 is a full turn. At x = 0.25 with zero phases, harmonic 1 adds its whole
            // amplitude, while harmonic 2 is at half a turn and adds nothing.
            const double angle =
                2.0 * juce::MathConstants<double>::pi *
                (static_cast<double>(j) * static_cast<double>(x) + static_cast<double>(phases[k]));
            sum += static_cast<double>(amplitudes[k]) * std::sin(angle);
        }
        samples[static_cast<std::size_t>(i)] = static_cast<float>(sum);
    }
    return samples;
}

// Quartic ease in and out: step 2 gives 0.0128, both halves meet at 0.5 for step 5, and step 10
// gives exactly 1. Past step 10 the result falls again, so the timer has to stop there.
float AdditiveWaveformDisplay::AnimationProgress(int step)
{
    const float t = static_cast<float>(step) * 0.1f;
    if (t < 0.5f)
        return 8.0f * t * t * t * t;
    const float u = t - 1.0f;
    return 1.0f - 8.0f * u * u * u * u;
}

void AdditiveWaveformDisplay::UpdateViewFromModel(ParamId id)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), id);
    if (found == mParamIds.end())
        return;
    // The position in the id list decides the meaning: 0 to 23 are amplitudes, 24 to 47 phases.
    // Further ids only cause a repaint.
    const std::size_t k = static_cast<std::size_t>(found - mParamIds.begin());
    const float value = GetParameterController(id)->GetValue();
    if (k < kNbHarmonics)
        mAmplitudes[k] = value;
    else if (k < 2 * kNbHarmonics)
        mPhases[k - kNbHarmonics] = value;
    repaint();
}

void AdditiveWaveformDisplay::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
}

void AdditiveWaveformDisplay::Animate()
{
    if (isTimerRunning())
        return;
    // The curve keeps its present height until the first tick, one interval later, sets the
    // progress to 0.
    mAnimationStep = 0;
    startTimer(kTickMs);
}

void AdditiveWaveformDisplay::timerCallback()
{
    const float p = AnimationProgress(mAnimationStep);
    mAnimationProgress = p;
    // Step 9 still gives 0.9992, so this is first met at step 10, the eleventh tick.
    if (p >= 1.0f)
    {
        stopTimer();
        mAnimationProgress = 1.0f;
    }
    ++mAnimationStep;
    repaint();
}

float AdditiveWaveformDisplay::LineWidth() const
{
    // Before the first layout the reference is the current height.
    const int reference = mReferenceHeight > 0 ? mReferenceHeight : std::max(1, getHeight());
    // Two pixels at the reference height, in proportion otherwise: a reference of 100 and a height
    // of 150 give 3.
    return static_cast<float>(getHeight()) / static_cast<float>(reference) * 2.0f;
}

void AdditiveWaveformDisplay::PaintComponent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float lw = LineWidth();
    const float inner = static_cast<float>(h) - 2.0f * lw;
    const std::vector<float> samples = Samples(mAmplitudes, mPhases, w, lw);
    // Starting at 1 keeps quiet waveforms at their true size and rules out a division by zero for
    // silence.
    float norm = 1.0f;
    for (float sample : samples)
        norm = std::max(norm, std::abs(sample));
    const float middle = static_cast<float>(h / 2);
    g.setColour(juce::Colour(kCentreLineColour));
    g.drawLine(0.0f, middle, static_cast<float>(w), middle, lw);
    const juce::Colour background = GetBackgroundColour();
    if (!background.isTransparent())
        g.fillAll(background);
    juce::Path path;
    path.startNewSubPath(0.0f, static_cast<float>(h) * 0.5f);
    // With a height of 100 and a line width of 2, a sample equal to the norm lands at 50 + 48 = 98
    // at full progress and at 74 halfway. Positive samples go downwards, as y grows towards the
    // bottom.
    for (int i = 0; i < w; ++i)
        path.lineTo(static_cast<float>(i),
                    std::trunc(middle + samples[static_cast<std::size_t>(i)] / norm * inner / 2.0f *
                                            mAnimationProgress));
    const juce::Colour foreground = GetForegroundColour();
    g.setColour(foreground);
    g.strokePath(path, juce::PathStrokeType(lw));
    // Added after the stroke, so the edge back to the centre bounds the filled area without being
    // drawn as a line.
    path.lineTo(static_cast<float>(w), static_cast<float>(h) * 0.5f);
    g.setColour(foreground.withAlpha(0.15f));
    g.fillPath(path);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
