// Drives the engine's processor with what a host and a plug-in could hand it: states, data
// parameters, parameter values, notes, rates and audio calls, read from the input as a program
// of operations (byte layout below). Every audio call's output must be finite, and so must a
// few blocks rendered with a held note after the program; nothing may crash or read out of
// bounds. With TARNIX_FUZZ_STRICT=1 in the environment a voice the engine had to reset (its
// samples were not finite, though none left the engine) counts as a finding too.
//
// One processor serves the whole run (building one takes tens of milliseconds); each input
// starts from the factory program at 44100 Hz with its voices silenced (filter and oscillator
// memories carry over from the input before). So that one input stays quick (applying a state
// re-sends the whole program, a rate change re-sizes the delay lines), it renders at most
// kFrameBudget frames, applies at most kStateBudget states and kRateBudget rate changes;
// further such operations are read but skipped.
//
// Operations, one byte each (modulo 8), with their arguments (little-endian; floats raw):
//   0 SetState        u16 length, then that many bytes (fewer at the end of the input)
//   1 SetParameterData u8 which (a data parameter, or any id), u16 size, then the bytes
//   2 SetParameter    u16 id (modulo 512), f32 normalised value
//   3 note            u8 note, u8 velocity (0 releases), both 7-bit as MIDI gives them
//   4 Process         u16 frames (modulo 2048), u8 input channels (modulo 3), f32 input sample,
//                     u8 parameter changes (modulo 8), each u16 id and f32 value
//   5 SetUpProcessing u8 rate choice; the last choice reads an f32 rate
//   6 key pressure    u8 note (7-bit), s8 pressure
//   7 GetState into a buffer and SetState from it again

#include "engine/processor/EngineParamIds.h"
#include "engine/processor/TarnixProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::Processor;
using namespace Meridane::Processor::ParamIds;
using TarnixFuzz::ByteReader;

namespace {

constexpr int kMaxFrames = 2048;
constexpr int kFrameBudget = 4096;
constexpr int kStateBudget = 2;
constexpr int kRateBudget = 1;
constexpr int kMaxParameterChanges = 8;
constexpr int32_t kDataIds[] = {COURBE1_RECORDER, COURBE2_RECORDER,  COURBE3_RECORDER,
                                COURBE4_RECORDER, COURBE1_REMANENCE, COURBE1_REMANENCE + 3,
                                TOOLTIP_TEXT,     TOOLTIP_UPDATE};
constexpr float kRates[] = {44100.0f, 48000.0f, 22050.0f, 96000.0f, 192000.0f, 8000.0f};

struct Rig
{
    TarnixProcessor processor;
    bool strict = false;
    std::vector<uint8_t> defaultState;
    float rate = 44100.0f;  // as last set: a rate change re-sizes the delay lines, which is slow
    std::vector<uint8_t> scratch;
    std::vector<float> left = std::vector<float>(kMaxFrames);
    std::vector<float> right = std::vector<float>(kMaxFrames);
    std::vector<float> inputLeft = std::vector<float>(kMaxFrames);
    std::vector<float> inputRight = std::vector<float>(kMaxFrames);

