/*
 * Renders a resonant four-stage ladder lowpass with saturating stages for each voice, one block at
 * a time. Connect and HandleCommand store signal pointers and settings; Process reads them,
 * advances drift and noise, and renders voices singly through RenderVoice or side by side through
 * RenderLaneGroup. Both paths begin with GetBlockInputs, start from the voice's LadderState and
 * store the new state back for the next block. Drift and noise are shared by the voices, so the
 * order in which voices draw from them affects the result. GetSource hands out an output only
 * after a successful Init, and Process renders only while a consumer is registered.
 */
#include "engine/modules/VoiceFilter.h"

#include "engine/types/BufferGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarnixEngine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kNoiseSeed1 = 0x67452301u;
constexpr uint32_t kNoiseSeed2 = 0xEFCDAB89u;
// Brings a signed 32-bit noise word to about +-0.025, the same scale RenderVoice gives an audio
// sample of +-1.
constexpr float kNoiseScale = 1.1641532e-11f;  // 0.025 / 2^31
constexpr float kStageScale = 19.230768f;      // 1 / 0.052
// Negative because lambda inverts the signal on its way into the ladder. With the input factor
// 0.025, the small-signal gain without resonance or oversampling is 0.025 x 145.68 = 3.642.
constexpr float kOutputScale = -145.68f;

// The body of VoiceFilter::Saturate, kept here so that the ladder's per-sample loop inlines it.
inline float SaturateSample(float x)
{
    // An odd-symmetric approximation of tanh in three pieces that meet at 0.7616 for |x| = 1 and
    // at 0.9640 for |x| = 2. The last piece tends to 1, so large finite inputs stay bounded.
    // Changing one piece alone would put a step into the curve.
    const float a = std::fabs(x);
    float y;
    if (a <= 1.0f)
        y = a - 0.13519187f * a * a - 0.10321397f * a * a * a;
    else if (a <= 2.0f)
        y = ((0.08575832f * a - 0.5605742f) * a + 1.2838478f) * a - 0.04743774f;
    else
        y = (a - 1.5091578f) / (a - 1.4908422f);
    return x < 0.0f ? -y : y;
}

inline float PositiveOrZero(float x)
{
    return x > 0.0f ? x : 0.0f;  // also maps NaN to 0
}

// Everything that follows from the resonance argument. It is set once per block when the resonance
// is constant, otherwise for each sample.
struct Resonance
{
    // Feedback gain, never negative. A linear four-stage ladder starts to oscillate by itself at
    // 4.
    float k = 0.0f;
    // Scales w only inside the warping term of LadderAt; 1 leaves it unchanged.
    float correction = 1.0f;
    // Share of the semitone offset that leaks into the audio input. At k = 4 it is 0.005, so an
    // offset of 108 semitones adds as much as an audio sample of 0.54.
    float bleed = 0.0f;
    // Noise level, which rises with the fourth power of k: 0.00005 at k = 1 and 0.0128 at k = 4.
    float noise = 0.0f;

    void Set(float value)
    {
        k = PositiveOrZero(value);
        // The double square root is the fourth root of k, the argument the correction curve is
        // written for. PositiveOrZero has to come first, since a negative k would give NaN here.
        correction = VoiceFilter::CutoffCorrection(std::sqrt(std::sqrt(k)));
        bleed = 0.00125f * k;
        noise = 0.00005f * k * k * k * k;
    }
};

// Per-sample ladder coefficients.
struct Ladder
{
    // g, O and M drive the four stages; phi and lambda solve the feedback within the current
    // sample; P1 to P4 weigh earlier outputs, while Q, S and phi weigh earlier inputs.
    float g, O, M, phi, lambda, P1, P2, P3, P4, Q, S;
};

