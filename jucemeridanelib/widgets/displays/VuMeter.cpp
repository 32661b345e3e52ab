/*
 * Draws a level meter for one parameter as a plain bar, a picture uncovered up to the level or a
 * frame of a picture strip, with an optional peak marker. A parameter update goes through
 * UpdateViewFromModel to Update, which moves the level and the peak and ends in Decay. While
 * something is still moving, OnFrame runs the same Update at a fixed tick taken from the screen's
 * refresh. FollowShowing starts that ticking only for a meter that moves by itself and is shown,
 * and OnFrame ends it once IsSettled. Painting only reads the state these leave behind.
 */
#include "jucemeridanelib/widgets/displays/VuMeter.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "basictools/platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

constexpr const char* kClassName = "VuMeter";
constexpr int kDefaultTimeMs = 400;

// Frame (from 0) of a strip of `frames` frames that shows `position`.
int FrameOf(int frames, float position)
{
    // Full scale would land one past the last frame, hence the cap: with 10 frames 0.55 gives 5,
    // and 1.0 gives 10, cut to 9.
    return std::min(static_cast<int>(static_cast<float>(frames) * position), frames - 1);
}

}  // namespace

// Maps a linear gain to a place on the meter, in straight segments over decibels. At a = 0.1 the
// first segment would give 0.5 * -1 + 1 = 0.5 and the second gives 0.4 * -1 + 0.9 = 0.5, so the
// joins do not jump. Zero returns 0 without reaching log10. A gain above 1 gives a position above
// 1, which is why the drawing code clamps.
float LevelToMeterPosition(float a)
{
    // Thresholds at -20, -30, -40, -50, -60 and -70 dB; each segment continues the one above.
    struct Segment
    {
        float mAbove;
        float mSlope;
        float mOffset;
    };
    static constexpr Segment kSegments[] = {{0.1f, 0.5f, 1.0f},    {0.031622775f, 0.4f, 0.9f},
                                            {0.01f, 0.3f, 0.75f},  {0.0031622776f, 0.15f, 0.45f},
                                            {0.001f, 0.05f, 0.2f}, {0.00031622776f, 0.1f, 0.35f}};
    for (const Segment& segment : kSegments)
        if (a > segment.mAbove)
            return segment.mSlope * std::log10(a) + segment.mOffset;
    return 0.0f;
}

// Times become whole ticks here: 400 ms at 40 ms a tick makes 10. Anything shorter than a tick
// makes 0, which the divisions by mFallTicks have to allow for.
VuMeter::VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 ParamId id, bool vertical, bool goBackToZero, int timeToZeroMs, bool showPeak,
                 int timeShowPeakMs)
    : SmartComponent(name),
      IViewControlled(generator, id, this),
      mVertical(vertical),
      mGoBackToZero(goBackToZero),
      mFallTicks(timeToZeroMs / kTickMs),
      mShowPeak(showPeak),
      mHoldTicks(timeShowPeakMs / kTickMs)
{
}

// Updates are cut off first, because one arriving after StopTicking could start the ticking again
// through FollowShowing.
VuMeter::~VuMeter()
{
    DisconnectIncomingConnections();
    StopTicking();
}

