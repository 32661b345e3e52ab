#pragma once
// AdditiveWaveformDisplay (element "AdditiveWaveformDisplay"): one period of the waveform that
// 24 harmonics add up to, bound to 48 parameters (the amplitudes of harmonics 1 ... 24, then
// their phases in periods). The curve is normalised to its largest sample when that exceeds 1
// and drawn around the centre line, filled underneath at alpha 0.15. The slot "Animate" grows it
// from flat to full height over eleven 50 ms ticks (ignored while an animation runs).
//
// Message thread only.
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <array>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class AdditiveWaveformDisplay : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::IViewControlled,
                                public juce::Timer
{
public:
    static constexpr int kNbHarmonics = 24;
    static constexpr int kTickMs = 50;
    static constexpr juce::uint32 kCentreLineColour = 0xFF9633FFu;
    using Harmonics = std::array<float, kNbHarmonics>;

    AdditiveWaveformDisplay(const std::string& name,
                            DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<ParamId>& ids);
    ~AdditiveWaveformDisplay() override;
    // Throws when fewer than 48 parameters are bound.
    static AdditiveWaveformDisplay* Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder);

    // The sum of the harmonics at each of `columns` columns, column i at x = i / (columns - lw).
    static std::vector<float> Samples(const Harmonics& amplitudes, const Harmonics& phases,
                                      int columns, float lineWidth);
    // The easing of animation step `step` (0 ... 10).
    static float AnimationProgress(int step);

    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void UpdateViewFromModel(ParamId id) override;
    void timerCallback() override;
    void Animate();

    float GetAnimationProgress() const { return mAnimationProgress; }
    float LineWidth() const;

private:
    std::vector<ParamId> mParamIds;
    Harmonics mAmplitudes{};
    Harmonics mPhases{};
    int mReferenceHeight = 0;
    int mAnimationStep = 0;
    float mAnimationProgress = 1.0f;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
