#pragma once
// The boundary of the browser widgets' JUCE callbacks (keys, releases, drops, timers, text
// editor notifications): what a listener or a connected slot throws is logged with the
// widget's name and goes no further, so nothing reaches JUCE's message loop.
//
// Message thread only.

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"

#include <exception>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

template <typename Body>
void GuardCallback(const std::string& widget, const char* what, Body&& body)
{
    try
    {
        body();
    }
    catch (const std::exception& e)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, widget, " ", what, ": ",
                                             e.what());
    }
    catch (...)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, widget, " ", what,
                                             ": unknown exception");
    }
}

// The drag descriptions of the browser, compared exactly by the drop targets.
// (kRowPresetDrag and kPresetDragType, the presets' own, are in Preset/PresetVocabulary.h.)
inline constexpr const char* kPlaylistDragDescription = "DRAG_PLAYLIST";

}  // namespace JuceMeridaneLib
}  // namespace Meridane
