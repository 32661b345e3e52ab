#pragma once
// A level meter bound to one parameter (a linear amplitude, 1 = full scale), built for
// "vumeter":
//
//   <vumeter title="OutLevel" param="OUT_LEVEL" fg-image="__SKIN__/meter.png" image-nb="16"
//            show-peak="1" time-show-peak="400" x="0" y="0" w="8" h="96"/>
//
// The level is shown on a decibel-like scale (LevelToMeterPosition) as a cropped foreground
// picture, a frame of a picture strip or a filled rectangle. With "go-back-to-zero" (the default)
// the bar falls back to 0 over "time-to-zero" ms after each rise; with "show-peak" a peak marker
// holds for "time-show-peak" ms and then falls to the level. Both move in 40 ms ticks taken
// from the window's frames (its vertical blank, which JUCE serves on the message thread
// whether anything moves or not): a tick falls due every 40 ms of the clock and is taken at the
// first frame after, so a meter wakes no thread of its own, and its repaint is painted with
// the frame. The meter follows the frames only while it is showing and something on it still
// moves (a change of the parameter attaches it again), so a closed editor or a steady level
// costs nothing. A meter only shows: it has no parameter help and takes no part in MIDI learn.
//
// Message thread only.

#include "jucemeridanelib/widgets/Motion.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

// Position 0..1 on the meter of a linear amplitude: piecewise linear in decibels down to -70 dB.
float LevelToMeterPosition(float amplitude);

// Whether the component and all its parents are visible up to a component on the desktop. It
// does not ask the window system whether that window is minimised, which isShowing does with a
// round trip to the display server: cheap enough to ask at every tick.
bool IsShownOnDesktop(const juce::Component& component);

class VuMeter : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kForegroundImage = "fg-image";
    static constexpr const char* kPeakImage = "peak-image";
    static constexpr int kTickMs = 40;
    // Below this distance (a ten-thousandth of the meter) a level or a peak has arrived.
    static constexpr float kSettledDistance = 1e-4f;

    // One frame of a peak strip: its picture and its place along the meter, as fractions of
    // the meter's length.
    struct PeakFrame
    {
        juce::Image mImage;
        float mStart = 0.0f;
        float mSize = 0.0f;
    };

    VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            ParamId id, bool vertical, bool goBackToZero, int timeToZeroMs, bool showPeak,
            int timeShowPeakMs);
    ~VuMeter() override;

    // The factory of "vumeter". Throws "vumeter: go-back-to-zero and show-peak are exclusive.",
    // the picture errors of SetImages and the binding's errors.
    static VuMeter* Create(XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder);

    // Registers the foreground picture or strip and the peak marker (a picture, or a strip of
    // frameCount - 1 segments overlapping by `peakOverlap` pixels). Throws "Can't find image
    // strip " / "Can't find image " + path + " for vumeter " + name.
    void SetImages(const std::string& foregroundPath, int frameCount, const std::string& peakPath,
                   int peakOverlap);

    // One tick: the fall and hold of the level and the peak.
    void Tick() { Update(); }
    // Whether the meter follows the window's frames (something on it still moves).
    bool IsTicking() const { return mFrames != nullptr; }
    // Called at each of the window's frames while the meter is ticking: takes the tick that
    // fell due by `nowMs` (the motion clock in milliseconds), at most one (a late frame does not
    // speed the fall up), and stops when the meter is hidden or has settled.
    void OnFrame(double nowMs);
    // The clock the ticks fall due by (tests give their own); its "shown" test is not used.
    void SetMotionEnvironment(const MotionEnvironment& motion) { mMotion = motion; }

    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }
    int GetFrameIndex() const { return mFrameIndex; }
    int GetPeakFrameIndex() const { return mPeakFrameIndex; }
    const std::vector<PeakFrame>& GetPeakFrames() const { return mPeakFrames; }

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void ResizeChildren() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void StartTicking();
    void StopTicking();
    void FollowShowing();
    // Nothing left to move until the parameter changes: the ticks can stop.
    bool IsSettled();
    void Update();
    void Decay();
    float ReadLevel();
    // Repaints what a change of the bar's level from `from` to `to` changes.
    void RepaintBar(float from, float to);
    void PaintPeak(juce::Graphics& g, float peak);

    bool mVertical;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mStep = 0.0f;
    bool mGoBackToZero;
    int mFallTicks;
    int mTicks = 0;
    bool mShowPeak;
    int mHoldTicks;
    int mFrameCount = 0;
    int mFrameIndex = 1;
    std::vector<PeakFrame> mPeakFrames;
    int mPeakFrameIndex = -1;
    // Attached to the window's frames while ticking; the clock time the next tick falls due.
    std::unique_ptr<juce::VBlankAttachment> mFrames;
    double mNextTickMs = 0.0;
    MotionEnvironment mMotion;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
