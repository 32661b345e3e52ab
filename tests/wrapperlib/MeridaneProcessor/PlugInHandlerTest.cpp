/*
 * Runs PlugInHandler against the fake engine library and checks its return values, its log text
 * and the calls that reach the engine. A test scripts the engine through mControl, gets a handler
 * from MakeHandler, and then reads what the engine saw from the record that LastProcessor returns.
 * Script fields that shape loading or initialisation have to be set before that step runs, and a
 * LogCapture has to exist before the call whose lines it checks. Handlers are locals of the tests,
 * so they go before the factory and the library that the fixture holds.
 */
#include "wrapperlib/MeridaneProcessor/PlugInHandler.h"

#include "basictools/platform/SharedLibrary.h"

#include "EngineHostTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using Meridane::SharedLibrary;
using Meridane::Processor::IProcessorFactory;
using Meridane::Processor::ParameterPacket;
using Meridane::Processor::ProcessData;
using Meridane::WrapperLib::ParameterDescriptor;
using Meridane::WrapperLib::PlugInHandler;
using TarnixTest::DiscreteParam;
using TarnixTest::FakeEngineParam;
using TarnixTest::LogCapture;

namespace {

// Handlers over processors of the fake engine, loaded once per test.
class PlugInHandlerTest : public TarnixTest::EngineHostTest
{
protected:
    // Sets the engine's parameter table before a test body can load the factory or initialise a
    // handler.
    PlugInHandlerTest()
    {
        // Each entry serves a test: the two "Cutoff" entries check duplicate names, the empty name
        // checks the engine's fallback text, ids 10 to 12 differ in mValuesNb for the scaling
        // test, and id 30 holds 8 bytes of data. InitializeReadsTheEngineParameterTable expects
        // exactly these 7 entries.
        mControl.mScript.mParams = {
            {"Cutoff", 3, 0.25f},     {"Four", 10, 0.0f, 0}, {"Five", 11, 0.0f, 5},
            {"Three", 12, 0.0f, 3},   {"Cutoff", 4, 0.75f},  {"", 20, 0.0f},
            {"Blob", 30, 0.0f, 0, 8},
        };
    }

    // Loads through the fixture's own mLibrary, so the library stays loaded for as long as the
    // factory made from it is in use.
    std::unique_ptr<IProcessorFactory> LoadFactory()
    {
        return PlugInHandler::LoadProcessorFactory(mLibrary, TARNIX_FAKE_ENGINE);
    }

    // Loads the factory on first use and shares it among all handlers of the test. Pass false to
    // get a handler whose processor exists but whose Initialize has not run.
    std::unique_ptr<PlugInHandler> MakeHandler(bool inInitialize = true)
    {
        if (!mFactory)
            mFactory = LoadFactory();
        auto handler = std::make_unique<PlugInHandler>("FakeEngine", mFactory.get());
        if (inInitialize)
        {
            // EXPECT is used because the ASSERT macros of GoogleTest return without a value, which
            // does not compile in a function that returns a handler.
            EXPECT_TRUE(handler->Initialize());
        }
        return handler;
    }

    // Releases handlers before the factory and the factory before the library.
    ~PlugInHandlerTest() override { mFactory.reset(); }

    // Declared before mFactory because members are destroyed in reverse order: the library must
    // outlive the factory, whose code lives in it.
    SharedLibrary mLibrary;
    std::unique_ptr<IProcessorFactory> mFactory;
};

// A stereo block of 4 frames whose input channels hold 0.5 and -0.5.
struct Block
{
    // The channel pointers refer to arrays inside this same object, so a copied Block would still
    // point at the buffers of the first one. Use it in place.
    Block()
    {
        for (int c = 0; c < 2; ++c)
        {
            inputs[c] = inputBuffers[c];
            outputs[c] = outputBuffers[c];
            for (float& sample : inputBuffers[c])
                sample = c == 0 ? 0.5f : -0.5f;
        }
        data.mInputs = inputs;
        data.mOutputs = outputs;
        data.mInputsNb = 2;
        data.mOutputsNb = 2;
        data.mFramesNb = 4;
    }
    float inputBuffers[2][4] = {};
    // Starts at zero, so a non-zero output sample shows that the engine wrote it.
    float outputBuffers[2][4] = {};
    float* inputs[2];
    float* outputs[2];
    ProcessData data;
};

}  // namespace

