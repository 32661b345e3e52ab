#pragma once
// LoadMeter: what a stretch of a benchmark cost, from its making to each reading: the process's
// CPU time as a percentage of one core over the wall time, and the wake-ups per second of the
// thread that made it (its voluntary context switches: how often it slept and was woken). Linux
// only (/proc). Its clocks are also read alone (a thread's CPU time over a frame).
//
// Thread: made and read on the thread whose wake-ups it counts.

#include <time.h>

#include <chrono>
#include <fstream>
#include <string>

namespace Meridane {
namespace Bench {

class LoadMeter
{
public:
    LoadMeter() = default;

    double WallSeconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - mWallStart).count();
    }
    double CpuPercent() const { return 100.0 * (ProcessCpuSeconds() - mCpuStart) / WallSeconds(); }
    double WakeupsPerSecond() const
    {
        return static_cast<double>(VoluntarySwitches() - mSwitchesStart) / WallSeconds();
    }

    // The voluntary context switches so far of the calling thread, or of the thread whose
    // /proc status file is given.
    static long VoluntarySwitches(const std::string& statusFile = "/proc/thread-self/status")
    {
        std::ifstream status(statusFile);
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                return std::stol(line.substr(line.find(':') + 1));
        return 0;
    }
    // CPU time so far, of the whole process or of the calling thread.
    static double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }
    static double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

private:
    static double CpuSeconds(clockid_t inClock)
    {
        timespec cpu{};
        clock_gettime(inClock, &cpu);
        return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
    }

    long mSwitchesStart = VoluntarySwitches();
    double mCpuStart = ProcessCpuSeconds();
    std::chrono::steady_clock::time_point mWallStart = std::chrono::steady_clock::now();
};

}  // namespace Bench
}  // namespace Meridane