    Rig()
    {
        processor.Init(nullptr);
        uint64_t size = 0;
        processor.GetState(nullptr, &size);
        defaultState.resize(size);
        processor.GetState(defaultState.data(), &size);
    }
};

Rig& TheRig()
{
    static Rig* rig = new Rig();  // lives to the end of the process
    return *rig;
}

void Render(Rig& rig, int frames, int inputs, float sample, ParameterPacket* changes,
            int changeCount)
{
    for (int k = 0; k < frames; ++k)
    {
        rig.inputLeft[k] = sample;
        rig.inputRight[k] = -sample;
    }
    float* outputs[2] = {rig.left.data(), rig.right.data()};
    float* in[2] = {rig.inputLeft.data(), rig.inputRight.data()};
    ProcessData call;
    call.mOutputs = outputs;
    call.mOutputsNb = 2;
    call.mInputs = inputs > 0 ? in : nullptr;
    call.mInputsNb = inputs;
    call.mFramesNb = frames;
    call.mParamChangesIn.mCount = changeCount;
    call.mParamChangesIn.mData = changes;
    rig.processor.Process(call);
    if (rig.strict && (rig.processor.GetEngine().GetVoiceFaults() != 0 ||
                       rig.processor.GetEngine().GetOutputFaults() != 0))
    {
        std::fprintf(stderr, "The engine reset a voice or silenced a block\n");
        std::abort();
    }
    for (int k = 0; k < frames; ++k)
    {
        if (!std::isfinite(rig.left[k]) || !std::isfinite(rig.right[k]))
        {
            std::fprintf(stderr, "Non-finite output at frame %d of %d: %g %g\n", k, frames,
                         rig.left[k], rig.right[k]);
            std::abort();
        }
    }
}

void SetParameterData(Rig& rig, ByteReader& reader)
{
    const uint8_t which = reader.Byte();
    const int32_t id = which < 2 * std::size(kDataIds) ? kDataIds[which % std::size(kDataIds)]
                                                       : static_cast<int32_t>(which) * 2 - 200;
    uint32_t size = reader.U16();
    std::vector<uint8_t>& bytes = rig.scratch;
    bytes.assign(size, 0);
    reader.Take(bytes.data(), size);
    rig.processor.SetParameterData(id, size > 0 ? bytes.data() : nullptr, &size);
}

void SetUpRate(Rig& rig, ByteReader& reader, bool apply)
{
    const uint8_t choice = reader.Byte() % (std::size(kRates) + 1);
    float rate = choice < std::size(kRates) ? kRates[choice] : reader.Float();
    if (apply)
    {
        rig.processor.SetUpProcessing(&rate);
        rig.rate = rate;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TarnixFuzz::SilenceStandardOutput();
    const char* strict = std::getenv("TARNIX_FUZZ_STRICT");
    TheRig().strict = strict != nullptr && std::string(strict) == "1";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = TheRig();
    TarnixProcessor& processor = rig.processor;
    if (rig.rate != 44100.0f)
    {
        rig.rate = 44100.0f;
        processor.SetUpProcessing(&rig.rate);
    }
    processor.SetState(rig.defaultState.data(), rig.defaultState.size());

    ByteReader reader(data, size);
    ParameterPacket changes[kMaxParameterChanges];
    int frameBudget = kFrameBudget;
    int stateBudget = kStateBudget;
    int rateBudget = kRateBudget;
    while (!reader.Empty())
    {
        switch (reader.Byte() % 8)
        {
        case 0:
        {
            const uint16_t length = reader.U16();
            rig.scratch.assign(length, 0);
            const size_t taken = reader.Take(rig.scratch.data(), length);
            if (stateBudget-- > 0)
                processor.SetState(rig.scratch.data(), taken);
            break;
        }
        case 1:
            SetParameterData(rig, reader);
            break;
        case 2:
        {
            const int32_t id = reader.U16() % 512;
            processor.SetParameter(id, reader.Float());
            break;
        }
        case 3:
        {
            const int32_t note = reader.Byte() & 0x7F;
            processor.NoteOnOff(note, reader.Byte() & 0x7F, 0);
            break;
        }
        case 4:
        {
            const int frames = reader.U16() % kMaxFrames;
            const int inputs = reader.Byte() % 3;
            const float sample = reader.Float();
            const int count = reader.Byte() % kMaxParameterChanges;
            for (int c = 0; c < count; ++c)
            {
                changes[c].mId = reader.U16() % 512;
                changes[c].mSampleOffset = 0;
                changes[c].mValue = reader.Float();
            }
            if (frames <= frameBudget)
            {
                frameBudget -= frames;
                Render(rig, frames, inputs, sample, changes, count);
            }
            break;
        }
        case 5:
            SetUpRate(rig, reader, rateBudget-- > 0);
            break;
        case 6:
        {
            const int32_t note = reader.Byte() & 0x7F;
            processor.PolyPressure(note, static_cast<int8_t>(reader.Byte()));
            break;
        }
        default:
        {
            if (stateBudget-- <= 0)
                break;
            uint64_t stateSize = rig.defaultState.size();
            std::vector<uint8_t>& state = rig.scratch;
            state.assign(stateSize, 0);
            if (processor.GetState(state.data(), &stateSize))
                processor.SetState(state.data(), stateSize);
            break;
        }
        }
    }

    // Whatever the program left behind is played.
    processor.NoteOnOff(60, 100, 0);
    processor.NoteOnOff(67, 90, 0);
    for (int block = 0; block < 2; ++block)
        Render(rig, 441, 0, 0.0f, changes, 0);
    processor.NoteOnOff(60, 0, 0);
    processor.NoteOnOff(67, 0, 0);
    return 0;
}