// The script is filled in before LoadFactory because the version and product name are logged
// during the load.
TEST_F(PlugInHandlerTest, LoadProcessorFactoryLogsTheFactoryTexts)
{
    mControl.mScript.mVersion = "1.2.3";
    mControl.mScript.mProductName = "Tarnix Fake";
    TarnixTest::ScopedLogConfig config("process info\n");
    LogCapture log;
    std::unique_ptr<IProcessorFactory> factory = LoadFactory();
    ASSERT_NE(factory, nullptr);
    for (const char* line :
         {"Loading PlugIn ", "Loaded.", "Factory Create Ptr found.", "Factory loaded",
          " -- Version : 1.2.3", " -- Vendor  : Meridane Test", " -- Name    : Tarnix Fake"})
        EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_EQ(PlugInHandler::GetFactoryTexts(*factory).mProductName, "Tarnix Fake");
}

// Each failing load must return null, log its reason and never reach "Factory loaded"; the rows
// differ in whether a library is still loaded afterwards.
TEST_F(PlugInHandlerTest, LoadProcessorFactoryFailuresGiveNull)
{
    struct Case
    {
        const char* what;
        std::string path;
        bool factoryNull;
        bool staysLoaded;
        const char* log;
    };
    // A missing file leaves nothing loaded. In the other two rows the library itself opens and
    // only the factory is lacking, so the library stays loaded.
    const Case cases[] = {
        {"missing file", mResources / "libnothing.so", false, false, "Library not found - Path = "},
        {"no export", TARNIX_LIBRARY_WITHOUT_FACTORY, false, true, "ERROR : "},
        {"null factory", TARNIX_FAKE_ENGINE, true, true, "ERROR : Factory could not be created"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mControl.mScript.mFactoryReturnsNull = c.factoryNull;
        SharedLibrary library;
        // Starts with a library already loaded, so the missing file row also shows that the
        // earlier library is let go even though the new one cannot be opened.
        ASSERT_TRUE(library.LoadLibrary(TARNIX_FAKE_ENGINE));
        LogCapture log;
        EXPECT_EQ(PlugInHandler::LoadProcessorFactory(library, c.path), nullptr);
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_FALSE(log.Contains("Factory loaded"));
        EXPECT_EQ(library.IsLoaded(), c.staysLoaded);
    }
}

// Compares the handler before and after Initialize, then looks up engine ids by name in the table
// that Initialize read.
TEST_F(PlugInHandlerTest, InitializeReadsTheEngineParameterTable)
{
    auto handler = MakeHandler(false);
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_EQ(handler->GetInfo().mParameterNumber, 0);
    ASSERT_TRUE(handler->Initialize());
    EXPECT_TRUE(handler->IsInitialized());
    EXPECT_EQ(handler->GetInfo().mParameterNumber, 7);
    EXPECT_EQ(handler->GetInfo().mInputsNb, 2);
    // The engine processor holds a pointer back to the handler that created it, so the handler
    // must stay at the same address while the processor lives.
    EXPECT_EQ(mControl.LastProcessor()->mHandler, handler.get());

    struct Case
    {
        const char* name;
        int32_t id;
    };
    // A later duplicate name wins; an unnamed engine parameter is known by the engine's text.
    for (const Case& c :
         {Case{"Cutoff", 4}, Case{"Five", 11}, Case{"param 20", 20}, Case{"Blob", 30}})
    {
        int32_t id = -1;
        EXPECT_TRUE(handler->GetProcessorParamId(c.name, id)) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    // Lookup is case-sensitive, and a failed one leaves the caller's id as it was. The start value
    // 77 is no engine id, so an overwrite would show.
    int32_t untouched = 77;
    EXPECT_FALSE(handler->GetProcessorParamId("cutoff", untouched));
    EXPECT_EQ(untouched, 77);
}

// An engine without parameters is the one row where Initialize still succeeds: it is reported in
// the log but is not an error for the caller.
TEST_F(PlugInHandlerTest, InitializeFailures)
{
    struct Case
    {
        const char* what;
        bool noProcessor;
        bool refuseInit;
        int32_t failIndex;
        bool noParams;
        bool result;
        const char* log;
    };
    // The row without parameters must stay last, because it empties the scripted table and nothing
    // fills it again. The block after the loop relies on the table still being empty.
    const Case cases[] = {
        {"no processor", true, false, -1, false, false, "Processor has not been initialized"},
        {"init refused", false, true, -1, false, false, "Processor init failed"},
        {"info refused", false, false, 2, false, false,
         "ERROR : Processor Parameters info can not be accessed"},
        {"no parameters", false, false, -1, true, true,
         "assert fail  => mProcessor->GetInfo().mParameterNumber!=0\nat file : "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mControl.mScript.mRefuseInit = c.refuseInit;
        mControl.mScript.mFailParamInfoIndex = c.failIndex;
        if (c.noParams)
            mControl.mScript.mParams.clear();
        if (!mFactory)
            mFactory = LoadFactory();
        // A null factory leaves the handler without a processor, which shows up only when
        // Initialize is called.
        PlugInHandler handler("FakeEngine", c.noProcessor ? nullptr : mFactory.get());
        LogCapture log;
        EXPECT_EQ(handler.Initialize(), c.result);
        EXPECT_EQ(handler.IsInitialized(), c.result);
        EXPECT_TRUE(log.Contains(c.log));
    }
    {
        // A second run with the empty table checks the other message that the same condition logs.
        LogCapture log;
        PlugInHandler handler("FakeEngine", mFactory.get());
        ASSERT_TRUE(handler.Initialize());
        EXPECT_TRUE(log.Contains("ERROR : mProcessor->GetInfo().mParameterNumber empty !"));
    }
}

// The refusals come in two groups: the calls for processing and parameters fail silently, the
// state, setup and terminate calls fail with a message.
TEST_F(PlugInHandlerTest, OperationsBeforeInitialisationAreRefused)
{
    auto handler = MakeHandler(false);
    LogCapture log;
    Block block;
    float value = 0.0f;
    int32_t size = 0;
    uint8_t bytes[8] = {};
    void* buffer = bytes;
    uint64_t stateSize = 0;
    float rate = 48000.0f;
    EXPECT_FALSE(handler->Process(block.data));
    EXPECT_FALSE(handler->SetParameter(3, 0.5f));
    EXPECT_FALSE(handler->GetParameter(3, value));
    EXPECT_FALSE(handler->SetParameterData(30, bytes, 8));
    EXPECT_FALSE(handler->GetParameterData(30, nullptr, size));
    // This check has to come before the second group, whose messages would fill the same capture.
    EXPECT_TRUE(log.Text().empty()) << log.Text();

    EXPECT_FALSE(handler->SetState(bytes, 8));
    EXPECT_FALSE(handler->GetState(buffer, stateSize));
    EXPECT_FALSE(handler->SetUpProcessing(rate));
    EXPECT_FALSE(handler->Terminate());
    for (const char* line : {"call SetState before plug engine initialization",
                             "call GetState before plug engine initialization",
                             "PlugInHandler : audio engine not yet initialized",
                             "ERROR : Handler is not initialized, always call initialize first"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // Refusal happens in the handler itself: the engine's record shows no call at all.
    EXPECT_EQ(mControl.LastProcessor()->mCalls.size(), 0u);
}

// Uses one initialised handler to check that values, data, state and audio pass through to the
// engine and that the engine's own refusals come back as false.
TEST_F(PlugInHandlerTest, ForwardsToTheEngine)
{
    auto handler = MakeHandler();
    TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    float rate = 48000.0f;
    LogCapture log;
    EXPECT_TRUE(handler->SetUpProcessing(rate));
    EXPECT_TRUE(engine.Saw("SetUpProcessing 48000"));

    float value = 0.0f;
    EXPECT_TRUE(handler->SetParameter(3, 0.8f));
    EXPECT_TRUE(handler->GetParameter(3, value));
    EXPECT_FLOAT_EQ(value, 0.8f);
    EXPECT_FALSE(handler->GetParameter(99, value));

    const uint8_t blob[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(handler->SetParameterData(30, blob, 8));
    // The size must match the parameter's 8 bytes; 4 bytes are refused, and the reads below still
    // find the full data.
    EXPECT_FALSE(handler->SetParameterData(30, blob, 4));
    int32_t size = 0;
    uint8_t copy[8] = {};
    // Reading takes two calls: one with a null buffer to learn the size, then one with a buffer of
    // that size. GetState below works the same way.
    EXPECT_TRUE(handler->GetParameterData(30, nullptr, size));
    EXPECT_EQ(size, 8);
    EXPECT_TRUE(handler->GetParameterData(30, copy, size));
    EXPECT_EQ(copy[7], 8);

    uint64_t stateSize = 0;
    void* buffer = nullptr;
    EXPECT_TRUE(handler->GetState(buffer, stateSize));
    EXPECT_EQ(stateSize, 4u);
    uint8_t state[4] = {};
    buffer = state;
    EXPECT_TRUE(handler->GetState(buffer, stateSize));
    EXPECT_EQ(state[3], 4);
    const uint8_t newState[2] = {9, 9};
    // A state may differ in length from the previous one: 2 bytes replace the 4 read above.
    EXPECT_TRUE(handler->SetState(newState, 2));
    EXPECT_EQ(engine.mState.size(), 2u);

    Block block;
    EXPECT_TRUE(handler->Process(block.data));
    EXPECT_EQ(engine.mProcessCalls, 1);
    // Checks the last frame of the second channel, so both the channel order and the full length
    // of the block count: its input is -0.5 and the output began at 0.
    EXPECT_FLOAT_EQ(block.outputBuffers[1][3], -0.5f);
}

// Level 1 becomes a warning and 2 an error; 0 and the unknown 7 both become a notice. The handler
// is not initialised here, so the engine can log before Initialize has finished.
TEST_F(PlugInHandlerTest, EngineLogLevelsMapToLogLevels)
{
    auto handler = MakeHandler(false);
    TarnixTest::ScopedLogConfig config("external notice\n");
    struct Case
    {
        int32_t engineLevel;
        const char* level;
    };
    for (const Case& c :
         {Case{1, "| warning"}, Case{2, "| error"}, Case{0, "| notice"}, Case{7, "| notice"}})
    {
        LogCapture log;
        handler->Log("engine says hello", c.engineLevel);
        EXPECT_TRUE(log.Contains(c.level)) << c.engineLevel;
        EXPECT_TRUE(log.Contains("| external")) << c.engineLevel;
        EXPECT_TRUE(log.Contains("| engine says hello\n")) << c.engineLevel;
    }
}

TEST_F(PlugInHandlerTest, DumpDataWritesTheBlockUpToItsFirstZeroByte)
{
    auto handler = MakeHandler(false);
    const std::filesystem::path previous = std::filesystem::current_path();
    // The dump is written to the current folder, so the test moves into the temporary resources
    // folder and moves back at the end.
    std::filesystem::current_path(mResources.Path());
    struct Case
    {
        std::string bytes;
        std::string written;
    };
    // The explicit length 7 keeps the zero byte and the text after it; without it the string would
    // end after "abc" and the cut would not be tested.
    for (const Case& c : {Case{std::string("abc\0def", 7), "abc"}, Case{"whole", "whole"}})
    {
        // Empties the folder first, so that the one file found after the call is the dump of this
        // case.
        for (const auto& entry : std::filesystem::directory_iterator(mResources.Path()))
            std::filesystem::remove_all(entry.path());
        LogCapture log;
        TarnixTest::ScopedLogConfig config("external notice\n");
        handler->DumpData(c.bytes.data(), c.bytes.size());
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(mResources.Path()))
            files.push_back(entry.path());
        ASSERT_EQ(files.size(), 1u);
        const std::string name = files[0].filename().string();
        // The generated name must hold no space or line break, and the log line below must give
        // that same name so that the dump can be found.
        EXPECT_EQ(name.find_first_of(" \n"), std::string::npos) << name;
        EXPECT_EQ(files[0].extension(), ".dumplog");
        EXPECT_EQ(TarnixTest::ReadFile(files[0].string()), c.written);
        EXPECT_TRUE(log.Contains("Dump data in file " + name));
    }
    std::filesystem::current_path(previous);
}

// The scaling between the plug-in's item scale and the engine's value scale, both ways, for
// engine parameters 10 (mValuesNb 0), 11 (5) and 12 (3).
TEST_F(PlugInHandlerTest, DiscreteValuesScaleBothWays)
{
    auto handler = MakeHandler();
    enum Direction
    {
        kToEngine,
        kToPlugIn
    };
    struct Case
    {
        const char* what;
        std::vector<uint32_t> values;
        int32_t engineId;
        Direction direction;
        float in;
        bool ok;
        float out;
    };
    // The rows agree with this arithmetic: the input times the number of steps is truncated, and
    // the result divided by the steps minus one. Item input 0.3 of 4 gives 1.2, item 1, and 1/3
    // for the engine. For engine id 11 with 5 values, input 0.5 of 3 items gives item 1, engine
    // integer 2, and 2/4 = 0.5. With mValuesNb 0 the number of items is used instead. Input -0.3
    // of 4 gives -1.2, which truncates to -1 and has no item.
    const Case cases[] = {
        {"4 items, 0.3", {0, 1, 2, 3}, 10, kToEngine, 0.3f, true, 1.0f / 3.0f},
        {"4 items, 1.0", {0, 1, 2, 3}, 10, kToEngine, 1.0f, true, 1.0f},
        {"4 items, -0.2 truncates to item 0", {0, 1, 2, 3}, 10, kToEngine, -0.2f, true, 0.0f},
        {"4 items, -0.3 has no item", {0, 1, 2, 3}, 10, kToEngine, -0.3f, false, 0.0f},
        {"4 items, engine 0.5", {0, 1, 2, 3}, 10, kToPlugIn, 0.5f, true, 2.0f / 3.0f},
        {"engine integer 2 of 5", {0, 2, 4}, 11, kToEngine, 0.5f, true, 0.5f},
        {"engine 0.5 is item 1", {0, 2, 4}, 11, kToPlugIn, 0.5f, true, 0.5f},
        {"engine integer 1 has no item", {0, 2, 4}, 11, kToPlugIn, 0.25f, false, 0.0f},
        {"last matching item wins", {0, 1, 1}, 12, kToPlugIn, 0.5f, true, 1.0f},
        {"single item to engine", {0}, 10, kToEngine, 0.7f, true, 0.0f},
        {"single item to plug-in", {0}, 10, kToPlugIn, 0.7f, true, 0.0f},
        {"engine integer beyond mValuesNb", {0, 5}, 12, kToEngine, 0.9f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ParameterDescriptor descriptor = DiscreteParam(c.values, c.engineId);
        LogCapture log;
        if (c.direction == kToEngine)
        {
            ParameterPacket packet;
            // An arbitrary start value that no row expects as a result, so an untouched packet can
            // be told from a written one.
            packet.mValue = 0.123f;
            EXPECT_EQ(handler->CreateParameterPacket(descriptor, c.in, packet), c.ok);
            // The id and offset are filled in even when the value cannot be mapped, so the return
            // value is what tells whether to send the packet.
            EXPECT_EQ(packet.mId, c.engineId);
            EXPECT_EQ(packet.mSampleOffset, 0);
            // A value that cannot be mapped leaves the packet's value alone: nothing to send.
            EXPECT_FLOAT_EQ(packet.mValue, c.ok ? c.out : 0.123f);
        }
        else
        {
            EXPECT_FLOAT_EQ(handler->ScaleIProcessorValueToParam(descriptor, c.in), c.out);
        }
        // This direction returns 0 on failure, which is also a valid result, as in the single item
        // row; only the log tells the two apart.
        EXPECT_EQ(log.Contains("wrong value to map"), !c.ok);
        EXPECT_EQ(log.Contains("couldnot map"), !c.ok && c.direction == kToEngine);
    }

    // Continuous values pass unchanged both ways.
    ParameterDescriptor continuous;
    // Id 3 is in the scripted table, because a packet needs a known engine id for continuous
    // parameters too.
    continuous.mEngineParamId = 3;
    ParameterPacket packet;
    EXPECT_TRUE(handler->CreateParameterPacket(continuous, 0.37f, packet));
    EXPECT_FLOAT_EQ(packet.mValue, 0.37f);
    EXPECT_FLOAT_EQ(handler->ScaleIProcessorValueToParam(continuous, 0.37f), 0.37f);
}

// Walks one handler through three states, before Initialize, initialised and terminated, and
// checks the reason logged in each.
TEST_F(PlugInHandlerTest, PacketsNeedAnInitialisedHandlerAndAKnownEngineId)
{
    auto handler = MakeHandler(false);
    ParameterDescriptor descriptor = DiscreteParam({0, 1, 2, 3}, 10);
    ParameterPacket packet;
    {
        LogCapture log;
        EXPECT_FALSE(handler->CreateParameterPacket(descriptor, 0.5f, packet));
        // The message holds the source file name and the full method name, so renaming either one
        // changes the text expected here.
        EXPECT_TRUE(log.Contains(" The Pluginhandler is not initialized PlugInHandler.cpp:"));
        EXPECT_TRUE(
            log.Contains("[ Meridane::WrapperLib::PlugInHandler::CreateParameterPacket ] "));
    }
    ASSERT_TRUE(handler->Initialize());
    descriptor.mEngineParamId = 99;
    {
        LogCapture log;
        EXPECT_FALSE(handler->CreateParameterPacket(descriptor, 0.5f, packet));
        EXPECT_TRUE(log.Contains("processor param id 99 not found on audio engine"));
    }
    // After termination the table is gone: engine values read back as 0.
    descriptor.mEngineParamId = 10;
    ASSERT_TRUE(handler->Terminate());
    LogCapture log;
    EXPECT_FLOAT_EQ(handler->ScaleIProcessorValueToParam(descriptor, 0.5f), 0.0f);
    EXPECT_TRUE(log.Contains("processor param id 10 not found on audio engine"));
}

// A refused Terminate must leave the handler fully usable, with its table in place; only a
// successful one clears it.
TEST_F(PlugInHandlerTest, TerminateForgetsTheTableUnlessTheEngineRefuses)
{
    auto handler = MakeHandler();
    Block block;
    // Set after the handler is running: the fake engine follows the script at the time of the
    // call.
    mControl.mScript.mRefuseTerminate = true;
    EXPECT_FALSE(handler->Terminate());
    EXPECT_TRUE(handler->IsInitialized());
    int32_t id = -1;
    EXPECT_TRUE(handler->GetProcessorParamId("Five", id));

    mControl.mScript.mRefuseTerminate = false;
    EXPECT_TRUE(handler->Terminate());
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_FALSE(handler->GetProcessorParamId("Five", id));
    LogCapture log;
    EXPECT_FALSE(handler->Process(block.data));
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    // The block sent after termination was dropped in the handler, silently and without a call to
    // the engine.
    EXPECT_EQ(mControl.LastProcessor()->mProcessCalls, 0);

    // Initialise again after a termination.
    EXPECT_TRUE(handler->Initialize());
    EXPECT_TRUE(handler->GetProcessorParamId("Five", id));
}

// A block that arrives while Terminate holds the engine is skipped: the audio thread does not
// wait, the engine is not called, and the skip is reported once Terminate lets go.
TEST_F(PlugInHandlerTest, ProcessSkipsTheBlockWhileTerminateHoldsTheEngine)
{
    auto handler = MakeHandler();
    TarnixTest::FakeProcessorRecord& engine = *mControl.LastProcessor();
    Block block;
    // One normal block first, so that the skips below can only come from the running Terminate.
    ASSERT_TRUE(handler->Process(block.data));
    ASSERT_EQ(engine.mProcessCalls, 1);

    std::mutex mutex;
    std::condition_variable changed;
    bool terminating = false;
    bool release = false;
    // Runs on the terminator thread, inside the engine's terminate call. It reports that the call
    // has been entered, then holds it there until the test sets release.
    mControl.mOnTerminate = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        terminating = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    };
    LogCapture log;
    bool terminated = false;
    std::thread terminator([&] { terminated = handler->Terminate(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The time limit turns a Terminate that never reaches the engine into a failed test
        // instead of an endless wait.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return terminating; }));
    }

    // This thread plays the audio thread. If Process waited for Terminate, the test would hang
    // here, because release is set only further down.
    EXPECT_FALSE(handler->Process(block.data));
    EXPECT_FALSE(handler->Process(block.data));
    EXPECT_EQ(engine.mProcessCalls, 1);
    EXPECT_FALSE(log.Contains("Trying to process while terminating processor"));
    {
        // The flag is changed under the mutex so that the waiting thread cannot check it, miss the
        // notification and then sleep forever.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    // After the join, terminated can be read without a race and the report of the skipped blocks
    // has been written.
    terminator.join();

    EXPECT_TRUE(terminated);
    EXPECT_EQ(engine.mProcessCalls, 1);
    EXPECT_TRUE(log.Contains("Trying to process while terminating processor"));
    // The two skipped blocks are reported together with their count, not as one line each.
    EXPECT_TRUE(log.Contains("[LOG] ## skipped = 2"));
    EXPECT_TRUE(log.Contains("| process"));
}

// Covers the three ways a processor goes away: with a running handler, with one that was never
// initialised, and through CreateProcessor.
TEST_F(PlugInHandlerTest, DestructionTerminatesThenDeletesTheProcessor)
{
    auto handler = MakeHandler();
    // The record belongs to the fake engine control, not to the processor, so it can still be read
    // after the processor is deleted.
    TarnixTest::FakeProcessorRecord* engine = mControl.LastProcessor();
    TarnixTest::ScopedLogConfig config("process info\n");
    LogCapture log;
    handler.reset();
    EXPECT_TRUE(engine->Saw("Terminate"));
    EXPECT_TRUE(engine->mDeleted);
    EXPECT_TRUE(log.Contains("Dtor (call terminate) for plugins FakeEngine..."));

    // A handler that was never initialised is deleted without termination.
    handler = MakeHandler(false);
    // Each new handler creates its own processor, so the record must be fetched again.
    engine = mControl.LastProcessor();
    handler.reset();
    EXPECT_FALSE(engine->Saw("Terminate"));
    EXPECT_TRUE(engine->mDeleted);

    // Replacing the processor terminates and deletes the running one first.
    handler = MakeHandler();
    engine = mControl.LastProcessor();
    EXPECT_TRUE(handler->CreateProcessor(mFactory.get()));
    EXPECT_TRUE(engine->Saw("Terminate"));
    EXPECT_TRUE(engine->mDeleted);
    // The replacement starts uninitialised, so Initialize has to be called again before the
    // handler can be used.
    EXPECT_FALSE(handler->IsInitialized());
    EXPECT_FALSE(mControl.LastProcessor()->mDeleted);
    // A null factory returns false but still deletes the current processor, so the handler is left
    // with none and Initialize fails.
    EXPECT_FALSE(handler->CreateProcessor(nullptr));
    EXPECT_TRUE(mControl.LastProcessor()->mDeleted);
    EXPECT_FALSE(handler->Initialize());
}
