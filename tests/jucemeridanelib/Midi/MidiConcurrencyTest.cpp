// The audio side's lookups and takeover run against a manager that the message thread keeps
// changing (learning, switching configurations, importing files): every lookup must see one
// whole published configuration, never a mix; it must see each change once it is published;
// and the audio side must allocate nothing.

#include "tests/jucemeridanelib/Midi/MidiTestSupport.h"
#include "tests/support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::TestMidiManager;

namespace {

// Runs an audio thread that looks up and shapes controller values without pause for two seconds,
// while the test's own thread makes one change per generation: it learns a controller, imports a
// file, or stores and selects a configuration. Parameter ids carry the generation that wrote them,
// so Whole can work out from the id what the other fields must be. The published counter, raised
// after each change, exposes outdated answers. The audio results are read only after the stop flag
// is set and the thread joined.
constexpr int kSlots = MidiAssignmentConfig::kNbAssignableControllers;
constexpr int kPerChannel = MidiAssignmentConfig::kNbControllersPerChannel;
constexpr int kProbeCc = 7;
constexpr int kProbeChannel = 3;
// 7 + 3 * 130 = 397. Each kind of change writes this slot, which is what makes the check for
// outdated answers possible.
constexpr int kProbeSlot = kProbeCc + kProbeChannel * kPerChannel;
// Parameter ids say which change wrote them: generation * 4096 + slot, or + kLearned.
constexpr int kIdStride = 4096;
// Lies above the highest slot, 2079, and below the stride, so a learned id cannot be mistaken for
// a slot's id and still divides to its generation.
constexpr int kLearned = 4095;

// Id(2, 397) is 8589; dividing by 4096 gives back 2, and the remainder is 397.
int Id(int generation, int slot)
{
    return generation * kIdStride + slot;
}

// The fields a configuration of a given generation gives every slot it assigns.
MidiAssignment SlotOf(int generation, int slot)
{
    MidiAssignment a;
    a.mAssigned = true;
    a.mParamId = Id(generation, slot);
    // The minimum stays within 0 to 99 and the maximum within 100 to 127, so the range is never
    // reversed. Generation 5 gives 5 and 105, relative 1 and takeover 2.
    a.mMin = generation % 100;
    a.mMax = 100 + generation % 28;
    a.mRelative = generation % 2;
    a.mTakeover = generation % 3;
    return a;
}

// True when what a lookup gave belongs entirely to one change.
bool Whole(int slot, int paramId, float min, float max, bool relative, int takeover)
{
    // An unassigned slot has no generation to compare with, so it counts as whole; the probe
    // slot's check for age catches a -1 that comes too late.
    if (paramId == -1)
        return true;
    const int generation = paramId / kIdStride;
    // Learning resets range and relative but keeps the slot's earlier takeover mode, so that can
    // only be held to the 0 to 2 that SlotOf gives.
    if (paramId % kIdStride == kLearned)
        return slot == kProbeSlot && min == 0.0f && max == 1.0f && !relative && takeover >= 0 &&
               takeover <= 2;
    if (paramId % kIdStride != slot)
        return false;
    const MidiAssignment expected = SlotOf(generation, slot);
    // Lookups return fractions of 127. Rounding brings them back to stored steps despite the small
    // error of float and of the six decimals in an imported file.
    return std::lround(min * 127.0f) == expected.mMin &&
           std::lround(max * 127.0f) == expected.mMax && relative == (expected.mRelative == 1) &&
           takeover == expected.mTakeover;
}

// Writes the probe slot, both ends of the slot range, the last controller of the first channel and
// one slot in between. The closing default element names this same configuration, since the test
// expects an import to become current.
std::string ImportFile(int generation)
{
    std::string body = "<midiconfig name=\"i" + std::to_string(generation) + "\">\n";
    for (int slot : {kProbeSlot, 0, 129, 1000, 2079})
    {
        const MidiAssignment a = SlotOf(generation, slot);
        body += "<assignment controller=\"" + std::to_string(slot % kPerChannel) + "\" channel=\"" +
                std::to_string(slot / kPerChannel) + "\" paramid=\"" + std::to_string(a.mParamId) +
                "\" min=\"" + std::to_string(a.mMin / 127.0) + "\" max=\"" +
                std::to_string(a.mMax / 127.0) + "\" isrelative=\"" + std::to_string(a.mRelative) +
                "\" takeover=\"" + TakeoverModeKeyword(a.mTakeover) + "\"/>\n";
    }
    body += "</midiconfig>\n<defaultmidiconfig name=\"i" + std::to_string(generation) + "\"/>\n";
    return TarnixTest::MidiFile(body);
}

}  // namespace

