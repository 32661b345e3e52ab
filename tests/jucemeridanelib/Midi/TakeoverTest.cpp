// Takeover: how an incoming controller value takes over a parameter (none, hook, scale,
// legacy_relative), when the takeover memory is reset, and the shaping of a controller value
// through its range, relative mode and takeover.

#include "tests/jucemeridanelib/Midi/MidiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::TestMidiManager;

namespace {

// Tables of controller values are run through a TestMidiManager to pin down when a value reaches a
// parameter and what it becomes. ApplyTakeover is tested alone first, then the memory it keeps per
// controller and channel, and last ShapeControllerValue, which puts range and relative mode around
// it. The result of a step depends on the steps before it, so each table row gets a new manager
// and its values run in order. Comparisons allow 1e-6 because the expected values are float
// calculations.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One controller value arriving while the parameter holds paramIn.
struct Step
{
    // The incoming value, normally 0 to 1; the legacy_relative rows also feed values outside that
    // range and a NaN.
    float midi;
    // Given for each step and not carried over, so a row can act out a parameter that was moved by
    // something else in between.
    float paramIn;
    bool applied;
    float paramOut;  // the value to apply (the parameter's value when not applied)
};

// The steps of a scenario share one manager and one slot; that shared memory is what is being
// tested.
struct Scenario
{
    const char* name;
    int mode;
    std::vector<Step> steps;
};

}  // namespace

TEST(Takeover, CaseTable)
{
    // The centre of the relative encoding, 64 of 127, about 0.504. In legacy_relative 1/128 is
    // step +1 and gives 65/127, 65/128 is step -1 and gives 63/127, and 1.0 is held to 127, step
    // -63, giving 1/127.
    const float c = 64.0f / 127.0f;
    const Scenario scenarios[] = {
        {"none passes everything",
         kTakeoverNone,
         {{0.9f, 0.1f, true, 0.1f}, {0.9f, 0.1f, true, 0.1f}}},
        {"hook: first value after a reset never moves", kTakeoverHook, {{0.2f, 0.5f, false, 0.5f}}},
        {"hook: catches when the parameter lies between two values",
         kTakeoverHook,
         {{0.2f, 0.5f, false, 0.5f}, {0.7f, 0.5f, true, 0.7f}, {0.9f, 0.7f, true, 0.9f}}},
        {"hook: catching on the parameter's exact value",
         kTakeoverHook,
         {{0.2f, 0.5f, false, 0.5f}, {0.5f, 0.5f, true, 0.5f}}},
        {"hook: moving away never catches",
         kTakeoverHook,
         {{0.2f, 0.5f, false, 0.5f}, {0.1f, 0.5f, false, 0.5f}, {0.0f, 0.5f, false, 0.5f}}},
        {"hook: within 1/128 catches at once",
         kTakeoverHook,
         {{0.5f + 1.0f / 256.0f, 0.5f, true, 0.5f + 1.0f / 256.0f}}},
        {"hook: the same value twice is ignored",
         kTakeoverHook,
         {{0.2f, 0.5f, false, 0.5f}, {0.2f, 0.5f, false, 0.5f}}},
        {"hook: a parameter moved elsewhere must be caught again",
         kTakeoverHook,
         {{0.2f, 0.5f, false, 0.5f},
          {0.7f, 0.5f, true, 0.7f},
          {0.8f, 0.3f, false, 0.3f},
          {0.2f, 0.3f, true, 0.2f}}},
        {"scale: up, not caught",
         kTakeoverScale,
         {{0.2f, 0.8f, false, 0.8f}, {0.3f, 0.8f, true, 0.8f + (0.2f / 0.7f) * 0.1f * 0.8f}}},
        {"scale: down, large step",
         kTakeoverScale,
         {{0.3f, 0.8f, false, 0.8f}, {0.2f, 0.8f, true, 0.4f}}},
        {"scale: catches when it reaches the controller",
         kTakeoverScale,
         {{0.3f, 0.5f, false, 0.5f}, {0.6f, 0.5f, true, 0.6f}, {0.65f, 0.6f, true, 0.65f}}},
        {"scale: the same value twice is ignored",
         kTakeoverScale,
         {{0.3f, 0.8f, false, 0.8f}, {0.3f, 0.8f, false, 0.8f}}},
        {"scale: a minimum step of 1/64",
         kTakeoverScale,
         {{0.5f, 0.9f, false, 0.9f}, {0.499f, 0.9f, true, 0.9f - 1.0f / 64.0f}}},
        {"an unknown mode only catches by distance",
         7,
         {{0.2f, 0.5f, false, 0.5f}, {0.7f, 0.5f, false, 0.5f}, {0.5f, 0.5f, true, 0.5f}}},
        {"legacy_relative re-encodes sign-magnitude steps",
         kTakeoverLegacyRelative,
         {{1.0f / 128.0f, 0.0f, true, 65.0f / 127.0f},
          {65.0f / 128.0f, 0.0f, true, 63.0f / 127.0f},
          {1.0f, 0.0f, true, 1.0f / 127.0f},
          {0.5f, 0.0f, true, c},
          {0.0f, 0.9f, true, c},
          {63.0f / 128.0f, 0.0f, true, 1.0f},
          {kNaN, 0.0f, true, c},
          {-1.0f, 0.0f, true, c},
          {4.0f, 0.0f, true, 1.0f / 127.0f}}},
    };
    for (const Scenario& scenario : scenarios)
    {
        TestMidiManager manager;
        int index = 0;
        for (const Step& step : scenario.steps)
        {
            // A copy, because ApplyTakeover writes its result into this argument.
            float param = step.paramIn;
            EXPECT_EQ(manager.ApplyTakeover(10, 2, scenario.mode, step.midi, param), step.applied)
                << scenario.name << ", step " << index;
            EXPECT_NEAR(param, step.paramOut, 1e-6f) << scenario.name << ", step " << index;
            ++index;
        }
    }
}

