/*
 * Checks the program record both as raw bytes and through its typed fields. The expected bytes are
 * built from the layout table and compared with what LoadDefaults leaves, on clean and on
 * garbage-filled memory. The other tests start from a factory record, change a few fields, call
 * one method and read the result, so they depend on the factory values being right. They cover the
 * repair of old values, the search for curve data, the characteristics and the sum of route
 * amounts.
 */
#include "engine/processor/ProgramRecord.h"

#include "ProgramLayoutCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using Meridane::Processor::ProgramRecord;
using namespace ProgramLayout;

namespace {

// The factory image on top of `fill`: what LoadDefaults must leave in a record whose bytes all
// held `fill` before.
std::vector<uint8_t> FactoryImage(uint8_t fill)
{
    std::vector<uint8_t> image(ProgramRecord::kSize, fill);
    uint8_t* bytes = image.data();
    for (const Field& field : kFields)
    {
        // Fields that LoadDefaults must not touch keep `fill`, so a stray write to them shows up
        // in the comparison.
        if (field.written)
            PutFloat(bytes, field.offset, field.factory);
    }
    // Each route gets the same three floats: target, input and amount. An input of 12 is one that
    // RouteAmountTo doesn't count, so factory routes add nothing.
    for (int r = 0; r < kRouteCount; ++r)
    {
        PutFloat(bytes, kRoutesOffset + kRouteSize * r, 32.0f);
        PutFloat(bytes, kRoutesOffset + kRouteSize * r + 4, 12.0f);
        PutFloat(bytes, kRoutesOffset + kRouteSize * r + 8, 0.5f);
    }
    for (int c = 0; c < 4; ++c)
    {
        const int block = kCurvesOffset + kCurveSize * c;
        for (int p = 0; p < kCurvePoints; ++p)
            PutFloat(bytes, block + 4 * p, 0.0f);
        for (int k = 0; k < 11; ++k)
            PutFloat(bytes, block + kCurveParamsOffset + 4 * k, kCurveFactory[k]);
    }
    // Six letters and the terminator, bytes 690 to 696. The bytes behind them keep `fill`.
    std::memcpy(bytes + 690, "defaut", 7);
    return image;
}

std::unique_ptr<ProgramRecord> FactoryRecord()
{
    auto record = std::make_unique<ProgramRecord>();
    record->LoadDefaults();
    return record;
}

}  // namespace

TEST(ProgramRecord, NewRecordHoldsNoStrayBytes)
{
    auto record = std::make_unique<ProgramRecord>();
    const std::vector<uint8_t> zeros(ProgramRecord::kSize, 0);
    EXPECT_EQ(0, std::memcmp(record->Bytes(), zeros.data(), ProgramRecord::kSize));

    // A record built where garbage lay still saves clean bytes after the factory program.
    alignas(ProgramRecord) uint8_t storage[sizeof(ProgramRecord)];
    // The garbage goes in before the constructor runs. LoadDefaults skips some bytes, so only the
    // constructor can have cleared those.
    std::memset(storage, 0xAB, sizeof(storage));
    auto* placed = new (storage) ProgramRecord;
    placed->LoadDefaults();
    const std::vector<uint8_t> expected = FactoryImage(0);
    EXPECT_EQ(0, std::memcmp(placed->Bytes(), expected.data(), ProgramRecord::kSize));
}

TEST(ProgramRecord, FactoryProgramByteForByteAndUntouchedBytesKept)
{
    auto record = std::make_unique<ProgramRecord>();
    // Overwrites the zeros of construction with a value that LoadDefaults has to leave wherever it
    // doesn't write.
    std::memset(record->Bytes(), 0xAB, ProgramRecord::kSize);
    record->LoadDefaults();

    const std::vector<uint8_t> expected = FactoryImage(0xAB);
    // Goes byte by byte and stops at the first difference, so the message gives the offset to look
    // up in the table.
    for (size_t i = 0; i < ProgramRecord::kSize; ++i)
        ASSERT_EQ(expected[i], record->Bytes()[i]) << "byte " << i;

    // Spot checks of the same image through the typed fields.
    EXPECT_STREQ("defaut", record->mName);
    EXPECT_EQ(32.0f, FloatAt(record->Bytes(), 192));
    EXPECT_EQ(12.0f, FloatAt(record->Bytes(), 196));
    // The amount of the last route: 192 + 12 * 19 + 8 = 428.
    EXPECT_EQ(0.5f, FloatAt(record->Bytes(), 428));
    EXPECT_EQ(-1.0f, FloatAt(record->Bytes(), 2360));  // COURBE1_START
    EXPECT_EQ(-1.0f, record->mLfoWaveExt);
    EXPECT_EQ(0xAB, record->Bytes()[7200]);  // PRESET_LOADING left alone
}