TEST(MidiConcurrency, AudioSideSeesWholePublishedConfigurationsAndAllocatesNothing)
{
    TarnixTest::TempFolder folder;
    TestMidiManager manager;
    std::atomic<int> published{0};
    std::atomic<bool> stop{false};

    struct AudioResult
    {
        long lookups = 0;
        long torn = 0;
        long stale = 0;
        // Starts at -1 so that the final check for zero fails if the thread never reached its
        // count.
        long allocations = -1;
        long badTakeover = 0;
    } audio;

    std::thread audioThread([&] {
        // Taken inside the thread, because the count belongs to the calling thread; the other side
        // allocates freely.
        const long before = TarnixTest::ThreadAllocationCount();
        int slot = 0;
        float param = 0.5f;
        float midi = 0.0f;
        while (!stop.load(std::memory_order_relaxed))
        {
            // Must be read before the lookup. Read afterwards, it could include a change made in
            // between, and a correct answer would be counted as outdated.
            const int seen = published.load(std::memory_order_acquire);
            int paramId = 0, takeover = 0;
            float min = 0, max = 0;
            bool relative = false;
            manager.GetControllerAssignment(kProbeCc, kProbeChannel, paramId, min, max, relative,
                                            takeover, true);
            if (!Whole(kProbeSlot, paramId, min, max, relative, takeover))
                ++audio.torn;
            // A newer generation is fine, as a change may show before it is published. An
            // unassigned -1 divides to 0 and so counts as outdated.
            if (seen > 0 && paramId / kIdStride < seen)
                ++audio.stale;

            // 37 shares no factor with 2080, so the walk reaches every slot before it repeats.
            slot = (slot + 37) % kSlots;
            const int cc = slot % kPerChannel;
            const int channel = slot / kPerChannel;
            manager.GetControllerAssignment(cc, channel, paramId, min, max, relative, takeover,
                                            true);
            if (!Whole(slot, paramId, min, max, relative, takeover))
                ++audio.torn;
            midi = midi > 0.99f ? 0.0f : midi + 0.013f;
            float value = param;
            if (manager.ShapeControllerValue(cc, channel, midi, min, max, relative, 1 + slot % 3,
                                             param, value))
                param = value;
            // Written as a negation so that NaN, for which both comparisons are false, is counted
            // too.
            if (!(param >= 0.0f && param <= 1.0f))
                ++audio.badTakeover;
            int foundCc = 0, foundChannel = 0;
            // The count grows by two per pass, so this runs on every 32nd pass.
            if (audio.lookups % 64 == 0)
                manager.FindControllerForParam(paramId, foundCc, foundChannel);
            manager.IsControllerRelative(cc, channel);
            audio.lookups += 2;
        }
        audio.allocations = TarnixTest::ThreadAllocationCount() - before;
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    const std::string importPath = folder / "import.midi";
    std::string previous;
    int generation = 0;
    int imports = 0, switches = 0, learns = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        ++generation;
        switch (generation % 3)
        {
        case 0:
        {
            // Filled completely before it is stored, and stored before it is selected.
            auto config = TarnixTest::MakeConfig("g" + std::to_string(generation));
            for (int slot = 0; slot < kSlots; ++slot)
                config->mAssignments[slot] = SlotOf(generation, slot);
            manager.StoreConfig(config->GetName(), *config);
            manager.SetCurrentConfig(config->GetName());
            ++switches;
            break;
        }
        case 1:
            ASSERT_TRUE(
                manager.SetMIDICCAssigned(Id(generation, kLearned), kProbeCc, kProbeChannel));
            ++learns;
            break;
        default:
            TarnixTest::WriteFile(importPath, ImportFile(generation));
            ASSERT_TRUE(manager.LoadMIDIConfigsFromFile(importPath));
            ++imports;
            break;
        }
        // Learning makes no new configuration for the loop to replace. After the other changes the
        // former one is deleted only once its successor is current, while the audio thread keeps
        // reading.
        if (generation % 3 != 1)
        {
            if (!previous.empty())
                manager.DeleteConfig(previous);
            previous = manager.GetCurrentConfigName();
        }
        // The release pairs with the audio side's acquire: whoever reads this number must also see
        // the change made before it.
        published.store(generation, std::memory_order_release);
    }
    stop.store(true);
    audioThread.join();

    // These minimums give the zero counts below their weight; a run with hardly any changes or
    // lookups would pass them trivially.
    EXPECT_GT(switches, 3);
    EXPECT_GT(learns, 3);
    EXPECT_GT(imports, 3);
    EXPECT_GT(audio.lookups, 1000);
    EXPECT_EQ(audio.torn, 0) << "lookups mixing two configurations";
    EXPECT_EQ(audio.stale, 0) << "lookups older than a published change";
    EXPECT_EQ(audio.badTakeover, 0);
    EXPECT_EQ(audio.allocations, 0) << "the audio side allocated";
    // The first import finds no previous name to delete, so a configuration from before it may
    // remain beside the current one.
    EXPECT_LE(manager.GetMidiConfigNb(), 2u);
}
