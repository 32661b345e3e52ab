/*
 * Blends five sets of formant frequencies by how near a movable listener point lies to each of
 * five vowel points on a unit square, and filters the sound with the result. For each block
 * Process turns the listener if the LFO is on, adds the averaged voice modulation, turns distances
 * into smoothed weights and gives the blended centres to the FormantBank, which does the
 * filtering. Setters store values that the next Process picks up. The listener's radius is shared
 * state: Process pulls the listener back to it, so code that moves the listener directly has to
 * refresh it.
 */
#include "engine/modules/FormantFilter.h"

#include <cmath>

namespace TarnixEngine {

namespace {
struct VowelDefaults
{
    // Centre frequencies in Hz, in the band order of the FormantBank.
    float mFormant[5];
    float mX;
    float mY;
};

// A, E, I, O, U
constexpr VowelDefaults kVowelTable[FormantFilter::kVowels] = {
    {{800.0f, 1150.0f, 2900.0f, 3900.0f, 4950.0f}, 0.5f, 0.1f},
    {{376.0f, 1200.0f, 2100.0f, 2900.0f, 4000.0f}, 0.7f, 0.3f},
    {{270.0f, 2140.0f, 2950.0f, 3900.0f, 4950.0f}, 0.6f, 0.7f},
    {{450.0f, 800.0f, 2830.0f, 3800.0f, 4950.0f}, 0.4f, 0.7f},
    {{200.0f, 1500.0f, 2100.0f, 3500.0f, 4950.0f}, 0.3f, 0.3f},
};

float Unit(float x)
{
    if (!(x > 0.0f))
        return 0.0f;  // also a NaN
    return x > 1.0f ? 1.0f : x;
}

// Only ever raises the changed flag; GetPosition is what clears it. The previous value is
// overwritten even when the coordinate stays the same.
void MoveCoordinate(float& value, float& previous, uint8_t& changed, float x)
{
    if (x != value)
        changed = 1;
    previous = value;
    value = x;
}
}  // namespace

FormantFilter::FormantFilter()
{
    for (int i = 0; i < kVowels; ++i)
    {
        VowelPoint& v = mVowels[i];
        for (int k = 0; k < 5; ++k)
            v.mFormant[k] = kVowelTable[i].mFormant[k];
        v.mX = v.mPreviousX = kVowelTable[i].mX;
        v.mY = v.mPreviousY = kVowelTable[i].mY;
        // Makes the first GetPosition of each vowel report a change.
        v.mChanged = 1;
    }
}

void FormantFilter::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f)
        return;
    mSampleRate = sampleRate;
    mBank.SetSampleRate(sampleRate);
    // The angle per block depends on the sample rate, so it is derived again from the stored LFO
    // rate.
    SetLfoRate(mLfoRate);
}

void FormantFilter::SetOn(int on)
{
    mOn = on;
    mChanged = 1;
}

void FormantFilter::SetMix(float mix)
{
    if (std::isnan(mix))
        return;
    mBank.SetMixTarget(Unit(mix));
}

void FormantFilter::SetResonance(float resonance)
{
    if (std::isnan(resonance))
        return;
    // Resonance 0 gives a width of 5.05 tenths of an octave, 0.5 gives 2.55 and 1 gives 0.05. The
    // offset keeps the width above zero, where alpha would vanish and the band would pass nothing.
    mBank.SetBandwidth((1.0f - Unit(resonance)) * 5.0f + 0.05f);
}

void FormantFilter::SetLfoRate(float rate)
{
    if (!std::isfinite(rate))
        return;
    mLfoRate = rate;
    // The angle in radians that the listener turns per Process call: at 44100 Hz a rate of 1 gives
    // 0.02, or about 314 calls for a full circle.
    const float step = rate * 882.0f / mSampleRate;
    mCos = std::cos(step);
    mSin = std::sin(step);
}

void FormantFilter::SetLfoOn(float x)
{
    mLfoOn = x > 0.5f ? 1 : 0;
}