VuMeter* VuMeter::Create(XmlNode* node, const std::string& name, DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string element = "vumeter";
    auto attribute = [&](const char* attributeName) {
        return Utils::GetAttribute(attributeName, node, style);
    };
    auto flag = [&](const char* attributeName, bool fallback) {
        const XmlAttribute* found = attribute(attributeName);
        return found == nullptr ? fallback : GetBoolAttribute(found, element);
    };
    auto expression = [&](const char* attributeName, int fallback) {
        const XmlAttribute* found = attribute(attributeName);
        return found == nullptr ? fallback : Utils::EvaluateInt(AttributeValue(*found), context);
    };
    const bool vertical = !flag("horizontal", false);
    bool goBackToZero = flag("go-back-to-zero", true);
    const int timeToZero = expression("time-to-zero", kDefaultTimeMs);
    const bool showPeak = flag("show-peak", false);
    int timeShowPeak = kDefaultTimeMs;
    // The presence of show-peak decides, not its value: show-peak="0" also turns goBackToZero off,
    // which leaves a meter whose level simply follows the parameter.
    if (attribute("show-peak") != nullptr)
    {
        const XmlAttribute* back = attribute("go-back-to-zero");
        if (back != nullptr && AttributeValue(*back) == "1")
            WIDGET_THROW(kClassName, "vumeter: go-back-to-zero and show-peak are exclusive.");
        goBackToZero = false;
        timeShowPeak = expression("time-show-peak", kDefaultTimeMs);
    }
    const XmlAttribute* foreground = attribute("fg-image");
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    // Without image-nb a foreground picture counts as one frame and no picture as none. A count
    // above 1 selects the strip code everywhere below.
    const int frameCount = expression("image-nb", foreground != nullptr ? 1 : 0);
    const XmlAttribute* peak = attribute("peak-image");
    const int overlap = expression("peak-image-overlap", 0);
    auto meter =
        std::make_unique<VuMeter>(name, context.mParamControllerGenerator, params.mId, vertical,
                                  goBackToZero, timeToZero, showPeak, timeShowPeak);
    auto path = [&](const XmlAttribute* found) {
        return found == nullptr ? std::string()
                                : DeclarativeUI::ReplaceStringConstants(AttributeValue(*found),
                                                                        context.mStringConstants);
    };
    meter->SetImages(path(foreground), frameCount, path(peak), overlap);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *meter);
    meter->SetShowParamTooltip(false);
    return meter.release();
}

// Loads the foreground, then tries the peak picture as one marker and, failing that, as a strip of
// frameCount - 1 segments, one for each frame but the first. mPeakFrames stays empty unless such a
// strip is used, and PaintPeak chooses its way of drawing by that.
void VuMeter::SetImages(const std::string& foregroundPath, int frameCount,
                        const std::string& peakPath, int peakOverlap)
{
    mFrameCount = frameCount;
    const std::string name = GetComponentName();
    if (!foregroundPath.empty())
    {
        if (frameCount > 1 && !AddImageStrip(kForegroundImage, foregroundPath, frameCount))
            WIDGET_THROW(kClassName,
                         "Can't find image strip " + foregroundPath + " for vumeter " + name);
        if (frameCount <= 1 && !SetImage(kForegroundImage, foregroundPath, true))
            WIDGET_THROW(kClassName, "Can't find image " + foregroundPath + " for vumeter " + name);
    }
    std::string peak = peakPath;
    if (peak.empty() && frameCount < 2)
        peak = foregroundPath;
    else if (peak.empty())
    {
        // The strip's last frame file: "meter.png" with 10 frames gives "meter10.png".
        const std::size_t dot = foregroundPath.rfind('.');
        // Without a dot there is no extension to put the number in front of. An empty foreground
        // path with two or more frames ends here too.
        if (dot == std::string::npos)
            WIDGET_THROW(kClassName, "invalid string position");
        peak = RemoveExtension(foregroundPath) + std::to_string(frameCount) +
               foregroundPath.substr(dot);
    }
    mPeakFrames.clear();
    if (peak.empty() || SetImage(kPeakImage, peak, false))
        return;
    if (frameCount > 1 && AddImageStrip(kPeakImage, peak, frameCount - 1))
    {
        mPeakFrames.resize(static_cast<std::size_t>(frameCount - 1));
        float running = 0.0f;
        // Runs from the last segment down, so that the highest one starts at 0, the top of a
        // vertical meter. Each next start lies one segment further on, less the overlap: sizes of
        // 20 with an overlap of 5 give 0, 15, 30.
        for (int i = frameCount - 2; i >= 0; --i)
        {
            PeakFrame& frame = mPeakFrames[static_cast<std::size_t>(i)];
            frame.mImage = GetImageEntry(kPeakImage, i + 1);
            frame.mStart = running;
            frame.mSize = !frame.mImage.isValid()
                              ? 0.0f
                              : static_cast<float>(mVertical ? frame.mImage.getHeight()
                                                             : frame.mImage.getWidth());
            if (i > 0)
                running += frame.mSize - static_cast<float>(peakOverlap);
        }
        // A strip of one usable segment has no length to share out: its one frame is drawn as
        // the single marker instead.
        if (running <= 0.0f)
        {
            mPeakFrames.clear();
            return;
        }
        // Pixels become fractions of the summed length, which PaintPeak multiplies by the
        // component's current size.
        for (PeakFrame& frame : mPeakFrames)
        {
            frame.mStart /= running;
            frame.mSize /= running;
        }
        return;
    }
    WIDGET_THROW(kClassName, "Can't find image " + peak + " for vumeter " + name);
}