// The ladder's coefficients for a sample: w = pi x cutoff / filter rate, and the resonance.
inline Ladder LadderAt(float w, const Resonance& resonance)
{
    const float wc = w * resonance.correction;
    Ladder c;
    // A polynomial close to tan(w), which the trapezoidal stages need to put the cutoff at the
    // right frequency. At the highest w, pi / 8, with correction 1 it gives 0.4130 where tan gives
    // 0.4142.
    c.g = (wc * (0.48771492f * wc - 0.05964078f) + 1.0f) * w;
    const float k = resonance.k;
    const float G = 1.0f / (1.0f + c.g);
    c.O = c.g - 1.0f;
    const float gamma = G * c.g;
    c.M = 0.052f * gamma;
    // Gain once around the loop within a single sample: gamma is the instant gain of one stage,
    // and there are four in series. For g = 0.413 and k = 4, gamma is 0.292 and phi about 0.029.
    c.phi = gamma * gamma * gamma * gamma * k;
    // Dividing by 1 + phi solves the loop without a delay or iteration, exactly so for the linear
    // ladder. The factor also brings the signal to the saturation's scale and inverts it.
    c.lambda = -kStageScale / (1.0f + c.phi);
    // Each linear stage has its pole at -r. The weights 4, 6, 4, 1 below are the binomial
    // coefficients of four equal stages in series, once for their zeros (phi) and once for their
    // poles (powers of r).
    const float r = c.O * G;
    c.Q = -4.0f * c.phi;
    c.S = -6.0f * c.phi;
    c.P1 = (c.Q - 4.0f * r) * k;
    c.P2 = (c.S - 6.0f * r * r) * k;
    c.P3 = (c.Q - 4.0f * r * r * r) * k;
    c.P4 = (-c.phi - r * r * r * r) * k;
    return c;
}

// One pass through the four stages and the resolved feedback; returns the fourth stage.
inline float RunLadder(float input, const Ladder& c, float* A, float* K, float* F)
{
    // F[0] is the part of the feedback already known from earlier samples, so only the current
    // sample's share is left for lambda to resolve.
    float previous = SaturateSample((input + F[0]) * c.lambda);
    for (int n = 0; n < 3; ++n)
    {
        // One trapezoidal integrator step. For small signals A[n] equals -kStageScale x K[n], so
        // the sum is the stage's input minus its state; at higher levels A[n] carries the effect
        // of the saturation.
        const float q = (previous + A[n]) * c.M;
        const float y = q + K[n];
        K[n] = y + q;
        const float x = SaturateSample(kStageScale * y);
        A[n] = x * c.O - previous * c.g;
        previous = x;
    }
    // The fourth stage is written out because its linear value o, before saturation, is both the
    // output and the source of the feedback.
    const float q = (previous + A[3]) * c.M;
    const float o = q + K[3];
    K[3] = o + q;
    A[3] = SaturateSample(kStageScale * o) * c.O - previous * c.g;

    // Prepares the feedback for the next samples as a chain of delays. Each line reads the next
    // entry before that entry is overwritten, so the order must stay.
    F[0] = o * c.P1 + input * c.Q + F[1];
    F[1] = o * c.P2 + input * c.S + F[2];
    F[2] = o * c.P3 + input * c.Q + F[3];
    F[3] = o * c.P4 - input * c.phi;
    return o;
}

// Transposed direct form II of the Chebyshev pair; s[0..3] are its states.
inline float RunChebyshev(float x, const OversamplingCoefficients& k, float* s)
{
    // The numerator is symmetric, which is why b0 and b1 each serve two taps. The states must be
    // updated in ascending order, as each takes the old value of the next.
    const float y = k.b0 * x + s[0];
    s[0] = k.b1 * x - k.a1 * y + s[1];
    s[1] = k.b2 * x - k.a2 * y + s[2];
    s[2] = k.b1 * x - k.a3 * y + s[3];
    s[3] = k.b0 * x - k.a4 * y;
    return y;
}

// One sample through the ladder: once at the sample rate (factor 1), or `factor` times between
// the interpolating and the decimating Chebyshev filter. Returns the output at the sample rate.
inline float RunLadderPasses(float input, const Ladder& c, int factor, float inputGain,
                             const OversamplingCoefficients& coefficients,
                             VoiceFilter::LadderState& state)
{
    if (factor == 1)
        return RunLadder(input, c, state.mCoupling, state.mIntegrator, state.mFeedback);
    // Zeros are inserted between the input samples, which divides the average level by the factor;
    // this gain makes up for it.
    input *= inputGain;
    float y = 0.0f;
    for (int pass = 0; pass < factor; ++pass)
    {
        const float s = RunChebyshev(pass == 0 ? input : 0.0f, coefficients, state.mInterpolation);
        const float o = RunLadder(s, c, state.mCoupling, state.mIntegrator, state.mFeedback);
        // Only the last pass's value is kept, but the decimation filter has to run on every pass
        // so that its states see the whole signal at the higher rate.
        y = RunChebyshev(o, coefficients, state.mDecimation);
    }
    return y;
}

}  // namespace

