#pragma once
// The processor's time-stamp counter: a cheap, monotonic tick count for measuring short
// stretches of work (an engine call) on the audio thread, calibrated once against the wall
// clock. On x86 it is the TSC; elsewhere the steady clock in nanoseconds stands in.
// Any thread; no lock, no allocation, no system call on x86.

#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Meridane {

inline std::uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
#endif
}

}  // namespace Meridane