TEST(ProgramRecord, ResolveLfoWaveExtOnlyWhenUnset)
{
    struct Case
    {
        float ext, wave, expected;
    };
    // Any negative value counts as unset, -0.25 as much as -1, and is replaced by one derived from
    // the wave. Zero counts as set: with ext 0 and wave 1 the result stays 0.
    const Case cases[] = {
        {-1.0f, 0.0f, 0.0f},         {-1.0f, 0.5f, 0.42857143f}, {-1.0f, 1.0f, 0.84714288f},
        {-0.25f, 0.5f, 0.42857143f}, {0.0f, 1.0f, 0.0f},         {0.3f, 1.0f, 0.3f},
    };
    for (const Case& c : cases)
    {
        auto record = FactoryRecord();
        record->mLfoWaveExt = c.ext;
        record->mLfoWave = c.wave;
        record->ResolveLfoWaveExt();
        EXPECT_FLOAT_EQ(c.expected, record->mLfoWaveExt) << c.ext << " " << c.wave;
    }
}

TEST(ProgramRecord, CurveHasDataLooksOnlyAtThatCurvesPoints)
{
    auto record = FactoryRecord();
    // Curves are 0 to 3. The indexes -1 and 4 lie just outside and must give false, not a read
    // beyond the array.
    for (int c = -1; c <= 4; ++c)
        EXPECT_FALSE(record->CurveHasData(c)) << c;

    // The last point of the curve, so a scan that stops early would miss it.
    record->mCurves[2].mPoints[383] = 0.25f;
    record->mCurves[1].mDest = 5.0f;  // a curve parameter is not recorded data
    EXPECT_TRUE(record->CurveHasData(2));
    EXPECT_FALSE(record->CurveHasData(1));
    EXPECT_FALSE(record->CurveHasData(3));
    EXPECT_FALSE(record->CurveHasData(4));
}