void FormantFilter::SetPointX(int index, float x)
{
    if (!std::isfinite(x))
        return;
    if (index >= 0 && index < kVowels)
    {
        VowelPoint& v = mVowels[index];
        MoveCoordinate(v.mX, v.mPreviousX, v.mChanged, Unit(x));
    }
    else if (index == kListener)
    {
        // Stored unclamped, unlike a vowel point, because an orbit may leave the unit square;
        // UpdateWeights limits the position it works with. Without the new radius, Process would
        // drag the point back to its old distance from the centre.
        mListenerX = x;
        UpdateRadius();
    }
    else
    {
        return;
    }
    mChanged = 1;
}

void FormantFilter::SetPointY(int index, float y)
{
    if (!std::isfinite(y))
        return;
    if (index >= 0 && index < kVowels)
    {
        VowelPoint& v = mVowels[index];
        MoveCoordinate(v.mY, v.mPreviousY, v.mChanged, Unit(y));
    }
    else if (index == kListener)
    {
        mListenerY = y;
        UpdateRadius();
    }
    else
    {
        return;
    }
    mChanged = 1;
}

void FormantFilter::SetPoint(int index, float x, float y)
{
    // Both values are checked before either is stored, so a bad y cannot leave a half-moved point.
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    SetPointX(index, x);
    SetPointY(index, y);
}

// Reading a vowel point consumes its changed flag, so a second call returns false until the point
// moves again. An index from kVowels upwards yields the listener, which always reports true; a
// negative one leaves x and y untouched.
bool FormantFilter::GetPosition(int index, float& x, float& y)
{
    if (index < 0)
        return false;
    if (index < kVowels)
    {
        VowelPoint& v = mVowels[index];
        x = v.mX;
        y = v.mY;
        const bool changed = v.mChanged != 0;
        v.mChanged = 0;
        return changed;
    }
    x = mListenerX;
    y = mListenerY;
    return true;
}

bool FormantFilter::GetRadius(float& radius) const
{
    radius = mRadius;
    return true;
}

void FormantFilter::SetVoiceCounts(int voiceCount, int activeVoiceCount)
{
    // The upper limit matters because this count bounds the walk over the per-voice slots in
    // ModulationSum.
    mVoiceCount = voiceCount < 0 ? 0 : (voiceCount > kMaxVoices ? kMaxVoices : voiceCount);
    mActiveVoiceCount = activeVoiceCount < 0 ? 0 : activeVoiceCount;
}

// Takes the voice's first free slot and returns 1 on bad arguments or when the slots are full. The
// pointer is kept and read at every modulated block, so the signal must outlive the connection.
int FormantFilter::Connect(int input, ModulationSignal* signal, int voice, int key)
{
    if ((input != kInputX && input != kInputY) || voice < 0 || voice >= kMaxVoices || !signal)
        return 1;
    ModulationInput& target = input == kInputX ? mInputX : mInputY;
    for (Slot& slot : target.mSlots[voice])
    {
        if (!slot.mSignal)
        {
            slot.mSignal = signal;
            slot.mKey = key;
            ++target.mCount;
            return 0;
        }
    }
    return 1;
}

void FormantFilter::Disconnect(int input, int voice, int key)
{
    if ((input != kInputX && input != kInputY) || voice < 0 || voice >= kMaxVoices)
        return;
    ModulationInput& target = input == kInputX ? mInputX : mInputY;
    // The loop does not stop at the first match, because Connect accepts the same key more than
    // once.
    for (Slot& slot : target.mSlots[voice])
    {
        if (slot.mSignal && slot.mKey == key)
        {
            slot.mSignal = nullptr;
            slot.mKey = -1;
            if (target.mCount > 0)
                --target.mCount;
        }
    }
}

float FormantFilter::GetBandCentre(int band) const
{
    return (band >= 0 && band < FormantBank::kBands) ? mBank.GetCentre(band) : 0.0f;
}

void FormantFilter::UpdateRadius()
{
    const float b = mListenerX - 0.5f;
    const float c = mListenerY - 0.5f;
    mRadius = std::sqrt(b * b + c * c);
}

