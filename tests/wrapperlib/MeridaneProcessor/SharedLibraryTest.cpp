/*
 * Exercises loading a shared library at run time, looking up its exports by name and signature,
 * and unloading it. The tests take a factory from the fake engine through its exported function,
 * and one goes on to create a processor from it. Objects made by the library are destroyed while
 * it is still loaded, because their code lives in it. Failures show as false or empty results,
 * with the reason in the error text.
 */
#include "basictools/platform/SharedLibrary.h"

#include "engine/interface/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define TARNIX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature; the test is nested because a preprocessor
// without that operator could not parse the call.
#define TARNIX_LEAK_CHECKER 1
#endif
#endif
#if defined(TARNIX_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

using Meridane::SharedLibrary;
using Meridane::Processor::IProcessorFactory;

TEST(SharedLibrary, LoadsFindsExportsAndReleases)
{
    SharedLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    // A lookup with nothing loaded gives an empty result, which tests as false.
    EXPECT_FALSE(library.GetFunction<IProcessorFactory*()>("GetProcessorFactory"));

    ASSERT_TRUE(library.LoadLibrary(TARNIX_FAKE_ENGINE)) << library.GetErrorText();
    auto create = library.GetFunction<IProcessorFactory*()>("GetProcessorFactory");
    ASSERT_TRUE(create);
    std::unique_ptr<IProcessorFactory> factory(create());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetVersion(), IProcessorFactory::kInterfaceVersion);
    // Must come before the next LoadLibrary, which replaces the module holding the factory's code.
    factory.reset();

    // Only the factory is exported.
    EXPECT_FALSE(library.GetFunction<void()>("CreateProcessor"));
    EXPECT_NE(library.GetErrorText().find("CreateProcessor"), std::string::npos);

    // Loading again replaces the module; releasing leaves nothing to call.
    EXPECT_TRUE(library.LoadLibrary(TARNIX_LIBRARY_WITHOUT_FACTORY));
    EXPECT_FALSE(library.GetFunction<IProcessorFactory*()>("GetProcessorFactory"));
    EXPECT_TRUE(library.FreeLibrary());
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.GetFunction<const char*()>("ProbeModulePath"));
}

TEST(SharedLibrary, MissingFileFailsWithTheLoaderText)
{
    SharedLibrary library;
    EXPECT_FALSE(library.LoadLibrary("/nonexistent/libnothing.so"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(library.GetErrorText().find("libnothing.so"), std::string::npos);
    // Releasing after a failed load still counts as success.
    EXPECT_TRUE(library.FreeLibrary());
}

// An engine library leaves nothing allocated behind once it is unloaded: the leak checker,
// present in sanitizer builds, finds no unreachable memory after the built-in engine of the
// fake library was used and released.
TEST(SharedLibrary, UnloadingAnEngineLeavesNothingAllocated)
{
#if defined(TARNIX_LEAK_CHECKER)
    for (int round = 0; round < 2; ++round)
    {
        SharedLibrary library;
        ASSERT_TRUE(library.LoadLibrary(TARNIX_FAKE_ENGINE)) << library.GetErrorText();
        auto create = library.GetFunction<IProcessorFactory*()>("GetProcessorFactory");
        ASSERT_TRUE(create);
        std::unique_ptr<IProcessorFactory> factory(create());
        ASSERT_NE(factory, nullptr);
        std::unique_ptr<Meridane::Processor::IProcessor> processor(factory->CreateProcessor());
        ASSERT_NE(processor, nullptr);
        // Processor, then factory, then library. If an assertion returns early, reverse
        // destruction of the locals keeps the same order.
        processor.reset();
        factory.reset();
        EXPECT_TRUE(library.FreeLibrary());
    }
    // Runs after the loop, when the locals are gone; it returns nonzero on a leak without ending
    // the process.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
    GTEST_SKIP() << "needs the leak checker of a sanitizer build";
#endif
}
