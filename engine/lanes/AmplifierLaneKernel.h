#pragma once
// The voice amplifier's per-sample loop over a group of voices, written once for any lane type
// (see FilterLaneKernel.h for the rules that keep it bit for bit equal to the scalar code and
// for the lane operations L provides). Included only by the per-width kernel files.

#include "engine/lanes/AmplifierLanes.h"

#ifndef TARNIX_LANE_INLINE
#define TARNIX_LANE_INLINE inline __attribute__((always_inline))
#endif

namespace TarnixEngine {
namespace Lanes {

template <class L>
struct AmplifierLaneKernel
{
    using V = typename L::V;
    using M = typename L::M;
    static constexpr int kLanes = L::kLanes;

    static TARNIX_LANE_INLINE V FlushTiny(V x)
    {
        return L::Select(L::Lt(L::Abs(x), L::Set(1e-37f)), L::Zero(), x);
    }

    static void Render(AmplifierLaneGroup& group)
    {
        const V one = L::Set(1.0f);
        const V zero = L::Zero();
        const V coefficient = L::Set(group.mCoefficient);
        const V complement = L::Set(1.0f - group.mPole);
        const V pole = L::Set(group.mPole);
        const V gain = L::Set(group.mGain);
        const V scale = L::Set(group.mScale);
        const V target = L::Load(group.mTarget);
        // A target of exactly 0 lets m decay to 0 and scales by m rather than m + 1.
        const M fading = L::Eq(target, zero);
        V m = L::Load(group.mLevel);
        V z = L::Load(group.mDcState);
        for (int i = 0; i < group.mFrames; ++i)
        {
            const int at = i * kLanes;
            const V e = L::Load(group.mEnvelope + at);
            const V amplitude = L::Select(L::Gt(e, one), one, L::Select(L::Gt(e, zero), e, zero));
            m = m - (m - target) * coefficient;
            m = L::Select(L::And(fading, L::Lt(m, L::Set(1e-11f))), zero, m);
            V a = amplitude * L::Select(fading, m, m + one);
            a = L::Select(L::Gt(a, zero), a, zero);

            const V x = L::Load(group.mAudio + at);
            z = FlushTiny(x * complement + z * pole);
            V out = (x - z) * a * gain * scale;
            if (group.mFlushOutput)
                out = FlushTiny(out);
            L::Store(group.mOutput + at, out);
        }
        L::Store(group.mLevel, m);
        L::Store(group.mDcState, z);
    }
};

}  // namespace Lanes
}  // namespace TarnixEngine