// Only the pictures are fetched again; mStart and mSize are fractions and hold at every size.
void VuMeter::ResizeChildren()
{
    for (std::size_t i = 0; i < mPeakFrames.size(); ++i)
        mPeakFrames[i].mImage = GetImageEntry(kPeakImage, static_cast<int>(i) + 1);
}

float VuMeter::ReadLevel()
{
    return LevelToMeterPosition(GetParameterController(0)->GetValue());
}

// A meter that goes back to zero takes no level here, as Decay reads it. FollowShowing is called
// because ticking stops once the meter has settled, and a new value has to set it going again.
void VuMeter::UpdateViewFromModel(ParamId)
{
    if (mShowPeak)
        mTarget = ReadLevel();
    else if (!mGoBackToZero)
        mLevel = ReadLevel();
    FollowShowing();
    Update();
}

void VuMeter::Update()
{
    const float old = mLevel;
    if (mShowPeak)
    {
        // Rises at once but falls by a fifth of the distance per call: from 1.0 towards 0.5 it
        // goes to 0.9, then 0.82.
        mLevel = mTarget >= mLevel ? mTarget : mLevel + (mTarget - mLevel) * 0.2f;
        // The last fifths of a fall end on the target, so that a steady level settles.
        if (mLevel - mTarget < kSettledDistance)
            mLevel = mTarget;
    }
    if (mFrameCount > 1)
    {
        // Strip entries count from 1 while FrameOf counts from 0, so 10 frames at 0.55 give entry
        // 6.
        const int frame = FrameOf(mFrameCount, mLevel) + 1;
        if (frame != mFrameIndex)
        {
            mFrameIndex = frame;
            repaint();
        }
    }
    else if (mLevel != old)
        RepaintBar(old, mLevel);
    if (mShowPeak && mLevel > mPeak)
    {
        mPeak = std::clamp(mLevel, 0.0f, 1.0f);
        // Peak segments leave out the first frame, hence the - 1: with 10 frames a peak of 1.0
        // gives segment 8, the last of nine, and a peak within the first frame gives -1, no
        // segment.
        mPeakFrameIndex = mFrameCount > 0 ? FrameOf(mFrameCount, mPeak) - 1 : -1;
        // One counter covers hold and fall: 10 + 10 ticks make 20, and Decay leaves the peak alone
        // until the count is down to 10.
        mTicks = mHoldTicks + mFallTicks;
    }
    // Worked out anew on each call, before Decay applies it, because the level moves as well. The
    // distance left is split over the ticks left, so at mTicks = 1 the step is the whole distance
    // and the peak lands on the level.
    if (mShowPeak)
        mStep = mFallTicks < 1 ? mPeak - mLevel
                               : (mPeak - mLevel) /
                                     static_cast<float>(std::max(std::min(mFallTicks, mTicks), 1));
    Decay();
}

