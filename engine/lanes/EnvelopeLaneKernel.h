#pragma once
// The envelopes' per-sample stage loop over a group of voices, written once for any lane type
// of doubles (see FilterLaneKernel.h for the rules that keep it bit for bit equal to the scalar
// code). Included only by the per-width kernel files.

#include "engine/lanes/EnvelopeLanes.h"

namespace TarnixEngine {
namespace Lanes {

template <class L>
struct EnvelopeLaneKernel
{
    using V = typename L::V;
    using M = typename L::M;
    static constexpr int kLanes = L::kLanes;

    static void Render(EnvelopeLaneGroup& group)
    {
        const V zero = L::Zero();
        V level = L::Load(group.mLevel);
        V target = L::Load(group.mTarget);
        V coefficient = L::Load(group.mCoefficient);
        const V end = L::Load(group.mEnd);
        const M rising = L::Gt(L::Load(group.mRising), zero);
        const V hitLevel = L::Load(group.mHitLevel);
        const V hitTarget = L::Load(group.mHitTarget);
        const V hitCoefficient = L::Load(group.mHitCoefficient);
        const M flush = L::Gt(L::Load(group.mFlush), zero);
        const V tiny = L::Set(1e-38);
        M hitAny = L::Lt(zero, zero);  // none
        for (int i = 0; i < group.mFrames; ++i)
        {
            level = level + (target - level) * coefficient;
            const M hit =
                L::Or(L::And(rising, L::Gt(level, end)), L::AndNot(L::Lt(level, end), rising));
            level = L::Select(hit, hitLevel, level);
            target = L::Select(hit, hitTarget, target);
            coefficient = L::Select(hit, hitCoefficient, coefficient);
            hitAny = L::Or(hitAny, hit);
            level = L::Select(L::And(flush, L::Lt(L::Abs(level), tiny)), zero, level);
            L::StoreFloat(group.mOutput + i * kLanes, level);
        }
        L::Store(group.mLevel, level);
        L::Store(group.mHit, L::Select(hitAny, L::Set(1.0), zero));
    }
};

}  // namespace Lanes
}  // namespace TarnixEngine
