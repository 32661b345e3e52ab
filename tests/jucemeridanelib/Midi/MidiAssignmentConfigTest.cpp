// The records of MIDI learn: slot numbering and its assertions, the stored form of range ends,
// names that must fit 128 bytes, and the 16-byte change record.

#include "jucemeridanelib/Midi/MidiAssignmentConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace Meridane::JuceMeridaneLib;

// Pins down the stored forms that MIDI learn depends on: how controller and channel make a slot
// index, which fields assigning resets, how range ends become whole steps from 0 to 127, how names
// are cut, how a change is laid out in bytes, and which takeover keywords are accepted. Each test
// works on its own values, mostly at the limits, where an off-by-one would show.
TEST(MidiAssignmentConfig, SlotIndexIsControllerPlusChannelTimes130)
{
    struct Case
    {
        int cc;
        int channel;
        int index;
    };
    // 129 + 15 * 130 = 2079 is the last of 2080 slots, and 129 + 2 * 130 = 389.
    const Case cases[] = {
        {0, 0, 0},     {129, 15, 2079}, {0, 1, 130}, {128, 0, 128},  // aftertouch on MIDI channel 1
        {129, 2, 389},                                               // pitch bend on MIDI channel 3
    };
    for (const Case& c : cases)
        EXPECT_EQ(MidiAssignmentConfig::GetControllerIndex(c.cc, c.channel), c.index)
            << c.cc << "/" << c.channel;
    // Each part needs its own check: controller 130 on channel 0 would compute to 130, which is
    // the valid slot of controller 0 on channel 1.
    const std::pair<int, int> outOfRange[] = {{130, 0}, {0, 16}, {-1, -1}, {-1, 0}};
    for (const auto& [cc, channel] : outOfRange)
    {
        EXPECT_THROW(MidiAssignmentConfig::GetControllerIndex(cc, channel), std::logic_error)
            << cc << "/" << channel;
        EXPECT_FALSE(MidiAssignmentConfig::IsValidSlot(cc, channel));
    }
}

TEST(MidiAssignmentConfig, NewConfigurationIsAllZeroAndAssigningKeepsTakeover)
{
    auto config = std::make_unique<MidiAssignmentConfig>();
    EXPECT_EQ(config->GetName(), "");
    // ASSERT ends the test at the first wrong slot instead of reporting up to 2080 failures.
    for (const MidiAssignment& slot : config->mAssignments)
        ASSERT_TRUE(!slot.mAssigned && slot.mParamId == 0 && slot.mRelative == 0 &&
                    slot.mMin == 0 && slot.mMax == 0 && slot.mTakeover == 0);

    // A reference into the configuration, so what SetAssignment does below is visible through it.
    MidiAssignment& slot = config->mAssignments[MidiAssignmentConfig::GetControllerIndex(7, 3)];
    slot.mTakeover = kTakeoverScale;
    // Set beforehand so that the reset by SetAssignment can be told from a value that was 0 all
    // along.
    slot.mRelative = 1;
    config->SetAssignment(7, 3, 42);
    EXPECT_TRUE(slot.mAssigned);
    EXPECT_EQ(slot.mParamId, 42);
    EXPECT_EQ(slot.mRelative, 0);
    EXPECT_EQ(slot.mMin, 0);
    EXPECT_EQ(slot.mMax, 127);
    EXPECT_EQ(slot.mTakeover, kTakeoverScale);
    EXPECT_EQ(config->GetAssignedParamId(7, 3), 42);
    // Unassigned is -1 and not 0, because an empty slot has parameter id 0 as well.
    EXPECT_EQ(config->GetAssignedParamId(8, 3), -1);
    EXPECT_THROW(config->SetAssignment(130, 0, 1), std::logic_error);
}

TEST(MidiAssignmentConfig, RangeEndsAreStoredInSevenBitSteps)
{
    struct Case
    {
        float value;
        int32_t stored;
    };
    // The value is multiplied by 127 and rounded, and whatever falls outside is held at the nearer
    // end. NaN has no nearer end and becomes 0.
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 127},
        {0.5f, 64},  // 63.5 rounds away from zero
        {64.0f / 127.0f, 64},
        {-0.5f, 0},
        {3.0f, 127},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToStoredRangeValue(c.value), c.stored) << c.value;
    EXPECT_FLOAT_EQ(FromStoredRangeValue(64), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(FromStoredRangeValue(127), 1.0f);
    EXPECT_FLOAT_EQ(FromStoredRangeValue(0x100 + 127), 1.0f);  // only the low 8 bits count
}

