#pragma once
// One complete sound of the instrument as the processor holds it: a fixed 7212-byte record of
// little-endian 32-bit floats at fixed offsets, twenty modulation-route slots, the program name,
// four motion-curve blocks with their recorded points, ten derived sound characteristics and a
// few control values at the end.
//
// The record's bytes are the engine's state format: the processor's state operations copy all
// 7212 bytes out and in, and a state saved by one build is read back by another, so every offset
// below is part of that format (pinned by the static_asserts). Values are stored in the range of
// their parameter (0..1 for most; the parameter table gives the exceptions).
//
// A new record is all zero (so nothing undefined ever reaches a saved state), then holds the
// factory program once LoadDefaults has run. The record has no lock; only its processor's
// operations read and write it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace Processor {

// One modulation route: destination code, source code, amount.
struct ModRouteSlot
{
    float mOutput{};
    float mInput{};
    float mAmount{};
};

// One motion curve: its recorded points, then its eleven parameters in id order.
struct CurveBlock
{
    static constexpr int kPointCount = 384;

    float mPoints[kPointCount]{};
    float mDest{};
    float mStart{};
    float mStop{};
    float mLeft{};
    float mRight{};
    float mLoop{};
    float mQuant{};
    float mSpeed{};
    float mRead{};
    float mWrite{};
    float mAmount{};

    // Limits every recorded point to -0.5..0.5 (NaN to -0.5), as the engine expects them.
    void ClampPoints();
};

// A vowel point of the vocal filter.
struct VowelPosition
{
    float mX{};
    float mY{};
};

struct ProgramRecord
{
    static constexpr size_t kSize = 7212;
    static constexpr int kRouteCount = 20;  // routes 1..8 are parameters, 9..20 are not
    static constexpr int kParameterRouteCount = 8;
    static constexpr int kCurveCount = 4;
    static constexpr int kNameSize = 50;
    static constexpr int kCharacteristicCount = 10;
    static constexpr float kNoRouteOutput = 32.0f;  // route output code: no destination
    static constexpr float kNoRouteInput = 12.0f;   // route input code: no source

    // Indices into mCharacteristics.
    enum Characteristic
    {
        kLong = 0,
        kBrilliant = 1,
        kNoisy = 2,
        kFast = 3,
        kWaveform = 5,
        kEnsemble = 6,
        kArpeggiator = 8,
        kSync = 9
    };