// One call is one tick of the fall, of the level in a meter that goes back to zero and of the peak
// in one that shows it. A negative mTicks means that no fall is under way.
void VuMeter::Decay()
{
    --mTicks;
    if (mGoBackToZero)
    {
        const float level = ReadLevel();
        const float old = mLevel;
        // A higher reading restarts the fall, and the first step is taken in the same call: 0.8
        // over 10 ticks sets a step of 0.08 and leaves the level at 0.72.
        if (level > mLevel)
        {
            mLevel = level;
            mTicks = mFallTicks;
            mStep = level / static_cast<float>(std::max(mFallTicks, 1));
        }
        // Counting from 10 down to 0 allows eleven steps where ten cover the distance; the spare
        // one clears what float rounding may leave.
        if (mTicks >= 0)
        {
            mLevel -= mStep;
            if (mLevel <= 0.0f)
            {
                mLevel = 0.0f;
                mTicks = -1;
            }
        }
        if (mLevel != old)
            RepaintBar(old, mLevel);
        return;
    }
    if (!mShowPeak || mTicks > mFallTicks || mTicks < 0)
        return;
    const float old = mPeak;
    mPeak -= mStep;
    if (mPeak <= 0.0f)
    {
        mPeak = 0.0f;
        mTicks = -1;
    }
    else if (mTicks == 0)
    {
        // Kept at 1 so that the next call counts down to 0 again. The peak then goes on following
        // a falling level, where a negative count would freeze it above.
        mTicks = 1;
        mStep = (mPeak - mLevel) / static_cast<float>(std::max(mFallTicks, 1));
    }
    if (mFrameCount > 1)
    {
        const int frame = FrameOf(mFrameCount, mPeak);
        if (frame != mPeakFrameIndex + 1)
        {
            mPeakFrameIndex = frame - 1;
            repaint();
        }
    }
    else if (mPeak != old)
        repaint();
}

void VuMeter::RepaintBar(float from, float to)
{
    // A strip's frame, or a meter whose peak marker may move, is repainted whole; a plain bar
    // only between its old and new ends.
    if (mFrameCount > 1 || mShowPeak)
    {
        repaint();
        return;
    }
    const float a = std::clamp(from, 0.0f, 1.0f);
    const float b = std::clamp(to, 0.0f, 1.0f);
    if (mVertical)
    {
        const float h = static_cast<float>(getHeight());
        // In a meter 200 pixels high a move from 0.5 to 0.75 gives top 50 and bottom 100,
        // repainted from 49 with a height of 52. The extra pixel at each end covers the
        // truncation.
        const int top = static_cast<int>((1.0f - std::max(a, b)) * h);
        const int bottom = static_cast<int>((1.0f - std::min(a, b)) * h);
        repaint(0, top - 1, getWidth(), bottom - top + 2);
    }
    else
    {
        const float w = static_cast<float>(getWidth());
        const int left = static_cast<int>(std::min(a, b) * w);
        const int right = static_cast<int>(std::max(a, b) * w);
        repaint(left - 1, 0, right - left + 2, getHeight());
    }
}

void VuMeter::StartTicking()
{
    // The clock counts nanoseconds; the factor turns them into milliseconds.
    const auto nowMs = [this] { return static_cast<double>(mMotion.mNow()) * 1.0e-6; };
    mNextTickMs = nowMs() + kTickMs;
    mFrames = std::make_unique<juce::VBlankAttachment>(this, [this, nowMs] { OnFrame(nowMs()); });
}

// From OnFrame too: the attachment goes while its callback runs, which then returns at once
// (JUCE's listener lists allow a listener to leave during their call).
void VuMeter::StopTicking()
{
    mFrames.reset();
}