// An index outside the table must be refused before any state is read or written. Channel 16 is
// one past the last, as channels count from 0.
TEST(Takeover, OutOfRangeSlotsNeitherThrowNorMove)
{
    TestMidiManager manager;
    // Equal to the incoming value on purpose: a valid slot in hook mode would catch at once, so
    // false can only come from the slot check.
    float param = 0.5f;
    EXPECT_FALSE(manager.ApplyTakeover(130, 0, kTakeoverHook, 0.5f, param));
    EXPECT_FALSE(manager.ApplyTakeover(0, 16, kTakeoverScale, 0.5f, param));
    EXPECT_FALSE(manager.ApplyTakeover(-1, -1, kTakeoverHook, 0.5f, param));
    EXPECT_EQ(param, 0.5f);
    // Modes 0 and 3 use no slot.
    EXPECT_TRUE(manager.ApplyTakeover(-1, -1, kTakeoverNone, 0.5f, param));
    EXPECT_TRUE(manager.ApplyTakeover(500, 99, kTakeoverLegacyRelative, 0.5f, param));
}

// A state left over from an earlier assignment or configuration could let a value jump the
// parameter, so these events have to clear it. Before each event that should reset, the slot is
// first brought to the caught state; otherwise the check would prove nothing.
TEST(Takeover, StateIsKeptPerSlotAndResetByTheRightEvents)
{
    TestMidiManager manager;
    auto config = TarnixTest::MakeConfig("A");
    manager.StoreConfig("A", *config);
    auto other = TarnixTest::MakeConfig("B");
    manager.StoreConfig("B", *other);
    // Selected before any slot is caught, since changing the configuration clears the states.
    manager.SetCurrentConfig("A");

    // Parameter and controller are both 0.5, a distance of 0, so hook catches on the first value
    // without needing a crossing.
    auto catchSlot = [&](int cc, int channel) {
        float param = 0.5f;
        manager.ApplyTakeover(cc, channel, kTakeoverHook, 0.5f, param);
        return manager.GetTakeoverState(cc, channel).mCaught == 1;
    };
    // The reset marker is -1, outside the 0 to 1 range of real values, so a slot that received 0
    // is not mistaken for an unused one.
    auto isReset = [&](int cc, int channel) {
        const TakeoverState state = manager.GetTakeoverState(cc, channel);
        return state.mLastMidiValue == -1.0f && state.mLastParamValue == -1.0f &&
               state.mCaught == 0;
    };

    ASSERT_TRUE(isReset(3, 0));
    ASSERT_TRUE(catchSlot(3, 0));
    ASSERT_TRUE(catchSlot(4, 0));
    EXPECT_EQ(manager.GetTakeoverState(3, 0).mLastMidiValue, 0.5f);
    EXPECT_TRUE(isReset(5, 0)) << "slots are independent";

    manager.SetCurrentConfig("A");
    EXPECT_FALSE(isReset(3, 0)) << "selecting the current configuration again keeps the states";

    manager.ResetTakeoverState(3, 0);
    EXPECT_TRUE(isReset(3, 0));
    EXPECT_FALSE(isReset(4, 0));
    float param = 0.5f;
    // This also leaves slot 3 caught again, which gives the later switch to configuration B
    // something to clear there.
    EXPECT_TRUE(manager.ApplyTakeover(3, 0, kTakeoverHook, 0.5f, param))
        << "works again after a reset";

    manager.SetMIDICCAssigned(9, 4, 0);
    EXPECT_TRUE(isReset(4, 0)) << "assigning a slot resets its state";
    ASSERT_TRUE(catchSlot(4, 0));
    manager.SetControllerRelative(true, 4, 0);
    EXPECT_FALSE(isReset(4, 0)) << "a relative flag keeps it";
    // Only the parameter id is given; the manager has to find the slot it held, controller 4 on
    // channel 0, and reset that one.
    manager.SetMIDICCAssigned(9, -1, -1);
    EXPECT_TRUE(isReset(4, 0)) << "releasing resets it";

    ASSERT_TRUE(catchSlot(4, 0));
    manager.SetCurrentConfig("B");
    // Changing the configuration clears all caught slots, not just the assigned ones.
    EXPECT_TRUE(isReset(3, 0));
    EXPECT_TRUE(isReset(4, 0));
    ASSERT_TRUE(catchSlot(4, 0));
    manager.SetCurrentConfig("nothing");
    EXPECT_TRUE(isReset(4, 0)) << "an unknown name empties the selection and resets";
    EXPECT_EQ(manager.GetCurrentConfigName(), "");
    ASSERT_TRUE(catchSlot(4, 0));
    manager.SetDefaultConfig("unknown");
    EXPECT_TRUE(isReset(4, 0)) << "a change of the default name resets too";
}

