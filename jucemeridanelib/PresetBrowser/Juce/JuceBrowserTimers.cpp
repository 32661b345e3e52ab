/*
 * Passes timer ticks to the stored callback, and stops timers 0 and 1 before that callback is
 * destroyed.
 */
#include "jucemeridanelib/PresetBrowser/Juce/JuceBrowserTimers.h"

namespace Meridane {
namespace JuceMeridaneLib {

JuceBrowserTimers::~JuceBrowserTimers()
{
    stopTimer(0);
    stopTimer(1);
}

void JuceBrowserTimers::timerCallback(int timerId)
{
    // A tick that comes before a callback has been set is dropped.
    if (mCallback)
        mCallback(timerId);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
