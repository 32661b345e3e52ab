// The VST2 entry as a VST2 host meets it, in process over the test instrument registered under
// the product's records: identity, parameters both ways, notes and MIDI controllers to sound,
// slicing of long blocks, the state chunk (and damaged chunks refused), capability texts,
// vendor-specific calls, the NKS notifier's hand-over, and the clean close.
#include "wrapperlib/Vst2Layer/Vst2Wrapper.h"

#include "wrapperlib/Constants/PluginClassIds.h"
#include "wrapperlib/VST3/PluginEntry.h"
#include "wrapperlib/Vst2Layer/Vst2Chunk.h"

#include "AudioRender.h"
#include "FakeVst2Host.h"
#include "TestSynthController.h"
#include "TestSynthIds.h"
#include "TestSynthProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Vst2;
using Meridane::WrapperLib::PluginClassCreators;
using TarnixTest::FakeVst2Host;
using TarnixTest::TestSynthController;
using TarnixTest::TestSynthProcessor;

namespace {

// The creators put the test instrument behind the wrapper's entry and factory, so the tests can
// reach into its classes and count their live instances.
const PluginClassCreators kCreators{&TestSynthProcessor::createInstance,
                                    &TestSynthController::createInstance};
constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBlockSize = 256;

// Builds a three-byte channel message. `delta` is the frame offset into the next rendered block,
// and the status byte carries both the message type and the channel, so 0x90 is a note-on on the
// first channel.
VstMidiEvent Midi(int32_t delta, unsigned char status, unsigned char data1, unsigned char data2)
{
    VstMidiEvent event = {};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = delta;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

class Vst2WrapperTest : public ::testing::Test
{
protected:
    Vst2WrapperTest()
    {
        // The members exist before this body runs, so mHost can already answer the queries the
        // effect makes while it is created. ASSERT_ macros cannot be used in a constructor, so
        // each test checks mEffect for null itself.
        mEffect = Meridane::WrapperLib::VSTPluginMain(&FakeVst2Host::Callback, kCreators);
    }
    ~Vst2WrapperTest() override
    {
        // Closing here, before the members are destroyed, keeps mHost reachable for calls the
        // effect makes on its way out. The live counts must then be zero, or the wrapper has
        // leaked a reference to the processor or the controller.
        if (mEffect != nullptr)
            Dispatch(effClose);
        EXPECT_EQ(TestSynthProcessor::GetLiveCount(), 0);
        EXPECT_EQ(TestSynthController::GetLiveCount(), 0);
    }

    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }
    std::string Text(int32_t opcode, int32_t index = 0)
    {
        // The buffer starts zeroed, so a query that writes nothing reads back as an empty string.
        char text[256] = {};
        Dispatch(opcode, index, 0, text);
        return text;
    }
    Vst2Wrapper& Wrapper()
    {
        // Goes from the C record back to the C++ object. The reference cast throws if the effect
        // is not a Vst2Wrapper, so a wrong type fails the test at once.
        return dynamic_cast<Vst2Wrapper&>(*AudioEffectX::FromRecord(mEffect));
    }
    TestSynthController& Controller()
    {
        return dynamic_cast<TestSynthController&>(*Wrapper().GetController());
    }

    // Sample rate and block size are given before the mains are switched on, the order in which a
    // VST2 host prepares an effect. The block size of 256 is also the limit that the slicing test
    // exceeds.
    void Resume()
    {
        Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
        Dispatch(effSetBlockSize, 0, kBlockSize);
        Dispatch(effMainsChanged, 0, 1);
    }
    void SendMidi(std::vector<VstMidiEvent> midi)
    {
        // VstEvents ends in an array of pointers, so the storage is its header plus one pointer
        // per event, which is enough for any count. The pointers lead into the by-value `midi`
        // vector and die with this call, so the effect has to take the events in during the
        // dispatch.
        std::vector<char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<int32_t>(midi.size());
        for (size_t i = 0; i < midi.size(); ++i)
            events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, events), 1);
    }
    // Renders `frames` in host blocks of `hostBlock` into mLeft / mRight (appended).
    void Render(int32_t frames, int32_t hostBlock)
    {
        for (int32_t done = 0; done < frames; done += hostBlock)
        {
            // The last block may be shorter: 48000 frames in blocks of 256 are 187 full blocks and
            // one of 128.
            const int32_t count = std::min(hostBlock, frames - done);
            const size_t at = mLeft.size();
            mLeft.resize(at + static_cast<size_t>(count));
            // mRight is sized from mLeft's length, so a test that clears only mLeft restarts both
            // channels.
            mRight.resize(at + static_cast<size_t>(count));
            // The pointers are taken after both resizes, which may move the vectors' storage.
            float* outputs[2] = {mLeft.data() + at, mRight.data() + at};
            // Null inputs are allowed here because the effect reports no input channels.
            mEffect->processReplacing(mEffect, nullptr, outputs, count);
        }
    }

    FakeVst2Host mHost;
    AEffect* mEffect = nullptr;
    std::vector<float> mLeft;
    std::vector<float> mRight;
};

}  // namespace

