/*
 * Fills a synthesizer program record with default settings, brings loosely stored values onto
 * fixed steps, and derives from the settings a few scores that describe the sound. LoadDefaults
 * leaves a negative mark in mLfoWaveExt that ResolveLfoWaveExt later replaces with a value.
 * ComputeCharacteristics stores its scores in mCharacteristics, and GetCharacteristics and
 * GetCharacteristicsText read that array without refreshing it, so it has to run again after a
 * change of settings.
 */
#include "engine/processor/ProgramRecord.h"

#include "engine/types/EngineTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Meridane {
namespace Processor {

namespace {

constexpr float kOneThird = 0.33333334f;

// Exactly 0.5 counts as off.
void SnapToSwitch(float& v)
{
    v = v > 0.5f ? 1.0f : 0.0f;
}

// For a control with three positions: 0.2 becomes 0, 0.4 becomes 0.5 and 0.9 becomes 1.
void SnapToThirds(float& v)
{
    if (v < 0.33333331f)
        v = 0.0f;
    else if (v > 0.66666663f)
        v = 1.0f;
    else
        v = 0.5f;
}

// Makes a switch and its level agree. Off forces the level to 0; on with a level of 0.01 or less
// turns the switch off and leaves that small level as it is.
void SnapOnLevelPair(float& on, float& level)
{
    if (on < 0.5f)
        level = 0.0f;
    else if (level <= 0.01f)
        on = 0.0f;
}

}  // namespace

void ProgramRecord::LoadDefaults()
{
    // Seven bytes are the six letters and the terminating zero.
    std::memcpy(mName, "defaut", 7);

    mRangeOsc1 = mRangeOsc2 = mRangeOsc3 = 0.5f;
    mWaveOsc1 = mWaveOsc2 = mWaveOsc3 = 0.5f;
    mWidthOsc1 = mWidthOsc2 = mWidthOsc3 = 0.5f;
    mAccordOsc2 = mAccordOsc3 = 0.5f;
    mKeybOsc3 = mModulOsc = mSynchroOsc1 = 0.0f;
    mOnOsc1 = mOnOsc2 = 1.0f;
    mOnOsc3 = mOnNoise = mOnExt = mOnRose = 0.0f;
    mModulFiltre = mKeybFollow1On = mKeybFollow2On = mModeZone = 0.0f;
    mModeLegato = mPolyOn = mUnissonOn = 0.0f;
    mNbrVoies = 1.0f;
    mSoftDist = 0.0f;
    mMixeModulation = 0.0f;
    mFineOsc2 = mFineOsc3 = 0.5f;
    mLevelOsc1 = mLevelOsc2 = mLevelOsc3 = mLevelNoise = mLevelExt = 0.5f;
    mCutOff = 0.5f;
    mEmphasis = 0.0f;
    mAmount = 0.5f;
    mTempsAttaqueVcf = 0.0f;
    mTempsDecayVcf = mLevelSustainVcf = 0.5f;
    mTempsAttaqueVca = 0.0f;
    mTempsDecayVca = mLevelSustainVca = 0.5f;
    // The fields are output, input and amount, the order that the element bases 0, 4 and 8 of the
    // parameter table rely on.
    for (ModRouteSlot& route : mRoutes)
        route = {kNoRouteOutput, kNoRouteInput, 0.5f};
    mLfoRate = 0.5f;
    mLfoWave = mLfoSync = 0.0f;
    mVolume = mPortamento = mTune = 0.5f;
    mDetuneVoies = 0.0f;
    mOnGlide = mOnRelease = mPedalGlide = mPedalRelease = 0.0f;
    mSpeedChorus = mDepthChorus = mDryWetChorus = 0.5f;
    mOnChorus = mTypeChorus = 0.0f;
    mSpeedDelaiLeft = mDepthDelaiLeft = mSpeedDelaiRight = mDepthDelaiRight = 0.5f;
    mDryWetDelai = 0.0f;
    mOnDelai = 1.0f;
    mSyncDelai = 0.0f;
    mPitchWheelControl = 0.5f;
    mModulationWheelControl = mFootWheelControl = 0.0f;
    mArpMode = mArpSpeed = mArpSync = mArpHold = mArpOctave = mArpPlay = mArpRepeat = 0.0f;
    mTrappeModul = 0.0f;
    mPitchBendCoarse = mPitchBendActif = 1.0f;
    mOnA440 = 0.0f;
    mKeybOsc2 = 1.0f;
    mReservedSwitch = 0.0f;
    mFormantDryWet = mFormantQ = mFormantListenerX = mFormantListenerY = 0.5f;
    mFormantVowels[0] = {0.5f, 0.1f};  // A
    mFormantVowels[1] = {0.8f, 0.4f};  // E
    mFormantVowels[2] = {0.7f, 0.7f};  // I
    mFormantVowels[3] = {0.3f, 0.7f};  // O
    mFormantVowels[4] = {0.2f, 0.4f};  // U
    mOnFormantFilter = 0.0f;
    mFormantLfoRate = 0.0f;
    mFormantLfoOn = 1.0f;
    mOnMotionRecorder = 0.0f;
    for (CurveBlock& curve : mCurves)
    {
        // All points at zero is the state CurveHasData reports as empty.
        std::fill(std::begin(curve.mPoints), std::end(curve.mPoints), 0.0f);
        curve.mDest = kNoRouteOutput;
        curve.mStart = -1.0f;
        curve.mStop = 1.0f;
        curve.mLeft = 0.0f;
        curve.mRight = 1.0f;
        curve.mLoop = 0.0f;
        curve.mQuant = 0.0f;
        curve.mSpeed = 0.5f;
        curve.mRead = 1.0f;
        curve.mWrite = 0.0f;
        curve.mAmount = 1.0f;
    }
    mReserved7180 = 0.0f;
    // Negative means not set yet, and ResolveLfoWaveExt tests for it.
    mLfoWaveExt = -1.0f;
    mAftertouchControl = 0.0f;
    mMotionRecStartStop = 0.0f;
    mOverloadOn = 0.0f;
}

// Derives the value from mLfoWave when it is still negative: 0.5 gives about 0.4286. Once a value
// of 0 or more is in place, further calls change nothing.
void ProgramRecord::ResolveLfoWaveExt()
{
    if (!(mLfoWaveExt < 0.0f))
        return;
    const float derived = mLfoWave * 0.85714287f;
    // A full mLfoWave of 1.0 reaches the limit and is stored 0.01 below it.
    mLfoWaveExt = derived >= 0.85714287f ? 0.84714288f : derived;
}

void CurveBlock::ClampPoints()
{
    for (float& point : mPoints)
        point = TarnixEngine::ClampCurvePoint(point);
}

// An index out of range counts as empty. A curve recorded entirely at zero cannot be told from an
// unused one.
bool ProgramRecord::CurveHasData(int curve) const
{
    if (curve < 0 || curve >= kCurveCount)
        return false;
    const CurveBlock& block = mCurves[curve];
    return std::any_of(std::begin(block.mPoints), std::end(block.mPoints),
                       [](float p) { return p != 0.0f; });
}

void ProgramRecord::SnapLegacyValues()
{
    // The switches are snapped before the pairs below. With a switch at exactly 0.5, snapping
    // first gives 0 and clears its level; the pair step alone would keep the level.
    SnapToSwitch(mKeybOsc2);
    SnapToSwitch(mReservedSwitch);
    for (float* v :
         {&mKeybOsc3, &mModulOsc, &mSynchroOsc1, &mOnOsc1, &mOnOsc2, &mOnOsc3, &mOnNoise})
        SnapToSwitch(*v);
    // This switch has a middle position, so it is not reduced to on and off.
    SnapToThirds(mOnExt);
    for (float* v : {&mOnRose, &mModulFiltre, &mKeybFollow1On, &mKeybFollow2On, &mPolyOn,
                     &mUnissonOn, &mSoftDist, &mArpPlay, &mTrappeModul})
        SnapToSwitch(*v);
    SnapOnLevelPair(mOnOsc1, mLevelOsc1);
    SnapOnLevelPair(mOnOsc2, mLevelOsc2);
    SnapOnLevelPair(mOnOsc3, mLevelOsc3);
    SnapOnLevelPair(mOnNoise, mLevelNoise);
}

// Adds up the amounts of the routes that lead to one destination and have an input. The sum is not
// limited and can exceed 1.
float ProgramRecord::RouteAmountTo(int destination) const
{
    float sum = 0.0f;
    for (int r = 0; r < kParameterRouteCount; ++r)
    {
        const ModRouteSlot& route = mRoutes[r];
        // An exact float comparison: a stored output that is not a whole number matches no
        // destination.
        if (route.mOutput == static_cast<float>(destination) && route.mInput != kNoRouteInput)
            sum += route.mAmount;
    }
    return sum;
}

void ProgramRecord::ComputeCharacteristics()
{
    float* c = mCharacteristics;
    c[kLong] = TarnixEngine::ClampUnit(std::max(mTempsAttaqueVca, mTempsDecayVca));
    c[kBrilliant] = TarnixEngine::ClampUnit(mCutOff);
    c[kNoisy] = TarnixEngine::ClampUnit(mLevelNoise);
    c[kFast] = TarnixEngine::ClampUnit(1.0f - mTempsAttaqueVca);
    c[4] = 0.0f;
    c[kWaveform] = TarnixEngine::ClampUnit((mWaveOsc2 + mWaveOsc1 + mWaveOsc3) * kOneThird);

    int active = 0;
    int modulated = 0;
    auto countOscillator = [&](float level, float routedAmount) {
        // Looks at the level, not the on switch; SnapLegacyValues sets the level of a switched-off
        // oscillator to 0.
        if (level > 0.3f)
        {
            ++active;
            if (routedAmount > 0.3f)
                ++modulated;
        }
    };
    // Amounts are summed before the threshold, so two routes of 0.2 make 0.4 and count as
    // modulated.
    countOscillator(mLevelOsc1, RouteAmountTo(29) + RouteAmountTo(1) + RouteAmountTo(30));
    countOscillator(mLevelOsc2, RouteAmountTo(29) + RouteAmountTo(4) + RouteAmountTo(30));
    countOscillator(mLevelOsc3, RouteAmountTo(30) + RouteAmountTo(7));
    const float anyModulated = modulated >= 1 ? 1.0f : 0.0f;
    const float severalActive = active >= 2 ? 1.0f : 0.0f;
    // Two levels above 0.3, no modulation and chorus on give (0 + 1 + 1) / 3, about 0.67.
    c[kEnsemble] = TarnixEngine::ClampUnit((anyModulated + severalActive + mOnChorus) * kOneThird);

    c[7] = 0.0f;
    c[kArpeggiator] = TarnixEngine::ClampUnit(mArpPlay);
    c[kSync] = TarnixEngine::ClampUnit((mSyncDelai + mLfoSync + mArpSync) * kOneThird);
}

// Returns six weighted scores in a new vector, so scaling them leaves the stored ones alone. Their
// order must match GetCharacteristicNames.
std::vector<float> ProgramRecord::GetCharacteristics() const
{
    const float* c = mCharacteristics;
    return {c[kLong],        c[kBrilliant],       c[kNoisy] * 0.8f,
            c[kFast] * 0.9f, c[kWaveform] * 0.6f, c[kEnsemble] * 0.3f};
}

std::string ProgramRecord::GetCharacteristicsText(float scale) const
{
    std::vector<float> values = GetCharacteristics();
    ScaleValues(values, scale);
    return FormatValueList(values);
}

void ProgramRecord::ScaleValues(std::vector<float>& values, float scale)
{
    for (float& v : values)
        v *= scale;
}

std::string ProgramRecord::FormatValueList(const std::vector<float>& values)
{
    std::string text;
    char number[64];
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += ", ";
        // Exponent form with six decimals: 0.5 becomes 5.000000e-01.
        std::snprintf(number, sizeof(number), "%e", static_cast<double>(values[i]));
        text += number;
    }
    return text;
}

const char* ProgramRecord::GetCharacteristicNames()
{
    return "SALong, SABrilliant, SANoisy, SAFast, SAWaveform, SAEnsemble";
}

}  // namespace Processor
}  // namespace Meridane
