/*
 * Derives the tempo from MIDI clock times, averaging the last four beats under a lock because
 * several MIDI threads may call.
 */
#include "standalonevst3/Tarnix3/Audio/MidiClockTempo.h"

namespace Meridane {
namespace Standalone {

void MidiClockTempo::OnClock(double inTimeSeconds)
{
    std::lock_guard<std::mutex> lock(mClockLock);
    if (++mClockCount < kClocksPerBeat)
        return;
    mClockCount = 0;
    const double period = inTimeSeconds - mLastBeatTime;
    mLastBeatTime = inTimeSeconds;
    if (period <= 0.0)
        return;
    // A beat lasting 0.5 seconds gives 60 / 0.5 = 120 beats per minute.
    mHistory[static_cast<size_t>(mNextIndex)] = 60.0 / period;
    mNextIndex = (mNextIndex + 1) & 3;
    float sum = 0.0f;
    for (double beat : mHistory)
        sum = static_cast<float>(sum + beat);
    mTempo.store(sum * 0.25f, std::memory_order_relaxed);
}

}  // namespace Standalone
}  // namespace Meridane