TEST_F(Vst2WrapperTest, TheHostSeesTarnix3AsAnInstrument)
{
    ASSERT_NE(mEffect, nullptr);
    EXPECT_EQ(mEffect->magic, kEffectMagic);
    EXPECT_EQ(mEffect->uniqueID, FourCharCode('T', 'R', 'X', '3'));
    EXPECT_EQ(mEffect->numInputs, 0);
    EXPECT_EQ(mEffect->numOutputs, 2);
    EXPECT_EQ(mEffect->numParams, 1);
    EXPECT_EQ(mEffect->numPrograms, 1);
    EXPECT_TRUE(mEffect->flags & effFlagsIsSynth);
    EXPECT_TRUE(mEffect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(mEffect->flags & effFlagsProgramChunks);
    EXPECT_FALSE(mEffect->flags & effFlagsHasEditor) << "the controller has no view";
    EXPECT_EQ(mEffect->version, 0x030004);

    EXPECT_EQ(Text(effGetEffectName), "Tarnix3");
    EXPECT_EQ(Text(effGetProductString), "Tarnix3");
    EXPECT_EQ(Text(effGetVendorString), "Meridane");
    EXPECT_EQ(Dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(Dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(Dispatch(effGetVendorVersion), 0x030004);
    // In VST2 a tail size of 0 means the query is not supported, so an effect without a tail
    // answers 1.
    EXPECT_EQ(Dispatch(effGetTailSize), 1) << "no tail";
    EXPECT_EQ(Text(effGetProgramName), "Default");

    // The wrapped classes saw the VST2 host's name as their host application's.
    EXPECT_FALSE(mHost.CallsOf(audioMasterGetProductString).empty());
}

TEST_F(Vst2WrapperTest, ParametersBothWays)
{
    ASSERT_NE(mEffect, nullptr);
    EXPECT_EQ(Text(effGetParamName, 0), "Level");
    EXPECT_EQ(Text(effGetParamLabel, 0), "%");
    EXPECT_EQ(Dispatch(effCanBeAutomated, 0), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.5f);

    mEffect->setParameter(mEffect, 0, 0.25f);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f);
    EXPECT_FALSE(Text(effGetParamDisplay, 0).empty());
    // The host passes text through a plain void pointer, hence a writable array and not a literal.
    // The text is taken as the normalized value, although the label is a percent sign.
    char text[] = "0.75";
    EXPECT_EQ(Dispatch(effString2Parameter, 0, 0, text), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.75f);

    // Indices outside the parameters are ignored.
    mEffect->setParameter(mEffect, 1, 1.0f);
    mEffect->setParameter(mEffect, -1, 1.0f);
    EXPECT_EQ(mEffect->getParameter(mEffect, 1), 0.0f);
    EXPECT_EQ(Text(effGetParamName, 5), "");

    // An edit made in the controller is automation for the host.
    mHost.ClearCalls();
    Controller().beginEdit(TarnixTest::kLevelParamId);
    Controller().performEdit(TarnixTest::kLevelParamId, 0.125);
    Controller().endEdit(TarnixTest::kLevelParamId);
    ASSERT_EQ(mHost.CallsOf(audioMasterBeginEdit).size(), 1u);
    ASSERT_EQ(mHost.CallsOf(audioMasterAutomate).size(), 1u);
    // The controller edits by parameter id, while the host must hear the VST2 index, which is 0
    // for the only parameter.
    EXPECT_EQ(mHost.CallsOf(audioMasterAutomate)[0].mIndex, 0);
    EXPECT_FLOAT_EQ(mHost.CallsOf(audioMasterAutomate)[0].mOpt, 0.125f);
    ASSERT_EQ(mHost.CallsOf(audioMasterEndEdit).size(), 1u);
}

TEST_F(Vst2WrapperTest, ANotePlaysAtItsPitchAndFollowsTheLevel)
{
    ASSERT_NE(mEffect, nullptr);
    // The level is set before processing starts and must still reach the processor, as the peak of
    // 0.25 below shows.
    mEffect->setParameter(mEffect, 0, 0.25f);
    Resume();
    // Note 69 is A4, 440 Hz, and starts at frame 10. Frames 0 to 9 must therefore be silent, and
    // the pitch and level are measured from frame 1000, well inside the tone.
    SendMidi({Midi(10, 0x90, 69, 100)});
    Render(kSampleRate, kBlockSize);
    EXPECT_NEAR(TarnixTest::MeasureFrequency(mLeft, 1000, mLeft.size(), kSampleRate), 440.0, 0.5);
    EXPECT_NEAR(TarnixTest::PeakLevel(mLeft, 1000, mLeft.size()), 0.25f, 0.01f);
    EXPECT_EQ(TarnixTest::PeakLevel(mLeft, 0, 10), 0.0f) << "the note starts at its frame";
    EXPECT_EQ(mLeft, mRight);

    // MIDI controller 7 is the level; a note-off silences.
    mLeft.clear();
    // The note is still held, so the controller value 127, the top of its range, lifts the
    // sounding tone to a peak of 1.0 from the block's first frame.
    SendMidi({Midi(0, 0xB0, 7, 127)});
    Render(kBlockSize, kBlockSize);
    EXPECT_NEAR(TarnixTest::PeakLevel(mLeft, 0, mLeft.size()), 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.25f)
        << "the controller learns of processor-side changes only through its own paths";
    mLeft.clear();
    // The note-off falls on frame 0 and the instrument has no release, so the whole block is
    // silent.
    SendMidi({Midi(0, 0x80, 69, 0)});
    Render(kBlockSize, kBlockSize);
    EXPECT_EQ(TarnixTest::PeakLevel(mLeft, 0, mLeft.size()), 0.0f);
}

TEST_F(Vst2WrapperTest, BlocksLongerThanTheSetUpAreCutIntoSlices)
{
    ASSERT_NE(mEffect, nullptr);
    Resume();
    SendMidi({Midi(700, 0x90, 81, 100)});  // 880 Hz, starting in the third slice
    // Each host block of 1000 frames exceeds the agreed 256 and is cut into 256, 256, 256 and 232.
    // Frame 700 lies in the third slice, 188 frames after its start at 512, so the event's offset
    // has to be made relative to the slice.
    Render(10 * 1000, 1000);
    EXPECT_EQ(TarnixTest::PeakLevel(mLeft, 0, 700), 0.0f);
    EXPECT_GT(TarnixTest::PeakLevel(mLeft, 700, 710), 0.0f);
    // A phase jump or a dropped frame at a slice border would shift the measured frequency.
    EXPECT_NEAR(TarnixTest::MeasureFrequency(mLeft, 1000, mLeft.size(), kSampleRate), 880.0, 0.5)
        << "the slices join without a break";
}

TEST_F(Vst2WrapperTest, TheChunkRestoresComponentAndController)
{
    ASSERT_NE(mEffect, nullptr);
    Resume();
    mEffect->setParameter(mEffect, 0, 0.3f);
    Render(kBlockSize, kBlockSize);  // the processor takes the change with a block
    // The view scale is set on the controller alone, so its return shows that the controller's
    // part of the chunk is restored and not just the level.
    Controller().SetViewScale(2.0);
    void* data = nullptr;
    // The effect writes the address of its own buffer into `data` and returns the length. The
    // bytes are copied below because that memory stays the effect's and need not outlive later
    // calls.
    const intptr_t size = Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);

    // Both values are moved away from the saved ones, so the checks after effSetChunk cannot pass
    // by accident.
    mEffect->setParameter(mEffect, 0, 0.9f);
    Controller().SetViewScale(1.0);
    std::vector<char> chunk = saved;
    ASSERT_EQ(Dispatch(effSetChunk, 0, size, chunk.data()), 1);
    EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.3f);
    EXPECT_EQ(Controller().GetViewScale(), 2.0);
    // The parameters changed without the host's doing, so the effect has to ask it to refresh its
    // display.
    EXPECT_FALSE(mHost.CallsOf(audioMasterUpdateDisplay).empty());

    // The processor has the restored level too.
    mLeft.clear();
    // getParameter answers for the controller side only; the peak of a rendered note shows the
    // level the processor itself holds.
    SendMidi({Midi(0, 0x90, 69, 100)});
    Render(kBlockSize, kBlockSize);
    EXPECT_NEAR(TarnixTest::PeakLevel(mLeft, 0, mLeft.size()), 0.3f, 0.01f);
}

