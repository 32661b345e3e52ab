/*
 * Measures the life of an object with a monotonic clock and logs the result from the destructor;
 * the start tick is read last in the constructor.
 */
#include "basictools/loader/CTiming.h"

#include "basictools/log/CLog.h"

#include <chrono>

namespace Meridane {

CTiming::CTiming(const std::string& name, bool inMilliseconds)
    : mName(name), mInMilliseconds(inMilliseconds)
{
    mStartTick = ReadTicks();
}

CTiming::~CTiming()
{
    try
    {
        // Virtual calls in a destructor resolve to this class, so a derived GetElapsed is not used
        // here.
        const int64_t elapsed = GetElapsed();
        CSingleton<CLog>::GetInstance()->Log(kLogTiming, 2, mName, " : ", elapsed, " ",
                                             GetUnitName());
    }
    catch (...)
    {
        // A destructor that may run during unwinding must not throw; the line is lost.
    }
}

int64_t CTiming::GetElapsed()
{
    mStopTick = ReadTicks();
    const int64_t ticks = mStopTick - mStartTick;
    // 25,000 ticks give 2 ms or 2,500 micros.
    return mInMilliseconds ? ticks / 10000 : ticks / 10;
}

std::string CTiming::GetUnitName() const
{
    return mInMilliseconds ? "ms" : "micros";
}

int64_t CTiming::ReadTicks()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace Meridane