TEST(Takeover, ShapingAppliesRangeRelativeModeAndTakeover)
{
    const float c = 64.0f / 127.0f;
    struct Case
    {
        const char* name;
        float min, max;
        bool relative;
        int takeover;
        // Stays the same for all values of a case; an applied result is not fed back into it.
        float current;
        std::vector<float> values;  // controller values in order; the last one is checked
        bool applied;
        float expected;
    };
    const Case cases[] = {
        {"absolute, full range", 0.0f, 1.0f, false, kTakeoverNone, 0.9f, {0.25f}, true, 0.25f},
        {"absolute, narrowed range", 0.2f, 0.6f, false, kTakeoverNone, 0.9f, {0.5f}, true, 0.4f},
        {"absolute, reversed range", 0.8f, 0.2f, false, kTakeoverNone, 0.0f, {1.0f}, true, 0.2f},
        {"relative centre is no change", 0.2f, 0.6f, true, kTakeoverNone, 0.5f, {c}, true, 0.5f},
        {"relative up is held at max", 0.2f, 0.6f, true, kTakeoverNone, 0.5f, {1.0f}, true, 0.6f},
        {"relative down", 0.2f, 0.6f, true, kTakeoverNone, 0.5f, {0.0f}, true, 0.5f - c * 0.4f},
        {"relative down is held at min",
         0.2f,
         0.6f,
         true,
         kTakeoverNone,
         0.25f,
         {0.0f},
         true,
         0.2f},
        {"relative ignores hook",
         0.0f,
         1.0f,
         true,
         kTakeoverHook,
         0.5f,
         {1.0f},
         true,
         0.5f + (1.0f - c)},
        {"legacy_relative, full range",
         0.0f,
         1.0f,
         false,
         kTakeoverLegacyRelative,
         0.0f,
         {1.0f / 128.0f},
         true,
         65.0f / 127.0f},
        {"legacy_relative after the range",
         0.5f,
         1.0f,
         false,
         kTakeoverLegacyRelative,
         0.0f,
         {0.5f},
         true,
         32.0f / 127.0f},
        {"legacy_relative and relative use the raw value",
         0.0f,
         1.0f,
         true,
         kTakeoverLegacyRelative,
         0.5f,
         {c},
         true,
         0.5f},
        {"hook drops a far first value",
         0.0f,
         1.0f,
         false,
         kTakeoverHook,
         0.5f,
         {0.2f},
         false,
         0.0f},
        {"hook within the range", 0.5f, 1.0f, false, kTakeoverHook, 0.75f, {0.5f}, true, 0.75f},
        {"hook catches across", 0.0f, 1.0f, false, kTakeoverHook, 0.5f, {0.2f, 0.7f}, true, 0.7f},
        {"scale moves toward the controller",
         0.0f,
         1.0f,
         false,
         kTakeoverScale,
         0.8f,
         {0.2f, 0.3f},
         true,
         0.8f + (0.2f / 0.7f) * 0.1f * 0.8f},
        {"scale through a range",
         0.0f,
         0.5f,
         false,
         kTakeoverScale,
         0.4f,
         {0.0f, 0.9f},
         true,
         0.45f},
    };
    for (const Case& test : cases)
    {
        TestMidiManager manager;
        bool applied = false;
        // Outside the range of real results, so an applied case that never writes the value fails
        // the comparison.
        float value = -1.0f;
        for (float r : test.values)
            applied = manager.ShapeControllerValue(1, 0, r, test.min, test.max, test.relative,
                                                   test.takeover, test.current, value);
        EXPECT_EQ(applied, test.applied) << test.name;
        // A dropped value has no result to compare, so the expected number in such a row has no
        // meaning.
        if (test.applied)
        {
            EXPECT_NEAR(value, test.expected, 1e-6f) << test.name;
        }
    }
}