TEST(ProgramRecord, SnapLegacyValues)
{
    struct Case
    {
        const char* what;
        float onExt, onOsc1, levelOsc1, keybOsc2;
        float expOnExt, expOnOsc1, expLevelOsc1, expKeybOsc2;
    };
    // Outer switch values snap to 0, 0.5 or 1, the others to 0 or 1, with 0.5 itself going to 0.
    // In the silent-level case 0.005 survives although the switch ends at 0: a level is cleared
    // for a switch that was already off, not for one that its own low level has just turned off.
    const Case cases[] = {
        {"thirds low", 0.3f, 1.0f, 0.5f, 0.6f, 0.0f, 1.0f, 0.5f, 1.0f},
        {"thirds middle", 0.4f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f},
        {"thirds high", 0.7f, 1.0f, 0.5f, 0.51f, 1.0f, 1.0f, 0.5f, 1.0f},
        {"switch at 0.5 is off", 0.0f, 0.5f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"silent level turns the switch off", 0.0f, 1.0f, 0.005f, 0.0f, 0.0f, 0.0f, 0.005f, 0.0f},
        {"off switch silences the level", 0.0f, 0.0f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        auto record = FactoryRecord();
        record->mOnExt = c.onExt;
        record->mOnOsc1 = c.onOsc1;
        record->mLevelOsc1 = c.levelOsc1;
        record->mKeybOsc2 = c.keybOsc2;
        // With the level at zero, the results 0.5 and 1 for the switch show that this level
        // doesn't turn it off.
        record->mLevelExt = 0.0f;
        record->SnapLegacyValues();
        EXPECT_EQ(c.expOnExt, record->mOnExt) << c.what;
        EXPECT_EQ(c.expOnOsc1, record->mOnOsc1) << c.what;
        EXPECT_EQ(c.expLevelOsc1, record->mLevelOsc1) << c.what;
        EXPECT_EQ(c.expKeybOsc2, record->mKeybOsc2) << c.what;
        EXPECT_EQ(0.0f, record->mLevelExt) << "ON_EXT and LEVEL_EXT form no pair";
    }
}

TEST(ProgramRecord, CharacteristicsTextOfTheFactoryProgram)
{
    auto record = FactoryRecord();
    record->ComputeCharacteristics();
    EXPECT_EQ(
        "5.000000e-01, 5.000000e-01, 4.000000e-01, 9.000000e-01, 3.000000e-01, "
        "1.000000e-01",
        record->GetCharacteristicsText(1.0f));
    // The argument scales each value: 0.4 becomes 0.8 and 0.9 becomes 1.8, with no clamp at 1. The
    // order is that of the names checked below.
    EXPECT_EQ(
        "1.000000e+00, 1.000000e+00, 8.000000e-01, 1.800000e+00, 6.000000e-01, "
        "2.000000e-01",
        record->GetCharacteristicsText(2.0f));
    EXPECT_STREQ("SALong, SABrilliant, SANoisy, SAFast, SAWaveform, SAEnsemble",
                 ProgramRecord::GetCharacteristicNames());
    EXPECT_EQ("", ProgramRecord::FormatValueList({}));
}

TEST(ProgramRecord, CharacteristicsFollowTheSound)
{
    auto record = FactoryRecord();
    record->mTempsAttaqueVca = 0.2f;
    record->mTempsDecayVca = 1.7f;  // clamped
    record->mLevelNoise = -0.5f;    // clamped
    record->mLevelOsc2 = 0.2f;      // oscillator 2 inactive
    record->mLevelOsc3 = 0.2f;      // only oscillator 1 active
    record->mRoutes[0] = {29.0f, 0.0f, 0.2f};
    record->mRoutes[7] = {1.0f, 3.0f, 0.2f};   // oscillator 1 modulated by 0.4 in all
    record->mRoutes[8] = {30.0f, 0.0f, 5.0f};  // route 9 is not a parameter route
    record->mOnChorus = 1.0f;
    record->mArpPlay = 1.0f;
    record->mSyncDelai = 1.0f;
    record->ComputeCharacteristics();

    const float* c = record->mCharacteristics;
    EXPECT_FLOAT_EQ(1.0f, c[ProgramRecord::kLong]);
    EXPECT_FLOAT_EQ(0.0f, c[ProgramRecord::kNoisy]);
    // Equals 1 minus the attack time of 0.2 set above.
    EXPECT_FLOAT_EQ(0.8f, c[ProgramRecord::kFast]);
    EXPECT_FLOAT_EQ(2.0f * 0.33333334f, c[ProgramRecord::kEnsemble]);  // modulated + chorus
    EXPECT_FLOAT_EQ(1.0f, c[ProgramRecord::kArpeggiator]);
    EXPECT_FLOAT_EQ(0.33333334f, c[ProgramRecord::kSync]);
    EXPECT_EQ(0.0f, c[4]);
    EXPECT_EQ(0.0f, c[7]);
}

TEST(ProgramRecord, RouteAmountToCountsOnlyRoutesWithASource)
{
    auto record = FactoryRecord();
    // Right target and full amount, but input 12, so the sum stays 0 until the input changes.
    record->mRoutes[3] = {29.0f, 12.0f, 1.0f};
    EXPECT_EQ(0.0f, record->RouteAmountTo(29));
    record->mRoutes[3].mInput = 0.0f;
    EXPECT_EQ(1.0f, record->RouteAmountTo(29));
    record->mRoutes[5] = {29.0f, 2.0f, 0.25f};
    // Routes to the same target add up: 1.0 + 0.25. Both are exact in binary, so plain equality
    // works.
    EXPECT_EQ(1.25f, record->RouteAmountTo(29));
    EXPECT_EQ(0.0f, record->RouteAmountTo(30));
}
