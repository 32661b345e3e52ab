#pragma once
// MidiClockTempo: the tempo that incoming MIDI timing clocks (0xF8, 24 per beat) give.
//
// Every 24th clock closes a beat: its tempo is 60 / (time of this clock − time of the clock that
// closed the previous beat), and the tempo is the mean of the last four beat tempi (the history
// starts at 120, and the first beat is measured from time 0, so the mean settles after four
// beats). Start, stop, continue and song position change nothing.
//
// Threads: OnClock on the MIDI input threads (JUCE's inputs and the JACK port each have one;
// a lock keeps their clocks apart); GetTempo from any thread without a lock (the audio thread
// reads it for each block).

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace Meridane {
namespace Standalone {

class MidiClockTempo
{
public:
    static constexpr int kClocksPerBeat = 24;
    static constexpr float kInitialTempo = 120.0f;

    // A timing clock received at inTimeSeconds.
    void OnClock(double inTimeSeconds);
    float GetTempo() const { return mTempo.load(std::memory_order_relaxed); }

private:
    std::atomic<float> mTempo{kInitialTempo};
    std::mutex mClockLock;  // the fields below
    double mLastBeatTime = 0.0;
    std::array<double, 4> mHistory{kInitialTempo, kInitialTempo, kInitialTempo, kInitialTempo};
    int mNextIndex = 0;
    int mClockCount = 0;
};

}  // namespace Standalone
}  // namespace Meridane