// Runs at every screen refresh, more often than ticks fall due: at 60 Hz about every 17 ms. A tick
// due at 1000 and seen at 1007 puts the next at 1040, so small delays do not add up; seen at 1055,
// it puts the next at 1095.
void VuMeter::OnFrame(double nowMs)
{
    if (nowMs < mNextTickMs)
        return;
    // Due ticks keep their 40 ms spacing; after a stall of a whole tick or more the next one is
    // a whole tick away, as a late timer's would be.
    mNextTickMs = nowMs - mNextTickMs >= kTickMs ? nowMs + kTickMs : mNextTickMs + kTickMs;
    // Hiding a parent does not call this component's own visibilityChanged, so showing is checked
    // again on each due tick.
    if (!IsShownOnDesktop(*this))
    {
        StopTicking();
        return;
    }
    Update();
    if (IsSettled())
        StopTicking();
}

bool VuMeter::IsSettled()
{
    // A finished fall is not enough: a reading above the level would be picked up by the next
    // Decay and start another one.
    if (mGoBackToZero)
        return mTicks < 0 && ReadLevel() <= mLevel;
    if (mShowPeak)
        return mLevel == mTarget && mPeak - mLevel < kSettledDistance;
    return true;
}

// A component whose topmost parent is not on the desktop counts as hidden. Unlike JUCE's
// isShowing, this does not ask whether the window is minimised.
bool IsShownOnDesktop(const juce::Component& component)
{
    const juce::Component* top = &component;
    for (const juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        top = c;
    }
    return top->isOnDesktop();
}

// A running attachment is left alone: restarting it on every update would keep pushing mNextTickMs
// back, and under steady updates the tick might never fall due.
void VuMeter::FollowShowing()
{
    const bool wanted = (mGoBackToZero || mShowPeak) && IsShownOnDesktop(*this);
    if (wanted && !IsTicking())
        StartTicking();
    else if (!wanted && IsTicking())
        StopTicking();
}

void VuMeter::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    FollowShowing();
}

// The constructor starts no ticking, so a meter that joins a visible window later gets its start
// from here.
void VuMeter::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    FollowShowing();
}

void VuMeter::PaintComponent(juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    juce::Rectangle<int> bar = getLocalBounds();
    if (mFrameCount <= 1)
    {
        const float d = std::clamp(mLevel, 0.0f, 1.0f);
        if (mVertical)
        {
            // The bar grows from the bottom: at 0.75 in a height of 200 it starts at row 50 and is
            // 150 high.
            const int top = static_cast<int>((1.0f - d) * static_cast<float>(H));
            bar = {0, top, W, H - top};
        }
        else
            bar = {0, 0, static_cast<int>(static_cast<float>(W) * d), H};
    }
    juce::Image image = mFrameCount > 1 ? GetImageEntry(kForegroundImage, mFrameIndex)
                                        : (GetImageByName(kForegroundImage) != nullptr
                                               ? *GetImageByName(kForegroundImage)
                                               : juce::Image());
    if (image.isValid())
    {
        SmartComponent::PaintComponent(g);
        if (!bar.isEmpty() && W > 0 && H > 0)
        {
            // The source rectangle is the bar's own place in the picture, so the picture is
            // uncovered rather than squeezed. With a picture 400 high on a meter 200 high, sy is 2
            // and a bar from row 50 is drawn from picture row 100 on.
            const float sx = static_cast<float>(image.getWidth()) / static_cast<float>(W);
            const float sy = static_cast<float>(image.getHeight()) / static_cast<float>(H);
            g.drawImage(image, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(),
                        static_cast<int>(static_cast<float>(bar.getX()) * sx),
                        static_cast<int>(static_cast<float>(bar.getY()) * sy),
                        std::max(1, static_cast<int>(static_cast<float>(bar.getWidth()) * sx)),
                        std::max(1, static_cast<int>(static_cast<float>(bar.getHeight()) * sy)));
        }
    }
    else
    {
        g.setColour(GetBackgroundColour());
        g.fillRect(bar);
    }
    const float peak = std::clamp(mPeak, 0.0f, 1.0f);
    // The marker shows only while it stands above the level.
    if (mShowPeak && peak > mLevel)
        PaintPeak(g, peak);
}

