#include "basictools/platform/SharedLibrary.h"

#include "engine/interface/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <memory>

using Meridane::Processor::IProcessorFactory;
using Meridane::SharedLibrary;

TEST(SharedLibrary, LoadsFindsExportsAndReleases)
{
    SharedLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(library.GetFunction<IProcessorFactory*()>("GetProcessorFactory"));

    ASSERT_TRUE(library.LoadLibrary(TARNIX_FAKE_ENGINE)) << library.GetErrorText();
    auto create = library.GetFunction<IProcessorFactory*()>("GetProcessorFactory");
    ASSERT_TRUE(create);
    std::unique_ptr<IProcessorFactory> factory(create());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->GetVersion(), IProcessorFactory::kInterfaceVersion);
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
    EXPECT_TRUE(library.FreeLibrary());
}
