#pragma once
// Scoped flush-to-zero for one engine block.
//
// The engine renders each 44-frame block with denormal results and denormal operands treated
// as zero, so that decaying filters, envelopes and delay lines never fall into slow denormal
// arithmetic. The guard switches both modes on for the calling thread when it is built and
// gives the thread back exactly the floating-point mode it found when it goes, also when an
// exception leaves the block: the host's own mode is never changed behind its back.
//
// Audio thread; no allocation, no lock. On targets without SSE control the guard does nothing.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define TARNIX_HAS_MXCSR 1
#else
#define TARNIX_HAS_MXCSR 0
#endif

namespace Meridane {
namespace Processor {

class DenormalGuard
{
public:
    static constexpr unsigned kFlushToZero = 0x8000u;       // FTZ: denormal results become 0
    static constexpr unsigned kDenormalsAreZero = 0x0040u;  // DAZ: denormal operands read as 0

    DenormalGuard()
    {
#if TARNIX_HAS_MXCSR
        mSaved = _mm_getcsr();
        _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
#endif
    }

    ~DenormalGuard()
    {
#if TARNIX_HAS_MXCSR
        _mm_setcsr(mSaved);
#endif
    }

    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

    // The calling thread's current control word (0 where there is none); for checks.
    static unsigned GetMode()
    {
#if TARNIX_HAS_MXCSR
        return _mm_getcsr();
#else
        return 0;
#endif
    }

private:
    unsigned mSaved = 0;
};

}  // namespace Processor
}  // namespace Meridane