    // Zeroes every byte; PRESET_LOADING is thereby 0.
    ProgramRecord() = default;

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }

    // Writes the factory program. Leaves alone the reserved bytes at 96, 120, 576-587 and
    // 592-689, the name's tail after its zero byte, the characteristics, ALL_NOTES_OFF, PANIC
    // and PRESET_LOADING.
    void LoadDefaults();

    // When LFO_WAVE_EXT is negative (not set), derives it from LFO_WAVE: LFO_WAVE x 6/7, kept
    // just below the last wave zone (0.84714288 instead of 6/7 or more).
    void ResolveLfoWaveExt();

    // True when any recorded point of curve 0..3 is not 0; false for another curve number.
    bool CurveHasData(int curve) const;

    // Forces switch fields to 0 or 1 (above 0.5 is 1), ON_EXT to thirds, and makes the
    // oscillator and noise switches agree with their levels: a switch below 0.5 zeroes its
    // level, a level of 0.01 or less turns its switch off.
    void SnapLegacyValues();

    // Recomputes the ten characteristics from the record's values.
    void ComputeCharacteristics();

    // Summed amount of routes 1-8 whose output is `destination` and whose input is a source.
    float RouteAmountTo(int destination) const;

    // The six reported characteristics with their weights, read from the stored fields:
    // long, brilliant, noisy x 0.8, fast x 0.9, waveform x 0.6, ensemble x 0.3.
    std::vector<float> GetCharacteristics() const;
    // GetCharacteristics, each multiplied by `scale`, formatted by FormatValueList.
    std::string GetCharacteristicsText(float scale) const;
    static void ScaleValues(std::vector<float>& values, float scale);
    // Each value printed with "%e", joined by ", ".
    static std::string FormatValueList(const std::vector<float>& values);
    // The names of the GetCharacteristics values, in order.
    static const char* GetCharacteristicNames();

    float mRangeOsc1{};  // 0
    float mRangeOsc2{};
    float mRangeOsc3{};
    float mWaveOsc1{};  // 12
    float mWaveOsc2{};
    float mWaveOsc3{};
    float mWidthOsc1{};  // 24
    float mWidthOsc2{};
    float mWidthOsc3{};
    float mAccordOsc2{};  // 36
    float mAccordOsc3{};
    float mKeybOsc3{};  // 44
    float mModulOsc{};
    float mSynchroOsc1{};
    float mOnOsc1{};  // 56
    float mOnOsc2{};
    float mOnOsc3{};
    float mOnNoise{};
    float mOnExt{};  // 72
    float mOnRose{};
    float mModulFiltre{};
    float mKeybFollow1On{};  // 84
    float mKeybFollow2On{};
    float mModeZone{};  // 92
    float mReserved96{};
    float mModeLegato{};  // 100
    float mPolyOn{};
    float mUnissonOn{};
    float mNbrVoies{};  // 112
    float mSoftDist{};
    float mReserved120{};
    float mMixeModulation{};  // 124
    float mFineOsc2{};
    float mFineOsc3{};
    float mLevelOsc1{};  // 136
    float mLevelOsc2{};
    float mLevelOsc3{};
    float mLevelNoise{};
    float mLevelExt{};  // 152
    float mCutOff{};
    float mEmphasis{};
    float mAmount{};  // 164
    float mTempsAttaqueVcf{};
    float mTempsDecayVcf{};
    float mLevelSustainVcf{};  // 176
    float mTempsAttaqueVca{};
    float mTempsDecayVca{};
    float mLevelSustainVca{};             // 188
    ModRouteSlot mRoutes[kRouteCount]{};  // 192
    float mLfoRate{};                     // 432
    float mLfoWave{};
    float mLfoSync{};
    float mVolume{};  // 444
    float mPortamento{};
    float mTune{};
    float mDetuneVoies{};  // 456
    float mOnGlide{};
    float mOnRelease{};
    float mPedalGlide{};
    float mPedalRelease{};  // 472
    float mSpeedChorus{};
    float mDepthChorus{};
    float mDryWetChorus{};  // 484
    float mOnChorus{};
    float mTypeChorus{};
    float mSpeedDelaiLeft{};  // 496
    float mDepthDelaiLeft{};
    float mSpeedDelaiRight{};
    float mDepthDelaiRight{};
    float mDryWetDelai{};  // 512
    float mOnDelai{};
    float mSyncDelai{};
    float mPitchWheelControl{};  // 524
    float mModulationWheelControl{};
    float mFootWheelControl{};
    float mArpMode{};  // 536
    float mArpSpeed{};
    float mArpSync{};
    float mArpHold{};
    float mArpOctave{};  // 552
    float mArpPlay{};
    float mArpRepeat{};
    float mTrappeModul{};  // 564
    float mPitchBendCoarse{};
    float mPitchBendActif{};
    uint8_t mReserved576[12]{};
    float mOnA440{};  // 588
    uint8_t mReserved592[98]{};
    char mName[kNameSize]{};  // 690, zero-terminated
    float mKeybOsc2{};        // 740
    float mReservedSwitch{};  // 744, a switch without a parameter
    float mFormantDryWet{};   // 748
    float mFormantQ{};
    float mFormantListenerX{};  // 756
    float mFormantListenerY{};
    VowelPosition mFormantVowels[5]{};  // 764: A, E, I, O, U
    float mOnFormantFilter{};           // 804
    float mFormantLfoRate{};
    float mFormantLfoOn{};
    float mOnMotionRecorder{};                       // 816
    CurveBlock mCurves[kCurveCount]{};               // 820
    float mCharacteristics[kCharacteristicCount]{};  // 7140
    float mReserved7180{};
    float mLfoWaveExt{};  // 7184; negative: not set
    float mAftertouchControl{};
    float mAllNotesOff{};  // 7192
    float mPanic{};
    float mPresetLoading{};  // 7200
    float mMotionRecStartStop{};
    float mOverloadOn{};  // 7208
};

static_assert(sizeof(ModRouteSlot) == 12, "a route slot is three floats");
static_assert(sizeof(CurveBlock) == 1580, "a curve block is 384 points and 11 parameters");
static_assert(sizeof(ProgramRecord) == ProgramRecord::kSize, "the record has no padding");
static_assert(
    offsetof(ProgramRecord, mReserved96) == 96 && offsetof(ProgramRecord, mMixeModulation) == 124 &&
        offsetof(ProgramRecord, mLevelSustainVca) == 188 &&
        offsetof(ProgramRecord, mRoutes) == 192 && offsetof(ProgramRecord, mLfoRate) == 432 &&
        offsetof(ProgramRecord, mVolume) == 444 &&
        offsetof(ProgramRecord, mSpeedDelaiLeft) == 496 &&
        offsetof(ProgramRecord, mArpMode) == 536 && offsetof(ProgramRecord, mTrappeModul) == 564 &&
        offsetof(ProgramRecord, mReserved576) == 576 && offsetof(ProgramRecord, mOnA440) == 588 &&
        offsetof(ProgramRecord, mReserved592) == 592 && offsetof(ProgramRecord, mName) == 690 &&
        offsetof(ProgramRecord, mKeybOsc2) == 740 &&
        offsetof(ProgramRecord, mFormantDryWet) == 748 &&
        offsetof(ProgramRecord, mFormantVowels) == 764 &&
        offsetof(ProgramRecord, mOnFormantFilter) == 804 &&
        offsetof(ProgramRecord, mOnMotionRecorder) == 816 &&
        offsetof(ProgramRecord, mCurves) == 820 &&
        offsetof(ProgramRecord, mCharacteristics) == 7140 &&
        offsetof(ProgramRecord, mLfoWaveExt) == 7184 &&
        offsetof(ProgramRecord, mPresetLoading) == 7200 &&
        offsetof(ProgramRecord, mOverloadOn) == 7208,
    "program record offsets are the engine's state format");

}  // namespace Processor
}  // namespace Meridane