VoiceFilter::~VoiceFilter()
{
    Free();
}

float VoiceFilter::Saturate(float x)
{
    return SaturateSample(x);
}

// Approximates 2^(t / 12) with one polynomial per 60 semitones, held at 1024 and 1 / 1024 beyond
// +-120. The pieces meet at 1 / 32, 1 and 32; between the joints the result is slightly off, for
// example about 1.97 at t = 12. NaN fails each comparison and yields 1 / 1024.
float VoiceFilter::SemitoneRatio(float t)
{
    if (t >= 120.0f)
        return 1024.0f;
    if (t > 60.0f)
        return ((((1.117685e-6f * t - 0.00040077232f) * t + 0.059492134f) * t - 4.439698f) * t +
                165.9384f) *
                   t -
               2466.7947f;
    if (t >= 0.0f)
        return ((((3.4927655e-8f * t - 2.0458385e-6f) * t + 0.00011073235f) * t + 0.0008251113f) *
                    t +
                0.057762265f) *
                   t +
               1.0f;
    if (t > -60.0f)
        return ((((1.0914892e-9f * t + 2.6351432e-7f) * t + 2.741021e-5f) * t + 0.0016253298f) * t +
                0.057762265f) *
                   t +
               1.0f;
    if (t > -120.0f)
        return ((((3.410904e-11f * t + 1.8467533e-8f) * t + 4.060852e-6f) * t + 0.00045652167f) *
                    t +
                0.026476156f) *
                   t +
               0.6406692f;
    return 0.0009765625f;
}

// Takes the fourth root of the feedback gain. The result is 1 at z = 0, dips to about 0.763 at z =
// 1 (k = 1) and is back at 1 for z = sqrt(2) (k = 4), where the two polynomials meet.
float VoiceFilter::CutoffCorrection(float z)
{
    if (z >= 1.4142135f)
        return ((((0.028762385f - 0.0015038537f * z) * z - 0.21824594f) * z + 0.82997817f) * z -
                0.6262825f) *
                   z +
               0.73649114f;
    return (((0.48528138f - 0.17157288f * z) * z + 0.15685424f) * z - 0.70710677f) * z + 1.0f;
}

int VoiceFilter::Init(const VoiceFilterCommand& command, int /*code*/, int sampleRate)
{
    Free();
    // The voice count is not taken from set-up; all voice slots start in use.
    const BufferGeometry geometry =
        BufferGeometry::Resolve(true, command.mVoiceCount, command.mBlockFrames, command.mHistory);
    mBlockFrames = geometry.mBlockFrames;
    mHistory = geometry.mHistory;
    // On failure the settings below stay untouched; GetSource then returns null and Process does
    // nothing, as both test the allocation.
    if (!mOutputs.Allocate(mHistory, mBlockFrames, 0))
        return 1;
    // Drops each voice's connections and settings along with its filter memory, so signals and
    // commands have to be sent again after Init.
    for (Voice& voice : mVoices)
        voice = Voice();
    mDriftAmount = 1.0f;
    mDriftCoefficient = kDriftCoefficient;
    mProcessing = 0;
    mClearOnce = 0;
    mConsumers = 0;
    mFreeRunning = 0;
    mVoiceCount = kMaxVoices;
    // Comes last, since it also resets the filter memory, the drift and the noise seeds.
    SetSampleRate(sampleRate > 0 ? static_cast<float>(sampleRate) : 44100.0f);
    return 0;
}

