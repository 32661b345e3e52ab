#pragma once
// The voice filter's per-sample loop over a group of voices, written once for any lane type.
//
// Included only by the per-width kernel files, each of which instantiates it with lane
// operations of its own instruction set declared in an unnamed namespace, so that no code
// compiled for one width can stand in for another at link time. Everything here is a template
// for that reason, and nothing calls the standard library.
//
// Bit-identity with VoiceFilter::RenderVoice rests on three rules: every lane performs the
// scalar code's operations in the scalar code's order (a - b is a + (-b) exactly, which lets
// one polynomial serve every range with coefficients picked per lane); no contraction into
// fused multiply-adds (these files are compiled with -ffp-contract=off); and branches of the
// scalar code become per-lane selections with the same conditions, NaN included.
//
// The lane operations L provides: types V (the lanes) and M (a lane mask), kLanes, Set, Zero,
// Load, Store (unaligned), Abs, Sqrt, Lt, Le, Gt, Ge, Select (mask ? a : b), All (every lane of
// a mask set) and the arithmetic operators + - * / and unary minus on V.

#include "engine/lanes/FilterLanes.h"

#ifndef TARNIX_LANE_INLINE
#define TARNIX_LANE_INLINE inline __attribute__((always_inline))
#endif

namespace TarnixEngine {
namespace Lanes {

template <class L>
struct FilterLaneKernel
{
    using V = typename L::V;
    using M = typename L::M;
    static constexpr int kLanes = L::kLanes;

    struct Coefficients
    {
        V g, O, M, phi, lambda, P1, P2, P3, P4, Q, S;
    };

    struct Resonance
    {
        V k, correction, bleed, noise;
    };

    // Odd tanh approximation; the sign is selected as the scalar code does (-0 gives +0).
    static TARNIX_LANE_INLINE V Saturate(V x)
    {
        const V a = L::Abs(x);
        V y = a - L::Set(0.13519187f) * a * a - L::Set(0.10321397f) * a * a * a;
        const M first = L::Le(a, L::Set(1.0f));
        // Small signals keep every lane in the first region: one well-predicted branch.
        if (!L::All(first))
        {
            const V middle =
                ((L::Set(0.08575832f) * a - L::Set(0.5605742f)) * a + L::Set(1.2838478f)) * a -
                L::Set(0.04743774f);
            const V high = (a - L::Set(1.5091578f)) / (a - L::Set(1.4908422f));
            y = L::Select(first, y, L::Select(L::Le(a, L::Set(2.0f)), middle, high));
        }
        return L::Select(L::Lt(x, L::Zero()), -y, y);
    }

    // One polynomial for the four middle ranges, its coefficients picked per lane.
    static TARNIX_LANE_INLINE V SemitoneRatio(V t)
    {
        const M above60 = L::Gt(t, L::Set(60.0f));
        const M positive = L::Ge(t, L::Zero());
        const M aboveMinus60 = L::Gt(t, L::Set(-60.0f));
        auto pick = [&](float c60, float c0, float cMinus60, float cMinus120) {
            return L::Select(above60, L::Set(c60),
                             L::Select(positive, L::Set(c0),
                                       L::Select(aboveMinus60, L::Set(cMinus60),
                                                 L::Set(cMinus120))));
        };
        V p = pick(1.117685e-6f, 3.4927655e-8f, 1.0914892e-9f, 3.410904e-11f);
        p = p * t + pick(-0.00040077232f, -2.0458385e-6f, 2.6351432e-7f, 1.8467533e-8f);
        p = p * t + pick(0.059492134f, 0.00011073235f, 2.741021e-5f, 4.060852e-6f);
        p = p * t + pick(-4.439698f, 0.0008251113f, 0.0016253298f, 0.00045652167f);
        p = p * t + pick(165.9384f, 0.057762265f, 0.057762265f, 0.026476156f);
        p = p * t + pick(-2466.7947f, 1.0f, 1.0f, 0.6406692f);
        return L::Select(L::Ge(t, L::Set(120.0f)), L::Set(1024.0f),
                         L::Select(L::Gt(t, L::Set(-120.0f)), p, L::Set(0.0009765625f)));
    }

    static TARNIX_LANE_INLINE V CutoffCorrection(V z)
    {
        const V high =
            ((((L::Set(0.028762385f) - L::Set(0.0015038537f) * z) * z - L::Set(0.21824594f)) * z +
              L::Set(0.82997817f)) *
                 z -
             L::Set(0.6262825f)) *
                z +
            L::Set(0.73649114f);
        const V low =
            (((L::Set(0.48528138f) - L::Set(0.17157288f) * z) * z + L::Set(0.15685424f)) * z -
             L::Set(0.70710677f)) *
                z +
            L::Set(1.0f);
        return L::Select(L::Ge(z, L::Set(1.4142135f)), high, low);
    }