float FormantFilter::ModulationSum(const ModulationInput& input) const
{
    float sum = 0.0f;
    if (input.mCount == 0)
        return sum;
    for (int voice = 0; voice < mVoiceCount; ++voice)
        for (const Slot& slot : input.mSlots[voice])
            if (slot.mSignal && slot.mSignal->mData)
                sum += slot.mSignal->mData[0];
    return sum;
}

void FormantFilter::UpdateWeights()
{
    const float ex = Unit(mEffectiveX);
    const float ey = Unit(mEffectiveY);
    float sum = 0.0f;
    for (int i = 0; i < kVowels; ++i)
    {
        const float dx = ex - Unit(mVowels[i].mX);
        const float dy = ey - Unit(mVowels[i].mY);
        const float h = dx * dx + dy * dy;
        const float nearness = h < 1.0f ? 1.0f - h : 0.0f;
        // The high power makes the nearest vowel dominate: a distance of 0.2 gives 0.96^32, about
        // 0.27, while 0.5 gives 0.75^32, about 0.0001. The added 1e-18 keeps the sum above zero
        // when every point is at least 1 away; the weights then come out as 0.2 each instead of 0
        // / 0.
        float w = std::pow(nearness + 1e-18f, 32.0f) + 1e-18f;
        if (std::fabs(w) <= 1e-27f)
            w = 0.0f;
        mTargetWeight[i] = w;
        sum += w;
    }
    for (float& w : mTargetWeight)
        w /= sum;
}

void FormantFilter::Process(const float* leftIn, const float* rightIn, float* leftOut,
                            float* rightOut, int frames)
{
    if (!mOn)
    {
        // In-place buffers already hold the dry signal, so only separate ones are copied.
        if (leftOut != leftIn)
            for (int k = 0; k < frames; ++k)
                leftOut[k] = leftIn[k];
        if (rightOut != rightIn)
            for (int k = 0; k < frames; ++k)
                rightOut[k] = rightIn[k];
        UpdateRadius();
        mChanged = 1;
        return;
    }

    float b = mListenerX - 0.5f;
    float c = mListenerY - 0.5f;
    if (mLfoOn)
    {
        // Each line uses the freshest value, which keeps the circle closed.
        b = mCos * b - mSin * c;
        c = mSin * b + mCos * c;
    }
    const float d = std::sqrt(b * b + c * c);
    // Rescaling holds the orbit at its radius: with mCos 0.8 and mSin 0.6 an offset of (0.3, 0)
    // turns into (0.24, 0.144), about 0.28 long, and is stretched back to 0.3. A listener at the
    // exact centre has no direction to scale, hence the factor 1.
    const float e = d != 0.0f ? mRadius / d : 1.0f;
    mListenerX = e * b + 0.5f;
    mListenerY = e * c + 0.5f;
    UpdateRadius();
    mChanged = 1;

    mEffectiveX = mListenerX;
    mEffectiveY = mListenerY;
    // Dividing by the active voices makes the offset an average, so 0.2 and 0.4 from two voices
    // shift the listener by 0.3. With none active the division is skipped.
    if (mActiveVoiceCount != 0)
    {
        const float n = static_cast<float>(mActiveVoiceCount);
        mEffectiveX = Unit(mListenerX + ModulationSum(mInputX) / n);
        mEffectiveY = Unit(mListenerY + ModulationSum(mInputY) / n);
    }

    if (mChanged)
        UpdateWeights();
    for (int i = 0; i < kVowels; ++i)
        mWeight[i] += (mTargetWeight[i] - mWeight[i]) * mWeightSmoothing;

    for (int k = 0; k < FormantBank::kBands; ++k)
    {
        float f = 0.0f;
        for (int i = 0; i < kVowels; ++i)
            f += mWeight[i] * mVowels[i].mFormant[k];
        // Called for every band in every block, which also brings new bandwidths and sample rates
        // into the bank's targets. Equal weights on the first and third vowels alone would put
        // band 0 at (800 + 270) / 2 = 535 Hz.
        mBank.SetCentre(k, f);
    }
    mBank.Process(leftIn, rightIn, leftOut, rightOut, frames);
}

}  // namespace TarnixEngine