TEST(MidiAssignmentConfig, NamesAreCutToFitWithoutSplittingACharacter)
{
    // 127 bytes and the closing zero fill the 128-byte field exactly, so this is the longest name
    // kept whole.
    const std::string exact(127, 'a');
    EXPECT_EQ(MakeConfigName(exact), exact);
    EXPECT_EQ(MakeConfigName(std::string(300, 'b')), std::string(127, 'b'));
    // "é" is two bytes: 126 ASCII bytes then "é" would need bytes 127 and 128.
    const std::string accented = std::string(126, 'c') + "\xC3\xA9" + "tail";
    EXPECT_EQ(MakeConfigName(accented), std::string(126, 'c'));
    // A three-byte character that ends exactly at byte 127 stays.
    const std::string euro = std::string(124, 'd') + "\xE2\x82\xAC" + "more";
    EXPECT_EQ(MakeConfigName(euro), std::string(124, 'd') + "\xE2\x82\xAC");
    EXPECT_EQ(MakeConfigName(std::string("ab\0cd", 5)), "ab");

    auto config = std::make_unique<MidiAssignmentConfig>();
    config->SetName(std::string(500, 'x'));
    EXPECT_EQ(config->mName[127], '\0');
    EXPECT_TRUE(config->HasName(std::string(127, 'x')));
    // HasName does not cut its argument the way SetName does: 128 characters do not match the
    // stored 127.
    EXPECT_FALSE(config->HasName(std::string(128, 'x')));
    // A caller that fills every byte still gets a bounded name.
    std::memset(config->mName, 'y', sizeof(config->mName));
    // No closing zero is left in the field, so the read has to stop at its size and not run on
    // into what follows.
    EXPECT_EQ(config->GetName(), std::string(128, 'y'));
}

TEST(MidiAssignmentChange, TravelsAsSixteenLittleEndianBytes)
{
    uint8_t bytes[MidiAssignmentChange::kSize];
    MidiAssignmentChange(0x01020304, 129, 15, true).ToBytes(bytes);
    // Four 32-bit fields in the order parameter, controller, channel, relative, each with its
    // lowest byte first: 0x01020304 starts with 4.
    const uint8_t expected[16] = {4, 3, 2, 1, 129, 0, 0, 0, 15, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);

    MidiAssignmentChange read;
    ASSERT_TRUE(MidiAssignmentChange::FromBytes(expected, 16, read));
    EXPECT_EQ(read.mParamId, 0x01020304);
    EXPECT_EQ(read.mController, 129);
    EXPECT_EQ(read.mChannel, 15);
    EXPECT_EQ(read.mRelative, 1u);

    MidiAssignmentChange untouched(5, 6, 7, false);
    // Only exactly 16 is accepted. The array has no more than 16 bytes, so sizes 17 and 32 must be
    // refused before anything past its end is read.
    for (std::size_t size : {0u, 4u, 15u, 17u, 32u})
        EXPECT_FALSE(MidiAssignmentChange::FromBytes(expected, size, untouched)) << size;
    EXPECT_FALSE(MidiAssignmentChange::FromBytes(nullptr, 16, untouched));
    // A refused read leaves the caller's record as it was.
    EXPECT_EQ(untouched.mParamId, 5);
}

TEST(TakeoverMode, KeywordsAreExact)
{
    int32_t mode = -1;
    EXPECT_TRUE(ParseTakeoverModeKeyword("legacy_relative", mode));
    EXPECT_EQ(mode, kTakeoverLegacyRelative);
    // Case, surrounding blanks and the mode's number in place of its word are all refused.
    for (const char* bad : {"", "Hook", " none", "scale ", "4"})
        EXPECT_FALSE(ParseTakeoverModeKeyword(bad, mode)) << bad;
    // Going from number to keyword and back must give the same number, so no two modes can share a
    // keyword.
    for (int32_t m = 0; m <= 3; ++m)
    {
        ASSERT_NE(TakeoverModeKeyword(m), nullptr);
        EXPECT_TRUE(ParseTakeoverModeKeyword(TakeoverModeKeyword(m), mode));
        EXPECT_EQ(mode, m);
    }
    EXPECT_EQ(TakeoverModeKeyword(4), nullptr);
}