void VuMeter::PaintPeak(juce::Graphics& g, float peak)
{
    const int W = getWidth();
    const int H = getHeight();
    const float fw = static_cast<float>(W);
    const float fh = static_cast<float>(H);
    if (!mPeakFrames.empty())
    {
        // mFrameIndex counts from 1 and segments begin at the second frame, so mPeakFrameIndex + 2
        // is the peak's own frame. With 10 frames a peak of 0.95 has segment 8, and a level of
        // 0.92 shows frame 10, which already reaches it, so nothing is drawn.
        if (mPeakFrameIndex < 0 || mPeakFrameIndex >= static_cast<int>(mPeakFrames.size()) ||
            mFrameIndex >= mPeakFrameIndex + 2)
            return;
        const PeakFrame& frame = mPeakFrames[static_cast<std::size_t>(mPeakFrameIndex)];
        if (!frame.mImage.isValid())
            return;
        if (mVertical)
            g.drawImage(frame.mImage, 0, static_cast<int>(fh * frame.mStart), W,
                        static_cast<int>(std::ceil(fh * frame.mSize)), 0, 0,
                        frame.mImage.getWidth(), frame.mImage.getHeight());
        else
            g.drawImage(frame.mImage, static_cast<int>(fw * frame.mStart), 0,
                        static_cast<int>(std::ceil(fw * frame.mSize)), H, 0, 0,
                        frame.mImage.getWidth(), frame.mImage.getHeight());
        return;
    }
    juce::Rectangle<int> marker;
    if (mFrameCount < 2)
    {
        if (mVertical)
            marker = {0, W / 2 - static_cast<int>((peak - 1.0f) * fh), W, W / 2};
        else
        {
            // The marker ends at the peak: 200 wide and 20 high at 0.75, it covers 140 to 150.
            const int end = static_cast<int>(fw * peak);
            marker = {end - H / 2, 0, H / 2, H};
        }
    }
    else
    {
        if (mFrameIndex >= mPeakFrameIndex + 2 || mPeakFrameIndex < 0)
            return;
        // The frames above the first share the length evenly. With 5 frames m is 0.25, and a peak
        // in frame 3 (from 0) gives at = 0.75; in a vertical meter 200 high the marker then covers
        // rows 50 to 100.
        const float m = 1.0f / static_cast<float>(mFrameCount - 1);
        const float at = static_cast<float>(mPeakFrameIndex + 1) * m;
        if (mVertical)
            marker = {0, static_cast<int>(std::ceil((1.0f - at) * fh)), W,
                      static_cast<int>(std::ceil(m * fh))};
        else
            marker = {static_cast<int>(std::ceil(at * fw)), 0, static_cast<int>(std::ceil(m * fw)),
                      H};
    }
    // The single marker picture, or the first frame of a peak strip too short for segments.
    const juce::Image* single = GetImageByName(kPeakImage);
    juce::Image picture =
        single != nullptr && single->isValid() ? *single : GetImageEntry(kPeakImage, 1);
    if (!picture.isValid())
    {
        g.setColour(GetBackgroundColour());
        g.fillRect(marker);
        return;
    }
    // The picture is taken to span the whole meter, and the marker shows the part lying at its own
    // place. That is what lets the foreground picture stand in when no peak picture is given. The
    // lower bound of 1 keeps an empty component from dividing by zero.
    const float sx = static_cast<float>(picture.getWidth()) / std::max(fw, 1.0f);
    const float sy = static_cast<float>(picture.getHeight()) / std::max(fh, 1.0f);
    g.drawImage(picture, marker.getX(), marker.getY(), marker.getWidth(), marker.getHeight(),
                static_cast<int>(static_cast<float>(marker.getX()) * sx),
                static_cast<int>(static_cast<float>(marker.getY()) * sy),
                std::max(1, static_cast<int>(static_cast<float>(marker.getWidth()) * sx)),
                std::max(1, static_cast<int>(static_cast<float>(marker.getHeight()) * sy)));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
