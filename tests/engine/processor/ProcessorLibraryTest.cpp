// The built engine library as the plug-in meets it: loaded at run time, one export, the
// factory's texts, processors enumerated and played in host blocks of many lengths.

#include "engine/interface/EngineLibraryName.h"
#include "engine/interface/ProcessorInterface.h"
#include "engine/processor/DenormalGuard.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/TarnixProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Meridane::Processor;

namespace {

// The build supplies this path as a macro, so the tests open the library that was just built and
// search no directories for it.
const char* const kLibraryPath = TARNIX_PROCESSOR_LIBRARY;

using FactoryFunction = IProcessorFactory* (*)();

// Owns the loaded library for the length of a test. Declare it before the factories and processors
// made through it: locals die in reverse order, and the destructors of those objects run code that
// lies inside the library, which must still be mapped then.
class Library
{
public:
    // RTLD_NOW resolves every function symbol at load, so an unresolved one gives a null handle
    // here and not a crash in mid-render. RTLD_LOCAL keeps the library's symbols out of global
    // lookup, away from the TarnixProcessor that this test also uses directly.
    Library() : mHandle(dlopen(kLibraryPath, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    FactoryFunction Factory() const
    {
        // The null check matters because glibc reads a null handle as RTLD_DEFAULT and would
        // search the whole program for the name. A missing symbol also ends as null, which the
        // caller asserts on.
        return mHandle != nullptr
                   ? reinterpret_cast<FactoryFunction>(dlsym(mHandle, "GetProcessorFactory"))
                   : nullptr;
    }
    void* mHandle;
};

// Lists the library's exports by running nm and reading its output line by line. If the pipe can't
// be opened the list stays empty, which the caller's check for exactly one symbol reports as a
// failure.
std::vector<std::string> DefinedDynamicSymbols(const char* path)
{
    std::vector<std::string> names;
    const std::string command = std::string("nm -D --defined-only '") + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        // Each scanf width is one less than its array, 899 for 900 bytes, to leave room for the
        // terminator. Lines that don't have all three columns are skipped.
        char address[64], type[8], name[900];
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3)
            names.push_back(name);
    }
    pclose(pipe);
    return names;
}

constexpr int kNote = 60;

// The reference: the processor's own block renderer called once per 44 frames, with the
// factory program applied and, before the first block, the same parameter change and note the
// host sends.
std::vector<float> RenderBlocks(int blocks)
{
    auto processor = std::make_unique<TarnixProcessor>();
    EXPECT_TRUE(processor->Init(nullptr));
    EXPECT_TRUE(processor->SetState(nullptr, 0));
    processor->SetParameter(ParamIds::TOOLTIP_UPDATE, static_cast<float>(ParamIds::CUT_OFF));
    processor->NoteOnOff(kNote, 100, 0);
    // Only the left channel is kept for all blocks; the right one is overwritten by each block,
    // since the comparison reads the left alone.
    std::vector<float> left(blocks * 44), right(44);
    ProcessData block;
    for (int b = 0; b < blocks; ++b)
    {
        float* outputs[2] = {left.data() + 44 * b, right.data()};
        // Lives for one pass of the loop, so it is in force while ProcessAudio runs and gone
        // before the next block.
        DenormalGuard guard;
        processor->ProcessAudio(nullptr, outputs, 44, block);
    }
    processor->Terminate();
    return left;
}

}  // namespace

TEST(ProcessorLibrary, ExportsOnlyTheFactoryUnderTheNameThePluginComposes)
{
    const std::string path = kLibraryPath;
    // The text after the last slash is the file name. Without a slash, rfind gives npos, npos + 1
    // wraps to 0 and the whole path is compared.
    EXPECT_EQ(ComposeEngineLibraryFileText("", "tarnixProcessor"),
              path.substr(path.rfind('/') + 1));
    const std::vector<std::string> symbols = DefinedDynamicSymbols(kLibraryPath);
    // The message is built only on failure. A list that is neither empty nor of size 1 has at
    // least two entries, so symbols[1] exists and names a surplus export.
    ASSERT_EQ(1u, symbols.size()) << (symbols.empty() ? "" : symbols[1]);
    EXPECT_EQ("GetProcessorFactory", symbols[0]);
}