void VoiceFilter::SetSampleRate(float sampleRate)
{
    // Zero, negative, infinite and NaN rates are ignored and the previous settings stay in force.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    // The factor keeps the ladder at 160 kHz or more for the usual rates: 44.1 kHz runs at 176.4
    // kHz and 96 kHz at 192 kHz.
    if (sampleRate >= 160000.0f)
    {
        mFactor = 1;
        mCoefficients = nullptr;
    }
    else if (sampleRate >= 80000.0f)
    {
        mFactor = 2;
        mCoefficients = &kOversamplingX2;
    }
    else
    {
        mFactor = 4;
        mCoefficients = &kOversamplingX4;
    }
    mInputGain = static_cast<float>(mFactor);
    const float rate = sampleRate * static_cast<float>(mFactor);
    // One eighth of the ladder's rate, 22050 Hz at a sample rate of 44.1 kHz. It keeps w at or
    // below pi / 8, where the polynomial for g is still close to tan.
    mCutoffLimit = rate / 8.0f;
    mPiOverRate = kPi / rate;
    // The stored states belong to filters with the old coefficients, so they are not carried over.
    ResetState();
}

void VoiceFilter::ResetState()
{
    for (Voice& voice : mVoices)
        voice.mState = LadderState();
    // The drift recurrence must not start at 0, which it would never leave by itself.
    mDriftX = 0.1f;
    mDrift = 0.0f;
    // The two seeds must not both be 0, or the generator would return 0 for good.
    mNoise1 = kNoiseSeed1;
    mNoise2 = kNoiseSeed2;
}

// Clears one voice's filter memory and output. Drift and noise go on, as the other voices use them
// too.
void VoiceFilter::ResetVoice(int voice)
{
    const int v = ClampVoice(voice);
    mVoices[v].mState = LadderState();
    mOutputs.Clear(v);
}

void VoiceFilter::Free()
{
    mOutputs.Release();
}

int VoiceFilter::HandleCommand(const VoiceFilterCommand& command, int code)
{
    const int v = ClampVoice(command.mVoice);
    Voice& voice = mVoices[v];
    switch (code)
    {
    case kCommandCutoff:
        voice.mCutoff = command.mCutoff;
        voice.mEmphasis = command.mEmphasis;
        break;
    case kCommandVoiceState:
        // The output is cleared only on the change from playing to another state. The filter
        // memory is kept; ResetVoice is what clears it.
        if (command.mState != kVoicePlaying && voice.mActive)
            mOutputs.Clear(v);
        voice.mActive = command.mState == kVoicePlaying ? 1 : 0;
        break;
    case kCommandEnvelopeAmount:
        // In semitones: an amount of 1 with the envelope at 1 raises the cutoff by 108 semitones,
        // or nine octaves.
        voice.mEnvelopeAmount = command.mEnvelopeAmount * 108.0f;
        break;
    case kCommandWheelDepth:
        // The negative sign makes a positive wheel lower the cutoff: depth 1 with the wheel at 1
        // takes 60 semitones off, so 1000 Hz becomes about 31 Hz.
        voice.mWheelDepth = command.mWheelDepth * -60.0f;
        break;
    case kCommandVoiceCount:
        mVoiceCount = std::min(command.mVoiceCount, kMaxVoices);
        break;
    case kCommandFreeRunOn:
        mFreeRunning = 1;
        break;
    case kCommandFreeRunOff:
        mFreeRunning = 0;
        break;
    case kCommandDrift:
        mDriftAmount = command.mDriftAmount;
        mDriftCoefficient = command.mDriftCoefficient;
        break;
    default:
        break;
    }
    return 0;
}

// Stores the pointer without taking ownership, so the signal must stay alive until it is
// disconnected. The key matters only for the route inputs, whose slots are found by it on
// Disconnect.
int VoiceFilter::Connect(int input, const ModulationSignal* signal, int voice, int key)
{
    Voice& target = mVoices[ClampVoice(voice)];
    switch (input)
    {
    case kInputWheel:
        target.mWheel = signal;
        return 0;
    case kInputEnvelope:
        target.mEnvelope = signal;
        return 0;
    case kInputCutoffRoute:
        return target.mCutoffRoutes.Connect(signal, key);
    case kInputResonanceRoute:
        return target.mResonanceRoutes.Connect(signal, key);
    case kInputAudio:
        target.mAudio = signal;
        return 0;
    default:
        return 1;
    }
}

