/*
 * Checks the process-wide list that maps each engine library to a processor id, and the helper
 * that composes a library's file text. The fixture drops the singleton around each test, and every
 * access goes through List(), so ids start at 0 in each test. Descriptors are appended first and
 * then looked up by id, instance name or full name, with a failed lookup expected to yield one
 * shared empty descriptor and a log message. The last test needs no fixture, since the composing
 * function works only on its arguments.
 */
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"

#include "engine/interface/EngineLibraryName.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using Meridane::CSingleton;
using Meridane::WrapperLib::ProcessorDescriptor;
using Meridane::WrapperLib::ProcessorDescriptors;
using TarnixTest::LogCapture;

namespace {

// The list is process-wide: each test starts from a fresh one.
class ProcessorDescriptorsTest : public ::testing::Test
{
protected:
    ProcessorDescriptorsTest() { CSingleton<ProcessorDescriptors>::DestroyInstance(); }
    ~ProcessorDescriptorsTest() override { CSingleton<ProcessorDescriptors>::DestroyInstance(); }
    ProcessorDescriptors& List() { return *CSingleton<ProcessorDescriptors>::GetInstance(); }
};

}  // namespace

TEST_F(ProcessorDescriptorsTest, AppendsAtItsPositionAndRefusesEmptyTexts)
{
    LogCapture log;
    ASSERT_TRUE(List().AddDescriptor("x64/libsynthA.so", "Main", true));
    // Held as a reference across the later appends, so that its address can be compared at the
    // end.
    const ProcessorDescriptor& first = List().GetDescriptor(0);
    // A refused descriptor must not use up a position: the one accepted above plus the 40 below
    // give 41 entries, the last of them with id 40.
    EXPECT_FALSE(List().AddDescriptor("", "NoLib", false));
    EXPECT_FALSE(List().AddDescriptor("x64/libnone.so", "", false));
    EXPECT_TRUE(log.Contains("empty id or type of descriptor"));
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(List().AddDescriptor("x64/libsynthB.so", "Extra" + std::to_string(i), false));

    EXPECT_EQ(List().GetSize(), 41u);
    // Appending never moves an earlier descriptor.
    EXPECT_EQ(&first, &List().GetDescriptor(0));
    EXPECT_EQ(first.mProcessorType, "x64/libsynthA.so");
    EXPECT_EQ(first.mProcessorInstanceName, "Main");
    EXPECT_EQ(first.mProcessorId, 0);
    EXPECT_TRUE(first.mIsMain);
    EXPECT_EQ(List().GetDescriptor(40).mProcessorId, 40);
    EXPECT_FALSE(List().GetDescriptor(40).mIsMain);
}

TEST_F(ProcessorDescriptorsTest, LookupsReturnTheFirstMatchOrTheLoggedEmptyDescriptor)
{
    List().AddDescriptor("x64/libTarnix 3 1.2.so", "Main", true);
    List().AddDescriptor("x64/libTarnix 3 1.2.so", "Copy", false);
    List().AddDescriptor("x64/libOther 1.0.so", "Other", false);

    EXPECT_EQ(List().GetDescriptorByName("Copy").mProcessorId, 1);
    // Descriptors 0 and 1 share this library, so id 0 shows that the earlier one wins. The full
    // name leaves out the folder, the "lib" prefix and the ".so" extension.
    EXPECT_EQ(List().GetDescriptorByFullName("Tarnix 3 1.2").mProcessorId, 0);
    EXPECT_EQ(List().GetDescriptorByFullName("Other").mProcessorId, 2);
    EXPECT_TRUE(List().HasDescriptor("Other"));
    EXPECT_FALSE(List().HasDescriptor("other"));

    struct Case
    {
        const char* what;
        // Returns a reference because the loop compares addresses. The lambdas spell out the same
        // return type, as a deduced one would copy the descriptor and lose its identity.
        std::function<const ProcessorDescriptor&()> lookup;
        const char* log;
    };
    // Three descriptors make 0 to 2 the valid ids, so -1 and 3 lie just outside either end. "main"
    // differs from the stored "Main" only in case.
    const Case cases[] = {
        {"id -1", [&]() -> const ProcessorDescriptor& { return List().GetDescriptor(-1); },
         "parameter not found"},
        {"id 3", [&]() -> const ProcessorDescriptor& { return List().GetDescriptor(3); },
         "parameter not found"},
        {"name", [&]() -> const ProcessorDescriptor& { return List().GetDescriptorByName("main"); },
         "ProcessorDescriptors: processor not found: main"},
        {"full name",
         [&]() -> const ProcessorDescriptor& { return List().GetDescriptorByFullName("Tarnix 4"); },
         "The processor fullname has not been found in any libpath xml tags for Tarnix 4"},
    };
    for (const Case& c : cases)
    {
        // A capture per case keeps a message logged by an earlier lookup from satisfying this one;
        // both id cases expect the same text.
        LogCapture log;
        const ProcessorDescriptor& found = c.lookup();
        EXPECT_EQ(&found, &List().GetEmptyDescriptor()) << c.what;
        EXPECT_EQ(found.mProcessorId, -1) << c.what;
        EXPECT_TRUE(found.mProcessorInstanceName.empty() && found.mProcessorType.empty()) << c.what;
        EXPECT_TRUE(log.Contains(c.log)) << c.what;
        EXPECT_TRUE(log.Contains("| description")) << c.what;
    }
}

TEST_F(ProcessorDescriptorsTest, DumpWritesOneLinePerDescriptor)
{
    EXPECT_EQ(List().Dump(), "");
    List().AddDescriptor("a/liba.so", "A", true);
    List().AddDescriptor("b/libb.so", "B", false);
    EXPECT_EQ(List().Dump(),
              "ProcessorDescriptor idx0 Type:a/liba.so Name:A Id:0\n"
              "ProcessorDescriptor idx1 Type:b/libb.so Name:B Id:1\n");
}

TEST(EngineLibraryName, ComposesFolderPrefixNameAndExtension)
{
    using Meridane::Processor::ComposeEngineLibraryFileText;
    struct Case
    {
        const char* libPath64;
        const char* libName;
        const char* expected;
    };
    // The rows cover a plain folder, a backslash turned into a slash, a trailing slash that must
    // not be doubled, and an empty folder that must not leave a leading slash.
    const Case cases[] = {
        {"x86_64-linux", "tarnixProcessor", "x86_64-linux/libtarnixProcessor.so"},
        {"engines\\x64", "synth", "engines/x64/libsynth.so"},
        {"engines/", "synth", "engines/libsynth.so"},
        {"", "synth", "libsynth.so"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeEngineLibraryFileText(c.libPath64, c.libName), c.expected) << c.libPath64;

    // The build names engine libraries the same way.
    EXPECT_EQ(std::filesystem::path(TARNIX_FAKE_ENGINE).filename().string(),
              ComposeEngineLibraryFileText("", "fakeEngine"));
}