TEST_F(Vst2WrapperTest, DamagedChunksAreRefusedAndChangeNothing)
{
    ASSERT_NE(mEffect, nullptr);
    void* data = nullptr;
    const intptr_t size = Dispatch(effGetChunk, 0, 0, &data);
    const std::vector<char> good(static_cast<char*>(data), static_cast<char*>(data) + size);
    // The good chunk was taken before this change, so a damaged copy that was applied in part
    // could show as a level other than 0.6. The level is checked after every case, since all of
    // them go to the same effect.
    mEffect->setParameter(mEffect, 0, 0.6f);

    std::vector<std::vector<char>> damaged;
    damaged.emplace_back(good.begin(), good.end() - 1);  // truncated
    damaged.push_back(good);
    damaged.back().push_back(0);  // trailing byte
    damaged.push_back(good);
    damaged.back()[0] = 'X';  // wrong tag
    damaged.push_back(good);
    damaged.back()[8] = static_cast<char>(0xFF);  // size beyond the block
    damaged.push_back(good);
    damaged.back()[12] = 'Q';                     // component refuses its state
    damaged.push_back(std::vector<char>(64, 0));  // garbage
    for (size_t i = 0; i < damaged.size(); ++i)
    {
        std::vector<char>& chunk = damaged[i];
        EXPECT_EQ(Dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()), 0)
            << "case " << i;
        EXPECT_FLOAT_EQ(mEffect->getParameter(mEffect, 0), 0.6f) << "case " << i;
    }
    // An empty size with a valid pointer and a null pointer with a size are both refused before
    // any content counts.
    EXPECT_EQ(Dispatch(effSetChunk, 0, 0, damaged.back().data()), 0);
    EXPECT_EQ(Dispatch(effSetChunk, 0, 10, nullptr), 0);
}

