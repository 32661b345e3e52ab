// Loading processor contents descriptions: counts and added parameters, names and ids inside
// blocks, items, flags, processors, once-per-path loading, and the errors of malformed files.
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"

#include "basictools/ExceptionMessage.h"
#include "engine/interface/EngineLibraryName.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Steinberg::Vst::ParameterInfo;

namespace {

// The path ends in a slash, so tests append a file name directly.
const std::string kFixtures =
    std::string(TARNIX_SOURCE_DIR) + "/tests/wrapperlib/fixtures/contents/";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text rather than an error, which then shows up as a failed load.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A parameter element of processor "Engine" with its engine name.
std::string Param(const std::string& name, const std::string& id, const std::string& extra = "",
                  const std::string& content = "")
{
    // The engine name is the same as the parameter name. The extra text lands among the attributes
    // and the content becomes the element's children; with no content the element closes itself.
    // Nothing is escaped, so arguments must already be valid inside XML, unless a test wants a
    // broken document.
    return "<param name=\"" + name + "\" paramid=\"" + id +
           "\" processor_instance=\"Engine\" processor_paramname=\"" + name + "\" " + extra +
           (content.empty() ? "/>" : ">" + content + "</param>");
}

// Param and Mandatory refer to the instance name "Engine", so a test that passes other root
// children to Document has to declare a processor of that name itself, unless it tests an error.
const std::string kProcessor =
    "<processor instance=\"Engine\" libname=\"engine\" libpath=\"x86\" libpath64=\"x64\"/>";

// The internal parameters a document must have, with ids 0 to 5. Internal parameters appended by a
// test therefore start at id 6. The arguments let a test spoil one checked property at a time: the
// name of parameter 5, the channel items of parameter 3, or the data size and flag of parameter 4.
std::string Mandatory(
    const std::string& cpuName = "CPU",
    const std::string& channelItems = "<item text=\"All\"/><item from=\"1\" to=\"16\"/>",
    const std::string& assignmentExtra = "datasize=\"16\" notsetmodified=\"1\"")
{
    const std::string dont =
        "processor_instance=\"Engine\" processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\"";
    return "<param name=\"PluginEnabled\" paramid=\"0\" " + dont + "/>" +
           "<param name=\"MIDI Assign\" paramid=\"1\" " + dont + "/>" +
           "<param name=\"CurrentParamIdSelectedForMidiCCAssignment\" paramid=\"2\" " + dont +
           "/>" + "<param name=\"MIDI Channel\" paramid=\"3\" " + dont + ">" + channelItems +
           "</param>" + "<param name=\"ParamIdMidiAssignmentChanged\" paramid=\"4\" " + dont + " " +
           assignmentExtra + "/>" + "<param name=\"" + cpuName + "\" paramid=\"5\" " + dont + "/>";
}

// A whole document: the root's extra children, the VST group's content and the internal
// group's content (the mandatory six by default).
std::string Document(const std::string& vst, const std::string& internal = Mandatory(),
                     const std::string& rootChildren = kProcessor,
                     const std::string& version = "1.0.0")
{
    // The pieces are joined as plain text, so an argument can close its group and open another:
    // the content "</vst><vst>" yields two vst nodes, which is how the duplicate group errors are
    // provoked.
    return "<rootnode version=\"" + version + "\">" + rootChildren + "<vst>" + vst +
           "</vst><internal>" + internal + "</internal></rootnode>";
}

// Writes a junk pattern over the next 512 KB of the calling thread's stack, the place where the
// frames of a call made next from the same frame will live.
__attribute__((noinline)) void FillStackWithJunk()
{
    // The array lives in this function's own frame, which noinline keeps apart from the caller's.
    // Once the function returns, that memory is free for the next call, with the pattern still in
    // it.
    char junk[512 * 1024];
    std::memset(junk, 0xA5, sizeof(junk));
    asm volatile("" : : "r"(junk) : "memory");  // the writes must happen
}

// Each test starts and ends with fresh parameter and processor singletons and a folder of its own
// for the documents it writes. Load writes a text to a new file and loads it, LoadPath loads a
// given file, and the lookup helpers then read the result from the singletons. The log is captured
// throughout, because the error texts are checked there.
class ContentLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The singletons outlive a test object, so leftovers of an earlier test in the same
        // process are cleared before anything is loaded.
        Reset();
        // The process id keeps test processes running side by side from sharing, and removing,
        // each other's folder.
        mFolder = std::filesystem::path(::testing::TempDir()) /
                  ("contents_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override
    {
        Reset();
        std::filesystem::remove_all(mFolder);
    }
    static void Reset()
    {
        // References and pointers taken from either singleton before this must not be used
        // afterwards; fetch them again through GetInstance or the helpers below.
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
    }

    // Paths are loaded once per process, so every document gets a path of its own.
    std::string Write(const std::string& text)
    {
        // The counter is static, so numbering continues from test to test and no path comes back
        // within the process, even though the folder is removed and made again.
        static std::atomic<int> counter{0};
        const std::string path = (mFolder / ("doc" + std::to_string(counter++) + ".xml")).string();
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Returns the loader's result: 0 for a document loaded now, 1 for a path already loaded with
    // success, 3 for a failure. A new loader is made for each call, so whatever is remembered
    // about a path between calls does not live in the loader object.
    int LoadPath(const std::string& path, uint32_t instrument = 0)
    {
        mPath = path;
        ContentLoader loader(instrument);
        return loader.Load(path);
    }
    int Load(const std::string& text, uint32_t instrument = 0)
    {
        return LoadPath(Write(text), instrument);
    }

    static InstrumentParamDesc& Instrument(uint32_t index = 0)
    {
        return CSingleton<InstrumentParamDescArray>::GetInstance()->At(index);
    }
    // An unknown name records a test failure and the function still goes on to return a
    // descriptor, so look for the failure carrying the name first when several follow each other.
    // The name is looked up among host and internal parameters alike.
    static const ParameterDescriptor& ByName(const std::string& name, uint32_t instrument = 0)
    {
        uint32_t index = 0;
        EXPECT_TRUE(Instrument(instrument).GetParamIndexByName(name, index)) << name;
        return Instrument(instrument).GetDescriptor(index);
    }
    static uint32_t IndexOf(const std::string& name)
    {
        // The start value is no position used by these tests, so a name that is not found cannot
        // pass for index 0. The lookup's own result is ignored here for that reason.
        uint32_t index = 0xFFFFFFFFu;
        Instrument().GetParamIndexByName(name, index);
        return index;
    }

    std::filesystem::path mFolder;
    std::string mPath;
    // Set up before the capture and, as members are destroyed in reverse order, undone after it.
    // Both exist before SetUp runs, so they cover the whole test.
    TarnixTest::ScopedLogConfig mLogConfig{"description notice\n"};
    TarnixTest::LogCapture mLog;
};

}  // namespace

// Loads the small fixture as instrument 0 and again as instrument 3, since the first instrument
// gets host parameters that the extra slots do not.
TEST_F(ContentLoaderTest, DocumentCountsWithTheAddedParameters)
{
    const std::string minimal = ReadText(kFixtures + "minimal.xml");
    // An ASSERT, because the descriptor lookups below make no sense after a failed load.
    ASSERT_EQ(Load(minimal, 0), 0);
    // Ten host parameters, the program change, then the 2080 MIDI CC helpers channel by
    // channel; six mandatory internal parameters and the forty mapping parameters.
    EXPECT_EQ(Instrument(0).GetNbVstParams(), 2091u);
    // Six declared plus forty added: 6 + 40 = 46.
    EXPECT_EQ(Instrument(0).GetNbInternalParams(), 46u);
    EXPECT_EQ(Instrument(0).GetVersion(), MakeVersionNumber(2, 0, 1));
    EXPECT_EQ(Instrument(0).GetDescriptor(10).mName, "VST_ProgramChange");
    EXPECT_EQ(Instrument(0).GetDescriptor(10).mVstFlags, ParameterInfo::kIsProgramChange);
    EXPECT_EQ(Instrument(0).GetDescriptor(10).mDiscreteItems.size(), 128u);
    EXPECT_EQ(Instrument(0).GetDescriptor(11).mName, "MIDI CC helper 0 [1]");
    // Helpers start at index 11 and take 130 places per channel, numbered 0 to 129. Index 11 + 130
    // + 129 = 270 is thus the last helper of channel 2, and 11 + 15 * 130 + 129 = 2090 the last of
    // channel 16.
    EXPECT_EQ(Instrument(0).GetDescriptor(11 + 130 + 129).mName, "MIDI CC helper 129 [2]");
    EXPECT_EQ(Instrument(0).GetDescriptor(2090).mName, "MIDI CC helper 129 [16]");
    EXPECT_EQ(Instrument(0).GetDescriptor(2090).mVstFlags, ParameterInfo::kIsHidden);
    EXPECT_EQ(Instrument(0).GetDescriptor(2090).mFlags, 0);
    EXPECT_FLOAT_EQ(Instrument(0).GetDescriptor(2090).mData.GetFloat(), -1.0f);
    EXPECT_EQ(Instrument(0).GetFirstMIDICCHelperVstIndex(), 11u);

    // Internal parameters are addressed by their position with kInternalParamIdFlag set. The
    // mapping parameters follow the six mandatory ones, so they fill positions 6 to 6 + 39 = 45.
    const ParameterDescriptor& lastMapped = Instrument(0).GetDescriptor(45 | kInternalParamIdFlag);
    EXPECT_EQ(lastMapped.mName, "__HW_Mapped__19");
    EXPECT_EQ(Instrument(0).GetDescriptor(6 | kInternalParamIdFlag).mName, "__Mapped__0");
    EXPECT_TRUE(lastMapped.mIsMappingParam);
    EXPECT_EQ(lastMapped.mFlags,
              ParameterDescriptor::kFlagSavedInState | ParameterDescriptor::kFlagSavedInPreset);
    const void* data = nullptr;
    int32_t size = 0;
    lastMapped.mData.GetData(data, size);
    ASSERT_EQ(size, 4);
    int32_t mapped = 0;
    // The value is held as raw bytes, so it is copied into an int32_t instead of being read
    // through a cast pointer.
    std::memcpy(&mapped, data, 4);
    EXPECT_EQ(mapped, -1);

    // The same content for an extra-slot instrument: no program change and no helpers, and the
    // array grows to hold it, the entries between staying empty.
    ASSERT_EQ(Load(minimal, 3), 0);
    // Loading into index 3 makes the array four entries long, 0 to 3, although 1 and 2 were never
    // loaded.
    EXPECT_EQ(CSingleton<InstrumentParamDescArray>::GetInstance()->GetSize(), 4u);
    EXPECT_EQ(Instrument(3).GetNbVstParams(), 10u);
    EXPECT_EQ(Instrument(3).GetNbInternalParams(), 46u);
    // Both counts are unsigned, so their sum is zero only when both are zero.
    EXPECT_EQ(Instrument(1).GetNbVstParams() + Instrument(2).GetNbInternalParams(), 0u);
    // The document was loaded twice but its processor is there once: the load for instrument 3
    // adds none.
    EXPECT_EQ(CSingleton<ProcessorDescriptors>::GetInstance()->GetSize(), 1u);
}

// Checks one large fixture from several sides. The tables name a parameter and what the loader
// must have made of it, so a change to the fixture that moves a parameter also changes the indices
// here.
TEST_F(ContentLoaderTest, BlocksItemsAndAttributes)
{
    // The captured log is printed on failure, as it holds the loader's reason.
    ASSERT_EQ(LoadPath(kFixtures + "blocks.xml"), 0) << mLog.Text();
    EXPECT_EQ(Instrument().GetNbVstParams(), 29u + 1u + 2080u);
    // The declared internal parameters take positions 0 to 136, KeyboardNote128 being the last,
    // and the forty mapping parameters come after them, the first at 137.
    EXPECT_EQ(Instrument().GetNbInternalParams(), 137u + 40u);
    EXPECT_EQ(Instrument().GetInstrumentVersionGenerated(), "gen-7");
    EXPECT_EQ(IndexOf("__Mapped__0"), 137u | kInternalParamIdFlag);

    // Name, VST position, display name and engine name of parameters made inside blocks.
    const struct
    {
        const char* name;
        uint32_t index;
        const char* display;
        const char* engineName;
    } names[] = {
        {"Knob0", 0, "Knob0", "Knob0"},
        {"Knob9", 9, "Knob9", "Knob9"},
        {"Osc1_Wave", 10, "Osc1 Wave", "Osc1_WAVE"},
        {"Osc1_Level", 11, "Osc1 Volume", "Osc1_LEVEL"},
        {"Osc3_Level", 15, "Osc3 Volume", "Osc3_LEVEL"},
        {"Env1Attack", 16, "Envelope1 Attack", "Env1_ATK"},
        {"FilterEnvAttack", 17, "Envelope2 Attack", "FilterEnv_ATK"},
        {"Next", 18, "Next", "NEXT"},
        {"KeyboardNote1", 9 | kInternalParamIdFlag, "KeyboardNote1", "DONT_TRANSMIT_TO_ENGINE"},
        {"KeyboardNote128", 136 | kInternalParamIdFlag, "KeyboardNote128",
         "DONT_TRANSMIT_TO_ENGINE"},
    };
    // The name must lead to the index and the descriptor at that index must carry the name, so
    // both directions are checked. Blocks are laid out one after the other: with two parameters in
    // each Osc block starting at 10, Osc3_Level is at 10 + 2 * 2 + 1 = 15. The row FilterEnvAttack
    // shows that a block can have a name of its own, while its display name still reads Envelope2.
    for (const auto& c : names)
    {
        EXPECT_EQ(IndexOf(c.name), c.index) << c.name;
        const ParameterDescriptor& d = Instrument().GetDescriptor(c.index);
        EXPECT_EQ(d.mName, c.name);
        EXPECT_EQ(d.mDisplayName, c.display) << c.name;
        EXPECT_EQ(d.mProcessorParamName, c.engineName) << c.name;
        EXPECT_EQ(d.mProcessorId, 0) << c.name;
    }

    // Block index tokens and the mapping attributes.
    EXPECT_EQ(ByName("Osc2_Level").mSingleId, 1);
    // The block's number 2 goes into the mapping name as it is, while the single id above is one
    // less.
    EXPECT_EQ(ByName("Osc2_Level").mMappingParam, "Mod_2_Amount");
    EXPECT_EQ(ByName("Osc2_Level").mNbMapping, 4);
    EXPECT_TRUE(ByName("Osc2_Level").mMapAssignable);

    // Items, processor values and defaults.
    const struct
    {
        const char* name;
        std::vector<std::string> items;
        std::vector<uint32_t> values;
        float value;
    } items[] = {
        {"Osc3_Wave", {"Saw", "Square", "Tri"}, {0, 1, 2}, 1.0f},
        {"Mode", {"A", "B", "C"}, {0, 10, 2}, 0.0f},
        {"Chan", {"Chan1", "Chan2", "Chan3", "Three"}, {5, 6, 7, 3}, 1.0f},
        {"MIDI Channel",
         {"All", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
          "16"},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         0.0f},
    };
    // Items and processor values are parallel lists: entry i of one belongs to entry i of the
    // other. The values need not follow the position or rise, as the 5, 6, 7, 3 of Chan and the 0,
    // 10, 2 of Mode show.
    for (const auto& c : items)
    {
        const ParameterDescriptor& d = ByName(c.name);
        EXPECT_TRUE(d.mIsDiscrete) << c.name;
        EXPECT_EQ(d.mDiscreteItems, c.items) << c.name;
        EXPECT_EQ(d.mDiscreteProcessorValues, c.values) << c.name;
        EXPECT_FLOAT_EQ(d.mData.GetFloat(), c.value) << c.name;
    }
    EXPECT_FLOAT_EQ(ByName("Mode").mResetValue, 0.5f);  // no default_item: reset value kept
    // The search is for the exact text, so the 110 spaces before the second line of the message
    // count as well.
    EXPECT_TRUE(mLog.Contains("item uses item without specifying the value for the processor\n" +
                              std::string(110, ' ') + "If you prefer"));

    // Unit, curve, default value and flags.
    const ParameterDescriptor& cutoff = ByName("Cutoff");
    EXPECT_FALSE(cutoff.mIsDiscrete);
    EXPECT_EQ(cutoff.mUnit, 0);
    EXPECT_EQ(cutoff.mUnitText, "Hz");
    EXPECT_FLOAT_EQ(cutoff.mMapping.mMin, 20.0f);
    EXPECT_FLOAT_EQ(cutoff.mMapping.mMax, 2000.0f);
    EXPECT_EQ(cutoff.mMapping.mPotardMapping->GetTag(), "Exp(2)");
    EXPECT_FLOAT_EQ(cutoff.mData.GetFloat(), 0.25f);
    EXPECT_FLOAT_EQ(cutoff.mResetValue, 0.25f);
    // The whole flag value is compared: 0x4D is 0x40 + 0x08 + 0x04 + 0x01, one bit for each of the
    // four properties.
    EXPECT_EQ(ByName("Flags").mFlags,
              0x4D);  // saved in state, pref file, transmitted, not-set-modified
    EXPECT_FLOAT_EQ(ByName("CurrentParamIdSelectedForMidiCCAssignment").mData.GetFloat(), -1.0f);

    // Host flags; the reserved controller name is bound and loses its flags.
    const struct
    {
        const char* name;
        int32_t flags;
    } flags[] = {{"Knob0", ParameterInfo::kCanAutomate},
                 {"Bypass", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
                 {"VST3_CtrlModWheel", ParameterInfo::kNoFlags},
                 {"ReadOnly", ParameterInfo::kIsReadOnly},
                 {"Hidden", ParameterInfo::kIsHidden},
                 {"NoFlag", ParameterInfo::kNoFlags},
                 {"Program", ParameterInfo::kIsProgramChange},
                 {"PluginEnabled", ParameterInfo::kNoFlags}};
    // Equality rather than a bit test, so a flag too many fails too. Knob0 shows a host parameter
    // that can be automated, and PluginEnabled an internal one without host flags.
    for (const auto& c : flags)
        EXPECT_EQ(ByName(c.name).mVstFlags, c.flags) << c.name;
    EXPECT_FALSE(ByName("VST3_CtrlModWheel").mMidiAssignable);
    EXPECT_FALSE(ByName("Text").mMidiAssignable);
    // Starts at 0 so that 24 proves the call wrote the index. The 1 passed below is the MIDI
    // controller number of the modulation wheel, and the result 0 means that a parameter is bound
    // to it.
    uint32_t wheel = 0;
    EXPECT_EQ(Instrument().GetVstReservedParam(1, wheel), 0);
    EXPECT_EQ(wheel, 24u);

    // Data parameters.
    EXPECT_EQ(ByName("Text").mData.GetDataSize(), 256u);
    EXPECT_TRUE(ByName("Text").mEngineListener);
    EXPECT_TRUE(ByName("MacroName").mIsMacroNameParam);
    EXPECT_EQ(ByName("MacroName").mProcessorParamName, "DONT_TRANSMIT_TO_ENGINE");
    // The engine name DONT_TRANSMIT_TO_ENGINE alone would not be enough: the flag that marks a
    // parameter as transmitted has to be clear too.
    EXPECT_EQ(ByName("MacroName").mFlags & ParameterDescriptor::kFlagTransmittedToProcessor, 0);
    EXPECT_TRUE(ByName("MapTarget").mIsMappingParam);
    EXPECT_EQ(ByName("MapTarget").mData.GetDataSize(), 4u);
}

// Covers how a processor's library and main flag are found, how parameters refer to processors by
// instance name, and that an extra instrument reuses the processors already declared.
TEST_F(ContentLoaderTest, ProcessorElements)
{
    ASSERT_EQ(LoadPath(kFixtures + "minimal.xml"), 0);
    const ProcessorDescriptor& one =
        CSingleton<ProcessorDescriptors>::GetInstance()->GetDescriptor(0);
    EXPECT_EQ(one.mProcessorInstanceName, "Engine");
    // The expected type is composed from the 64-bit path and the library name by the same function
    // the engine library names come from, so the test does not spell out the file name.
    EXPECT_EQ(one.mProcessorType, Processor::ComposeEngineLibraryFileText("x64", "engine"));
    EXPECT_TRUE(one.mIsMain);  // the only processor is the main one

    // Instrument 0 already holds parameters and would refuse a second document. This also ends the
    // use of the reference taken above.
    Reset();
    const std::string two =
        "<processor instance=\"A\" libname=\"a\" libpath=\"\" libpath64=\"x\"/>"
        "<processor instance=\"Engine\" libname=\"b\" libpath=\"\" libpath64=\"x\"/>"
        "<processor instance=\"C\" libname=\"c\" libpath=\"\" libpath64=\"x\" is_main=\"1\"/>";
    ASSERT_EQ(Load(Document(Param("A", "0"), Mandatory(), two)), 0);
    // Fetched after the Reset, so it points to the new instance.
    ProcessorDescriptors* processors = CSingleton<ProcessorDescriptors>::GetInstance();
    ASSERT_EQ(processors->GetSize(), 3u);
    EXPECT_FALSE(processors->GetDescriptor(0).mIsMain);
    EXPECT_FALSE(processors->GetDescriptor(1).mIsMain);
    // With several processors the one marked is_main is the main one, wherever it stands in the
    // list.
    EXPECT_TRUE(processors->GetDescriptor(2).mIsMain);
    // The parameter is called A like the first processor, but it refers to "Engine", the second
    // one declared, so its processor id is 1.
    EXPECT_EQ(ByName("A").mProcessorId, 1);

    // Documents of extra-slot instruments do not declare processors.
    ASSERT_EQ(Load(Document(Param("A", "0"), Mandatory(), two), 1), 0);
    // Declaring the same three again would fail on the duplicate names. The load succeeds and the
    // count stays at 3, so the processor elements were passed over, and the parameter's "Engine"
    // was found among those already there.
    EXPECT_EQ(processors->GetSize(), 3u);
}

// The result for a path is remembered across loaders, and an instrument is filled from one
// document at most, even when that document failed halfway.
TEST_F(ContentLoaderTest, EachPathIsReadOnceAndAFailureStaysAFailure)
{
    const std::string good = Write(ReadText(kFixtures + "minimal.xml"));
    EXPECT_EQ(LoadPath(good), 0);
    // The 1 tells the caller that nothing was read this time; the unchanged count below shows that
    // no parameter was added twice.
    EXPECT_EQ(LoadPath(good), 1);
    EXPECT_EQ(Instrument().GetNbVstParams(), 2091u);

    Reset();
    // Fails in the internal group, after the host parameters were registered.
    const std::string bad = Write(Document(Param("A", "0"), Param("PluginEnabled", "1")));
    // The internal group starts at id 1 instead of 0, which is an error. The second call has to
    // give 3 again: a path that was tried before must not come back as 1, which stands for a
    // document that is there.
    EXPECT_EQ(LoadPath(bad), 3);
    EXPECT_EQ(LoadPath(bad), 3);
    // Another file for an instrument that already holds parameters is refused.
    EXPECT_EQ(Load(ReadText(kFixtures + "minimal.xml")), 3);
    EXPECT_TRUE(mLog.Contains("[XML] Instrument 0 already holds parameters, not loaded again: "));
    // The document is good and instrument 20 has not been loaded, so it is the index itself that
    // is refused.
    EXPECT_EQ(Load(ReadText(kFixtures + "minimal.xml"), 20), 3);
    // An empty path is turned down with a message of its own, before any parsing.
    EXPECT_EQ(LoadPath(""), 3);
    EXPECT_TRUE(mLog.Contains("[XML] File not initialized, unlock and exit."));
}

// Each row is a whole document with one fault and the error text it must give. Helpers supply the
// valid rest, so the fault in the row is the reason for the failure. The texts are compared
// literally, odd spelling and spacing included, so rewording an error in the loader means changing
// its row.
TEST_F(ContentLoaderTest, MalformedDocumentsFailWithTheirError)
{
    // An item text of 257 characters is refused.
    const std::string tooLong(257, 'x');
    std::string deep = Param("D", "0");
    // Wraps the parameter from the inside out, giving 70 nested blocks where 64 levels are
    // allowed. Each has a single repetition, so the depth is reached long before the number of
    // parameters matters.
    for (int i = 0; i < 70; ++i)
        deep = "<block name=\"B\" paramid=\"0\" nbblock=\"1\">" + deep + "</block>";
    const std::string items3 = "<item text=\"a\"/><item text=\"b\"/><item text=\"c\"/>";

    // The document is the full file content, and the error is the text expected right after the
    // file's path in the log.
    const struct
    {
        std::string document;
        std::string error;
    } cases[] = {
        // Document structure.
        {"<other/>", "Node (rootnode) required not defined "},
        {"", "invalid string position"},
        {Document(Param("A", "0"), Mandatory(), kProcessor, "1.2"), "Version without 2 . : 1.2"},
        {"<rootnode version=\"1.0.0\">" + kProcessor + "<internal>" + Mandatory() +
             "</internal></rootnode>",
         "Node (vst) required not defined "},
        {Document(Param("A", "0") + "</vst><vst>"), "Only one vst node is allowed"},
        {Document(Param("A", "0"), Mandatory() + "</internal><internal>"),
         "Only one internal node is allowed"},
        {Document("<knob/>"), "Node not enabled knob under parent vst"},
        {Document(Param("A", "0"), Mandatory(), kProcessor + "<item_list/>"),
         "Attribute (name) required not defined"},
        {Document(Param("A", "0"), Mandatory(),
                  kProcessor + "<item_list name=\"L\"/><item_list name=\"L\"/>"),
         "Duplicated Item List name L"},
        // Processors.
        {Document(Param("A", "0"), Mandatory(), kProcessor + kProcessor),
         "Duplicate processor name Engine"},
        {Document(Param("A", "0"), Mandatory(),
                  "<processor instance=\"Engine\" libname=\"e\" libpath64=\"x\"/>"),
         "Attribute (libpath) required not defined"},
        {Document("<param name=\"A\" paramid=\"0\" processor_instance=\"Nope\" "
                  "processor_paramname=\"A\"/>"),
         "Processor name not defined Nope"},
        // Attributes of parameters.
        {Document("<param name=\"A\" paramid=\"0\" processor_instance=\"Engine\"/>"),
         "Param A] A ProcessorParamName is mandatory, with one of the following choice: "
         "SAME_AS_VST_NAME, DONT_TRANSMIT_TO_ENGINE, engine param name"},
        {Document(Param("A", "0", "datasize=\"4\"")), "Param Data not allowed in vst params A"},
        {Document(Param("A", "0"), Mandatory() + Param("X", "6", "midiassignable=\"0\"")),
         "An internal parameter cannot be midiassignable : X"},
        {Document(Param("A", "0", "mappable=\"0\"")),
         "Attribute (mapping_param) required not defined"},
        {Document(Param("A", "0", "is_mapping_param=\"1\" is_mapping_amount_param=\"1\"")),
         "Param A can't have is_mapping_param and is_mapping_amount_param at the same time."},
        {Document(Param("A", "0", "is_macro_name_param=\"0\"")),
         "Parameter with is_macro_name_param must be a data parameter. (requires attribute "
         "datasize)"},
        {Document(Param("A", "0", "mapping=\"Wobble\"")), "Potard Mapping not found Wobble"},
        {Document(Param("A", "0", "mapping=\"X(2)\"")),
         "Attribute (mapping-min) required not defined"},
        {Document(Param("A", "0", "vstnoflag=\"1\" bypass=\"1\"")),
         "Attributes vstnoflag, bypass, automatable, midicc, and isprogramchange are exclusive."},
        {Document(Param("A", "0", "automatable=\"1\"")), "Useless parameters CanAutomate"},
        {Document(Param("A", "0", "midicc=\"0\"")), "Useless parameters IsMidiCCHelper"},
        {Document(Param("A", "0"), Mandatory() + Param("X", "6", "vstnoflag=\"1\"")),
         "Internal parameter X can't have vst flags."},
        {Document(Param("A", "0", "unit=\"furlongs\"")), "Unit not defined furlongs for param A"},
        {Document(Param("A", "0", "savedinstate=\"yes\"")),
         "Invalid argument for attribute savedinstate in node A: required 0 or 1"},
        {Document("<param name=\"A\" processor_instance=\"Engine\" processor_paramname=\"A\"/>"),
         "Error in param ids for node A"},
        // Ids and names.
        {Document(Param("A", "0") + Param("B", "1") + Param("C", "3")),
         "internal ids are not starting at zero or contiguous"},
        {Document(Param("A", "0") + Param("B", "1") + Param("C", "1")), "Duplicate vst param id 1"},
        {Document(Param("PluginEnabled", "0")), "Parameter PluginEnabled already existing."},
        {Document(Param("A", "0") + Param("B", "1", "automatable=\"0\"") + Param("C", "2")),
         "Parameter C can't be automatable because the previous parameter (B) is non automatable."},
        // Items.
        {Document(Param("A", "0", "", "<item text=\"" + tooLong + "\"/>")),
         "Item too long " + tooLong},
        {Document(Param("A", "0", "", "<item text=\"a\" processorvalue=\"2.5\"/>")),
         "Aitem uses a non int discrete value, the items should be mapped to int values for the "
         "processor"},
        {Document(
             Param("A", "0", "",
                   "<item text=\"a\"/><item text=\"b\" processorvalue=\"3\"/><item text=\"c\"/>")),
         "Attribute (processorvalue) required not defined"},
        {Document(Param("A", "0", "", "<item_list name=\"Nope\"/>")),
         "Item List Nope not existing"},
        {Document(Param("A", "0", "", "<item text=\"a\"/><choice/>")), "Node not enabled choice"},
        {Document(Param("A", "0", "", "<item from=\"1\"/>")),
         "Attribute (to) required not defined"},
        {Document("<block name=\"Osc\" paramid=\"0\" nbblock=\"1\">" +
                  Param("W", "0", "singleid=\"IDX_\"") + "</block>"),
         "Empty block name in 'IDX_' for parameter Osc_W"},
        {Document("<block name=\"Osc\" paramid=\"0\" nbblock=\"1\">" +
                  Param("W", "0", "singleid=\"IDX_Lfo\"") + "</block>"),
         "Couldn't find idx in block Lfo for parameter Osc_W"},
        // Values that would otherwise be out of range, overflow or exhaust memory.
        {Document(Param("A", "0", "default_item=\"3\"", items3)),
         "Default item 3 out of range for param A (3 items)"},
        {Document(Param("A", "0", "default_item=\"-1\"", items3)),
         "Default item -1 out of range for param A (3 items)"},
        {Document(Param("A", "0", "", "<item from=\"0\" to=\"2000000000\"/>")),
         "Too many items for param A (at most 65536)"},
        {Document(Param("A", "0", "", "<item from=\"0\" to=\"1\" first-processor-value=\"-3\"/>")),
         "Processor value -3 out of range for param A"},
        {Document(Param("A", "0", "", "<item text=\"a\" processorvalue=\"1e20\"/>")),
         "Processor value 1e20 out of range for param A"},
        {Document(Param("A", "0"), Mandatory() + Param("X", "6", "datasize=\"-4\"")),
         "Invalid datasize -4 for param X (0 to 1048576 bytes)"},
        {Document(Param("A", "0", "defaultvalnorm=\"1.5\"")),
         "Invalid defaultvalnorm 1.5 for param A (0 to 1)"},
        {Document(Param("A", "0"), Mandatory() + Param("X", "6", "resetvalnorm=\"nan\"")),
         "Invalid resetvalnorm nan for param X"},
        {Document("<block name=\"B\" paramid=\"0\" nbblock=\"1000000\">" + Param("A", "0") +
                  "</block>"),
         "Invalid nbblock 1000000 for block B"},
        {Document("<block name=\"B\" paramid=\"0\" nbblock=\"100\"><block name=\"C\" paramid=\"0\" "
                  "nbblock=\"1000\">" +
                  Param("A", "0") + "</block></block>"),
         "Too many parameters in vst (at most 60000)"},
        {Document(deep), "Blocks nested deeper than 64 levels at block B"},
        {Document("<block name=\"B\" paramid=\"2147483647\" nbblock=\"2\">" + Param("A", "0") +
                  "</block>"),
         "Param id out of range in block B for param B2_A"},
        {Document("<block name=\"B\" paramid=\"0\" nbblock=\"2\" firstblock=\"-1\">" +
                  Param("A", "0") + "</block>"),
         "stoul argument out of range"},
    };
    // Some limits show in the combination of values. Nested blocks multiply: 100 times 1000 is
    // 100000 parameters, over the 60000 allowed, though neither count is refused alone. With
    // paramid 2147483647 the first block still fits in a signed 32-bit id and the second one does
    // not, so the error names B2_A. A default item of 3 is out of range for three items because
    // items count from 0.
    for (const auto& c : cases)
    {
        // A failed load can leave parameters registered. Without the reset the next document would
        // be refused because the instrument is filled, not for the fault under test.
        Reset();
        const std::string path = Write(c.document);
        EXPECT_EQ(LoadPath(path), 3) << c.error;
        // The log keeps growing over all the cases, so the path in the searched text ties the
        // error to this case's file. On a mismatch the last 3000 characters are printed; the size
        // check keeps the subtraction from wrapping below zero.
        EXPECT_TRUE(mLog.Contains("[XML] Error on parse file " + path + " : " + c.error))
            << c.error << "\n"
            << mLog.Text().substr(mLog.Text().size() > 3000 ? mLog.Text().size() - 3000 : 0);
    }

    // A file that does not exist has no root; one that is not XML gives the parser's error.
    Reset();
    // This path is never written, so a file that cannot be read ends in the same error as a
    // document without a root element.
    const std::string missing = (mFolder / "missing.xml").string();
    EXPECT_EQ(LoadPath(missing), 3);
    EXPECT_TRUE(mLog.Contains("[XML] Error on parse file " + missing +
                              " : Node (rootnode) required not defined "));
    // Both elements are left open. The parser's wording is not fixed here, only that an error is
    // logged for this file.
    const std::string broken = Write("<rootnode version=\"1.0.0\"><vst>");
    EXPECT_EQ(LoadPath(broken), 3);
    EXPECT_TRUE(mLog.Contains("[XML] Error on parse file " + broken + " : "));
}

// A root without children is refused like any document without groups. The parser leaves some
// fields of a childless element unset; the stack the document will occupy is filled with junk
// right before the file is read, so that reading one of them fails every time rather than when
// an earlier call happened to leave junk there.
TEST_F(ContentLoaderTest, ChildlessRootIsRefusedWithoutReadingUnsetFields)
{
    // Reads the file at once (Load would first log, over the junk).
    class JunkStackLoader : public ContentLoader
    {
    public:
        using ContentLoader::ContentLoader;
        int LoadNow(const std::string& path)
        {
            // LoadFile takes no path and reads the one in this member, so it is set first.
            mPath = path;
            // Has to come directly before LoadFile, in the same function: both calls then start
            // their frames at about the same place, and any other call in between could write over
            // the junk.
            FillStackWithJunk();
            return LoadFile();
        }
    };
    // A closed tag, an empty pair and a pair around a comment: in none of them does the root have
    // a child element, but the parser may reach that result in different ways.
    for (const std::string document :
         {"<rootnode version=\"1.0.0\"/>", "<rootnode version=\"1.0.0\"></rootnode>",
          "<rootnode version=\"1.0.0\"><!-- nothing --></rootnode>"})
    {
        Reset();
        const std::string path = Write(document);
        JunkStackLoader loader(0);
        // Calls LoadNow rather than LoadPath, which would go through Load.
        EXPECT_EQ(loader.LoadNow(path), 3) << document;
        // Neither group is there, and the missing vst group is the one reported.
        EXPECT_TRUE(mLog.Contains("[XML] Error on parse file " + path +
                                  " : Node (vst) required not defined "))
            << document;
    }
}

// These documents parse without error and fail in the check that follows, which looks at the
// mandatory parameters by position. Each case is expected to log its own reason and then the
// general failure with the path.
TEST_F(ContentLoaderTest, MandatoryInternalParametersAreChecked)
{
    std::string keyboard;
    // Ids run from 6 to 105, straight after the mandatory 0 to 5, so the numbering is valid. What
    // is wrong is that there are 100 keyboard notes where 128 are required once one is defined.
    for (int i = 1; i <= 100; ++i)
        keyboard += Param("KeyboardNote" + std::to_string(i), std::to_string(5 + i));
    // The numbers in the first two texts are internal ids: 2147483649 is 0x80000000 + 1 and
    // 2147483653 is 0x80000000 + 5, so positions 1 and 5. With PluginEnabled alone, position 1 is
    // taken by the first added mapping parameter, which shows that those are added before the
    // check. The other rows leave out the "All" item, leaving 16 channels for 17, drop
    // notsetmodified, halve the data size, or define too few keyboard notes.
    const struct
    {
        std::string internal;
        std::string log;
    } cases[] = {
        {Param("PluginEnabled", "0"),
         "[XML] Internal Params Mandatory (2147483649) shoud be MIDI Assign but is __Mapped__0"},
        {Mandatory("Load"),
         "[XML] Internal Params Mandatory (2147483653) shoud be CPU but is Load"},
        {Mandatory("CPU", "<item from=\"1\" to=\"16\"/>"),
         "[XML] Internal Params Mandatory kMidiChannel support only a list of 17 channel [All, 1, "
         "..., 16]"},
        {Mandatory("CPU", "<item text=\"All\"/><item from=\"1\" to=\"16\"/>", "datasize=\"16\""),
         "[XML] Internal Params Mandatory kParamIdMidiAssignmentChanged shoud have the flag "
         "notsetmodified=1"},
        {Mandatory("CPU", "<item text=\"All\"/><item from=\"1\" to=\"16\"/>",
                   "datasize=\"8\" notsetmodified=\"1\""),
         "[XML] Internal Params Mandatory kParamIdMidiAssignmentChanged should have a datasize of "
         "16"},
        {Mandatory() + keyboard,
         "[XML] One parameter KeyboardNote is defined - 128 need to be defined to handle the "
         "keyboard gui automatically"},
    };
    for (const auto& c : cases)
    {
        Reset();
        const std::string path = Write(Document(Param("A", "0"), c.internal));
        EXPECT_EQ(LoadPath(path), 3) << c.log;
        EXPECT_TRUE(mLog.Contains(c.log)) << c.log;
        // The path follows "exit." without a space in the logged text.
        EXPECT_TRUE(mLog.Contains(
            "[XML] CheckInternalMeridaneMandatoryParameterDescriptors failed, exit." + path))
            << c.log;
    }
}

// GetBlockIndex is static and loads nothing, so this test needs no fixture.
TEST(ContentLoaderBlockIndex, TokensAreReplacedByTheBlockNumbers)
{
    const struct
    {
        const char* value;
        const char* fullName;
        // Added to the number found: with -1 the 2 of Osc2 becomes 1, which turns a count from one
        // into a count from zero.
        int offset;
        const char* expected;  // the result, or the error message
    } cases[] = {
        {"Mod_IDX_Osc_Amount", "Osc2_Wave", 0, "Mod_2_Amount"},
        {"IDX_Osc", "Osc2_Wave", -1, "1"},
        {"IDX_OscIDX_Env", "Env3_Osc12_X", 0, "123"},
        {"IDX_Osc", "MyOscA_Osc4_W", 0, "4"},
        {"plain", "Osc2_Wave", 0, "plain"},
        {"A_IDX_", "Osc2_Wave", 0, "Empty block name in 'A_IDX_' for parameter Osc2_Wave"},
        {"IDX_Lfo", "Osc2_Wave", 0, "Couldn't find idx in block Lfo for parameter Osc2_Wave"},
        {"IDX_Wave", "Osc2_Wave", 0, "Bad block index for parameter Osc2_Wave: "},
        {"IDX_Osc", "Osc99999999999_W", 0,
         "Bad block index for parameter Osc99999999999_W: 99999999999"},
    };
    // A block name after IDX_ ends at the next underscore or the next IDX_. Tokens are replaced in
    // the order of the value, not of the full name: "IDX_OscIDX_Env" with "Env3_Osc12_X" gives 12
    // and then 3, so "123". In "MyOscA_Osc4_W" the first "Osc" has no number behind it and the
    // search goes on to Osc4. "Wave" is found with no digits after it, and 99999999999 is too
    // large for the index, so both are bad indices.
    for (const auto& c : cases)
    {
        std::string result;
        // The helper gives the text "no exception" when the call returns normally, and only then
        // has the result been assigned.
        const std::string error = MessageThrownBy(
            [&] { result = ContentLoader::GetBlockIndex(c.value, c.fullName, c.offset); });
        // One column serves both outcomes: the returned text when nothing was thrown, the
        // exception's message otherwise. A call that wrongly succeeds therefore shows its result
        // in the failure output.
        EXPECT_EQ(error == "no exception" ? result : error, c.expected) << c.value;
    }
}
