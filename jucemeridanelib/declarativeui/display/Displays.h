#pragma once
// The display seam: the one place that answers the editor's questions about the screens it is
// shown on: the usable (user) area of a display, its scale, and the metrics of a window frame
// around the editor. Resolutions (UIBuilder::SetResolution, FitToScreen), the saved widget
// positions (bounds files) and the root view's largest height all ask it, never JUCE's Desktop
// directly, so that tests and headless runs answer with a display of their choosing.
//
// Coordinates: a point given to GetDisplayAt is a screen point in JUCE's global coordinates
// (Component::localPointToGlobal). The areas answered are in the units the editor's root
// component lays itself out in; a display's mScreenToArea turns a length of the screen
// (JUCE's global units) into those units. Without a content scale both are JUCE's, and
// mScreenToArea is 1.
//
// Implementations:
// - SystemDisplays: JUCE's displays; when JUCE knows none (no X server), the configured
//   headless display (kHeadlessDisplay unless set), never none;
// - FixedDisplays: displays given by the caller (tests, headless runs);
// - ScaledDisplays: another seam as an editor with a host-given content scale sees it: the
//   scale is the content scale, and areas are in the editor's units (physical pixels divided
//   by the content scale).
// Frame metrics (padded border width, caption height) are 0 on Linux, whose plug-in editors
// live inside the host's window.
//
// GetDefaultDisplays is the process's seam (SystemDisplays unless SetDefaultDisplays replaced
// it); builders and root views that are given none use it. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

struct DisplayArea
{
    // The usable area (without panels and docks), in the editor's units.
    juce::Rectangle<int> mUserArea;
    // Physical pixels per unit of the editor.
    double mScale = 1.0;
    // Editor units per unit of JUCE's global coordinates on this display.
    double mScreenToArea = 1.0;
};

struct WindowFrameMetrics
{
    int mPaddedBorderWidth = 0;
    int mCaptionHeight = 0;
};

class IDisplays
{
public:
    virtual ~IDisplays() = default;
    // The display holding the screen point; the main display when none does.
    virtual DisplayArea GetDisplayAt(juce::Point<int> screenPoint) const = 0;
    // Every display, the main one first.
    virtual std::vector<DisplayArea> GetAllDisplays() const = 0;
    virtual WindowFrameMetrics GetWindowFrame() const { return {}; }

    // The rectangle enclosing the user areas of every display.
    juce::Rectangle<int> GetUserAreaUnion() const;
};

class FixedDisplays : public IDisplays
{
public:
    // An empty list stands for kHeadlessDisplay.
    explicit FixedDisplays(std::vector<DisplayArea> displays,
                           WindowFrameMetrics frame = WindowFrameMetrics());
    DisplayArea GetDisplayAt(juce::Point<int> screenPoint) const override;
    std::vector<DisplayArea> GetAllDisplays() const override { return mDisplays; }
    WindowFrameMetrics GetWindowFrame() const override { return mFrame; }

private:
    std::vector<DisplayArea> mDisplays;
    WindowFrameMetrics mFrame;
};

class SystemDisplays : public IDisplays
{
public:
    // What a machine without X server is taken to have: one 1920 x 1080 display at scale 1.
    static DisplayArea HeadlessDisplay();

    DisplayArea GetDisplayAt(juce::Point<int> screenPoint) const override;
    std::vector<DisplayArea> GetAllDisplays() const override;
};

class ScaledDisplays : public IDisplays
{
public:
    // contentScale: physical pixels per editor unit, as the host asks (at least 0.25).
    ScaledDisplays(std::shared_ptr<const IDisplays> inner, double contentScale);
    DisplayArea GetDisplayAt(juce::Point<int> screenPoint) const override;
    std::vector<DisplayArea> GetAllDisplays() const override;
    WindowFrameMetrics GetWindowFrame() const override { return mInner->GetWindowFrame(); }
    double GetContentScale() const { return mContentScale; }

private:
    DisplayArea Convert(const DisplayArea& display) const;

    std::shared_ptr<const IDisplays> mInner;
    double mContentScale;
};

// The process's seam; SetDefaultDisplays(nullptr) restores SystemDisplays.
std::shared_ptr<const IDisplays> GetDefaultDisplays();
void SetDefaultDisplays(std::shared_ptr<const IDisplays> displays);

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
