#pragma once
// Two vectors of one instruction set run as one lane type of twice the width.
//
// A lane kernel's per-sample loop is one long chain of dependent operations per lane; with two
// independent vectors in flight the processor fills the cycles one chain leaves idle. Included
// only by the per-width kernel files, with their own lane operations (see FilterLaneKernel.h),
// so each file's instances stay its own.

#ifndef TARNIX_LANE_INLINE
#define TARNIX_LANE_INLINE inline __attribute__((always_inline))
#endif

namespace TarnixEngine {
namespace Lanes {

template <class L>
struct LanePair
{
    using Half = typename L::V;
    using HalfMask = typename L::M;
    static constexpr int kHalf = L::kLanes;
    static constexpr int kLanes = 2 * L::kLanes;

    struct V
    {
        Half a, b;
        friend TARNIX_LANE_INLINE V operator+(V x, V y) { return {x.a + y.a, x.b + y.b}; }
        friend TARNIX_LANE_INLINE V operator-(V x, V y) { return {x.a - y.a, x.b - y.b}; }
        friend TARNIX_LANE_INLINE V operator*(V x, V y) { return {x.a * y.a, x.b * y.b}; }
        friend TARNIX_LANE_INLINE V operator/(V x, V y) { return {x.a / y.a, x.b / y.b}; }
        friend TARNIX_LANE_INLINE V operator-(V x) { return {-x.a, -x.b}; }
    };
    struct M
    {
        HalfMask a, b;
    };

    template <typename T>
    static TARNIX_LANE_INLINE V Set(T x)
    {
        return {L::Set(x), L::Set(x)};
    }
    static TARNIX_LANE_INLINE V Zero() { return {L::Zero(), L::Zero()}; }
    template <typename T>
    static TARNIX_LANE_INLINE V Load(const T* p)
    {
        return {L::Load(p), L::Load(p + kHalf)};
    }
    template <typename T>
    static TARNIX_LANE_INLINE void Store(T* p, V v)
    {
        L::Store(p, v.a);
        L::Store(p + kHalf, v.b);
    }
    static TARNIX_LANE_INLINE void StoreFloat(float* p, V v)
    {
        L::StoreFloat(p, v.a);
        L::StoreFloat(p + kHalf, v.b);
    }
    static TARNIX_LANE_INLINE V Abs(V x) { return {L::Abs(x.a), L::Abs(x.b)}; }
    static TARNIX_LANE_INLINE V Sqrt(V x) { return {L::Sqrt(x.a), L::Sqrt(x.b)}; }
    static TARNIX_LANE_INLINE M Lt(V x, V y) { return {L::Lt(x.a, y.a), L::Lt(x.b, y.b)}; }
    static TARNIX_LANE_INLINE M Le(V x, V y) { return {L::Le(x.a, y.a), L::Le(x.b, y.b)}; }
    static TARNIX_LANE_INLINE M Gt(V x, V y) { return {L::Gt(x.a, y.a), L::Gt(x.b, y.b)}; }
    static TARNIX_LANE_INLINE M Ge(V x, V y) { return {L::Ge(x.a, y.a), L::Ge(x.b, y.b)}; }
    static TARNIX_LANE_INLINE M Eq(V x, V y) { return {L::Eq(x.a, y.a), L::Eq(x.b, y.b)}; }
    static TARNIX_LANE_INLINE M And(M x, M y) { return {L::And(x.a, y.a), L::And(x.b, y.b)}; }
    static TARNIX_LANE_INLINE M AndNot(M x, M y)
    {
        return {L::AndNot(x.a, y.a), L::AndNot(x.b, y.b)};
    }
    static TARNIX_LANE_INLINE M Or(M x, M y) { return {L::Or(x.a, y.a), L::Or(x.b, y.b)}; }
    static TARNIX_LANE_INLINE V Select(M m, V x, V y)
    {
        return {L::Select(m.a, x.a, y.a), L::Select(m.b, x.b, y.b)};
    }
    // One branch for both halves rather than two.
    static TARNIX_LANE_INLINE bool All(M m)
    {
        return (static_cast<int>(L::All(m.a)) & static_cast<int>(L::All(m.b))) != 0;
    }
};

}  // namespace Lanes
}  // namespace TarnixEngine