    static TARNIX_LANE_INLINE Resonance ResonanceOf(V argument)
    {
        Resonance r;
        r.k = L::Select(L::Gt(argument, L::Zero()), argument, L::Zero());  // NaN gives 0
        r.correction = CutoffCorrection(L::Sqrt(L::Sqrt(r.k)));
        r.bleed = L::Set(0.00125f) * r.k;
        r.noise = L::Set(0.00005f) * r.k * r.k * r.k * r.k;
        return r;
    }

    // Named rather than indexed, so that every word stays in a register.
    struct State
    {
        V u1, u2, u3, u4;  // interpolation
        V e1, e2, e3, e4;  // decimation
        V A1, A2, A3, A4;  // couplings
        V K1, K2, K3, K4;  // integrators
        V F1, F2, F3, F4;  // feedback
    };

    static TARNIX_LANE_INLINE V Stage(V previous, V& A, V& K, const Coefficients& c)
    {
        const V q = (previous + A) * c.M;
        const V y = q + K;
        K = y + q;
        const V x = Saturate(L::Set(19.230768f) * y);
        A = x * c.O - previous * c.g;
        return x;
    }

    static TARNIX_LANE_INLINE V Ladder(V input, const Coefficients& c, State& s)
    {
        V previous = Saturate((input + s.F1) * c.lambda);
        previous = Stage(previous, s.A1, s.K1, c);
        previous = Stage(previous, s.A2, s.K2, c);
        previous = Stage(previous, s.A3, s.K3, c);
        const V q = (previous + s.A4) * c.M;
        const V o = q + s.K4;
        s.K4 = o + q;
        s.A4 = Saturate(L::Set(19.230768f) * o) * c.O - previous * c.g;

        s.F1 = o * c.P1 + input * c.Q + s.F2;
        s.F2 = o * c.P2 + input * c.S + s.F3;
        s.F3 = o * c.P3 + input * c.Q + s.F4;
        s.F4 = o * c.P4 - input * c.phi;
        return o;
    }

    // Transposed direct form II of the oversampling pair.
    static TARNIX_LANE_INLINE V Chebyshev(V x, const OversamplingCoefficients& k, V& s1, V& s2,
                                          V& s3, V& s4)
    {
        const V y = L::Set(k.b0) * x + s1;
        s1 = L::Set(k.b1) * x - L::Set(k.a1) * y + s2;
        s2 = L::Set(k.b2) * x - L::Set(k.a2) * y + s3;
        s3 = L::Set(k.b1) * x - L::Set(k.a3) * y + s4;
        s4 = L::Set(k.b0) * x - L::Set(k.a4) * y;
        return y;
    }

    static TARNIX_LANE_INLINE Coefficients CoefficientsOf(V fc, const Resonance& r, V piOverRate)
    {
        Coefficients c;
        const V w = fc * piOverRate;
        const V wc = w * r.correction;
        c.g = (wc * (L::Set(0.48771492f) * wc - L::Set(0.05964078f)) + L::Set(1.0f)) * w;
        const V k = r.k;
        const V G = L::Set(1.0f) / (L::Set(1.0f) + c.g);
        c.O = c.g - L::Set(1.0f);
        const V gamma = G * c.g;
        c.M = L::Set(0.052f) * gamma;
        c.phi = gamma * gamma * gamma * gamma * k;
        c.lambda = L::Set(-19.230768f) / (L::Set(1.0f) + c.phi);
        const V r4 = c.O * G;
        c.Q = L::Set(-4.0f) * c.phi;
        c.S = L::Set(-6.0f) * c.phi;
        c.P1 = (c.Q - L::Set(4.0f) * r4) * k;
        c.P2 = (c.S - L::Set(6.0f) * r4 * r4) * k;
        c.P3 = (c.Q - L::Set(4.0f) * r4 * r4 * r4) * k;
        c.P4 = (-c.phi - r4 * r4 * r4 * r4) * k;
        return c;
    }

    template <int kFactor, bool kResonancePerSample>
    static void Run(FilterLaneGroup& group, State& state)
    {
        // A local copy that nothing else can reach, so that the stores of the output cannot
        // force the state out of the registers.
        State s = state;
        const int frames = group.mFrames;
        const V cutoffScale = L::Load(group.mCutoffScale);
        const V floor = L::Set(20.0f);
        const V limit = L::Set(group.mCutoffLimit);
        const V piOverRate = L::Set(group.mPiOverRate);
        const V inputGain = L::Set(group.mInputGain);
        const OversamplingCoefficients& k = group.mCoefficients;
        Resonance r;
        if (!kResonancePerSample)
        {
            r.k = L::Load(group.mK);
            r.correction = L::Load(group.mCorrection);
            r.bleed = L::Load(group.mBleed);
            r.noise = L::Load(group.mNoiseLevel);
        }

        for (int i = 0; i < frames; ++i)
        {
            const int at = i * kLanes;
            const V t = L::Load(group.mSemitones + at);
            V fc = SemitoneRatio(t) * cutoffScale;
            fc = L::Select(L::Ge(fc, floor), L::Select(L::Gt(fc, limit), limit, fc), floor);
            if (kResonancePerSample)
                r = ResonanceOf(L::Load(group.mResonance + at));

            const Coefficients c = CoefficientsOf(fc, r, piOverRate);
            const V x = L::Load(group.mAudio + at);
            V input = L::Load(group.mNoise + at) * L::Set(1.1641532e-11f) * r.noise +
                      L::Set(0.025f) * x + L::Set(0.025f) * r.bleed * t;

            V y;
            if (kFactor == 1)
            {
                y = Ladder(input, c, s);
            }
            else
            {
                input = input * inputGain;
                y = L::Zero();
                for (int pass = 0; pass < kFactor; ++pass)
                {
                    const V sample =
                        Chebyshev(pass == 0 ? input : L::Zero(), k, s.u1, s.u2, s.u3, s.u4);
                    const V o = Ladder(sample, c, s);
                    y = Chebyshev(o, k, s.e1, s.e2, s.e3, s.e4);
                }
            }
            L::Store(group.mOutput + at, L::Set(-145.68f) * y);
        }
        state = s;
    }