TEST_F(Vst2WrapperTest, CapabilityTexts)
{
    ASSERT_NE(mEffect, nullptr);
    struct Case
    {
        const char* text;
        intptr_t answer;
    };
    // In VST2, 1 means yes, -1 means no and 0 means unknown. The table shows two ways of matching:
    // the standard texts are found in either case, while "NKSCallbacks" must match exactly, so its
    // lower-case form is unknown.
    const Case cases[] = {
        {"sendVstEvents", -1},      {"SENDVSTEVENTS", -1},
        {"sendVstMidiEvent", -1},   {"receiveVstEvents", -1},
        {"receiveVstMidiEvent", 1}, {"RECEIVEVSTMIDIEVENT", 1},
        {"receiveVstTimeInfo", 1},  {"offline", -1},
        {"midiProgramNames", -1},   {"bypass", -1},
        {"NKSCallbacks", 1},        {"nkscallbacks", 0},
        {"somethingElse", 0},
    };
    for (const Case& c : cases)
    {
        // The dispatcher takes a non-const pointer, so each literal is copied into a writable
        // string.
        std::string text = c.text;
        EXPECT_EQ(Dispatch(effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }
}

TEST_F(Vst2WrapperTest, VendorSpecificCalls)
{
    ASSERT_NE(mEffect, nullptr);
    const int32_t fuid = FourCharCode('F', 'U', 'I', 'D');
    // The two tags differ only in the case of their last letter and must be answered alike.
    for (int32_t tag : {FourCharCode('s', 't', 'C', 'A'), FourCharCode('s', 't', 'C', 'a')})
    {
        unsigned char id[16] = {};
        EXPECT_EQ(Dispatch(effVendorSpecific, tag, fuid, id), 1);
        // The id is 16 raw bytes without a terminator, so it is compared as memory and not as a
        // string.
        EXPECT_EQ(std::memcmp(id, "MeriQLUMTRX3Proc", 16), 0);
        EXPECT_EQ(Dispatch(effVendorSpecific, tag, fuid, nullptr), 0) << "reaches the notifier";
        EXPECT_EQ(Dispatch(effVendorSpecific, tag, FourCharCode('W', 'h', 'e', 'e'), nullptr, 1.0f),
                  0)
            << "no editor";
    }
    int32_t value = 0;
    // The index packs a tag in its upper 16 bits and a call number in the lower 16. Call 12 writes
    // its answer through the pointer and returns 1; the call below, under another tag, is not
    // handled and returns 0.
    EXPECT_EQ(Dispatch(effVendorSpecific, (0x4E49 << 16) | 12, 0, &value), 1);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Dispatch(effVendorSpecific, (0x4E69 << 16) | 29, 0, &value), 0);
}

TEST_F(Vst2WrapperTest, TheControllerGetsTheNotifierThatSpeaksForTheEffect)
{
    ASSERT_NE(mEffect, nullptr);
    Meridane::NKSHostNotifier* notifier = Controller().GetNKSHostNotifier();
    // The controller must hold the wrapper's own notifier, since that one sends its calls with
    // this effect's record.
    ASSERT_EQ(notifier, &Wrapper().GetNKSHostNotifier());
    EXPECT_TRUE(notifier->HostSupportsNKS());

    mHost.ClearCalls();
    EXPECT_TRUE(notifier->NotifyHost19(60, true));
    const auto sent = mHost.CallsOf(audioMasterVendorSpecific);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mEffect, mEffect);
    // NotifyHost19 becomes one vendor-specific call: 19 goes in the lower half of the index, and
    // the two arguments travel as one byte each, 60 and then 1 for true.
    EXPECT_EQ(sent[0].mIndex, (0x4B49 << 16) | 19);
    EXPECT_EQ(sent[0].mPayload, (std::vector<uint8_t>{60, 1}));

    // The notifier has already seen a capable host, so the false answers below show that the
    // capability is asked anew and not remembered. Without it nothing is reported as sent.
    mHost.mNKSCapable = false;
    EXPECT_FALSE(notifier->HostSupportsNKS());
    EXPECT_FALSE(notifier->NotifyHost22(1));
}

TEST(Vst2WrapperCreation, RefusesWhatItCannotWrap)
{
    // No fixture is used here, so the test needs its own host for the callback to have something
    // to reach.
    FakeVst2Host host;
    Steinberg::TUID unknown = {1, 2, 3};
    Steinberg::IPluginFactory* factory = Meridane::WrapperLib::GetPluginFactory(kCreators);
    // The first call has no factory, the second a factory that does not know the class id.
    EXPECT_EQ(Vst2Wrapper::create(nullptr, unknown, 1, &FakeVst2Host::Callback), nullptr);
    EXPECT_EQ(Vst2Wrapper::create(factory, unknown, 1, &FakeVst2Host::Callback), nullptr);
    // The controller class cannot stand in for the processor.
    EXPECT_EQ(Vst2Wrapper::create(factory, Meridane::WrapperLib::kVst3ControllerUID.toTUID(), 1,
                                  &FakeVst2Host::Callback),
              nullptr);
    // The test gives back its own factory reference first; the counts then show that the refused
    // creations left no instance behind.
    factory->release();
    EXPECT_EQ(TestSynthProcessor::GetLiveCount(), 0);
    EXPECT_EQ(TestSynthController::GetLiveCount(), 0);
}