void VoiceFilter::Disconnect(int input, int voice, int key)
{
    Voice& target = mVoices[ClampVoice(voice)];
    switch (input)
    {
    case kInputWheel:
        target.mWheel = nullptr;
        break;
    case kInputEnvelope:
        target.mEnvelope = nullptr;
        break;
    case kInputCutoffRoute:
        target.mCutoffRoutes.Disconnect(key);
        break;
    case kInputResonanceRoute:
        target.mResonanceRoutes.Disconnect(key);
        break;
    case kInputAudio:
        target.mAudio = nullptr;
        break;
    default:
        break;
    }
}

// Each successful call registers a consumer and needs one ReleaseSource in return; Process stops
// rendering when the count reaches 0.
ModulationSignal* VoiceFilter::GetSource(int voice)
{
    if (!mOutputs.IsAllocated())
        return nullptr;
    ++mConsumers;
    mProcessing = 1;
    mClearOnce = 1;
    return &mOutputs.Signal(ClampVoice(voice));
}

void VoiceFilter::ReleaseSource()
{
    if (mConsumers > 0)
        --mConsumers;
    if (mConsumers == 0)
        mProcessing = 0;
}

void VoiceFilter::Process()
{
    if (!mOutputs.IsAllocated())
        return;
    if (!mProcessing)
    {
        // After the last consumer has left, the outputs are silenced once and later blocks cost
        // nothing. GetSource arms this again.
        if (mClearOnce)
        {
            mOutputs.ClearAll();
            mClearOnce = 0;
        }
        return;
    }

    // With lanes, the voices are first listed in order with their share of the drift and of
    // the noise, then rendered in groups; otherwise each is rendered as it comes.
    const bool lanes = mLaneWidth > Lanes::kScalar && mBlockFrames <= kBlockSize;
    int listed = 0;
    for (int v = 0; v < mVoiceCount; ++v)
    {
        Voice& voice = mVoices[v];
        if (voice.mActive || mFreeRunning)
        {
            if (voice.mAudio != nullptr && voice.mAudio->mData != nullptr)
            {
                mOutputs.ShiftHistory(v);
                // The drift is shared by all voices and advances once per rendered voice.
                mDriftX = 4.0f * mDriftX * (1.0f - mDriftX);
                // 0 is a fixed point of the recurrence and 1 leads straight to it, so both are
                // moved slightly inwards to keep the drift going.
                if (mDriftX == 0.0f)
                    mDriftX = 0.000001f;
                else if (mDriftX == 1.0f)
                    mDriftX = 0.999999f;
                // Smooths the chaotic value, mapped to -1..1, with a one-pole filter. From the
                // reset state x goes from 0.1 to 0.36, so the first target is 0.28.
                mDrift -= (mDrift - (1.0f - 2.0f * mDriftX)) * mDriftCoefficient;
                const float cutoffScale = (mDrift * mDriftAmount + 1.0f) * voice.mCutoff;
                if (lanes)
                {
                    mRenderVoice[listed] = v;
                    mRenderScale[listed] = cutoffScale;
                    // The noise is drawn here, voice by voice, because lanes would need it
                    // interleaved. Each voice thus gets the same words as when it is rendered
                    // singly.
                    for (int i = 0; i < mBlockFrames; ++i)
                        mRenderNoise[listed][i] = NextNoise();
                    ++listed;
                }
                else
                {
                    RenderVoice(v, cutoffScale, nullptr);
                }
            }
            // Set even when no audio is connected, so that the first block after the voice stops
            // clears its output, and later ones do not repeat it.
            voice.mRendered = 1;
        }
        else if (voice.mRendered)
        {
            mOutputs.Clear(v);
            voice.mRendered = 0;
        }
    }

    for (int first = 0; first < listed;)
    {
        const Lanes::GroupShape& shape = mGroups.Next(listed - first);
        // A voice left over from the lane groups takes the scalar path, but with the noise already
        // drawn for it; drawing again would shift the sequence for later voices.
        if (shape.mWidth == Lanes::kScalar)
            RenderVoice(mRenderVoice[first], mRenderScale[first], mRenderNoise[first]);
        else
            RenderLaneGroup(first, shape);
        first += shape.mCount;
    }
}

float VoiceFilter::NextNoise()
{
    // The word is taken before the generator advances, so the first one after a reset is the
    // second seed.
    const int32_t noise = static_cast<int32_t>(mNoise2);
    mNoise1 ^= mNoise2;
    mNoise2 += mNoise1;
    return static_cast<float>(noise);
}