    template <int kFactor>
    static void RunFactor(FilterLaneGroup& group, State& s)
    {
        if (group.mResonancePerSample)
            Run<kFactor, true>(group, s);
        else
            Run<kFactor, false>(group, s);
    }

    // The curves lane by lane over `count` values; a last partial vector reads and writes
    // through a padded copy.
    static void EvaluateCurves(const float* x, int count, float* saturated, float* ratio,
                               float* correction)
    {
        for (int at = 0; at < count; at += kLanes)
        {
            float in[kLanes] = {};
            float out[3][kLanes];
            const int n = count - at < kLanes ? count - at : kLanes;
            for (int i = 0; i < n; ++i)
                in[i] = x[at + i];
            const V v = L::Load(in);
            L::Store(out[0], Saturate(v));
            L::Store(out[1], SemitoneRatio(v));
            L::Store(out[2], CutoffCorrection(v));
            for (int i = 0; i < n; ++i)
            {
                saturated[at + i] = out[0][i];
                ratio[at + i] = out[1][i];
                correction[at + i] = out[2][i];
            }
        }
    }

    static void Render(FilterLaneGroup& group)
    {
        const float* in = group.mState;
        State s;
        s.u1 = L::Load(in + 0 * kLanes);
        s.u2 = L::Load(in + 1 * kLanes);
        s.u3 = L::Load(in + 2 * kLanes);
        s.u4 = L::Load(in + 3 * kLanes);
        s.e1 = L::Load(in + 4 * kLanes);
        s.e2 = L::Load(in + 5 * kLanes);
        s.e3 = L::Load(in + 6 * kLanes);
        s.e4 = L::Load(in + 7 * kLanes);
        s.A1 = L::Load(in + 8 * kLanes);
        s.A2 = L::Load(in + 9 * kLanes);
        s.A3 = L::Load(in + 10 * kLanes);
        s.A4 = L::Load(in + 11 * kLanes);
        s.K1 = L::Load(in + 12 * kLanes);
        s.K2 = L::Load(in + 13 * kLanes);
        s.K3 = L::Load(in + 14 * kLanes);
        s.K4 = L::Load(in + 15 * kLanes);
        s.F1 = L::Load(in + 16 * kLanes);
        s.F2 = L::Load(in + 17 * kLanes);
        s.F3 = L::Load(in + 18 * kLanes);
        s.F4 = L::Load(in + 19 * kLanes);

        if (group.mFactor == 4)
            RunFactor<4>(group, s);
        else if (group.mFactor == 2)
            RunFactor<2>(group, s);
        else
            RunFactor<1>(group, s);

        float* out = group.mState;
        L::Store(out + 0 * kLanes, s.u1);
        L::Store(out + 1 * kLanes, s.u2);
        L::Store(out + 2 * kLanes, s.u3);
        L::Store(out + 3 * kLanes, s.u4);
        L::Store(out + 4 * kLanes, s.e1);
        L::Store(out + 5 * kLanes, s.e2);
        L::Store(out + 6 * kLanes, s.e3);
        L::Store(out + 7 * kLanes, s.e4);
        L::Store(out + 8 * kLanes, s.A1);
        L::Store(out + 9 * kLanes, s.A2);
        L::Store(out + 10 * kLanes, s.A3);
        L::Store(out + 11 * kLanes, s.A4);
        L::Store(out + 12 * kLanes, s.K1);
        L::Store(out + 13 * kLanes, s.K2);
        L::Store(out + 14 * kLanes, s.K3);
        L::Store(out + 15 * kLanes, s.K4);
        L::Store(out + 16 * kLanes, s.F1);
        L::Store(out + 17 * kLanes, s.F2);
        L::Store(out + 18 * kLanes, s.F3);
        L::Store(out + 19 * kLanes, s.F4);
    }
};

}  // namespace Lanes
}  // namespace TarnixEngine
