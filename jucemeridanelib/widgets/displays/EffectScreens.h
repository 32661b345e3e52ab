#pragma once
// Three displays of an effect's settings, not edited with the mouse:
//
//   <distortion-screen title="Drive" param="DIST_DRIVE" background-color="FF101418"
//                      curve-color="FFFF8040" x="0" y="0" w="120" h="80"/>
//   <reverb-screen title="Room" color="FF60A0FF" x="0" y="0" w="120" h="80">
//     <multiple_params param="REVERB_SIZE"/><multiple_params param="REVERB_MIX"/>
//   </reverb-screen>
//   <galaxy-screen title="Galaxy" background-color="FF101418" axis-color="FFE0E0E0" ...>
//     <multiple_params param="X"/><multiple_params param="Y"/>
//     <multiple_params param="AXIS_COS"/><multiple_params param="AXIS_SIN"/>
//   </galaxy-screen>
//
// DistortionScreen draws the tanh transfer curve of its drive (1 at 0 up to 6 at 1, by table),
// ReverbScreen a box in perspective whose size follows the room size (half the component at 0,
// all of it at 1) filled by the mix, GalaxyScreen a point in a square with a 50-point trail that
// shrinks back into the point over 70 ms ticks, and two axes turned by its last two values.
// A colour the element does not give is transparent black: that part is not drawn. A click
// on a screen is reported to its listeners on the press.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/widgets/ParameterReaders.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>

#include <array>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class DistortionScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kDriveTable[11] = {1.0f, 1.2f, 1.5f, 1.8f,  2.1f, 2.6f,
                                              3.0f, 3.7f, 4.5f, 5.45f, 6.0f};

    DistortionScreen(const std::string& name, juce::Colour background, juce::Colour curve,
                     DeclarativeUI::IParameterControllerGenerator* generator, ParamId id);
    ~DistortionScreen() override;
    static DistortionScreen* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    // The drive of a normalized value.
    static float Drive(float value);
    // The curve's y for each pixel column of a width x height screen.
    static std::vector<int> CurvePoints(float value, int width, int height);

    void UpdateViewFromModel(ParamId id) override;
    // The four quadrants, then the curve.
    void PaintComponent(juce::Graphics& g) override;
    // The transfer curve: for each column i > 0 a line of thickness b = 0.007 x height from the
    // previous column's point (CurvePoints) to this one's, in the curve colour.
    void DrawCurve(juce::Graphics& g);

private:
    juce::Colour mBackgroundColour;
    juce::Colour mCurveColour;
    float mValue = 0.0f;
    ParamId mParamId;
};

class ReverbScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Box
    {
        juce::Rectangle<int> mFront;
        juce::Rectangle<int> mBack;
    };

    ReverbScreen(const std::string& name, juce::Colour colour,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& ids);
    ~ReverbScreen() override;
    // Throws "ReverbScreen needs 2 parameters, not <n>".
    static ReverbScreen* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);

    static Box BoxOf(float size, int width, int height);
    void SetColour(juce::Colour colour) { mColour = colour; }

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;

private:
    juce::Colour mColour;
    ParameterReaders mReaders;
    float mSize = 0.0f;
    float mFill = 0.0f;
};

class GalaxyScreen : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled,
                     public juce::Timer
{
public:
    static constexpr int kTrailLength = 50;
    static constexpr int kTrailTickMs = 70;

    GalaxyScreen(const std::string& name, juce::Colour background, juce::Colour axis,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& ids);
    ~GalaxyScreen() override;
    // Throws "GalaxyScreen needs 4 parameters, not <n>".
    static GalaxyScreen* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);

    void UpdateTrail();
    void SetPlotSize(float pixels) { mPlotSize = pixels; }
    juce::Point<float> TrailPoint(int index) const
    {
        return {mTrailX[static_cast<std::size_t>(index)], mTrailY[static_cast<std::size_t>(index)]};
    }
    int GetCountdown() const { return mTrailCountdown; }

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void timerCallback() override;
    void PaintComponent(juce::Graphics& g) override;

private:
    void ComputeGeometry();
    void ShiftTrail();

    juce::Colour mBackgroundColour;
    juce::Colour mAxisColour;
    ParameterReaders mReaders;
    float mX = 0.5f;
    float mY = 0.5f;
    float mAxis1 = 1.0f;
    float mAxis2 = 0.0f;
    std::array<float, kTrailLength> mTrailX{};
    std::array<float, kTrailLength> mTrailY{};
    int mTrailCountdown = 0;
    bool mTrailStarted = false;
    float mMargin = 0.0f;
    float mPlotSize = 0.0f;
    float mVerticalPlotSize = 0.0f;
    float mLeftOffset = 0.0f;
    float mDotSize = 0.0f;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