// Sums the block-constant routes into one value and lists the data of the per-sample ones, so the
// sample loops visit only routes that change. It adds to what is there and therefore needs a fresh
// object.
inline void VoiceFilter::SplitRoutes::Take(const RouteSlots& routes)
{
    for (int s = 0; s < kInputSlots; ++s)
    {
        const ModulationSignal* route = routes.mSignal[s];
        if (route == nullptr)
            continue;
        if (route->mRateFlag != 0)
            mBlockSum += route->mData[0];
        else
            mPerSample[mPerSampleCount++] = route->mData;
    }
}

// The voice must have an audio signal, which Process checks before rendering. The result points
// into the signals' data and is built anew for each block.
VoiceFilter::BlockInputs VoiceFilter::GetBlockInputs(const Voice& voice) const
{
    // Block-constant inputs count with their first value; per-sample ones sample by sample.
    BlockInputs inputs;
    inputs.mCutoffRoutes.Take(voice.mCutoffRoutes);
    float cutoffOffset = 108.0f * inputs.mCutoffRoutes.mBlockSum;

    const ModulationSignal* wheel = voice.mWheel;
    inputs.mWheelDepth = voice.mWheelDepth;
    if (wheel != nullptr && wheel->mRateFlag == 0)
        inputs.mWheel = wheel->mData;
    else if (wheel != nullptr)
        cutoffOffset += voice.mWheelDepth * wheel->mData[0];
    inputs.mCutoffOffset = cutoffOffset;

    if (voice.mEnvelope != nullptr)
    {
        inputs.mEnvelope = voice.mEnvelope->mData;
        // A step of 0 makes the sample loop read the first value again and again, which spares it
        // a branch on the signal's rate.
        inputs.mEnvelopeStep = voice.mEnvelope->mRateFlag == 0 ? 1 : 0;
        inputs.mEnvelopeAmount = voice.mEnvelopeAmount;
    }

    inputs.mResonanceRoutes.Take(voice.mResonanceRoutes);
    inputs.mEmphasis = voice.mEmphasis;

    inputs.mAudio = voice.mAudio->mData;
    inputs.mAudioStep = voice.mAudio->mRateFlag == 0 ? 1 : 0;
    return inputs;
}

inline float VoiceFilter::BlockInputs::SemitonesAt(int i) const
{
    float t = mCutoffOffset;
    if (mEnvelope != nullptr)
        t += mEnvelopeAmount * mEnvelope[i * mEnvelopeStep];
    for (int r = 0; r < mCutoffRoutes.mPerSampleCount; ++r)
        t += 108.0f * mCutoffRoutes.mPerSample[r][i];
    if (mWheel != nullptr)
        t += mWheelDepth * mWheel[i];
    return t;
}

inline float VoiceFilter::BlockInputs::ResonanceArgumentAt(int i) const
{
    float sum = mResonanceRoutes.mBlockSum;
    for (int r = 0; r < mResonanceRoutes.mPerSampleCount; ++r)
        sum += mResonanceRoutes.mPerSample[r][i];
    // A route sum of 1 adds 5.33 to the feedback gain, past the onset of self-oscillation.
    // Negative results are allowed here, as Resonance::Set raises them to 0.
    return 5.33f * sum + mEmphasis;
}

