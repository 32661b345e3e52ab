/*
 * Answers where the displays are and how large their usable areas are, from JUCE, from a fixed
 * list, or from another source converted to a content scale. ScaledDisplays wraps any IDisplays
 * and takes the process default when given none, so a default replaced later does not reach it.
 * The default itself is created on first request and guarded by a mutex.
 */
#include "jucemeridanelib/declarativeui/display/Displays.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

std::mutex sDefaultMutex;
std::shared_ptr<const IDisplays> sDefault;

}  // namespace

juce::Rectangle<int> IDisplays::GetUserAreaUnion() const
{
    juce::Rectangle<int> result;
    bool first = true;
    for (const DisplayArea& display : GetAllDisplays())
    {
        // The first area starts the union. Areas (0,0,1920,1080) and (1920,0,1280,1024) give
        // (0,0,3200,1080), while an empty list gives an empty rectangle.
        result = first ? display.mUserArea : result.getUnion(display.mUserArea);
        first = false;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

FixedDisplays::FixedDisplays(std::vector<DisplayArea> displays, WindowFrameMetrics frame)
    : mDisplays(std::move(displays)), mFrame(frame)
{
    // Keeps the list non-empty, which GetDisplayAt needs for its fallback to the front.
    if (mDisplays.empty())
        mDisplays.push_back(SystemDisplays::HeadlessDisplay());
}

DisplayArea FixedDisplays::GetDisplayAt(juce::Point<int> screenPoint) const
{
    for (const DisplayArea& display : mDisplays)
    {
        // The point is converted anew for each display, since each has its own factor: with
        // mScreenToArea 2, screen point (100,50) is tested as (200,100).
        const juce::Point<int> point = (screenPoint.toDouble() * display.mScreenToArea).toInt();
        if (display.mUserArea.contains(point))
            return display;
    }
    return mDisplays.front();
}

// ---------------------------------------------------------------------------------------------

DisplayArea SystemDisplays::HeadlessDisplay()
{
    DisplayArea display;
    display.mUserArea = {0, 0, 1920, 1080};
    return display;
}

std::vector<DisplayArea> SystemDisplays::GetAllDisplays() const
{
    std::vector<DisplayArea> result;
    const juce::Displays& displays = juce::Desktop::getInstance().getDisplays();
    // The primary display goes in first because callers take the front of the list as the main
    // one. Displays with an empty user area are left out.
    if (const juce::Displays::Display* primary = displays.getPrimaryDisplay())
        if (!primary->userArea.isEmpty())
            result.push_back({primary->userArea, primary->scale, 1.0});
    for (const juce::Displays::Display& display : displays.displays)
        if (!display.isMain && !display.userArea.isEmpty())
            result.push_back({display.userArea, display.scale, 1.0});
    // Guarantees at least one entry, on which the fallback in GetDisplayAt relies.
    if (result.empty())
        result.push_back(HeadlessDisplay());
    return result;
}

DisplayArea SystemDisplays::GetDisplayAt(juce::Point<int> screenPoint) const
{
    const std::vector<DisplayArea> displays = GetAllDisplays();
    for (const DisplayArea& display : displays)
        if (display.mUserArea.contains(screenPoint))
            return display;
    return displays.front();
}

// ---------------------------------------------------------------------------------------------

ScaledDisplays::ScaledDisplays(std::shared_ptr<const IDisplays> inner, double contentScale)
    : mInner(inner != nullptr ? std::move(inner) : GetDefaultDisplays()),
      mContentScale(std::max(0.25, contentScale))
{
}

// With display scale 2 and content scale 1.5 the factor is 1.333, so a 1920 x 1080 area becomes
// 2560 x 1440.
DisplayArea ScaledDisplays::Convert(const DisplayArea& display) const
{
    // Physical pixels of the display, in editor units of mContentScale physical pixels.
    const double factor = display.mScale / mContentScale;
    DisplayArea result;
    result.mUserArea = (display.mUserArea.toDouble() * factor).toNearestInt();
    result.mScale = mContentScale;
    // Multiplied rather than replaced, so that a conversion already made by the inner source is
    // kept.
    result.mScreenToArea = display.mScreenToArea * factor;
    return result;
}

DisplayArea ScaledDisplays::GetDisplayAt(juce::Point<int> screenPoint) const
{
    // The inner source gets the point unconverted, since it expects screen coordinates; only its
    // answer is converted.
    return Convert(mInner->GetDisplayAt(screenPoint));
}

std::vector<DisplayArea> ScaledDisplays::GetAllDisplays() const
{
    std::vector<DisplayArea> result;
    for (const DisplayArea& display : mInner->GetAllDisplays())
        result.push_back(Convert(display));
    return result;
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<const IDisplays> GetDefaultDisplays()
{
    const std::lock_guard<std::mutex> lock(sDefaultMutex);
    // Also runs after SetDefaultDisplays(nullptr), which is how the system displays come back.
    if (sDefault == nullptr)
        sDefault = std::make_shared<SystemDisplays>();
    // Returns shared ownership, so a caller's source outlives a later replacement of the default.
    return sDefault;
}

void SetDefaultDisplays(std::shared_ptr<const IDisplays> displays)
{
    const std::lock_guard<std::mutex> lock(sDefaultMutex);
    sDefault = std::move(displays);
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