TEST(ProcessorLibrary, GivesFactoriesAndEnumeratesTheParameters)
{
    Library library;
    ASSERT_NE(nullptr, library.mHandle) << dlerror();
    const FactoryFunction getFactory = library.Factory();
    ASSERT_NE(nullptr, getFactory);

    // The caller owns what each call returns, and two calls must give two distinct objects, or
    // both pointers would delete the same one.
    std::unique_ptr<IProcessorFactory> factory(getFactory());
    std::unique_ptr<IProcessorFactory> second(getFactory());
    ASSERT_NE(nullptr, factory);
    EXPECT_NE(factory.get(), second.get());
    // Reads the texts from the object's raw memory: they start right after the vtable pointer, in
    // slots of 256 bytes. With 8-byte pointers they lie at bytes 8, 264 and 520. A new member or a
    // wider slot ahead of them breaks this layout.
    const char* texts = reinterpret_cast<const char*>(factory.get()) + sizeof(void*);
    EXPECT_STREQ("?.?.?", texts);
    EXPECT_STREQ("Meridane", texts + 256);
    EXPECT_STREQ("Tarnix", texts + 512);
    EXPECT_EQ(2, factory->GetVersion());

    std::unique_ptr<IProcessor> processor(factory->CreateProcessor());
    ASSERT_NE(nullptr, processor);
    ASSERT_TRUE(processor->Init(nullptr));
    const ProcessorInfo* info = processor->GetInfo();
    ASSERT_EQ(188, info->mParameterNumber);
    EXPECT_EQ(2, info->mOutputsNb);
    EXPECT_EQ(2, info->mInputsNb);

    std::set<int> ids;
    std::set<std::string> names;
    int dataParameters = 0;
    for (int index = 0; index < info->mParameterNumber; ++index)
    {
        ParamInfo param;
        int32_t id = -1;
        ASSERT_TRUE(processor->GetParamInfoByIndex(index, &id, &param)) << index;
        // Strictly greater than the largest id so far, which rules out duplicates as well as
        // disorder.
        EXPECT_TRUE(ids.empty() || id > *ids.rbegin()) << "ascending ids";
        ids.insert(id);
        names.insert(param.mName);
        if (param.mType == ParamInfo::kType_Data)
            ++dataParameters;
    }
    // A set drops repeats, so 188 names from 188 parameters means that no two share one.
    EXPECT_EQ(188u, names.size());
    EXPECT_EQ(9, dataParameters);
    EXPECT_EQ(1u, names.count("defVolExt"));
    // Valid indexes run from 0 to 187. For 188 the call must fail and leave both outputs alone,
    // which the values "keep" and 7 reveal.
    ParamInfo untouched;
    std::strcpy(untouched.mName, "keep");
    int32_t id = 7;
    EXPECT_FALSE(processor->GetParamInfoByIndex(188, &id, &untouched));
    EXPECT_STREQ("keep", untouched.mName);
    EXPECT_EQ(7, id);
    EXPECT_TRUE(processor->Terminate());
}

// A note played through the library in host blocks of any length sounds exactly as the engine
// renders it block by block, one 44-frame block later; the key comes back as output MIDI and the tooltip of a
// parameter change as output data.
TEST(ProcessorLibrary, PlaysANoteOneBlockLaterInAnyHostBlockLength)
{
    constexpr int kFrames = 8192;
    // 8192 / 44 is 186, and one more block gives 187 blocks or 8228 frames, enough for the last
    // index read, 8191 - 44 = 8147.
    const std::vector<float> reference = RenderBlocks(kFrames / 44 + 1);
    float peak = 0.0f;
    for (float x : reference)
        peak = std::max(peak, std::fabs(x));
    // Without this, two silent renders would match and the test would prove nothing.
    ASSERT_GT(peak, 0.01f) << "the reference note sounds";

    Library library;
    ASSERT_NE(nullptr, library.mHandle) << dlerror();
    std::unique_ptr<IProcessorFactory> factory(library.Factory()());

    for (int hostFrames : {1, 10, 44, 64, 512, 4096})
    {
        SCOPED_TRACE(hostFrames);
        std::unique_ptr<IProcessor> processor(factory->CreateProcessor());
        ASSERT_TRUE(processor->Init(nullptr));
        ASSERT_TRUE(processor->SetState(nullptr, 0));  // the factory program, applied

        std::vector<float> output;
        std::vector<MidiPacket> midiOut;
        std::string tooltip;
        std::vector<float> left(hostFrames), right(hostFrames);
        float* outputs[2] = {left.data(), right.data()};
        // Both events have offset 0, so they reach the engine ahead of its first frame, as in the
        // reference.
        MidiPacket noteOn{{0x90, kNote, 100, 0}, 0, 3};
        ParameterPacket showCutoff{ParamIds::TOOLTIP_UPDATE, 0,
                                   static_cast<float>(ParamIds::CUT_OFF)};
        for (int done = 0; done < kFrames; done += hostFrames)
        {
            // A fresh record for each host call: the events go out only with the first one, and
            // the output lists read below belong to this call.
            ProcessData data;
            data.mOutputs = outputs;
            data.mOutputsNb = 2;
            data.mFramesNb = hostFrames;
            if (done == 0)
            {
                data.mMidiInputs = {1, &noteOn};
                data.mParamChangesIn = {1, &showCutoff};
            }
            ASSERT_TRUE(processor->Process(data));
            output.insert(output.end(), left.begin(), left.end());
            // Copied before the next call, as is the tooltip text, of which the last one received
            // is kept.
            for (int i = 0; i < data.mMidiOutputs.mCount; ++i)
                midiOut.push_back(data.mMidiOutputs.mData[i]);
            for (int i = 0; i < data.mMsgOutputs.mCount; ++i)
                if (data.mMsgOutputs.mData[i].mId == ParamIds::TOOLTIP_TEXT)
                    tooltip = static_cast<const char*>(data.mMsgOutputs.mData[i].mData);
        }
        for (int n = 0; n < kFrames; ++n)
        {
            // Frame 44 is compared with reference[0]. The match is exact, with no tolerance, so
            // both paths must do the same arithmetic in the same order.
            const float expected = n < 44 ? 0.0f : reference[n - 44];
            ASSERT_EQ(expected, output[n]) << "frame " << n;
        }
        ASSERT_FALSE(midiOut.empty());
        EXPECT_EQ(0x90, midiOut[0].mBytes[0]);
        EXPECT_EQ(kNote, midiOut[0].mBytes[1]);
        EXPECT_NE(std::string::npos, tooltip.find("Hz")) << tooltip;
        EXPECT_TRUE(processor->Terminate());
    }
}