void VoiceFilter::RenderVoice(int v, float cutoffScale, const float* noise)
{
    const BlockInputs inputs = GetBlockInputs(mVoices[v]);
    const bool resonancePerSample = inputs.ResonancePerSample();
    Resonance resonance;
    if (!resonancePerSample)
        resonance.Set(inputs.BlockResonanceArgument());

    // The loop works on local copies of the state and the settings: the output's stores cannot
    // reach them, so they stay in registers.
    LadderState state = mVoices[v].mState;
    const float cutoffLimit = mCutoffLimit;
    const float piOverRate = mPiOverRate;
    const int factor = mFactor;
    const float inputGain = mInputGain;
    const OversamplingCoefficients coefficients =
        mCoefficients != nullptr ? *mCoefficients : OversamplingCoefficients{};
    float* out = mOutputs.Block(v);
    for (int i = 0; i < mBlockFrames; ++i)
    {
        const float t = inputs.SemitonesAt(i);
        // The limits apply to the final frequency only; t itself goes on unlimited into the leak
        // term of the input.
        const float fc = SafeClamp(SemitoneRatio(t) * cutoffScale, 20.0f, cutoffLimit);
        if (resonancePerSample)
            resonance.Set(inputs.ResonanceArgumentAt(i));
        const Ladder c = LadderAt(fc * piOverRate, resonance);

        // A word is drawn for each sample even when the noise level is 0, so the shared sequence
        // does not depend on the resonance.
        const float noiseWord = noise != nullptr ? noise[i] : NextNoise();
        const float x = inputs.mAudio[i * inputs.mAudioStep];
        const float input =
            noiseWord * kNoiseScale * resonance.noise + 0.025f * x + 0.025f * resonance.bleed * t;
        out[i] = kOutputScale * RunLadderPasses(input, c, factor, inputGain, coefficients, state);
    }
    // Without this the next block would start from the old filter memory and click at the
    // boundary.
    mVoices[v].mState = state;
}

// Fills one lane per voice, runs the kernel over the whole group and hands outputs and states
// back. The group may have more lanes than voices; the rest are spare.
void VoiceFilter::RenderLaneGroup(int first, const Lanes::GroupShape& shape)
{
    const int count = shape.mCount;
    const int lanes = shape.mLanes;
    Lanes::FilterLaneGroup& group = mLaneGroup;
    group.mLanes = lanes;
    group.mFrames = mBlockFrames;
    group.mFactor = mFactor;
    group.mInputGain = mInputGain;
    group.mCutoffLimit = mCutoffLimit;
    group.mPiOverRate = mPiOverRate;
    group.mCoefficients = mCoefficients != nullptr ? *mCoefficients : OversamplingCoefficients{};

    // Resonance is computed per sample for the whole group when any voice needs it.
    BlockInputs inputs[Lanes::kMaxGroup];
    bool resonancePerSample = false;
    // A separate pass, because FillLane has to know whether any voice in the group needs
    // per-sample resonance before it fills the first lane.
    for (int lane = 0; lane < count; ++lane)
    {
        inputs[lane] = GetBlockInputs(mVoices[mRenderVoice[first + lane]]);
        resonancePerSample = resonancePerSample || inputs[lane].ResonancePerSample();
    }
    group.mResonancePerSample = resonancePerSample;
    for (int lane = 0; lane < count; ++lane)
        FillLane(lane, lanes, first + lane, inputs[lane], resonancePerSample);
    for (int lane = count; lane < lanes; ++lane)
        FillSpareLane(lane, lanes);

    const Lanes::RowMover mover = Lanes::RowMoverFor(shape.mWidth);
    mover.mGather(group.mSemitoneRows, lanes, mBlockFrames, group.mSemitones);
    mover.mGather(group.mAudioRows, lanes, mBlockFrames, group.mAudio);
    mover.mGather(group.mNoiseRows, lanes, mBlockFrames, group.mNoise);
    if (resonancePerSample)
        mover.mGather(group.mResonanceRows, lanes, mBlockFrames, group.mResonance);

    Lanes::FilterLaneKernelFor(shape.mWidth, lanes)(group);

    mover.mScatter(group.mOutput, lanes, mBlockFrames, group.mOutputRows);
    // Covers only lanes with a voice; a spare lane has no entry in the render list.
    for (int lane = 0; lane < count; ++lane)
        TakeLaneState(lane, lanes, first + lane);
}

