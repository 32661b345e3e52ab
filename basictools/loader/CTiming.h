#pragma once
// Scoped stopwatch: starts when constructed and, when destroyed (on normal return and on
// unwinding alike), logs "<name> : <elapsed> ms" (or "micros") in category "timing" at level 2.
// Reads a monotonic clock in 100 ns ticks. No shared state; not for the audio thread (logs).

#include <cstdint>
#include <string>

namespace Meridane {

class CTiming
{
public:
    explicit CTiming(const std::string& name, bool inMilliseconds = true);
    virtual ~CTiming();

    // Stops the clock and returns the time since construction, truncated: whole milliseconds
    // when built for milliseconds, whole microseconds otherwise.
    virtual int64_t GetElapsed();
    // "ms" or "micros".
    virtual std::string GetUnitName() const;

    // The clock, in 100 ns ticks.
    static int64_t ReadTicks();

private:
    std::string mName;
    bool mInMilliseconds;
    int64_t mStartTick = 0;
    int64_t mStopTick = 0;
};

}  // namespace Meridane