void VoiceFilter::FillLane(int lane, int lanes, int listed, const BlockInputs& inputs,
                           bool resonancePerSample)
{
    Lanes::FilterLaneGroup& group = mLaneGroup;
    float* semitones = group.mSemitoneRow[lane];
    if (inputs.mCutoffRoutes.mPerSampleCount == 0 && inputs.mWheel == nullptr &&
        inputs.mEnvelope != nullptr && inputs.mEnvelopeStep == 1)
    {
        // The common case of SemitonesAt, in a loop the compiler vectorises.
        const float offset = inputs.mCutoffOffset;
        const float amount = inputs.mEnvelopeAmount;
        const float* envelope = inputs.mEnvelope;
        for (int i = 0; i < mBlockFrames; ++i)
            semitones[i] = offset + amount * envelope[i];
    }
    else
    {
        for (int i = 0; i < mBlockFrames; ++i)
            semitones[i] = inputs.SemitonesAt(i);
    }
    group.mSemitoneRows[lane] = semitones;
    if (inputs.mAudioStep != 0)
    {
        // Per-sample audio is read in place without a copy, so the source's data must stay valid
        // until the kernel's inputs are gathered.
        group.mAudioRows[lane] = inputs.mAudio;
    }
    else
    {
        std::fill_n(group.mAudioRow[lane], mBlockFrames, inputs.mAudio[0]);
        group.mAudioRows[lane] = group.mAudioRow[lane];
    }
    group.mNoiseRows[lane] = mRenderNoise[listed];
    group.mCutoffScale[lane] = mRenderScale[listed];
    if (resonancePerSample)
    {
        // A voice whose resonance is block-constant repeats its block value.
        float* resonance = group.mResonanceRow[lane];
        if (inputs.ResonancePerSample())
            for (int i = 0; i < mBlockFrames; ++i)
                resonance[i] = inputs.ResonanceArgumentAt(i);
        else
            std::fill_n(resonance, mBlockFrames, inputs.BlockResonanceArgument());
        group.mResonanceRows[lane] = resonance;
    }
    else
    {
        Resonance resonance;
        resonance.Set(inputs.BlockResonanceArgument());
        group.mK[lane] = resonance.k;
        group.mCorrection[lane] = resonance.correction;
        group.mBleed[lane] = resonance.bleed;
        group.mNoiseLevel[lane] = resonance.noise;
    }
    const int v = mRenderVoice[listed];
    group.mOutputRows[lane] = mOutputs.Block(v);

    const LadderState& st = mVoices[v].mState;
    // Word w of a lane lies at w x lanes + lane. With 4 lanes, mIntegrator[1] of lane 2 is word
    // 13, at index 54. TakeLaneState must use the same layout.
    for (int n = 0; n < 4; ++n)
    {
        group.mState[(0 + n) * lanes + lane] = st.mInterpolation[n];
        group.mState[(4 + n) * lanes + lane] = st.mDecimation[n];
        group.mState[(8 + n) * lanes + lane] = st.mCoupling[n];
        group.mState[(12 + n) * lanes + lane] = st.mIntegrator[n];
        group.mState[(16 + n) * lanes + lane] = st.mFeedback[n];
    }
}

void VoiceFilter::FillSpareLane(int lane, int lanes)
{
    // Silence through a neutral filter; the lane's results are dropped.
    Lanes::FilterLaneGroup& group = mLaneGroup;
    const float* zeros = group.mSpare.mZeros;
    group.mSemitoneRows[lane] = zeros;
    group.mAudioRows[lane] = zeros;
    group.mNoiseRows[lane] = zeros;
    group.mResonanceRows[lane] = zeros;
    group.mOutputRows[lane] = group.mSpare.mDiscard;
    // With zero semitones this is a plain 1000 Hz cutoff, and the values below are those
    // Resonance::Set gives for 0.
    group.mCutoffScale[lane] = 1000.0f;
    group.mK[lane] = 0.0f;
    group.mCorrection[lane] = 1.0f;
    group.mBleed[lane] = 0.0f;
    group.mNoiseLevel[lane] = 0.0f;
    // Removes what an earlier group left in this lane, so that silence in gives silence out.
    for (int w = 0; w < Lanes::kFilterStateWords; ++w)
        group.mState[w * lanes + lane] = 0.0f;
}

void VoiceFilter::TakeLaneState(int lane, int lanes, int listed)
{
    const Lanes::FilterLaneGroup& group = mLaneGroup;
    LadderState& st = mVoices[mRenderVoice[listed]].mState;
    for (int n = 0; n < 4; ++n)
    {
        st.mInterpolation[n] = group.mState[(0 + n) * lanes + lane];
        st.mDecimation[n] = group.mState[(4 + n) * lanes + lane];
        st.mCoupling[n] = group.mState[(8 + n) * lanes + lane];
        st.mIntegrator[n] = group.mState[(12 + n) * lanes + lane];
        st.mFeedback[n] = group.mState[(16 + n) * lanes + lane];
    }
}

}  // namespace TarnixEngine
